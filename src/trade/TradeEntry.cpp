/*
 * Turns field texts into counts, prices and amounts, and quotes purchases and sales in whole
 * grosze. The parsers accept optional digit grouping and return nothing for any text they cannot
 * read completely. The quotes parse the count, then take the commission module's grosze figures,
 * so what is shown is what gets recorded.
 */
#include "trade/TradeEntry.h"

#include "data/Records.h"
#include "platform/Numbers.h"
#include "trade/Commission.h"

#include <cmath>
#include <functional>
#include <limits>

namespace trade {

namespace {

// Blanks, non-breaking and narrow non-breaking spaces and both apostrophes group digits.
bool GroupingChar(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) ||
           c == QLatin1Char('\'') || c == QChar(0x2019);
}

// Digits written with optional grouping: the first group 1 to 3 digits, every later one
// exactly 3 ("100 000", "1.234.567"). Gives the digits alone, or nothing.
std::optional<QString> GroupedDigits(QStringView text, const std::function<bool(QChar)>& grouping) {
    QString digits;
    int group = 0;
    bool grouped = false;
    for (const QChar c : text) {
        // Only ASCII 0 to 9 count as digits; digits of other scripts make the text no number.
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            ++group;
        } else if (grouping(c)) {
            // For example, "1234 567" fails here: the first group has 4 digits. "12 34" passes
            // here but fails at the end, since the last group is not 3.
            if (group == 0 || (grouped && group != 3) || (!grouped && group > 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            return std::nullopt;
        }
    }
    // An empty text, or one ending in a grouping mark, gives group 0 and is refused.
    if (group == 0 || (grouped && group != 3))
        return std::nullopt;
    return digits;
}

// A sign in front, then the rest.
QStringView Unsigned(QStringView text, bool* negative) {
    *negative = text.startsWith(QLatin1Char('-'));
    // Only one leading sign is removed, so "--5" fails later as a non-digit.
    if (*negative || text.startsWith(QLatin1Char('+')))
        return text.mid(1);
    return text;
}

} // namespace

std::optional<int> ParseShares(const QString& text) {
    bool negative = false;
    const QStringView body = Unsigned(QStringView(text).trimmed(), &negative);
    const std::optional<QString> digits = GroupedDigits(body, GroupingChar);
    // More than 10 digits cannot fit in an int. Ten digits still can overflow, hence the range
    // check.
    if (!digits || digits->size() > 10)
        return std::nullopt;
    // A negative count parses here; the quoting functions refuse counts below 1.
    const qint64 n = digits->toLongLong() * (negative ? -1 : 1);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

std::optional<double> ParseAmount(const QString& text) {
    bool negative = false;
    const QStringView body = Unsigned(QStringView(text).trimmed(), &negative);
    // The last "," or "." is the decimal mark when one or two digits follow it; any other is
    // grouping, whatever the user's locale.
    qsizetype mark = -1;
    // Searched from the end so that in "1.234,56" the "," is the mark.
    for (qsizetype i = body.size() - 1; i >= 0; --i)
        if (body[i] == QLatin1Char(',') || body[i] == QLatin1Char('.')) {
            mark = i;
            break;
        }
    QStringView whole = body;
    QStringView fraction;
    if (mark >= 0) {
        const qsizetype after = body.size() - mark - 1;
        // For example, "1.234" has 3 digits after the last mark, so the whole text is grouped
        // digits and reads 1234. In "25 000,50" the 2 digits after "," make the fraction 50,
        // giving 25000.50.
        bool digitsAfter = after >= 1 && after <= 2;
        for (qsizetype i = mark + 1; digitsAfter && i < body.size(); ++i)
            digitsAfter = body[i].isDigit() && body[i].unicode() < 128;
        if (digitsAfter) {
            whole = body.left(mark);
            fraction = body.mid(mark + 1);
        }
    }
    const std::optional<QString> digits = GroupedDigits(whole, [](QChar c) {
        return GroupingChar(c) || c == QLatin1Char(',') || c == QLatin1Char('.');
    });
    // 13 digits of whole złoty are the upper bound.
    if (!digits || digits->size() > 13)
        return std::nullopt;
    const QString plain =
        *digits + (fraction.isEmpty() ? QString() : QStringLiteral(".") + fraction.toString());
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> ParsePrice(const QString& text) {
    bool ok = false;
    const double price = platform::ParseNumber(text, &ok);
    // Zero and negative prices are refused.
    if (!ok || !std::isfinite(price) || !(price > 0))
        return std::nullopt;
    return price;
}

std::optional<double> ParseTypedPrice(const QString& text) {
    // Typed prices accept the same formats as amounts, unlike cells of the quote list.
    const std::optional<double> price = ParseAmount(text);
    if (!price || !std::isfinite(*price) || !(*price > 0))
        return std::nullopt;
    return price;
}

PurchaseQuote QuotePurchase(const QString& sharesText, std::optional<double> price, double funds,
                            double taxPercent, double minTax) {
    PurchaseQuote quote;
    const std::optional<int> n = ParseShares(sharesText);
    if (!n || *n < 1 || !price)
        return quote;
    // Money in whole grosze: what is shown adds up and is what gets recorded.
    const std::optional<commission::GroszeCost> cost =
        commission::PurchaseGrosze(*n, *price, taxPercent, minTax);
    if (!cost)
        return quote;
    quote.valid = true;
    quote.shares = *n;
    quote.commission = commission::FromGrosze(cost->commission);
    quote.amount = commission::FromGrosze(cost->amount);
    // Compared in grosze, so an amount equal to the funds is covered.
    quote.covered = cost->amount <= commission::ToGrosze(funds);
    return quote;
}

std::optional<int> SharesForAmount(const QString& amountText, std::optional<double> price,
                                   double taxPercent, double minTax) {
    const std::optional<double> amount = ParseAmount(amountText);
    if (!amount || !price)
        return std::nullopt;
    return commission::SharesForAmount(*amount, *price, taxPercent, minTax);
}

SaleQuote QuoteSale(const QString& sharesText, std::optional<double> price, std::optional<int> held,
                    double taxPercent, double minTax) {
    SaleQuote quote;
    const std::optional<int> n = ParseShares(sharesText);
    if (!n || *n < 1 || !price || !held)
        return quote;
    const std::optional<commission::GroszeCost> grosze =
        commission::SaleGrosze(*n, *price, taxPercent, minTax);
    if (!grosze)
        return quote;
    const commission::Cost cost{commission::FromGrosze(grosze->commission),
                                commission::FromGrosze(grosze->amount)};
    quote.valid = true;
    quote.shares = *n;
    quote.commission = cost.commission;
    quote.payout = cost.amount;
    // covered is set apart from valid, so an uncovered count still shows its figures.
    quote.covered = *n <= *held;
    return quote;
}

bool WalletEntryValid(const QString& name, const QString& amountText) {
    if (name.isEmpty())
        return false;
    const std::optional<double> amount = ParseAmount(amountText);
    return amount && *amount >= 0;
}

QString StoredWalletName(const QString& name) {
    // The zeroed record is written and read back, so the result is exactly what a stored record
    // would keep.
    RawRecord raw{};
    records::writeString(raw.data(), records::Wallet, name);
    return records::readString(raw.data(), records::Wallet);
}

QString ViewName(const QString& caption) {
    const qsizetype dash = caption.indexOf(QLatin1Char('-'));
    // mid(dash + 2) skips the dash and the one character after it.
    return dash < 0 ? QString() : caption.mid(dash + 2);
}

} // namespace trade
