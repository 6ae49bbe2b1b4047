#pragma once

#include "history/History.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QTextStream;

// The annual summary of the completed investments as the PIT-38 return would show it: a
// simulation over the virtual trades, per tax year of the sale, with the losses of the five
// previous years deducted: a loss of 2019 or later by the rules in force since 2019 (up to
// 5 000 000 zł at once in one year, else at most half of it a year), an older loss by the older
// rule (at most half of it in any year).
namespace pit38 {

using commission::Grosze;

// The once-only deduction of one loss in a single year.
inline constexpr Grosze OnceLimit = 500000000; // 5 000 000 zł
// The first year whose loss may be deducted at once.
inline constexpr int FirstYearOfOnceRule = 2019;

struct LossLeft {
    int year = 0;
    Grosze loss = 0; // the year's whole loss
    Grosze left = 0; // what may still be deducted
};

struct YearRow {
    int year = 0;
    Grosze income = 0;    // Przychód: shares x sale price
    Grosze costs = 0;     // Koszty: shares x purchase price, its commission share, the sale's
    Grosze profit = 0;    // Dochód
    Grosze loss = 0;      // Strata
    Grosze deduction = 0; // Odliczenie
    Grosze base = 0;      // Podstawa opodatkowania, whole złoty
    Grosze tax = 0;       // Podatek, whole złoty
    std::vector<LossLeft> lossesLeft; // after this year, of the five years that count next
};

// Whole złoty: below 50 gr down, from 50 gr up.
Grosze RoundToZloty(Grosze amount);

// One row per year with a sale, oldest first. Records marked "Usunięte" are left out; wallet
// empty: every portfolio.
std::vector<YearRow> Summarise(const std::vector<TRecord>& records, const QSet<QString>& openLots,
                               const QString& wallet = QString());

// The deductions of each year's losses: income per year in, deductions out (one per year, same
// order). Exposed for its own tests.
struct YearResult {
    int year = 0;
    Grosze profit = 0;
    Grosze loss = 0;
};
std::vector<Grosze> Deductions(const std::vector<YearResult>& years,
                               std::vector<std::vector<LossLeft>>* lossesLeft = nullptr);

// "rok;przychod;koszty;dochod;strata;odliczenie;podstawa;podatek" lines: amounts with "." and
// two decimals, base and tax in whole złoty; one year only when given.
QStringList Lines(const std::vector<YearRow>& rows, std::optional<int> year);

// The command line: reads the record files of the data folder (writing nothing; a commit
// marked but unfinished is read as committed) and prints the lines. Returns the exit code: 0;
// 1 with the message on err when a record file was refused; 2 with a message on err for a bad
// year argument.
int PrintSummary(const QString& dataFolder, const QStringList& arguments, QTextStream& out,
                 QTextStream& err);

// Money with "." and two decimals.
QString Plain(Grosze amount);

} // namespace pit38
