/*
 * Computes the simulated PIT-38 yearly summary and prints it for the command line. Summarise
 * groups completed sales by the year of the sale and splits each year into a profit or a loss. It
 * then passes the years, oldest first, to Deductions, which carries losses forward and returns
 * each year's deduction together with the losses still open; base and tax are rounded to whole
 * złoty. Lines turns rows into semicolon-separated text, and PrintSummary ties argument checks, a
 * read-only database and that output together.
 */
#include "history/Pit38.h"

#include "data/DataBase.h"
#include "trade/Ledger.h"

#include <QTextStream>
#include <algorithm>
#include <map>

namespace pit38 {

Grosze RoundToZloty(Grosze amount) {
    // Divides by 100 with rounding and scales back, so 12 349 gr becomes 12 300 and 12 350 gr
    // becomes 12 400.
    return commission::MulDivRound(amount, 1, 100) * 100;
}

QString Plain(Grosze amount) {
    return history::FormatGrosze(amount, QLatin1Char('.'));
}

std::vector<Grosze> Deductions(const std::vector<YearResult>& years,
                               std::vector<std::vector<LossLeft>>* lossesLeft) {
    struct Loss {
        int year;
        Grosze whole;
        Grosze left;
        bool onceUsed;
    };
    std::vector<Loss> losses; // oldest first
    std::vector<Grosze> deductions;
    for (const YearResult& y : years) {
        // Only a positive profit leaves room; a year's deductions never exceed it, so the base
        // computed in Summarise cannot go negative.
        Grosze room = std::max<Grosze>(y.profit, 0);
        Grosze deducted = 0;
        for (Loss& l : losses) {
            // A loss counts in the five years after its own: a loss of 2018 may be deducted from
            // 2019 to 2023, never in its own year.
            if (l.year < y.year - 5 || l.year >= y.year || l.left <= 0 || room <= 0)
                continue;
            const Grosze half = l.whole / 2; // at most 50 % of the loss in a year
            // Losses from 2019 on may once be deducted up to 5 000 000 zł in a single year;
            // older losses keep the older rule: never more than half in any year.
            const bool onceAllowed = l.year >= FirstYearOfOnceRule && !l.onceUsed;
            // Under the once rule the cap is at least OnceLimit. Example: a 2020 loss of 1 000 000
            // gr against a 2021 profit of 2 000 000 gr gives half 500 000, allowed 500 000 000 and
            // d 1 000 000, which exceeds half and spends the once deduction.
            const Grosze allowed = onceAllowed ? std::max(half, OnceLimit) : half;
            const Grosze d = std::min({l.left, allowed, room});
            if (d > half)
                l.onceUsed = true; // more than half: the once-only deduction is spent
            l.left -= d;
            room -= d;
            deducted += d;
        }
        deductions.push_back(deducted);
        // A year's loss is added only after that year's deductions, so it never offsets its own
        // year; losses stays oldest first when the years arrive in order, as Summarise supplies
        // them.
        if (y.loss > 0)
            losses.push_back({y.year, y.loss, y.loss, false});
        if (lossesLeft) {
            std::vector<LossLeft> left;
            for (const Loss& l : losses)
                if (l.left > 0 && l.year >= y.year - 4)
                    left.push_back({l.year, l.whole, l.left});
            lossesLeft->push_back(std::move(left));
        }
    }
    return deductions;
}

std::vector<YearRow> Summarise(const std::vector<TRecord>& records, const QSet<QString>& openLots,
                               const QString& wallet) {
    history::Filter filter;
    // The filter spans every date, so only the wallet narrows the sales.
    filter.start = QDate(1, 1, 1);
    filter.end = QDate(9999, 12, 31);
    filter.wallet = wallet;
    std::map<int, YearRow> byYear;
    for (const history::Completed& c : history::MatchSales(records, filter, openLots)) {
        const std::optional<QDate> day = history::RecordDate(records[std::size_t(c.sale)].DateTime);
        // A sale whose date cannot be read adds to no year.
        if (!day)
            continue;
        YearRow& row = byYear[day->year()];
        row.year = day->year();
        row.income += c.saleValue;
        row.costs += c.buyValue + c.saleCommission;
    }
    std::vector<YearRow> rows;
    std::vector<YearResult> results;
    for (auto& [year, row] : byYear) {
        // At most one of profit and loss is nonzero for a year.
        row.profit = std::max<Grosze>(row.income - row.costs, 0);
        row.loss = std::max<Grosze>(row.costs - row.income, 0);
        results.push_back({year, row.profit, row.loss});
        rows.push_back(row);
    }
    std::vector<std::vector<LossLeft>> left;
    const std::vector<Grosze> deductions = Deductions(results, &left);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].deduction = deductions[i];
        // profit minus deduction is never negative, since a deduction never exceeds the profit.
        rows[i].base = RoundToZloty(rows[i].profit - rows[i].deduction);
        // Tax is 19 % of the rounded base, rounded again to whole złoty, so base and tax are both
        // multiples of 100 gr.
        rows[i].tax = RoundToZloty(commission::MulDivRound(rows[i].base, 19, 100));
        rows[i].lossesLeft = std::move(left[i]);
    }
    return rows;
}

QStringList Lines(const std::vector<YearRow>& rows, std::optional<int> year) {
    QStringList lines;
    for (const YearRow& r : rows) {
        if (year && r.year != *year)
            continue;
        // base and tax are multiples of 100 gr, so dividing by 100 prints whole złoty exactly.
        lines << QString::number(r.year) + QLatin1Char(';') + Plain(r.income) + QLatin1Char(';') +
                     Plain(r.costs) + QLatin1Char(';') + Plain(r.profit) + QLatin1Char(';') +
                     Plain(r.loss) + QLatin1Char(';') + Plain(r.deduction) + QLatin1Char(';') +
                     QString::number(r.base / 100) + QLatin1Char(';') +
                     QString::number(r.tax / 100);
    }
    return lines;
}

int PrintSummary(const QString& dataFolder, const QStringList& arguments, QTextStream& out,
                 QTextStream& err) {
    std::optional<int> year;
    if (!arguments.isEmpty()) {
        bool ok = false;
        const int value = arguments.first().toInt(&ok);
        // Exactly one argument, an integer from 1900 to 9999, is accepted; anything else ends with
        // exit code 2.
        if (!ok || value < 1900 || value > 9999 || arguments.size() > 1) {
            err << "Niepoprawny rok: " << arguments.join(QLatin1Char(' '))
                << ". Użycie: tarvelio --pit38 [ROK]\n";
            err.flush();
            return 2;
        }
        year = value;
    }
    // Read only: a running copy may be committing in the same folder.
    const TDataBase db(dataFolder, TDataBase::Mode::ReadOnly);
    // A refused record file is no year without trades: nothing is printed as if it were.
    if (!db.refusedText().isEmpty()) {
        err << db.refusedText() << '\n';
        err.flush();
        return 1;
    }
    const std::vector<YearRow> rows =
        Summarise(ledger::AllTransactions(db), ledger::OpenLotIds(db));
    for (const QString& line : Lines(rows, year))
        out << line << '\n';
    out.flush();
    return 0;
}

} // namespace pit38
