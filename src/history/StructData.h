#pragma once

#include "data/Records.h"
#include "feed/Quotes.h"
#include "print/ListDescription.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The structure of a portfolio: its open lots grouped by stock-exchange index or by company,
// each group with its cost, current value and share of the total, and the layout of the bar
// chart that shows them.
namespace structure {

enum Grouping { ByIndex = 0, ByCompany = 1 };

// Columns of the table.
enum Column { CName = 0, CValue = 1, CProfit = 2, CProfitPercent = 3, CShare = 4, ColumnCount = 5 };
QStringList ColumnCaptions();

// Row pictures of the main window's set: gain, loss and no change.
inline constexpr int GainIcon = 7;
inline constexpr int LossIcon = 1;
inline constexpr int EvenIcon = 4;

// One group.
struct TPozycja {
    QString Nazwa;           // index or company name
    double WartoscPrzed = 0; // what the lots cost, commission included
    double WartoscPo = 0;    // what they are worth at the last prices
    qint64 Ilosc = 0;        // shares held
    // Companies of the group without a price in the quotes: their lots count at the price
    // they were bought at.
    QStringList Unpriced;

    double Profit() const { return WartoscPo - WartoscPrzed; }
    // The profit in percent of the cost; 0 when nothing was paid.
    double ProfitPercent() const;
    // -1, 0 or +1 for the profit as shown, to the grosz.
    int ProfitSign() const;
};

struct TStructure {
    std::vector<TPozycja> Pozycje; // in the order their first lot comes in the database
    double FMaxVal = 0;            // largest group value
    double FMinVal = 0;            // smallest group value
    double Suma = 0;               // total value
    // The funds left to invest, shown as the chart's last bar ("Gotówka"); none: no such bar
    // (the window shows it beside invested groups only).
    std::optional<double> Gotowka;

    int IloscPoz() const { return static_cast<int>(Pozycje.size()); }
    // The chart's bars: the groups, then the cash.
    int Bars() const { return IloscPoz() + (Gotowka ? 1 : 0); }
    // A group's share of the total in percent; 0 when the total is 0.
    double Share(const TPozycja& group) const;
};

// Last prices by company name: the first quote of each name, when one can value at it.
using PriceTable = QHash<QString, double>;
PriceTable LastPrices(const std::vector<feed::CompanyQuote>& quotes);

// Which lots count: those of one portfolio (by name) or of all of them. Lots of the deleted
// portfolio ("Usunięte") never count.
struct WalletFilter {
    bool all = true;
    QString name;
};

// Groups the lots, in database order, by index or by company name (exact comparison). A lot
// whose company has no price in the table is valued at its purchase price.
TStructure Build(const std::vector<TRecord>& lots, const WalletFilter& wallet, Grouping grouping,
                 const PriceTable& prices);

// The name of the cash bar.
inline constexpr char CashName[] = "Gotówka";
// The funds left in the chosen portfolio, or in all of them together.
double Cash(const std::vector<TWallet>& wallets, const WalletFilter& wallet);

// What a bar shows, which its colour tells: a group's gain, loss or neither, or the cash.
enum class BarKind { Gain, Loss, Even, Cash };
BarKind KindOf(const TStructure& structure, int bar);
// A bar's value: the group's value or the cash.
double BarValue(const TStructure& structure, int bar);

// The table's rows in group order: name, value, profit, profit % and share, amounts with two
// decimals in the user's format, and the picture of the profit's sign.
QList<TListRow> Rows(const TStructure& structure);
// The hint of a group's row: which companies are valued at their purchase price (empty when
// none are).
QString Hint(const TPozycja& group);

// The bar chart: one bar per group, 90 pixels apart when they do not fit the width.
inline constexpr int BarSpacing = 90;
inline constexpr int BarHalfWidth = 30;

struct TChartLayout {
    bool empty = true;    // no groups: the chart shows "Za mało danych do wykreślenia wykresu"
    bool scroll = false;  // the bars scroll: the scroll bar is enabled and shown
    int scrollMax = 0;    // the scroll bar's maximum position
    bool cashCut = false; // the cash is more than the largest group: its bar is cut at the top
    std::vector<QPoint> bars; // each group's bar: centre x and top y
};

// Where the bars (groups and cash) of a width x height chart stand at a scroll position (clamped
// to the range). Bars that do not fit the width stand 90 pixels apart and scroll; others spread
// over it. Every bar starts at zero at the bottom and the largest group reaches 90 % of the
// height, so heights compare as the values do; cash beyond the largest group is cut there (a
// portfolio mostly in cash would otherwise show its groups as slivers).
TChartLayout LayoutChart(const TStructure& structure, int width, int height, int scrollPosition);

} // namespace structure
