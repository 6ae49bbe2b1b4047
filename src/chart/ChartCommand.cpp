/*
 * Handles the command-line chart export. StartExportChart checks the arguments with
 * ParseExportArguments, then sends one asynchronous quote request whose start is moved back by the
 * indicators' warm-up sessions, and arms a guard timer. Whichever of the answer or the timer comes
 * first calls finish, and the second is ignored. PrintExport then loads the answer into a
 * TChartStore, computes the indicators and writes SessionLines to `out`. Exit codes are 2 for bad
 * arguments, 1 for a failed fetch or no sessions, and 0 for success.
 */
#include "chart/ChartCommand.h"

#include "feed/Feed.h"

#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace chart {
namespace {

// Longer names are rejected, and the error message shows only the first 64 characters.
constexpr int MaxNameLength = 64;

// Accepts only a valid calendar day whose text is exactly ten characters long; anything else is
// nothing.
std::optional<QDate> ParseDate(const QString& text) {
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || text.size() != 10)
        return std::nullopt;
    return day;
}

} // namespace

// Returns the filled request, or the message to print. It expects three or four arguments: name,
// start, end and an optional indicator list.
std::variant<ExportRequest, QString> ParseExportArguments(const QStringList& arguments) {
    const QString usage = QStringLiteral("Użycie: tarvelio --eksport-wykresu NAZWA OD DO "
                                         "[WSKAZNIKI], daty w postaci RRRR-MM-DD, wskaźniki "
                                         "np. sma15,ema45,bb20,rsi14,macd,stoch");
    if (arguments.size() < 3 || arguments.size() > 4)
        return usage;
    ExportRequest request;
    request.name = arguments.at(0).trimmed();
    if (request.name.isEmpty() || request.name.size() > MaxNameLength)
        return QStringLiteral("Nieprawidłowa nazwa spółki lub indeksu „%1”.")
            .arg(request.name.left(MaxNameLength));
    // Any non-printable character rejects the name, and the name is left out of the message.
    for (const QChar c : request.name)
        if (!c.isPrint())
            return QStringLiteral("Nieprawidłowa nazwa spółki lub indeksu.");
    const auto from = ParseDate(arguments.at(1));
    const auto to = ParseDate(arguments.at(2));
    // The message quotes the first argument that failed, cut to 20 characters: the start when it
    // failed, otherwise the end.
    if (!from || !to)
        return QStringLiteral("Nieprawidłowa data „%1”: podaj datę w postaci RRRR-MM-DD.")
            .arg((from ? arguments.at(2) : arguments.at(1)).left(20));
    // Equal start and end dates pass; only a start after the end is refused.
    if (*from > *to)
        return QStringLiteral("Data początkowa %1 jest późniejsza od końcowej %2.")
            .arg(arguments.at(1), arguments.at(2));
    request.from = *from;
    request.to = *to;
    if (arguments.size() == 4) {
        IndicatorParse parse = ParseIndicators(arguments.at(3));
        // An empty error string means the list parsed.
        if (!parse.error.isEmpty())
            return QStringLiteral("Nieprawidłowa lista wskaźników: %1.").arg(parse.error);
        request.indicators = std::move(parse.indicators);
    }
    return request;
}

// Builds a header line followed by one semicolon-joined line for each of the first DataCount
// points. The indicator columns follow the six price and volume fields.
QStringList SessionLines(const TChartStore& store, const std::vector<IndicatorValues>& values) {
    QStringList header{QStringLiteral("data"),       QStringLiteral("otwarcie"),
                       QStringLiteral("min"),        QStringLiteral("max"),
                       QStringLiteral("zamkniecie"), QStringLiteral("wolumen")};
    for (const IndicatorValues& v : values)
        header << v.columns;
    QStringList lines{header.join(QLatin1Char(';'))};
    const auto columns = ExportColumns(values);
    for (int i = 0; i < store.DataCount; ++i) {
        const TChartPoint& p = store.Data[std::size_t(i)];
        QStringList fields{DateOfDay(p.Date).toString(QStringLiteral("yyyy-MM-dd")),
                           PlainNumber(p.Open),
                           PlainNumber(p.Low),
                           PlainNumber(p.High),
                           PlainNumber(p.Close),
                           PlainNumber(p.Extra)};
        // A column shorter than the point index leaves its field empty, so every line keeps the
        // header's field count.
        for (const std::vector<double>* column : columns)
            fields << (std::size_t(i) < column->size() ? PlainNumber((*column)[std::size_t(i)])
                                                       : QString());
        lines << fields.join(QLatin1Char(';'));
    }
    return lines;
}

