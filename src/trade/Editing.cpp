#include "trade/Editing.h"

#include "data/DataBase.h"
#include "feed/Feed.h"
#include "feed/Quotes.h"
#include "platform/Numbers.h"
#include "trade/TradeEntry.h"
#include "trade/Trading.h"

#include <QUrl>

namespace trade {

namespace {

using commission::FromGrosze;
using commission::Grosze;
using commission::ToGrosze;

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

bool HasSale(const TDataBase& db, const QString& id) {
    for (int i = 0; i < db.GetTransactionCount(); ++i)
        if (db.GetTransaction(i).CONSTRAINT == id)
            return true;
    return false;
}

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
    const int at = target.id.isEmpty() ? -1
                   : lot               ? FindLot(db, target.id)
                                       : FindTransaction(db, target.id);
    if (at < 0) {
        opening.message = QStringLiteral("Nie odnaleziono transakcji do edycji.");
        return opening;
    }
    opening.record = lot ? db.Get(at) : db.GetTransaction(at);
    opening.sale = !lot && opening.record.NumberOf <= 0;
    opening.countLocked = opening.sale || (!lot && HasSale(db, opening.record.ID));
    opening.wallet = FindWallet(db, opening.record.Wallet);
    if (opening.wallet < 1) {
        opening.message = QStringLiteral("Portfel \"") + opening.record.Wallet +
                          QStringLiteral("\", do którego należy ta transakcja, już nie istnieje. "
                                         "Transakcji nie można zmienić.");
        return opening;
    }
    opening.capitalOld = db.GetWallet(opening.wallet).Capital;
    opening.when = RecordMoment(opening.record.DateTime);
    opening.ok = true;
    return opening;
}

EditOutcome ApplyEdit(TDataBase& db, const EditOpening& opening, const EditInput& input,
                      double taxPercent, double minTax) {
    EditOutcome outcome;
    if (!opening.ok)
        return outcome;
    const std::optional<int> n =
        opening.sale ? std::optional<int>(-opening.record.NumberOf) : ParseShares(input.sharesText);
    const std::optional<double> price = ParsePrice(input.priceText);
    const bool keepCount = opening.countLocked && !opening.sale;
    const int shares = keepCount ? opening.record.NumberOf : n.value_or(0);
    if (!price || (!keepCount && (!n || *n < 1)) || (opening.sale && shares < 1))
        return outcome;
    const std::optional<commission::GroszeCost> cost =
        opening.sale ? commission::SaleGrosze(shares, *price, taxPercent, minTax)
                     : commission::PurchaseGrosze(shares, *price, taxPercent, minTax);
    if (!cost)
        return outcome;
    outcome.commission = cost->commission;
    outcome.amount = cost->amount;
    if (input.wallet < 1 || input.wallet > db.GetWalletCount()) {
        outcome.status = EditOutcome::Status::NoWallet;
        return outcome;
    }
    const Grosze a = ToGrosze(opening.record.Investment);
    const Grosze sign = opening.sale ? 1 : -1;
    outcome.f0 = ToGrosze(opening.capitalOld) + a;
    const Grosze base =
        input.wallet == opening.wallet ? outcome.f0 : ToGrosze(db.GetWallet(input.wallet).Capital);
    outcome.f1 = base + sign * cost->amount;
    if (outcome.f1 < 0) {
        outcome.status = EditOutcome::Status::NoFunds;
        return outcome;
    }

    const QString walletName = db.GetWallet(input.wallet).Name;
    QString dateTime;
    if (input.dateChanged && input.date.isValid()) {
        const QTime time = opening.when.isValid() ? opening.when.time() : QTime(0, 0);
        dateTime = QDateTime(input.date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    const double amount = FromGrosze(cost->amount);
    const double commissionPaid = FromGrosze(cost->commission);

    TDataBase::Batch batch(db);
    db.Update(opening.record.ID, QString(), walletName, QString(), dateTime, *price,
              opening.sale ? -shares : shares, opening.sale ? -amount : amount, commissionPaid);
    db.UpdateWallet(opening.wallet, db.GetWallet(opening.wallet).Name, FromGrosze(outcome.f0));
    db.UpdateWallet(input.wallet, walletName, FromGrosze(outcome.f1));
    outcome.status =
        batch.commit() ? EditOutcome::Status::Applied : EditOutcome::Status::SaveFailed;
    return outcome;
}

QString PriceText(double price) {
    QString text = platform::FormatFixed(price, 6);
    const QChar separator = platform::NumberLocale().decimalPoint().front();
    const qsizetype point = text.indexOf(separator);
    if (point < 0)
        return platform::FormatFixed(price);
    qsizetype end = text.size();
    while (end > point + 3 && text[end - 1] == QLatin1Char('0'))
        --end;
    return text.left(end);
}

QString ClosingPriceUrl(const QString& company, const QDate& day) {
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    return feed::QuoteUrl(QStringLiteral("name=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(company)) +
                          QStringLiteral("&date1=") + date + QStringLiteral("&date2=") + date);
}

std::optional<QString> ClosingPriceLine(const QString& answer, QChar separator) {
    const QStringList lines = feed::Normalise(answer, separator);
    if (lines.size() < 5)
        return std::nullopt;
    const QString line = lines[4];
    const std::optional<double> price = line.size() > 32 ? std::nullopt : ParsePrice(line);
    if (!price)
        return std::nullopt;
    // The day's opening, lowest and highest prices bound its close as a session's do its trades.
    feed::SessionRange day;
    try {
        day = {feed::ToFloat(lines[1]), feed::ToFloat(lines[2]), feed::ToFloat(lines[3])};
    } catch (const feed::NumberError&) {
        return std::nullopt;
    }
    if (!feed::IsPlausibleTradePrice(*price, day))
        return std::nullopt;
    return line;
}

} // namespace trade
