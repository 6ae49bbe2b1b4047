#pragma once

#include <QSize>

// The zoom of the print preview: the whole page in the window, the page's width in the
// window, or a factor the user steps in and out.
namespace preview {

enum class ZoomMode { FitPage, FitWidth, Factor };

struct Zoom {
    ZoomMode Mode = ZoomMode::FitPage;
    double Factor = 1.0; // for ZoomMode::Factor; kept within MinFactor..MaxFactor
};

inline constexpr double MinFactor = 0.1;
inline constexpr double MaxFactor = 4.0;
inline constexpr double Step = 1.25;

// The scale of the page image shown in an area of the given size (margins left around).
double Scale(const Zoom& zoom, QSize page, QSize area);

// One step in or out from the scale now shown: the result is a factor zoom.
Zoom ZoomIn(double shownScale);
Zoom ZoomOut(double shownScale);

} // namespace preview
