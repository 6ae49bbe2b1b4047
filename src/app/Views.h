#pragma once

#include "data/Records.h"
#include "feed/Quotes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The rules of the main window's two lists, kept apart from the widgets: which view asks for
// what, the merge of a quote answer with the purchase lots, the holdings per index, the sort,
// the row pictures, the status texts, the session indicator, the enabling of the commands and
// the sales that close a portfolio.
namespace views {

inline constexpr int IndexView = 0;          // the index list
inline constexpr int MyInvestmentsView = 14; // every company, only the lots are shown
inline constexpr int DefaultView = 4;        // WIG

// The company list's columns: the quote's 13 columns, then the holding of a lot.
enum CompanyColumn {
    CName = 0,
    CShort,
    CTime,
    CTko,
    CReference,
    COpen,
    CLow,
    CHigh,
    CLastPrice,
    CChange,
    CLastVolume,
    CVolume,
    CTurnover,
    CPurchaseTime,
    CPurchasePrice,
    CShares,
    CValue,
    CProfit,
    CProfitPercent,
    CId,
    CWallet,
    CompanyColumnCount
};

// The index list's columns: the quote's 7 columns, then the holdings in the index.
enum IndexColumn {
    IName = 0,
    ITime,
    ITwi,
    IIndexValue,
    IChange,
    IOpenPortfolio,
    ITurnover,
    IHeld,
    IValue,
    IProfit,
    IProfitPercent,
    IndexColumnCount
};

// Portfolio name that the history gives deleted transactions; such lots belong to no view.
QString DeletedWallet();
QString AllWallets(); // "Moje wszystkie inwestycje", position 0 of the chooser

// The views of the main window: whether a number is one, the window caption of each.
bool IsView(int view);
QString Caption(int view); // "Brenvo Tarvelio - WIG20"; a number that is no view: "Brenvo Tarvelio"
// The company view an index name of the index list leads to; -1 for other names.
int ViewOfIndexName(const QString& name);

// The chooser's state as the lists see it.
struct WalletChoice {
    int position = 0; // 0: all portfolios; -1: nothing chosen
    QString name;     // the chooser's text
    bool all() const { return position == 0; }
    bool single() const { return position > 0; }
    // Whether the lot belongs to the chosen portfolio(s). Deleted lots never do.
    bool matches(const TRecord& lot) const;
};

// Sign of a cell as the row pictures see it: empty or not a number counts as 0.
int CellSign(const QString& cell);
// Index of a company row's picture (0..8, before the alert mark): 3 * s1 + s2 + 4.
int CompanyIcon(const QString& change, const QString& profitPercent);
// Index of an index row's picture; -1 when the change is not a number.
int IndexIcon(const QString& change, const QString& profit);

// Company list: the answer (21 lines per company) merged with the lots, one record per lot of
// a held company, others unchanged (left out when onlyHeld). Records stop at an incomplete one.
struct CompanyMerge {
    QStringList lines;
    double value = 0;  // total value of the listed lots
    double profit = 0; // total profit of the listed lots
};
CompanyMerge MergeLots(const QStringList& answer, const std::vector<TRecord>& lots,
                       const WalletChoice& choice, bool onlyHeld);

// A parsed answer written back as the records the lists are built from (21 lines a company,
// 11 an index, the list's own columns empty); a last price no one can trade at reads "-".
QStringList CheckedCompanies(const std::vector<feed::CompanyQuote>& quotes);
QStringList CheckedIndices(const std::vector<feed::IndexQuote>& quotes);

// Last price of a lot: the quote's last price, or the lot's own purchase price when the quote
// has none (no trade yet, or a text that is not a number).
double LotPrice(const QString& lastPriceCell, const TRecord& lot);

// One row of a list as it is shown: cells 0..n-1 (0 is the caption) and its picture.
struct Row {
    QStringList cells;
    int icon = -1;
};

// The rows of the company list from merged and sorted lines. With one portfolio chosen a row
// of another portfolio shows no holding. hasAlert adds the alert mark (icon + 9).
std::vector<Row> CompanyRows(const QStringList& lines, const WalletChoice& choice,
                             const std::function<bool(const QString&)>& hasAlert);

// Index list: every complete index record with its display name, its turnover as a number and
// the holdings of the chosen portfolio(s) valued at the last prices of allCompanies.
// Throws feed::NumberError when a turnover cell is not a number.
struct IndexHoldings {
    QStringList lines;
    double value = 0;
    double profit = 0;
};
IndexHoldings ComputeIndexHoldings(const QStringList& answer, const QStringList& allCompanies,
                                   const std::vector<TRecord>& lots, const WalletChoice& choice);
// The rows shown in the index list: the five main indices in the order of lines.
std::vector<Row> ShownIndexRows(const QStringList& lines);

// Sorting of records of recordLength lines on the lines themselves, as a selection sort:
// from the last record down, the record that ranks last among it and those before it is
// swapped into its place; an even direction counter sorts ascending, an odd one descending;
// among equal values the candidate found first stays. Text columns compare by character code,
// the others as numbers ("-" and "" are 0). An incomplete last record stays where it is.
// Throws feed::NumberError when a number cell does not convert.
void SortRecords(QStringList& lines, int recordLength, int column, int direction, bool textColumn);
bool IsCompanyTextColumn(int column);
bool IsIndexTextColumn(int column);
// A sort command for column k: the same column toggles the direction, another starts ascending.
void ApplySortCommand(int& column, int& direction, int k);

// Texts of the status bar.
struct StatusTexts {
    QString funds;  // L0
    QString value;  // L1
    QString profit; // L2
    int profitSign = 0;
};
QString Amount(double value); // "1234,50 zł" in the user's number format
StatusTexts CompanyStatus(int tabIndex, const WalletChoice& choice, double capital, double value,
                          double profit);
StatusTexts IndexStatus(const WalletChoice& choice, double capital, double value, double profit);

// The trading session: platform::SessionOpen.

// The title of a printout of the main list: the view, the portfolio and the day
// ("Brenvo Tarvelio - WIG20 - portfel: Emerytura - 11.12.2026").
QString PrintTitle(const QString& caption, const QString& wallet, const QDate& day);
QString SessionText(bool open);

// What the selected row of the company list allows.
struct CommandStates {
    bool buy = false;
    bool holding = false; // sell, edit purchase, calculator, investment course
    bool chart = false;
    bool setAlert = false;
    bool removeAlert = false;
};
// selected: the list has items and a selected row; valueCell the row's "Wartość"; icon its
// picture index.
CommandStates SelectionCommands(bool selected, const WalletChoice& choice, int view,
                                const QString& valueCell, int icon);

// What a double click or Enter on a company row does: a held lot is sold, another company
// bought, which needs one portfolio chosen.
enum class RowAction { None, AskForWallet, Buy, Sell };
RowAction DoubleClickAction(bool selected, const WalletChoice& choice,
                            const QString& purchasePriceCell);
// Whether a row has a last price one can trade at.
bool HasLastPrice(const QString& lastPriceCell);

// Portfolio buttons: delete needs at least two portfolios and one chosen; edit one chosen.
bool CanDeleteWallet(int chooserCount, const WalletChoice& choice);
bool CanEditWallet(const WalletChoice& choice);

// The sales that close a portfolio: every lot of it once, at the last price of allCompanies
// (or its purchase price when the company has none), with the commission rule.
struct SaleOrder {
    QString id;
    QString name;
    int numberOf = 0;
    double price = 0;
    double commission = 0;
};
std::vector<SaleOrder> DeletionPlan(const QStringList& allCompanies,
                                    const std::vector<TRecord>& lots, const QString& wallet,
                                    double tax, double minTax);

} // namespace views
