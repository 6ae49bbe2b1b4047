/*
 * Pure functions behind the main window's company and index lists. They write parsed quotes as
 * fixed-length records of lines, join those records with the purchase lots of the chosen
 * portfolio(s), and sort them in place. From the records they derive each row's picture index, the
 * status-bar texts and the enabled commands. Records are flat QStringLists read in steps of
 * CompanyColumnCount or IndexColumnCount, and every loop stops before a trailing incomplete
 * record. The shapes fit in one order: CheckedCompanies feeds MergeLots, whose lines SortRecords
 * reorders and CompanyRows turns into rows, while its totals feed CompanyStatus; the index list
 * goes ComputeIndexHoldings, SortRecords, ShownIndexRows.
 */
#include "app/Views.h"

#include "feed/Feed.h"
#include "platform/Numbers.h"
#include "platform/TradingCalendar.h"
#include "trade/Commission.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace views {
namespace {

const QString Title = QStringLiteral("Brenvo Tarvelio");

struct ViewEntry {
    int view;
    const char16_t* name; // shown after the dash of the caption
};
// A number missing from this table fails IsView and gets the bare title from Caption.
constexpr ViewEntry ViewTable[] = {
    {0, u"indeksy GPW"},      {1, u"WIG20"},    {2, u"mWIG40"}, {3, u"sWIG80"},      {4, u"WIG"},
    {14, u"Moje inwestycje"}, {23, u"RESPECT"}, {24, u"WIG30"}, {51, u"NewConnect"},
};

// The index names the index list shows, with the view each leads to.
constexpr std::pair<const char16_t*, int> MainIndices[] = {
    {u"WIG20", 1}, {u"WIG30", 24}, {u"mWIG40", 2}, {u"sWIG80", 3}, {u"WIG", 4}};

// Exact, case-sensitive match against MainIndices only.
bool isMainIndex(const QString& name) {
    for (const auto& [index, view] : MainIndices)
        if (name == QStringView(index))
            return true;
    return false;
}

int sign(double value) {
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

// A number in the user's format; nullopt when the text is not one.
std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = platform::ParseNumber(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString fixed(double value, int decimals = 2) {
    return platform::FormatFixed(value, decimals);
}

// Profit in percent of the amount paid; "-" when nothing was paid (a damaged lot).
QString percentOf(double profit, double investment) {
    // Example: profit 50 on an investment of 200 gives 25 with two decimals.
    return investment != 0 ? fixed(profit * 100 / investment) : QStringLiteral("-");
}

// Last-price cells of the companies of an all-companies answer, by name (first record wins).
QHash<QString, QString> lastPrices(const QStringList& allCompanies) {
    QHash<QString, QString> prices;
    const int n = int(allCompanies.size());
    // A list shorter than one record, or a tail shorter than feed::CompanyLines, adds nothing;
    // only the CName and CLastPrice offsets of each record are read.
    for (int at = 0; at + feed::CompanyLines <= n; at += feed::CompanyLines)
        if (!prices.contains(allCompanies[at + CName]))
            prices.insert(allCompanies[at + CName], allCompanies[at + CLastPrice]);
    return prices;
}

// Rounded to cents, as the amounts are shown: a sum that only differs from zero by the
// rounding of its terms shows neither profit nor loss.
double cents(double value) {
    // Example: 0.004 becomes 0 and -2.499 becomes -2.5.
    return std::round(value * 100) / 100;
}

} // namespace

QString DeletedWallet() {
    return QStringLiteral("Usunięte");
}

QString AllWallets() {
    return QStringLiteral("Moje wszystkie inwestycje");
}

bool IsView(int view) {
    for (const auto& entry : ViewTable)
        if (entry.view == view)
            return true;
    return false;
}

QString Caption(int view) {
    for (const auto& entry : ViewTable)
        if (entry.view == view)
            return Title + QStringLiteral(" - ") + QString::fromUtf16(entry.name);
    return Title;
}

int ViewOfIndexName(const QString& name) {
    // NewConnect leads to view 51 without being in MainIndices, so it maps here although
    // ShownIndexRows never shows it.
    if (name == QLatin1String("NewConnect"))
        return 51;
    for (const auto& [index, view] : MainIndices)
        if (name == QStringView(index))
            return view;
    return -1;
}

bool WalletChoice::matches(const TRecord& lot) const {
    // A lot of the deleted portfolio is excluded even when all portfolios are chosen; with
    // position -1 neither all() nor single() holds, so nothing matches.
    if (lot.Wallet == DeletedWallet())
        return false;
    return all() || (single() && lot.Wallet == name);
}

int CellSign(const QString& cell) {
    const auto value = number(cell);
    return value ? sign(*value) : 0;
}

int CompanyIcon(const QString& change, const QString& profitPercent) {
    // s1 is the sign of the change and s2 that of the profit percent; a rise with a loss gives 3*1
    // + (-1) + 4 = 6, and two empty cells give 4.
    return 3 * CellSign(change) + CellSign(profitPercent) + 4;
}

int IndexIcon(const QString& change, const QString& profit) {
    const auto day = number(change);
    // Unlike companies, a change that is not a number yields no picture (-1), while a profit that
    // is not a number just adds nothing: a falling index with no holding gives 3*(-1) + 4 = 1.
    if (!day)
        return -1;
    int icon = 3 * sign(*day) + 4;
    if (const auto held = number(profit))
        icon += sign(*held);
    return icon;
}

double LotPrice(const QString& lastPriceCell, const TRecord& lot) {
    const auto price = number(lastPriceCell);
    // A price of zero or below counts as no trade and also falls back to the purchase price.
    return price && *price > 0 ? *price : lot.Price;
}

CompanyMerge MergeLots(const QStringList& answer, const std::vector<TRecord>& lots,
                       const WalletChoice& choice, bool onlyHeld) {
    CompanyMerge result;
    // Lots of the chosen portfolio(s) by company name, in table order.
    QHash<QString, std::vector<const TRecord*>> byName;
    for (const TRecord& lot : lots)
        if (choice.matches(lot))
            byName[lot.Name].push_back(&lot);

    const int n = int(answer.size());
    result.lines.reserve(n);
    // Steps of CompanyColumnCount, which is 21: 13 quote columns plus 8 holding columns.
    for (int at = 0; at + CompanyColumnCount <= n; at += CompanyColumnCount) {
        const auto found = byName.constFind(answer[at + CName]);
        if (found == byName.cend()) {
            // A company without a matching lot is copied whole, holding columns included, unless
            // onlyHeld drops it.
            if (!onlyHeld)
                for (int k = 0; k < CompanyColumnCount; ++k)
                    result.lines << answer[at + k];
            continue;
        }
        // A held company becomes one record per lot: its 13 quote cells repeated, then the lot's 8
        // cells from CPurchaseTime to CWallet in column order.
        for (const TRecord* lot : *found) {
            for (int k = 0; k < CPurchaseTime; ++k)
                result.lines << answer[at + k];
            // Example: 10 shares at a last price of 25 with 200 invested give value 250, profit 50
            // and 25 percent.
            const double value = lot->NumberOf * LotPrice(answer[at + CLastPrice], *lot);
            const double profit = value - lot->Investment;
            result.lines << lot->DateTime << fixed(lot->Price) << fixed(lot->NumberOf, 0)
                         << fixed(value) << fixed(profit) << percentOf(profit, lot->Investment)
                         << lot->ID << lot->Wallet;
            result.value += value;
            result.profit += profit;
        }
    }
    return result;
}

std::vector<Row> CompanyRows(const QStringList& lines, const WalletChoice& choice,
                             const std::function<bool(const QString&)>& hasAlert) {
    std::vector<Row> rows;
    const int n = int(lines.size());
    rows.reserve(std::size_t(n / CompanyColumnCount));
    for (int at = 0; at + CompanyColumnCount <= n; at += CompanyColumnCount) {
        Row row;
        row.cells = lines.mid(at, CompanyColumnCount);
        row.icon = CompanyIcon(row.cells[CChange], row.cells[CProfitPercent]);
        // A row of another portfolio, or an unheld company whose wallet cell is empty, loses its
        // holding cells. Its picture keeps the day's sign and sets the profit part to zero, so
        // icon 6 (rise, loss) becomes 3*(6/3) + 1 = 7.
        if (choice.single() && row.cells[CWallet] != choice.name) {
            for (int k = CPurchaseTime; k < CompanyColumnCount; ++k)
                row.cells[k].clear();
            row.icon = 3 * (row.icon / 3) + 1;
        }
        // The alert mark moves the picture into 9..17; SelectionCommands reads icon >= 9 as an
        // alert being set.
        if (hasAlert && hasAlert(row.cells[CName]))
            row.icon += 9;
        rows.push_back(std::move(row));
    }
    return rows;
}

IndexHoldings ComputeIndexHoldings(const QStringList& answer, const QStringList& allCompanies,
                                   const std::vector<TRecord>& lots, const WalletChoice& choice) {
    IndexHoldings result;
    const QHash<QString, QString> prices = lastPrices(allCompanies);
    const int n = int(answer.size());
    for (int at = 0; at + IndexColumnCount <= n; at += IndexColumnCount) {
        QStringList record = answer.mid(at, IndexColumnCount);
        // The name is replaced before lots are matched, so lot.Index is compared with the display
        // name, not the raw name of the answer.
        record[IName] = feed::DisplayIndexName(record[IName]);
        // Rewrites the turnover cell as a number with two decimals.
        record[ITurnover] = fixed(feed::ToFloat(record[ITurnover]));
        int held = 0;
        double value = 0, profit = 0, cost = 0;
        // Every index scans all lots; a lot whose company is missing from allCompanies gets an
        // empty cell from prices.value and so is valued at its purchase price through LotPrice.
        for (const TRecord& lot : lots) {
            if (lot.Index != record[IName] || !choice.matches(lot))
                continue;
            ++held;
            const double lotValue = lot.NumberOf * LotPrice(prices.value(lot.Name), lot);
            value += lotValue;
            profit += lotValue - lot.Investment;
            cost += lot.Investment;
        }
        // An index without a matching lot shows empty holding cells rather than zeros and adds
        // nothing to the totals.
        if (held == 0) {
            for (int k = IHeld; k < IndexColumnCount; ++k)
                record[k].clear();
        } else {
            record[IHeld] = QString::number(held);
            record[IValue] = fixed(value);
            record[IProfit] = fixed(profit);
            // The percent is value over cost minus 100: a value of 1100 on a cost of 1000 gives
            // 10; zero cost shows "-".
            record[IProfitPercent] =
                cost != 0 ? fixed(value * 100 / cost - 100) : QStringLiteral("-");
            result.value += value;
            result.profit += profit;
        }
        result.lines << record;
    }
    return result;
}

std::vector<Row> ShownIndexRows(const QStringList& lines) {
    std::vector<Row> rows;
    const int n = int(lines.size());
    for (int at = 0; at + IndexColumnCount <= n; at += IndexColumnCount) {
        // Rows keep the order of lines, so after SortRecords they appear in sorted order.
        if (!isMainIndex(lines[at + IName]))
            continue;
        Row row;
        row.cells = lines.mid(at, IndexColumnCount);
        row.icon = IndexIcon(row.cells[IChange], row.cells[IProfit]);
        rows.push_back(std::move(row));
    }
    return rows;
}

void SortRecords(QStringList& lines, int recordLength, int column, int direction, bool textColumn) {
    const int n = int(lines.size());
    const int m = (n - 1) / recordLength;  // last record, possibly incomplete
    const int complete = n / recordLength; // records 0 .. complete - 1 are whole
    // With n > 0, m is never below complete - 1, so last is the final whole record; for n = 0 it
    // is -1 and the test below returns.
    const int last = std::min(m, complete - 1);
    // Fewer than two whole records, or a column outside the record, leave lines unchanged.
    if (last < 1 || column < 0 || column >= recordLength)
        return;
    // The sort keys, read once. Texts become their rank among the texts (equal texts equal
    // ranks), so that the selection rule below compares numbers only.
    std::vector<int> order(static_cast<std::size_t>(complete));
    std::vector<double> keys(static_cast<std::size_t>(complete));
    for (int r = 0; r < complete; ++r)
        order[std::size_t(r)] = r;
    const auto cell = [&](int r) -> const QString& { return lines[r * recordLength + column]; };
    // Example: cells b, a, b get ranks 1, 0, 1.
    if (textColumn) {
        std::vector<int> byText = order;
        std::sort(byText.begin(), byText.end(), [&](int a, int b) {
            return QString::compare(cell(a), cell(b), Qt::CaseSensitive) < 0;
        });
        int rank = 0;
        for (std::size_t i = 0; i < byText.size(); ++i) {
            if (i > 0 && cell(byText[i - 1]) != cell(byText[i]))
                ++rank;
            keys[std::size_t(byText[i])] = rank;
        }
    } else {
        for (int r = 0; r < complete; ++r)
            keys[std::size_t(r)] = feed::ToFloat(cell(r));
    }
    // A negative odd counter also leaves a non-zero remainder and sorts descending.
    const bool descending = direction % 2 != 0;
    // Ascending keys 3,1,3,2: r=3 picks record 0, the first key strictly above 2, and swaps,
    // giving 2,1,3,3. r=2 keeps its 3, since no key is strictly larger. r=1 swaps with record 0,
    // giving 1,2,3,3 with order 1,3,2,0. Equal keys can change their relative order.
    for (int r = last; r >= 1; --r) {
        int c = r;
        for (int q = 0; q <= r; ++q) {
            // Strict: among equal values the candidate found first stays.
            const double a = keys[std::size_t(q)], b = keys[std::size_t(c)];
            if (descending ? a < b : a > b)
                c = q;
        }
        if (c == r)
            continue;
        std::swap(order[std::size_t(r)], order[std::size_t(c)]);
        std::swap(keys[std::size_t(r)], keys[std::size_t(c)]);
    }
    // Whole records are rebuilt in the new order and any incomplete tail is appended unchanged;
    // lines is replaced only at the end, so a throw from feed::ToFloat above leaves it untouched.
    QStringList sorted;
    sorted.reserve(n);
    for (int r : order)
        for (int k = 0; k < recordLength; ++k)
            sorted << lines[r * recordLength + k];
    for (int k = complete * recordLength; k < n; ++k)
        sorted << lines[k];
    lines = std::move(sorted);
}

bool IsCompanyTextColumn(int column) {
    // Columns 0 to 2 (CName, CShort, CTime), the purchase time, the id and the portfolio sort as
    // text; all other columns sort as numbers.
    return column <= 2 || column == CPurchaseTime || column == CId || column == CWallet;
}

bool IsIndexTextColumn(int column) {
    // IName, ITime and ITwi.
    return column <= 2;
}

void ApplySortCommand(int& column, int& direction, int k) {
    // direction only grows and SortRecords reads its parity, so repeated commands on one column
    // alternate ascending, descending, ascending.
    if (k == column) {
        ++direction;
    } else {
        direction = 0;
        column = k;
    }
}

QString Amount(double value) {
    return platform::FormatZloty(value);
}

namespace {
void setProfit(StatusTexts& texts, double profit) {
    // Sign and text come from the rounded value, so a profit of 0.004 gets sign 0 and leaves
    // texts.profit empty.
    const double shown = cents(profit);
    texts.profitSign = sign(shown);
    if (shown > 0)
        texts.profit = QStringLiteral("Zysk: ") + Amount(shown);
    else if (shown < 0)
        texts.profit = QStringLiteral("Strata: ") + Amount(-shown);
}
} // namespace

StatusTexts CompanyStatus(int tabIndex, const WalletChoice& choice, double capital, double value,
                          double profit) {
    StatusTexts texts;
    // Views numbered below MyInvestmentsView (the index list and views 1 to 4 of the table) get
    // the in-this-index wording; 14, 23, 24 and 51 do not.
    const bool inIndex = tabIndex < MyInvestmentsView;
    // All portfolios show only a total value; any other position, -1 included, also gets the funds
    // text built from capital.
    if (choice.all()) {
        texts.value = (inIndex ? QStringLiteral("Wartość portfeli w tym indeksie: ")
                               : QStringLiteral("Wartość wszystkich portfeli: ")) +
                      Amount(value);
    } else {
        texts.funds = QStringLiteral("Środki dostępne na zakup akcji: ") + Amount(capital);
        texts.value = (inIndex ? QStringLiteral("Wartość portfela w tym indeksie: ")
                               : QStringLiteral("Wartość portfela: ")) +
                      Amount(value);
    }
    setProfit(texts, profit);
    return texts;
}

StatusTexts IndexStatus(const WalletChoice& choice, double capital, double value, double profit) {
    StatusTexts texts;
    if (choice.all()) {
        texts.value = QStringLiteral("Wartość wszystkich portfeli: ") + Amount(value);
    } else {
        texts.funds = QStringLiteral("Środki dostępne na zakup akcji: ") + Amount(capital);
        texts.value = QStringLiteral("Wartość portfela: ") + Amount(value);
    }
    setProfit(texts, profit);
    return texts;
}

QString PrintTitle(const QString& caption, const QString& wallet, const QDate& day) {
    QString title = caption;
    if (!wallet.isEmpty())
        title += QStringLiteral(" - portfel: ") + wallet;
    return title + QStringLiteral(" - ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString SessionText(bool open) {
    return open ? QStringLiteral("Sesja otwarta") : QStringLiteral("Sesja zamknięta");
}

CommandStates SelectionCommands(bool selected, const WalletChoice& choice, int view,
                                const QString& valueCell, int icon) {
    CommandStates states;
    // Buying needs one portfolio; the holding commands need a value cell, which CompanyRows leaves
    // empty for unheld rows and for lots of other portfolios.
    states.buy = selected && choice.single();
    states.holding = selected && !valueCell.isEmpty();
    states.chart = selected;
    // view > 0 keeps the alert commands off IndexView; removeAlert relies on the +9 mark that
    // CompanyRows adds.
    states.setAlert = view > 0 && selected;
    states.removeAlert = view > 0 && selected && icon >= 9;
    return states;
}

RowAction DoubleClickAction(bool selected, const WalletChoice& choice,
                            const QString& purchasePriceCell) {
    if (!selected)
        return RowAction::None;
    // A non-empty purchase price marks a lot record from MergeLots, so the row is sold; otherwise
    // buying needs one portfolio, or the user is asked to pick one.
    if (!purchasePriceCell.isEmpty())
        return RowAction::Sell;
    return choice.single() ? RowAction::Buy : RowAction::AskForWallet;
}

bool HasLastPrice(const QString& lastPriceCell) {
    const auto price = number(lastPriceCell);
    return price && *price > 0;
}

bool CanDeleteWallet(int chooserCount, const WalletChoice& choice) {
    // Position 0 of the chooser is the all-portfolios entry, so more than two entries means at
    // least two portfolios.
    return chooserCount > 2 && choice.single();
}

bool CanEditWallet(const WalletChoice& choice) {
    return choice.single();
}

std::vector<SaleOrder> DeletionPlan(const QStringList& allCompanies,
                                    const std::vector<TRecord>& lots, const QString& wallet,
                                    double tax, double minTax) {
    const QHash<QString, QString> prices = lastPrices(allCompanies);
    std::vector<SaleOrder> plan;
    for (const TRecord& lot : lots) {
        // Lots are matched by portfolio name alone, with none of the filtering of
        // WalletChoice::matches.
        if (lot.Wallet != wallet)
            continue;
        SaleOrder order;
        order.id = lot.ID;
        order.name = lot.Name;
        order.numberOf = lot.NumberOf;
        order.price = LotPrice(prices.value(lot.Name), lot);
        // The commission in whole grosze, as every sale records it.
        const auto cost = commission::SaleGrosze(lot.NumberOf, order.price, tax, minTax);
        // When SaleGrosze yields nothing, the commission falls back to commission::Of on the gross
        // amount, price times shares.
        order.commission = cost ? commission::FromGrosze(cost->commission)
                                : commission::Of(order.price * lot.NumberOf, tax, minTax);
        plan.push_back(order);
    }
    return plan;
}

// The records of a company answer that can be trusted, written back as 21-line records: a
// broken record is left out and a last price no one can trade at reads "-".
QStringList CheckedCompanies(const std::vector<feed::CompanyQuote>& quotes) {
    QStringList lines;
    lines.reserve(qsizetype(quotes.size()) * feed::CompanyLines);
    for (const feed::CompanyQuote& q : quotes) {
        for (int c = 0; c < feed::QuoteColumnCount; ++c)
            lines.append(c == feed::QLast && q.last() != 0 && !q.tradePrice()
                             ? QStringLiteral("-")
                             : q.cells[std::size_t(c)]);
        // Empty holding cells pad each record to feed::CompanyLines, so records keep a fixed
        // stride.
        for (int c = feed::QuoteColumnCount; c < feed::CompanyLines; ++c)
            lines.append(QString());
    }
    return lines;
}

QStringList CheckedIndices(const std::vector<feed::IndexQuote>& quotes) {
    QStringList lines;
    lines.reserve(qsizetype(quotes.size()) * feed::IndexLines);
    for (const feed::IndexQuote& q : quotes) {
        for (const QString& cell : q.cells)
            lines.append(cell);
        // Pads each index record with empty cells up to feed::IndexLines.
        for (int c = feed::IndexQuoteColumnCount; c < feed::IndexLines; ++c)
            lines.append(QString());
    }
    return lines;
}

} // namespace views
