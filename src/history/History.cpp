/*
 * Builds the rows, sums and status texts of the transaction history. ListTransactions lists the
 * purchases and sales that pass a Filter. MatchSales pairs each filtered sale with the investment
 * ledger::Investments puts it in, and ListCompleted turns those pairs into rows with profit and
 * tax. Every row keeps a text cell and a numeric sort value per column, so SortRows can order
 * either list. Amounts stay in whole grosze until they are turned into text or doubles.
 * DeleteTransaction removes a transaction's whole investment in one database batch, after checking
 * that the portfolio's refund cannot fall below zero.
 */
#include "history/History.h"

#include "data/DataBase.h"
#include "platform/Numbers.h"
#include "trade/Ledger.h"
#include "trade/Trading.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace history {

namespace {

using commission::FromGrosze;
using commission::MulDivRound;
using commission::ToGrosze;

// Reads count decimal digits starting at from into an int, or returns -1 at the first non-digit.
// The caller must keep the range inside text, as RecordDate does by checking for a length of 10.
// Example: Digits("2015-03-07", 5, 2) gives 3.
int Digits(const QString& text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QString Money(Grosze amount, QChar separator) {
    return FormatGrosze(amount, separator);
}

} // namespace

QString TabCaption(int tab) {
    // Any tab outside 0 to 3 gives an empty caption, which Caption and ExportTitle then join in as
    // nothing.
    switch (tab) {
    case 0:
        return QStringLiteral("Transakcje zakupu i sprzedaży");
    case 1:
        return QStringLiteral("Tylko transakcje zakupu");
    case 2:
        return QStringLiteral("Tylko transakcje sprzedaży");
    case 3:
        return QStringLiteral("Tylko zakończone inwestycje");
    default:
        return {};
    }
}

QStringList IndexFilterItems() {
    // The first entry, AllIndices, stands for no index filter; the others are index names.
    return {AllIndices,
            QStringLiteral("WIG20"),
            QStringLiteral("WIG30"),
            QStringLiteral("mWIG40"),
            QStringLiteral("sWIG80"),
            QStringLiteral("WIG"),
            QStringLiteral("NewConnect")};
}

QStringList TransactionCaptions() {
    // Thirteen captions in TransactionColumn order, from TKind to TRemaining; ListTransactions
    // builds its cells in the same order.
    return {QStringLiteral("Rodzaj transakcji"),
            QStringLiteral("Data transakcji"),
            QStringLiteral("Portfel"),
            QStringLiteral("Indeks giełdowy"),
            QStringLiteral("Nazwa"),
            QStringLiteral("Ilość"),
            QStringLiteral("Kurs zakupu"),
            QStringLiteral("Wartość zakupu"),
            QStringLiteral("Kurs sprzedaży"),
            QStringLiteral("Wartość sprzedaży"),
            QStringLiteral("Prowizja"),
            QStringLiteral("Numer transakcji"),
            QStringLiteral("Pozostało")};
}

QStringList InvestmentCaptions() {
    // Fifteen captions in InvestmentColumn order; ListCompleted fills its cells in this order.
    return {QStringLiteral("Data zakupu"),     QStringLiteral("Data sprzedaży"),
            QStringLiteral("Portfel"),         QStringLiteral("Indeks giełdowy"),
            QStringLiteral("Nazwa"),           QStringLiteral("Ilość"),
            QStringLiteral("Cena zakupu"),     QStringLiteral("Wartość zakupu"),
            QStringLiteral("Cena sprzedaży"),  QStringLiteral("Wartość sprzedaży"),
            QStringLiteral("Prowizja"),        QStringLiteral("Zysk"),
            QStringLiteral("Zysk [%]"),        QStringLiteral("Podatek"),
            QStringLiteral("Numer transakcji")};
}

const std::vector<int>& TransactionWidths() {
    // One width per TransactionColumn; the 0 hides the transaction number column (TId).
    static const std::vector<int> widths{85, 115, 115, 60, 70, 50, 60, 60, 60, 80, 60, 0, 60};
    return widths;
}

const std::vector<int>& InvestmentWidths() {
    // One width per InvestmentColumn; the zeros hide the purchase value, sale value and
    // transaction number columns.
    static const std::vector<int> widths{105, 80, 120, 60, 70, 50, 65, 0, 65, 0, 60, 55, 60, 50, 0};
    return widths;
}

std::optional<QDate> RecordDate(const QString& dateTime) {
    // Only the part before the first blank is read, so a time after the date is ignored. Example:
    // " 2015-03-07 10:15:00" trims to the day "2015-03-07" and is read in the fixed form as 7
    // March 2015.
    const QString text = dateTime.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString day = blank < 0 ? text : text.left(blank);
    // A text shaped like yyyy-MM-dd is read digit by digit and never by the locale. An impossible
    // day such as the 30th of February therefore gives nullopt, with no second attempt.
    if (day.size() == 10 && day[4] == QLatin1Char('-') && day[7] == QLatin1Char('-')) {
        const QDate date(Digits(day, 0, 4), Digits(day, 5, 2), Digits(day, 8, 2));
        if (date.isValid())
            return date;
        return std::nullopt;
    }
    // Any other shape is tried in the default locale's short date format. A text that neither form
    // reads gives nullopt, and PassesRest then drops the record.
    const QDate date = QLocale().toDate(day, QLocale::ShortFormat);
    if (date.isValid())
        return date;
    return std::nullopt;
}

bool PassesMarker(const TRecord& record, const Filter& filter) {
    // A deleted record passes only when the filter asks for deleted records, and any other record
    // only when it does not, so the two views never mix.
    return (record.Wallet == Deleted) == filter.deleted;
}

bool PassesRest(const TRecord& record, const Filter& filter) {
    // A record whose date cannot be read fails whatever the range; both ends of the range are
    // included.
    if (filter.nothing)
        return false;
    if (!filter.index.isEmpty() && record.Index != filter.index)
        return false;
    if (!filter.wallet.isEmpty() && record.Wallet != filter.wallet)
        return false;
    const std::optional<QDate> date = RecordDate(record.DateTime);
    return date && *date >= filter.start && *date <= filter.end;
}

void SortRows(std::vector<Row>& rows, int column, int direction) {
    // The range check looks at the first row's cells only, so every row must have as many cells
    // and numbers as the first.
    if (column < 0 || rows.empty() || column >= rows.front().cells.size())
        return;
    // Only 1 means descending; 0 and any other value sort ascending.
    const bool descending = direction == 1;
    if (column < FirstNumberColumn) {
        // Text columns compare by UTF-16 code unit and case-sensitively, not by the locale.
        // stable_sort keeps rows that compare equal in their previous order, so a sort by a second
        // column keeps the first order within ties.
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const int order = QString::compare(a.cells[column], b.cells[column]);
            return descending ? order > 0 : order < 0;
        });
        return;
    }
    // Numeric columns sort by the value stored in numbers, not by the formatted text, so 1000,00
    // comes after 999,99.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const double x = a.numbers[std::size_t(column)];
        const double y = b.numbers[std::size_t(column)];
        return descending ? x > y : x < y;
    });
}

