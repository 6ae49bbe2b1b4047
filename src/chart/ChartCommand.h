#pragma once

#include "chart/Indicators.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

class QTextStream;

// The command line's chart export: the sessions of a period with the chosen indicators as
// semicolon-separated lines, fetched from the quote server as the chart window fetches them.
namespace chart {

struct ExportRequest {
    QString name;
    QDate from;
    QDate to;
    std::vector<Indicator> indicators;
};

// NAZWA OD DO [WSKAZNIKI]: the request, or the message that says what is wrong.
std::variant<ExportRequest, QString> ParseExportArguments(const QStringList& arguments);

// The header "data;otwarcie;min;max;zamkniecie;wolumen" with the indicators' columns, and one
// line per session of the store (numbers with "." and the decimals they need, an empty field
// where an indicator is not defined yet).
QStringList SessionLines(const TChartStore& store, const std::vector<IndicatorValues>& values);

// Starts the export: parses the arguments and asks the quote server for the period and the
// sessions the indicators need before it. Bad arguments: a message on err and 2 at once.
// Otherwise nothing is returned, the request runs on the thread's event loop (owned by context,
// ending at the latest after `timeoutMs`), and `finished` gets the exit code once it is done:
// 0 with the lines printed on out; 1 with a message on err when the request failed or its
// answer holds no sessions of the period. Writes no file; out and err must outlive the request.
std::optional<int> StartExportChart(const QStringList& arguments, QTextStream& out,
                                    QTextStream& err, QObject* context,
                                    std::function<void(int)> finished, int timeoutMs = 20000);

} // namespace chart
