#pragma once

#include "print/PrinterManager.h"

#include <QImage>
#include <QString>

namespace chart {

// The printout of a chart: one page with the title above the chart picture, which takes the
// usable width (or the height left, for a tall picture) keeping its proportions.
void PrepareChartPrint(const QImage& picture, const QString& title, TPrinterManager& manager);

} // namespace chart