namespace {

// Prints the sessions of the answer with their indicators; the exit code.
int PrintExport(const ExportRequest& request, const std::optional<feed::FetchResult>& result,
                QTextStream& out, QTextStream& err) {
    // No result means the guard timer fired. The server's error text, when there is one, is added
    // in parentheses.
    if (!result || !result->ok) {
        err << "tarvelio: Wystąpił błąd podczas pobierania danych z serwera notowań"
            << (result && !result->error.isEmpty() ? QStringLiteral(" (%1)").arg(result->error)
                                                   : QString())
            << ".\n";
        err.flush();
        return 1;
    }

    auto store = std::make_unique<TChartStore>();
    const PeriodLoad load = LoadPeriod(*store, result->text, QLatin1Char('.'), std::nullopt);
    // Indicators are computed over the whole answer, warm-up sessions included, before ShowFrom
    // trims the store to the requested start.
    std::vector<IndicatorValues> values = ComputeIndicators(*store, request.indicators);
    ShowFrom(*store, values, request.from, std::nullopt);
    // Too long a period only warns; the newest sessions are still printed.
    if (load.validDays > MaxPoints)
        err << "tarvelio: okres jest zbyt długi, pokazano najnowsze sesje (najwyżej " << MaxPoints
            << ").\n";
    if (store->DataCount == 0) {
        err << "tarvelio: brak notowań „" << request.name << "” w podanym okresie.\n";
        err.flush();
        return 1;
    }
    for (const QString& line : SessionLines(*store, values))
        out << line << '\n';
    out.flush();
    err.flush();
    return 0;
}

} // namespace

// Returns 2 at once on bad arguments. Otherwise it returns nothing and later calls `finished` with
// the exit code. `out`, `err` and `context` must outlive the request.
std::optional<int> StartExportChart(const QStringList& arguments, QTextStream& out,
                                    QTextStream& err, QObject* context,
                                    std::function<void(int)> finished, int timeoutMs) {
    const auto parsed = ParseExportArguments(arguments);
    if (const QString* message = std::get_if<QString>(&parsed)) {
        err << "tarvelio: " << *message << '\n';
        err.flush();
        return 2;
    }
    const ExportRequest request = std::get<ExportRequest>(parsed);
    // The fetch starts this many sessions earlier so the indicators have history at the requested
    // start.
    const int warmUp = WarmUpSessions(request.indicators);
    const QString url = feed::QuoteUrl(
        PeriodQuery(ConvertWalor(request.name), WarmUpStart(request.from, warmUp), request.to));

    // One request; its answer, or the guard timer should the request's own time-out not come,
    // finishes the command once.
    auto call = std::make_shared<platform::HttpCall>();
    // Shared by the timer and the answer callback, so only the first of them prints.
    auto done = std::make_shared<bool>(false);
    auto* guard = new QTimer(context);
    guard->setSingleShot(true);
    const auto finish = [&out, &err, request, call, done, guard,
                         finished](const std::optional<feed::FetchResult>& result) {
        if (*done)
            return;
        *done = true;
        guard->stop();
        // Stops a request still running when the timer won.
        call->cancel();
        finished(PrintExport(request, result, out, err));
    };
    QObject::connect(guard, &QTimer::timeout, context, [finish] { finish(std::nullopt); });
    // A zero or negative time-out becomes 1 ms, so the guard always fires.
    guard->start(std::max(timeoutMs, 1));
    *call =
        feed::GetAsync(url, context, [finish](const feed::FetchResult& result) { finish(result); });
    return std::nullopt;
}

} // namespace chart