QString FormatGrosze(Grosze amount, QChar separator) {
    // Works on the magnitude as unsigned so that negating the most negative Grosze cannot
    // overflow. Example: -1234 with ',' gives "-12,34", and 5 gives "0,05": the whole units, the
    // separator, then always two digits.
    const bool negative = amount < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(amount) : amount;
    QString text;
    text.reserve(24);
    if (negative)
        text += QLatin1Char('-');
    text += QString::number(magnitude / 100);
    text += separator;
    const unsigned cents = unsigned(magnitude % 100);
    text += QLatin1Char(char('0' + cents / 10));
    text += QLatin1Char(char('0' + cents % 10));
    return text;
}

TransactionList ListTransactions(const std::vector<TRecord>& records, const QSet<QString>& openLots,
                                 int tab, const Filter& filter, QChar separator) {
    TransactionList list;
    list.rows.reserve(records.size());
    // A purchase is shown as it was made: the shares bought and what they cost, whatever has
    // been sold from it since.
    QHash<int, ledger::Investment> purchases;
    // Investments are keyed by the record position of their purchase, so a purchase row can find
    // its original shares, its cost and what it still holds.
    for (ledger::Investment& inv : ledger::Investments(records, openLots))
        purchases.insert(inv.purchase, std::move(inv));
    const QString dash = QStringLiteral("-");
    for (int i = 0; i < int(records.size()); ++i) {
        const TRecord& r = records[std::size_t(i)];
        if (!PassesMarker(r, filter))
            continue;
        // Tab 1 keeps only records with a positive share count, and tab 2 only negative ones. Tab
        // 0 and any other tab keep both, and also records whose count is zero.
        if ((tab == 1 && r.NumberOf <= 0) || (tab == 2 && r.NumberOf >= 0))
            continue;
        if (!PassesRest(r, filter))
            continue;
        const bool purchase = r.NumberOf > 0;
        const auto inv = purchases.constFind(i);
        // A purchase that ledger::Investments does not return is shown from its own record: its
        // Investment amount, its absolute share count, and all of those shares as still held.
        const bool known = purchase && inv != purchases.constEnd();
        const Grosze amount = known ? inv->cost : ToGrosze(r.Investment);
        const Grosze commissionPaid = ToGrosze(r.Tax);
        const Grosze price = ToGrosze(r.Price);
        const long long count =
            known ? inv->bought : std::llabs(static_cast<long long>(r.NumberOf));
        Row row;
        row.id = r.ID;
        row.picture = purchase ? PurchasePicture : r.NumberOf < 0 ? SalePicture : NoPicture;
        row.numbers.assign(TransactionColumns, 0.0);
        row.numbers[TCount] = double(count);
        row.numbers[TCommission] = FromGrosze(commissionPaid);
        // A non-numeric identifier converts to 0, so such rows sort together when the list is
        // sorted by number.
        row.numbers[TId] = r.ID.toDouble();
        QString buyPrice = dash, buyValue = dash, sellPrice = dash, sellValue = dash,
                remaining = dash;
        if (purchase) {
            buyPrice = Money(price, separator);
            buyValue = Money(amount, separator);
            row.numbers[TBuyPrice] = FromGrosze(price);
            row.numbers[TBuyValue] = FromGrosze(amount);
            const long long held = known ? inv->held : count;
            remaining = QString::number(held);
            row.numbers[TRemaining] = double(held);
            list.purchases += amount;
        } else {
            sellPrice = Money(price, separator);
            // A sale's Investment is negative, so negating it gives the payout that is shown and
            // added to the sales sum. Example: an Investment of -1500.00 gives an amount of
            // -150000 grosze, shown as 1500,00.
            sellValue = Money(-amount, separator);
            row.numbers[TSellPrice] = FromGrosze(price);
            row.numbers[TSellValue] = FromGrosze(-amount);
            list.sales -= amount;
        }
        // Every listed row adds its commission, purchases and sales alike, so the commission panel
        // follows the active tab and filters.
        list.commissions += commissionPaid;
        // The cells follow TransactionCaptions; a column that a row does not use shows "-".
        row.cells = QStringList{purchase         ? Purchase
                                : r.NumberOf < 0 ? SaleText
                                                 : QString(),
                                r.DateTime,
                                r.Wallet,
                                r.Index,
                                r.Name,
                                QString::number(count),
                                buyPrice,
                                buyValue,
                                sellPrice,
                                sellValue,
                                Money(commissionPaid, separator),
                                r.ID,
                                remaining};
        list.rows.push_back(std::move(row));
    }
    return list;
}

