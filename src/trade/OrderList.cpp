/*
 * Turns orders and log entries into text rows for the orders window. CommonCells fills the nine
 * columns that both order lists share, in the order of CommonCaptions. ActiveRows and HistoryRows
 * each append three more cells, matching ActiveCaptions and HistoryCaptions, and LogRows makes
 * rows of three cells. Prices are stored in grosze and shown in zloty.
 */
#include "trade/OrderList.h"

#include "platform/Numbers.h"

#include <algorithm>

namespace orderlist {

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm");

// A zero or negative amount shows "-". Unused limits and triggers are stored as 0, so they read as
// empty.
QString Price(qint64 grosze) {
    return grosze > 0 ? platform::FormatFixed(commission::FromGrosze(grosze)) : QStringLiteral("-");
}

// The timestamp is milliseconds since the epoch, shown in local time to the minute.
QString Moment(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(TimeFormat);
}

QStringList CommonCells(const orders::TOrder& o) {
    QString state = orders::StateText(o.state);
    // A stop limit whose trigger was hit is labelled apart, since it now waits on its limit.
    if (o.state == orders::State::Active && o.kind == orders::Kind::StopLimit && o.triggered)
        state = QStringLiteral("aktywne (limit)");
    // The limit column is filled only for limit and stop-limit orders; the trigger column for
    // every kind except a plain limit.
    return {QString::number(o.number),
            orders::KindText(o.kind),
            orders::SideText(o.side),
            o.company,
            QString::number(o.shares),
            o.kind == orders::Kind::Limit || o.kind == orders::Kind::StopLimit
                ? Price(o.limit)
                : QStringLiteral("-"),
            o.kind == orders::Kind::Limit ? QStringLiteral("-") : Price(o.trigger),
            orders::ValidityText(o),
            state};
}

} // namespace

namespace {

// The columns both lists begin with (CommonCells).
QStringList CommonCaptions() {
    return {QStringLiteral("Nr"),
            QStringLiteral("Rodzaj"),
            QStringLiteral("Kupno/sprzedaż"),
            QStringLiteral("Spółka"),
            QStringLiteral("Ilość"),
            QStringLiteral("Limit [zł]"),
            QStringLiteral("Cena aktywacji [zł]"),
            QStringLiteral("Ważność"),
            QStringLiteral("Stan")};
}

} // namespace

QStringList ActiveCaptions() {
    return CommonCaptions() << QStringLiteral("Zarezerwowano [zł]") << QStringLiteral("Portfel")
                            << QStringLiteral("Złożone");
}

QStringList HistoryCaptions() {
    return CommonCaptions() << QStringLiteral("Cena wykonania [zł]") << QStringLiteral("Portfel")
                            << QStringLiteral("Zamknięte");
}

QStringList LogCaptions() {
    return {QStringLiteral("Czas"), QStringLiteral("Rodzaj"), QStringLiteral("Opis")};
}

// Rows keep the input order. The reserved amount is shown only for purchases, since sales reserve
// no money.
QList<TListRow> ActiveRows(const std::vector<orders::TOrder>& all) {
    QList<TListRow> rows;
    for (const orders::TOrder& o : all) {
        if (o.state != orders::State::Active)
            continue;
        QStringList cells = CommonCells(o);
        cells << (o.side == orders::Side::Buy ? Price(o.reserved) : QStringLiteral("-")) << o.wallet
              << Moment(o.placed);
        rows.push_back({cells, -1});
    }
    return rows;
}

// Closed orders count when they closed at or after now less HistoryDays. The stable sort puts the
// latest closing first and keeps the input order for equal times.
QList<TListRow> HistoryRows(const std::vector<orders::TOrder>& all, const QDateTime& now) {
    std::vector<const orders::TOrder*> closed;
    const qint64 from = now.addDays(-orders::HistoryDays).toMSecsSinceEpoch();
    for (const orders::TOrder& o : all)
        if (o.state != orders::State::Active && o.closed >= from)
            closed.push_back(&o);
    std::stable_sort(closed.begin(), closed.end(),
                     [](const auto* a, const auto* b) { return a->closed > b->closed; });
    QList<TListRow> rows;
    for (const orders::TOrder* o : closed) {
        QStringList cells = CommonCells(*o);
        cells << (o->state == orders::State::Executed ? Price(o->executed) : QStringLiteral("-"))
              << o->wallet << Moment(o->closed);
        rows.push_back({cells, -1});
    }
    return rows;
}

// The entries are walked from the end, so rows come in reverse of stored order. Entries older than
// now less KeptDays are skipped.
QList<TListRow> LogRows(const std::vector<eventlog::Entry>& entries, const QDateTime& now) {
    QList<TListRow> rows;
    const QDateTime from = now.addDays(-eventlog::KeptDays);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->when >= from)
            rows.push_back(
                {{it->when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), it->kind, it->text},
                 -1});
    return rows;
}

} // namespace orderlist
