/*
 * Turns the open lots into the portfolio structure: groups by index or by company, each with its
 * purchase cost, current value and share, plus the cash of the chosen portfolios. LastPrices makes
 * the price table from the quotes, and Build sums each group's lots using that table. Cash sums
 * wallet capital under the same WalletFilter, and Rows and Hint render the groups for the table.
 * LayoutChart places every bar, with the cash last, for a given area and scroll position.
 */
#include "history/StructData.h"

#include "platform/Numbers.h"
#include "trade/Commission.h"

#include <algorithm>
#include <cmath>

namespace structure {

namespace {

// Lots of transactions deleted in the history keep this portfolio name.
const QString DeletedWallet = QStringLiteral("Usunięte");

// Nearest integer, ties to the even neighbour (the default rounding mode).
int RoundEven(double value) {
    // Non-finite values become 0, and finite values are clamped to ±1e9 before the cast so the int
    // conversion cannot overflow.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::nearbyint(value), -1e9, 1e9));
}

} // namespace

QStringList ColumnCaptions() {
    return {QStringLiteral("Nazwa"), QStringLiteral("Wartość [zł]"), QStringLiteral("Zysk [zł]"),
            QStringLiteral("Zysk [%]"), QStringLiteral("Udział w portfelu [%]")};
}

double TPozycja::ProfitPercent() const {
    // A zero purchase cost gives 0 instead of dividing by zero; for example, a profit of 150 on
    // 2000 gives 7.5.
    return WartoscPrzed != 0 ? Profit() * 100 / WartoscPrzed : 0;
}

int TPozycja::ProfitSign() const {
    // A sum that only differs from zero by the rounding of its terms is no profit and no loss.
    const double shown = commission::Cents(Profit());
    return shown > 0 ? 1 : shown < 0 ? -1 : 0;
}

double TStructure::Share(const TPozycja& group) const {
    // A zero total gives 0; for example, a group worth 250 out of 1000 has a share of 25.
    return Suma != 0 ? group.WartoscPo * 100 / Suma : 0;
}

PriceTable LastPrices(const std::vector<feed::CompanyQuote>& quotes) {
    PriceTable prices;
    prices.reserve(qsizetype(quotes.size()));
    QHash<QString, bool> seen;
    for (const feed::CompanyQuote& quote : quotes) {
        // Only the first quote for a name counts. The name is marked seen before its price is
        // checked, so a name whose first quote has no trade price stays unpriced.
        if (seen.contains(quote.name()))
            continue;
        seen.insert(quote.name(), true);
        if (const auto price = quote.tradePrice())
            prices.insert(quote.name(), *price);
    }
    return prices;
}

TStructure Build(const std::vector<TRecord>& lots, const WalletFilter& wallet, Grouping grouping,
                 const PriceTable& prices) {
    TStructure result;
    QHash<QString, std::size_t> byName; // group position by name
    for (const TRecord& lot : lots) {
        // Lots of the deleted portfolio are left out even when all portfolios are chosen.
        if (lot.Wallet == DeletedWallet || (!wallet.all && lot.Wallet != wallet.name))
            continue;
        const QString& key = grouping == ByIndex ? lot.Index : lot.Name;
        // The price is looked up by company name whatever the grouping, so an index group sums its
        // companies at their own prices.
        const auto price = prices.constFind(lot.Name);
        const bool priced = price != prices.constEnd();
        // For example, 100 shares quoted at 12.5 give 1250; without a quote, the lot's own Price
        // is used.
        const double value = double(lot.NumberOf) * (priced ? *price : lot.Price);
        auto found = byName.constFind(key);
        if (found == byName.constEnd()) {
            // Groups keep the order in which their keys first appear among the lots; byName maps
            // each key to its position.
            found = byName.insert(key, result.Pozycje.size());
            TPozycja group;
            group.Nazwa = key;
            result.Pozycje.push_back(std::move(group));
        }
        TPozycja& group = result.Pozycje[*found];
        group.WartoscPrzed += lot.Investment;
        group.WartoscPo += value;
        group.Ilosc += lot.NumberOf;
        // Each unpriced company is listed once per group, for use by Hint.
        if (!priced && !group.Unpriced.contains(lot.Name))
            group.Unpriced.push_back(lot.Name);
    }
    if (!result.Pozycje.empty()) {
        // Min and max start at the first group's value, so zero or negative values need no fixed
        // starting bound.
        result.FMaxVal = result.FMinVal = result.Pozycje.front().WartoscPo;
        for (const TPozycja& group : result.Pozycje) {
            result.Suma += group.WartoscPo;
            result.FMaxVal = std::max(result.FMaxVal, group.WartoscPo);
            result.FMinVal = std::min(result.FMinVal, group.WartoscPo);
        }
    }
    return result;
}

double Cash(const std::vector<TWallet>& wallets, const WalletFilter& wallet) {
    double cash = 0;
    for (const TWallet& w : wallets)
        if (w.Name != DeletedWallet && (wallet.all || w.Name == wallet.name))
            cash += w.Capital;
    return cash;
}

BarKind KindOf(const TStructure& structure, int bar) {
    // Any bar index past the groups is the cash bar.
    if (bar >= structure.IloscPoz())
        return BarKind::Cash;
    const int sign = structure.Pozycje[std::size_t(bar)].ProfitSign();
    return sign > 0 ? BarKind::Gain : sign < 0 ? BarKind::Loss : BarKind::Even;
}

double BarValue(const TStructure& structure, int bar) {
    if (bar >= structure.IloscPoz())
        return structure.Gotowka.value_or(0);
    return structure.Pozycje[std::size_t(bar)].WartoscPo;
}

QList<TListRow> Rows(const TStructure& structure) {
    QList<TListRow> rows;
    rows.reserve(qsizetype(structure.Pozycje.size()));
    for (const TPozycja& group : structure.Pozycje) {
        TListRow row;
        // Each value is rounded to cents before formatting. The icon follows ProfitSign, which
        // uses the same rounding, so the icon and the shown profit agree.
        row.Cells = {group.Nazwa, platform::FormatFixed(commission::Cents(group.WartoscPo)),
                     platform::FormatFixed(commission::Cents(group.Profit())),
                     platform::FormatFixed(commission::Cents(group.ProfitPercent())),
                     platform::FormatFixed(commission::Cents(structure.Share(group)))};
        const int sign = group.ProfitSign();
        row.ImageIndex = sign > 0 ? GainIcon : sign < 0 ? LossIcon : EvenIcon;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString Hint(const TPozycja& group) {
    if (group.Unpriced.isEmpty())
        return {};
    return QStringLiteral("Brak aktualnego kursu, wycena według ceny zakupu: ") +
           group.Unpriced.join(QStringLiteral(", "));
}

TChartLayout LayoutChart(const TStructure& structure, int width, int height, int scrollPosition) {
    TChartLayout layout;
    const int n = structure.Bars();
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    // With n bars, scrollMax is the overflow plus one, n·BarSpacing − w + 1, capped at 1e9. It is
    // 1 when nothing overflows, and it is set to 0 below when no scrolling is needed.
    const long long over = (long long)n * BarSpacing - w + 1;
    layout.scrollMax = over > 0 ? int(std::min<long long>(over, 1'000'000'000)) : 1;
    if (n == 0)
        return layout;
    layout.empty = false;
    // Scrolling starts once the area gives each bar no more than BarSpacing.
    layout.scroll = w / n <= BarSpacing;
    if (!layout.scroll)
        layout.scrollMax = 0;
    const int position = layout.scroll ? std::clamp(scrollPosition, 0, layout.scrollMax) : 0;
    layout.bars.reserve(std::size_t(n));
    // The scale of the whole chart's groups, also when this is a part of its bars (a printed
    // strip); the cash sets it only when no group is worth anything.
    const double cash = structure.Gotowka.value_or(0);
    const double top = structure.FMaxVal > 0 ? structure.FMaxVal : cash;
    layout.cashCut = structure.Gotowka && cash > top;
    for (int i = 0; i < n; ++i) {
        // Without scrolling, one bar is centred, for example at 300 for w = 600, and two bars
        // stand at the thirds, 200 and 400. Three or more bars spread out so the first centre is
        // at BarSpacing/2 and the last is near w − BarSpacing/2.
        int x = 0;
        if (layout.scroll)
            x = BarSpacing * (i + 1) - BarSpacing / 2 - position;
        else if (n == 1)
            x = w / 2;
        else if (n == 2)
            x = w * (i + 1) / 3;
        else
            x = RoundEven(double(w - BarSpacing) * i / (n - 1)) + BarSpacing / 2;
        const double value = std::clamp(BarValue(structure, i), 0.0, top);
        // The tallest group reaches 90% of the height; for example, h = 400, top = 1000 and value
        // 500 give y = 400 − 180 = 220. Values are clamped to 0..top, so losses sit at the bottom
        // and cash above top is drawn at full height, with cashCut set.
        const int y = top > 0 ? h - RoundEven(value * h / top * 0.9) : h;
        layout.bars.push_back(QPoint(x, y));
    }
    return layout;
}

} // namespace structure