Grosze Tax19(Grosze profit) {
    // MulDivRound takes 19/100 of the profit rounded to a whole grosz. Example: a profit of 10000
    // grosze gives 1900, and a loss or zero gives no tax.
    return profit > 0 ? MulDivRound(profit, 19, 100) : 0;
}

std::vector<Completed> MatchSales(const std::vector<TRecord>& records, const Filter& filter,
                                  const QSet<QString>& openLots) {
    // Each sale with its investment and its place among the investment's sales.
    const std::vector<ledger::Investment> investments = ledger::Investments(records, openLots);
    QHash<int, std::pair<const ledger::Investment*, std::size_t>> saleOf;
    for (const ledger::Investment& inv : investments)
        for (std::size_t k = 0; k < inv.sales.size(); ++k)
            saleOf.insert(inv.sales[k], {&inv, k});
    std::vector<Completed> matched;
    for (int s = 0; s < int(records.size()); ++s) {
        const TRecord& sale = records[std::size_t(s)];
        // Only the sale is filtered, so its purchase is used whatever its own date. A sale that no
        // investment claims is left out.
        if (sale.NumberOf >= 0 || !PassesMarker(sale, filter) || !PassesRest(sale, filter))
            continue;
        const auto found = saleOf.constFind(s);
        if (found == saleOf.constEnd())
            continue;
        const auto [inv, k] = *found;
        const TRecord& purchase = records[std::size_t(inv->purchase)];
        Completed c;
        c.sale = s;
        c.purchase = inv->purchase;
        c.shares = -sale.NumberOf;
        c.apportioned = inv->saleShares[k];
        // Worked example: 100 shares bought at 10.00 with 5.00 of purchase commission apportioned
        // give a buy value of 100500 grosze. A payout of 1200.00 then gives a profit of 19500, a
        // tax of 3705 and a percentage of 19500 × 100 / 100500 ≈ 19.40.
        c.buyValue = ledger::ValueOf(c.shares, purchase.Price) + c.apportioned;
        c.payout = ToGrosze(-sale.Investment);
        c.saleValue = ledger::ValueOf(c.shares, sale.Price);
        c.saleCommission = ToGrosze(sale.Tax);
        c.commission = c.saleCommission + c.apportioned;
        c.profit = c.payout - c.buyValue;
        c.tax = Tax19(c.profit);
        // A zero buy value gives 0 % instead of a division by zero.
        c.profitPercent = c.buyValue != 0 ? double(c.profit) * 100.0 / double(c.buyValue) : 0;
        matched.push_back(c);
    }
    return matched;
}

