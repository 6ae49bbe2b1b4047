#pragma once

#include "chart/Indicators.h"

#include <QDate>
#include <QString>
#include <QStringList>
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

// Runs the export: parses the arguments, asks the quote server for the period and the sessions
// the indicators need before it (asynchronously, on the running thread's event loop, ending at
// the latest after `timeoutMs`), and prints the lines on out. Writes no file. Returns 0; 1 with
// a message on err when the request failed or its answer holds no sessions of the period; 2
// with a message on err for bad arguments.
int ExportChart(const QStringList& arguments, QTextStream& out, QTextStream& err,
                int timeoutMs = 20000);

} // namespace chart
