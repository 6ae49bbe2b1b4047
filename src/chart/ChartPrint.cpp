#include "chart/ChartPrint.h"

#include "print/Print.h"
#include "print/PrinterObjectsEx.h"

#include <algorithm>
#include <memory>

namespace chart {

void PrepareChartPrint(const QImage& picture, const QString& title, TPrinterManager& manager) {
    const TPrinterObjectsEx ex;
    const double width = manager.Width;
    auto heading = ex.PrintLargeText(title, taCenter, width, 0, 1, true);
    const double headingHeight = heading->Height;
    manager.AddPrintObject(std::move(heading));
    manager.AddPrintObject(std::make_unique<TPrinterNull>(width, 3, taLeftJustify));
    if (picture.isNull() || picture.width() <= 0)
        return;
    // The room under the title, less the page footer's share.
    const double room = std::max(10.0, manager.Height - headingHeight - 3 - 8);
    double pictureWidth = width;
    // Virtual units may be longer one way than the other on the device: keep the real shape.
    const TPrint& surface = CurrentSurface();
    const double across = surface.RealWidth / surface.VirtualWidth;
    const double down = surface.RealHeight / surface.VirtualHeight;
    double height = width * picture.height() / picture.width() * across / down;
    if (height > room) {
        pictureWidth = width * room / height;
        height = room;
    }
    manager.AddPrintObject(
        std::make_unique<TPrinterPicture>(picture, taCenter, pictureWidth, height));
}

} // namespace chart