CompletedList ListCompleted(const std::vector<TRecord>& records, const Filter& filter,
                            const QSet<QString>& openLots, QChar separator) {
    CompletedList list;
    const std::vector<Completed> matched = MatchSales(records, filter, openLots);
    list.rows.reserve(matched.size());
    for (const Completed& c : matched) {
        const TRecord& sale = records[std::size_t(c.sale)];
        const TRecord& purchase = records[std::size_t(c.purchase)];
        Row row;
        row.id = sale.ID;
        // The picture follows the sign of the profit; a break-even sale gets none.
        row.picture = c.profit > 0 ? GainPicture : c.profit < 0 ? LossPicture : NoPicture;
        const Grosze buyPrice = ToGrosze(purchase.Price);
        const Grosze sellPrice = ToGrosze(sale.Price);
        // The sort value is rounded to two decimals, so rows sort the way their shown percentages
        // read.
        const double percent = std::round(c.profitPercent * 100.0) / 100.0;
        row.numbers = {0,
                       0,
                       0,
                       0,
                       0,
                       double(c.shares),
                       FromGrosze(buyPrice),
                       FromGrosze(c.buyValue),
                       FromGrosze(sellPrice),
                       FromGrosze(c.payout),
                       FromGrosze(c.commission),
                       FromGrosze(c.profit),
                       percent,
                       FromGrosze(c.tax),
                       sale.ID.toDouble()};
        // The percentage is formatted in the C locale, which always writes a '.'. That point is
        // then replaced by the caller's separator, so the cell matches the money cells.
        row.cells = QStringList{
            purchase.DateTime,
            sale.DateTime,
            sale.Wallet,
            sale.Index,
            sale.Name,
            QString::number(c.shares),
            Money(buyPrice, separator),
            Money(c.buyValue, separator),
            Money(sellPrice, separator),
            Money(c.payout, separator),
            Money(c.commission, separator),
            Money(c.profit, separator),
            QLocale::c().toString(c.profitPercent, 'f', 2).replace(QLatin1Char('.'), separator),
            Money(c.tax, separator),
            sale.ID};
        list.profit += c.profit;
        list.commissions += c.commission;
        list.rows.push_back(std::move(row));
    }
    // The tax is taken from the net total, so losses offset gains. Rows of +100.00 and -40.00 give
    // 11.40, not the 19.00 that the rows' own taxes add up to.
    list.tax = Tax19(list.profit);
    return list;
}

// Sums as a bank statement shows them: grouped, "zł" after a space.
QString Zloty(Grosze amount) {
    return platform::FormatZloty(FromGrosze(amount));
}

QStringList TransactionStatus(const TransactionList& list, int tab) {
    // There are always three panels; tab 1 leaves the sales panel empty and tab 2 the purchases
    // panel.
    return {
        tab == 0 || tab == 1 ? QStringLiteral("Suma zakupu: ") + Zloty(list.purchases) : QString(),
        tab == 0 || tab == 2 ? QStringLiteral("Suma sprzedaży: ") + Zloty(list.sales) : QString(),
        QStringLiteral("Suma prowizji: ") + Zloty(list.commissions)};
}

