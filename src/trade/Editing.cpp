/*
 * Corrects a recorded purchase or sale in two steps. OpenEdit finds the lot or transaction by ID,
 * gathers its investment (the purchase and its sales) and its portfolio, and decides whether the
 * share count may change. ApplyEdit takes that opening together with the typed values, recomputes
 * commission and amount in grosze, checks the date and the funds, and writes the record, any moved
 * sales and both portfolios' funds in one batch; it does nothing unless the opening's ok flag is
 * set. The other functions format a price for its field and fetch and check a day's closing price
 * from the quote server.
 */
#include "trade/Editing.h"

#include "data/DataBase.h"
#include "feed/Feed.h"
#include "feed/Quotes.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "trade/TradeEntry.h"
#include "trade/Trading.h"

#include <QUrl>

namespace trade {

namespace {

using commission::FromGrosze;
using commission::Grosze;
using commission::ToGrosze;

// Linear search by ID that returns the position, or -1 when no lot matches.
int FindLot(const TDataBase& db, const QString& id) {
    for (int i = 0; i < db.GetCount(); ++i)
        if (db.Get(i).ID == id)
            return i;
    return -1;
}

int FindTransaction(const TDataBase& db, const QString& id) {
    for (int i = 0; i < db.GetTransactionCount(); ++i)
        if (db.GetTransaction(i).ID == id)
            return i;
    return -1;
}

// Takes a full timestamp or, failing that, the leading date field at midnight; any other text
// gives an invalid QDateTime.
QDateTime RecordMoment(const QString& text) {
    const QString trimmed = text.trimmed();
    QDateTime moment = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (moment.isValid())
        return moment;
    const QDate day =
        QDate::fromString(trimmed.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

} // namespace

QString SaveFailedText() {
    return QStringLiteral("Nie udało się zapisać plików z danymi portfeli. Sprawdź, czy dysk nie "
                          "jest pełny i czy folder programu pozwala na zapis.");
}

EditOpening OpenEdit(const TDataBase& db, const EditTarget& target) {
    EditOpening opening;
    const bool lot = target.kind == EditTarget::Kind::Lot;
    // An empty ID is refused before any search.
    const int at = target.id.isEmpty() ? -1
                   : lot               ? FindLot(db, target.id)
                                       : FindTransaction(db, target.id);
    if (at < 0) {
        opening.message = QStringLiteral("Nie odnaleziono transakcji do edycji.");
        return opening;
    }
    opening.record = lot ? db.Get(at) : db.GetTransaction(at);
    // A transaction with a count of 0 or below is a sale, because sales store negative counts; a
    // lot always opens as a purchase.
    opening.sale = !lot && opening.record.NumberOf <= 0;
    opening.investment = ledger::InvestmentOf(db, opening.record.ID);
    // A lot without a ledger investment can still be corrected as a plain purchase, but a sale
    // needs its purchase to recompute the funds.
    if (!opening.investment && !lot) {
        opening.message = QStringLiteral(
            "Nie odnaleziono transakcji zakupu, z której pochodzi ta sprzedaż. Transakcji nie "
            "można zmienić.");
        return opening;
    }
    // A purchase that has been sold from keeps its count: a change of its price or commission
    // applies to every share it bought.
    const bool sold = opening.investment && !opening.investment->sales.empty();
    opening.countLocked = opening.sale || sold;
    // The stored count of a sale is negative, so its sign is flipped for display: -30 shows as 30.
    opening.shares = opening.sale ? -qint64(opening.record.NumberOf)
                     : sold       ? opening.investment->bought
                                  : opening.record.NumberOf;
    // The portfolio is found by the name stored in the record; a number below 1 means no portfolio
    // has that name any more.
    opening.wallet = FindWallet(db, opening.record.Wallet);
    if (opening.wallet < 1) {
        opening.message = QStringLiteral("Portfel \"") + opening.record.Wallet +
                          QStringLiteral("\", do którego należy ta transakcja, już nie istnieje. "
                                         "Transakcji nie można zmienić.");
        return opening;
    }
    opening.capitalOld = db.GetWallet(opening.wallet).Capital;
    // Kept so that ApplyEdit can preserve the time of day when only the date changes.
    opening.when = RecordMoment(opening.record.DateTime);
    opening.ok = true;
    return opening;
}

EditOutcome ApplyEdit(TDataBase& db, const EditOpening& opening, const EditInput& input,
                      double taxPercent, double minTax) {
    EditOutcome outcome;
    if (!opening.ok)
        return outcome;
    // A locked count ignores the typed text and reuses the count taken at opening.
    const std::optional<int> n = opening.countLocked ? std::optional<int>(int(opening.shares))
                                                     : ParseShares(input.sharesText);
    const std::optional<double> price = ParseTypedPrice(input.priceText);
    // A failed parse or a count below one returns the default status, FormatError.
    if (!price || !n || *n < 1)
        return outcome;
    const int shares = *n;
    const std::optional<commission::GroszeCost> cost =
        opening.sale ? commission::SaleGrosze(shares, *price, taxPercent, minTax)
                     : commission::PurchaseGrosze(shares, *price, taxPercent, minTax);
    if (!cost)
        return outcome;
    // Commission and amount are filled in before the date and funds checks, so they are returned
    // even when those checks refuse the change.
    outcome.commission = cost->commission;
    outcome.amount = cost->amount;
    // Only a changed date is tested against today.
    if (input.dateChanged && input.date.isValid() && input.date > platform::Now().date()) {
        outcome.status = EditOutcome::Status::FutureDate;
        return outcome;
    }
    if (input.wallet < 1 || input.wallet > db.GetWalletCount()) {
        outcome.status = EditOutcome::Status::NoWallet;
        return outcome;
    }
    // What the whole investment takes from its portfolio before and after the change: a
    // purchase changes its cost, a sale its payout. A move carries the whole investment (the
    // purchase, its sales and its lot), so a purchase and its sales never part.
    const std::optional<ledger::Investment>& inv = opening.investment;
    // Net is what the investment takes from its portfolio, in grosze; without a ledger investment,
    // the record's stored Investment is used.
    const Grosze oldNet = inv ? inv->Net() : ToGrosze(opening.record.Investment);
    Grosze newNet = 0;
    // For a sale, the old payout (stored negative, hence the minus) is added back and the new one
    // subtracted: 100000 + 30000 - 35000 = 95000 grosze. For a purchase, the new net is the new
    // cost less the payouts already received.
    if (opening.sale)
        newNet = oldNet + ToGrosze(-opening.record.Investment) - cost->amount;
    else
        newNet = cost->amount - (inv ? inv->payouts : 0);
    const Grosze funds = ToGrosze(db.GetWallet(opening.wallet).Capital);
    // f0 is the old portfolio with this investment undone: its funds plus what the investment
    // took.
    outcome.f0 = funds + oldNet;
    const bool moved = input.wallet != opening.wallet;
    // Without a move, the new net comes out of f0; with a move it comes out of the target's
    // current funds. For example, funds 50000, oldNet 20000 and newNet 25000 with no move give f0
    // = 70000 and f1 = 45000.
    const Grosze base = moved ? ToGrosze(db.GetWallet(input.wallet).Capital) : outcome.f0;
    outcome.f1 = base - newNet;
    // A move is also refused when f0 is negative, because f0 is then written as the old
    // portfolio's funds.
    if (outcome.f1 < 0 || (moved && outcome.f0 < 0)) {
        outcome.status = EditOutcome::Status::NoFunds;
        return outcome;
    }

    const QString walletName = db.GetWallet(input.wallet).Name;
    QString dateTime;
    if (input.dateChanged && input.date.isValid()) {
        // A new date keeps the record's time of day, or midnight when it had none; for a sale, an
        // empty dateTime keeps the stored date.
        const QTime time = opening.when.isValid() ? opening.when.time() : QTime(0, 0);
        dateTime = QDateTime(input.date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    const double amount = FromGrosze(cost->amount);
    const double commissionPaid = FromGrosze(cost->commission);
    const bool sold = inv && !inv->sales.empty();

    // The result of commit decides whether the outcome is Applied or SaveFailed.
    TDataBase::Batch batch(db);
    if (opening.sale) {
        // Set whole: a payout of exactly 0 is an amount too, which Update would leave alone.
        const int at = FindTransaction(db, opening.record.ID);
        TRecord sale = db.GetTransaction(at);
        sale.Wallet = walletName;
        if (!dateTime.isEmpty())
            sale.DateTime = dateTime;
        sale.Price = *price;
        // The count and the payout are stored negative, the sale convention that OpenEdit reads
        // back.
        sale.NumberOf = -shares;
        sale.Investment = -amount;
        sale.Tax = commissionPaid;
        db.SetTransaction(at, sale);
        // The open rest of the lot carries the cost less the payouts, as a partial sale left it.
        if (inv->open)
            db.Update(inv->id, {}, {}, {}, {}, 0, 0, FromGrosze(newNet), 0);
    } else {
        // Once sold from, the lot keeps the shares it holds and carries the cost less the
        // payouts; unsold, it is the purchase itself.
        db.Update(opening.record.ID, QString(), walletName, QString(), dateTime, *price,
                  sold ? 0 : shares, sold ? FromGrosze(newNet) : amount, commissionPaid);
    }
    // A move puts the new portfolio name on the investment's lot and on each of its sales.
    if (moved && inv) {
        db.Update(inv->id, {}, walletName, {}, {}, 0, 0, 0, 0);
        for (int s : inv->sales)
            db.Update(db.GetTransaction(s).ID, {}, walletName, {}, {}, 0, 0, 0, 0);
    }
    // Without a move, both writes go to the same portfolio and the second one, f1, is what
    // remains.
    db.UpdateWallet(opening.wallet, db.GetWallet(opening.wallet).Name, FromGrosze(outcome.f0));
    db.UpdateWallet(input.wallet, walletName, FromGrosze(outcome.f1));
    outcome.status =
        batch.commit() ? EditOutcome::Status::Applied : EditOutcome::Status::SaveFailed;
    return outcome;
}

// Formats with six decimals, then trims trailing zeros down to two: 12.345000 becomes 12.345 and
// 12.500000 becomes 12.50. Text with no decimal separator falls back to the default FormatFixed.
QString PriceText(double price) {
    QString text = platform::FormatFixed(price, 6);
    const QChar separator = platform::NumberLocale().decimalPoint().front();
    const qsizetype point = text.indexOf(separator);
    if (point < 0)
        return platform::FormatFixed(price);
    qsizetype end = text.size();
    // The loop stops two places after the separator, so a price never shows fewer than two
    // decimals.
    while (end > point + 3 && text[end - 1] == QLatin1Char('0'))
        --end;
    return text.left(end);
}

QString ClosingPriceUrl(const QString& company, const QDate& day) {
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    // The company name is percent-encoded, and the same day is sent as both ends of the date
    // range.
    return feed::QuoteUrl(QStringLiteral("name=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(company)) +
                          QStringLiteral("&date1=") + date + QStringLiteral("&date2=") + date);
}

std::optional<QString> ClosingPriceLine(const QString& answer, QChar separator) {
    const QStringList lines = feed::Normalise(answer, separator);
    // The fifth line holds the close, and the second to fourth lines hold the values used to check
    // it.
    if (lines.size() < 5)
        return std::nullopt;
    const QString line = lines[4];
    // Lines longer than 32 characters are refused before parsing.
    const std::optional<double> price = line.size() > 32 ? std::nullopt : ParsePrice(line);
    if (!price)
        return std::nullopt;
    // The day's opening, lowest and highest prices bound its close as a session's do its trades.
    feed::SessionRange day;
    // ToFloat reports a malformed number by throwing NumberError, which here means no price.
    try {
        day = {feed::ToFloat(lines[1]), feed::ToFloat(lines[2]), feed::ToFloat(lines[3])};
    } catch (const feed::NumberError&) {
        return std::nullopt;
    }
    if (!feed::IsPlausibleTradePrice(*price, day))
        return std::nullopt;
    // The line is returned as received rather than as the parsed value.
    return line;
}

} // namespace trade
