#pragma once

#include "data/Records.h"
#include "trade/Commission.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TDataBase;

// The transaction history: the filters, the lists of transactions and of completed investments
// with their sums and tax, their sorting, and the deletion of a transaction.
namespace history {

using commission::Grosze;

inline const QString Deleted = QStringLiteral("Usunięte");
inline const QString AllIndices = QStringLiteral("Wszystkie indeksy giełdowe");
inline const QString AllWallets = QStringLiteral("Moje wszystkie inwestycje");
inline const QString Purchase = QStringLiteral("Zakup");
inline const QString SaleText = QStringLiteral("Sprzedaż");
inline const QString SortError = QStringLiteral("Błąd podczas przetwarzania danych.");

// The tabs: 0 purchases and sales, 1 purchases only, 2 sales only, 3 completed investments.
inline constexpr int TabCount = 4;
inline constexpr int CompletedTab = 3;
QString TabCaption(int tab);
// The index filter's entries, the first standing for every index.
QStringList IndexFilterItems();

// The columns of the transaction list and of the completed investments.
enum TransactionColumn {
    TKind,
    TDate,
    TPortfolio,
    TIndex,
    TName,
    TCount,
    TBuyPrice,
    TBuyValue,
    TSellPrice,
    TSellValue,
    TCommission,
    TId,
    TRemaining, // a purchase's shares still held
    TransactionColumns
};
enum InvestmentColumn {
    IBuyDate,
    ISellDate,
    IPortfolio,
    IIndex,
    IName,
    ICount,
    IBuyPrice,
    IBuyValue,
    ISellPrice,
    ISellValue,
    ICommission,
    IProfit,
    IProfitPercent,
    ITax,
    IId,
    InvestmentColumns
};
// Captions, settings keys ("Column" + n, "Column11" + n) and default widths (0: hidden).
QStringList TransactionCaptions();
QStringList InvestmentCaptions();
const std::vector<int>& TransactionWidths();
const std::vector<int>& InvestmentWidths();
// Columns before this one compare as text, the others as numbers.
inline constexpr int FirstNumberColumn = 5;

// Row pictures: the loss and gain pictures are those of the main list (so an export colours
// the rows red and green), the purchase and sale pictures come after the main list's.
enum Picture {
    NoPicture = -1,
    LossPicture = 1,
    GainPicture = 7,
    PurchasePicture = 18,
    SalePicture = 19
};

// The date of a stored date-time text: the text up to its first blank in the fixed form
// "yyyy-MM-dd", whatever the user's locale; a text without a time is a date alone. Texts in
// the user's short date format (older records) are read too.
std::optional<QDate> RecordDate(const QString& dateTime);

struct Filter {
    QDate start; // both days included
    QDate end;
    QString index;        // empty: every index
    QString wallet;       // empty: every portfolio
    bool deleted = false; // only records marked "Usunięte"; otherwise they are left out
    bool nothing = false; // the portfolio filter has no entry chosen: nothing passes
};
// The deleted marker alone, and the index, portfolio and date filters.
bool PassesMarker(const TRecord& record, const Filter& filter);
bool PassesRest(const TRecord& record, const Filter& filter);

// A row as the list shows it, with the sort value of every numeric column.
struct Row {
    QStringList cells;
    std::vector<double> numbers; // per column; text columns hold 0
    int picture = NoPicture;
    QString id; // the transaction identifier ("Numer transakcji")
};

// Sorts rows by a column: text columns by character code, the others by number; direction 0
// ascending, 1 descending. Rows of equal value keep their order (the first one found stays
// first). A column out of range leaves the rows as they are.
void SortRows(std::vector<Row>& rows, int column, int direction);

// Money formatted with two decimals and the given decimal separator.
QString FormatGrosze(Grosze amount, QChar separator);

struct TransactionList {
    std::vector<Row> rows;
    Grosze purchases = 0;   // purchase amounts
    Grosze sales = 0;       // sale payouts
    Grosze commissions = 0; // every listed row's commission
};
// Tabs 0 to 2. A purchase is listed as it was made (the shares bought, its price and what it
// cost with its commission), with the shares it still holds in a column of their own.
// openLots: the identifiers of the lots still held.
TransactionList ListTransactions(const std::vector<TRecord>& records, const QSet<QString>& openLots,
                                 int tab, const Filter& filter, QChar separator);

// A sale matched with its purchase.
struct Completed {
    int sale = 0; // positions in the records
    int purchase = 0;
    int shares = 0;
    Grosze buyValue = 0;       // shares x purchase price + the purchase commission falling on them
    Grosze payout = 0;         // what the sale paid out
    Grosze commission = 0;     // the sale's commission + the purchase commission falling on it
    Grosze apportioned = 0;    // the purchase commission falling on the sold shares (Cp)
    Grosze saleValue = 0;      // shares x sale price
    Grosze saleCommission = 0; // the sale's own commission
    Grosze profit = 0;
    Grosze tax = 0; // 19 % of a gain, 0 for a loss
    double profitPercent = 0;
};
// Every sale passing the filters matched with the purchase its CONSTRAINT names, the purchase
// commission falling on it apportioned in grosze over the shares bought (ledger::Investments).
std::vector<Completed> MatchSales(const std::vector<TRecord>& records, const Filter& filter,
                                  const QSet<QString>& openLots);
// 19 % of an amount, rounded to the grosz; 0 when it is not positive.
Grosze Tax19(Grosze profit);

struct CompletedList {
    std::vector<Row> rows;
    Grosze profit = 0;
    Grosze commissions = 0;
    Grosze tax = 0; // 19 % of the net total
};
CompletedList ListCompleted(const std::vector<TRecord>& records, const Filter& filter,
                            const QSet<QString>& openLots, QChar separator);

// The status bar's panels 1 to 3.
QStringList TransactionStatus(const TransactionList& list, int tab);
QStringList CompletedStatus(const CompletedList& list);

// "Historia zawartych transakcji - " + the tab caption + " od " + start + " do " + end.
QString Caption(int tab, const QDate& start, const QDate& end);
// The export title: the tab caption (or "Zakończone inwestycje") with the dates.
QString ExportTitle(int tab, const QDate& start, const QDate& end);
QString DateText(const QDate& date);

// The deletion of a transaction deletes its whole investment: the purchase, every sale of it and
// what is left of its lot. Its portfolio gets back the cost less the payouts, so the funds are
// what they would be had it never been made; when that would leave the portfolio below zero
// nothing changes and the message says why. The record files are written once, at the end.
struct DeleteResult {
    bool done = false;
    QString message; // why nothing was changed, for the user
    int wallet = 0;  // the portfolio credited (0: none bears the name)
    double capital = 0;
    bool saved = true; // the record files were written
};
DeleteResult DeleteTransaction(TDataBase& db, const QString& id);

} // namespace history