QStringList CompletedStatus(const CompletedList& list) {
    // A net loss is shown as a positive amount under "Strata".
    return {list.profit >= 0 ? QStringLiteral("Zysk: ") + Zloty(list.profit)
                             : QStringLiteral("Strata: ") + Zloty(-list.profit),
            QStringLiteral("Suma prowizji: ") + Zloty(list.commissions),
            QStringLiteral("Podatek Belki: ") + Zloty(list.tax)};
}

QString DateText(const QDate& date) {
    return platform::ShowDate(date);
}

QString Caption(int tab, const QDate& start, const QDate& end) {
    return QStringLiteral("Historia zawartych transakcji - ") + TabCaption(tab) +
           QStringLiteral(" od ") + DateText(start) + QStringLiteral(" do ") + DateText(end);
}

QString ExportTitle(int tab, const QDate& start, const QDate& end) {
    // The completed tab's title drops the word "Tylko" that its tab caption carries.
    const QString what =
        tab == CompletedTab ? QStringLiteral("Zakończone inwestycje") : TabCaption(tab);
    return what + QStringLiteral(" od ") + DateText(start) + QStringLiteral(" do ") + DateText(end);
}

DeleteResult DeleteTransaction(TDataBase& db, const QString& id) {
    DeleteResult result;
    // The transaction is looked up in the full list, deleted records included; an empty id never
    // matches.
    const std::vector<TRecord> records = ledger::AllTransactions(db);
    const TRecord* t = nullptr;
    for (const TRecord& r : records)
        if (!id.isEmpty() && r.ID == id) {
            t = &r;
            break;
        }
    if (!t) {
        result.message = QStringLiteral("Nie odnaleziono zaznaczonej transakcji.");
        return result;
    }
    if (t->Wallet == Deleted) {
        result.message = QStringLiteral("Ta transakcja została już usunięta.");
        return result;
    }
    // Everything after this goes through the investment the transaction belongs to; when none is
    // found, nothing is written.
    const std::optional<ledger::Investment> inv = ledger::InvestmentOf(db, id);
    if (!inv) {
        result.message = QStringLiteral(
            "Nie odnaleziono transakcji zakupu, z której pochodzi ta sprzedaż. Transakcja nie "
            "została usunięta.");
        return result;
    }
    // The whole investment goes: its portfolio gets back what the purchase cost less what its
    // sales paid out, exactly as if it had never been made.
    const int wallet = trade::FindWallet(db, inv->wallet);
    // A portfolio that no longer bears the investment's name (FindWallet not above 0) gets no
    // refund and no check, but the records are still deleted.
    Grosze funds = 0;
    if (wallet > 0) {
        // Example: a capital of 200.00 and an investment that cost 1000.00 and whose sales paid
        // out 1500.00 give 200.00 - 500.00 = -300.00. The deletion is then refused before anything
        // is written.
        funds = ToGrosze(db.GetWallet(wallet).Capital) + inv->Net();
        if (funds < 0) {
            result.message =
                QStringLiteral(
                    "Usunięcie tej inwestycji obniżyłoby środki portfela \"%1\" poniżej zera, bo "
                    "wypłaty z jej sprzedaży zostały już wydane. Transakcja nie została usunięta.")
                    .arg(inv->wallet);
            return result;
        }
    }
    // All the writes below go into one batch, so the record files are written once, by commit.
    TDataBase::Batch batch(db);
    auto markDeleted = [&](const QString& markId) {
        db.Update(markId, QString(), Deleted, QString(), QString(), 0, 0, 0, 0);
    };
    // Sales already marked deleted are left as they are; inv->sales holds positions in records.
    for (int s : inv->sales)
        if (records[std::size_t(s)].Wallet != Deleted)
            markDeleted(records[std::size_t(s)].ID);
    if (inv->open)
        db.DeleteBuy(inv->id); // what is left of its lot is no holding any more
    markDeleted(inv->id);
    if (wallet > 0) {
        // The capital written is the funds computed before the batch; it is not read again.
        result.capital = FromGrosze(funds);
        db.UpdateWallet(wallet, db.GetWallet(wallet).Name, result.capital);
        result.wallet = wallet;
    }
    // done is set even when commit fails; saved tells the caller whether the files were written.
    result.saved = batch.commit();
    result.done = true;
    return result;
}

} // namespace history
