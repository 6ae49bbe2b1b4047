/*
 * Turns a zoom setting into the scale of the page image and steps factor zooms, with each result
 * clamped to 0.1..4. Example: a page of 800 × 1200 in an area of 800 × 600 leaves 776 × 576 after
 * margins, so fit page gives min(0.97, 0.48) = 0.48.
 */
#include "print/PreviewZoom.h"

#include <algorithm>

namespace preview {
namespace {
constexpr int Margin = 12;

double Bounded(double factor) {
    return std::clamp(factor, MinFactor, MaxFactor);
}
} // namespace

double Scale(const Zoom& zoom, QSize page, QSize area) {
    if (page.width() <= 0 || page.height() <= 0)
        return 1.0;
    const double width = std::max(1, area.width() - 2 * Margin);
    const double height = std::max(1, area.height() - 2 * Margin);
    switch (zoom.Mode) {
    case ZoomMode::FitPage:
        return Bounded(std::min(width / page.width(), height / page.height()));
    case ZoomMode::FitWidth:
        return Bounded(width / page.width());
    case ZoomMode::Factor:
        break;
    }
    return Bounded(zoom.Factor);
}

Zoom ZoomIn(double shownScale) {
    return {ZoomMode::Factor, Bounded(shownScale * Step)};
}

Zoom ZoomOut(double shownScale) {
    return {ZoomMode::Factor, Bounded(shownScale / Step)};
}

} // namespace preview
