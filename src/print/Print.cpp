/*
 * Holds the print font wrapper, a surface's mapping from virtual to device coordinates, and one
 * current surface shared by the print objects. Each surface adds itself to alive when it is built
 * and removes itself when destroyed, clearing current if it was the current one.
 * TCurrentPrintScope checks that list before it restores the surface it replaced.
 */
#include "print/Print.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {
TPrint* current = nullptr;
// Surfaces alive now, so that a scope never restores one that has been destroyed meanwhile.
std::vector<const TPrint*> alive;
} // namespace

TFont::TFont() : Font(QGuiApplication::font()) {}

// Starts from the application font, so any face or style the arguments leave out follows that
// font.
TFont::TFont(const QString& name, double pointSize, TFontStyles style, QColor color)
    : Font(QGuiApplication::font()), Color(color) {
    if (!name.isEmpty())
        Font.setFamily(name);
    Font.setPointSizeF(pointSize);
    Font.setBold(style.Bold);
    Font.setItalic(style.Italic);
    Font.setUnderline(style.Underline);
    Font.setStrikeOut(style.StrikeOut);
}

int RoundEven(double value) {
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

TPrint::TPrint(double realWidth, double realHeight) : RealWidth(realWidth), RealHeight(realHeight) {
    alive.push_back(this);
}

TPrint::~TPrint() {
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    if (current == this)
        current = nullptr;
}

void TPrint::VirtualToReal(double& x, double& y) const {
    // With the default 100 × 100 virtual page on 800 × 1200 pixels, the point (50, 25) maps to
    // (400, 300).
    x = x * RealWidth / VirtualWidth;
    y = y * RealHeight / VirtualHeight;
}

void TPrint::RealToVirtual(double& x, double& y) const {
    x = x * VirtualWidth / RealWidth;
    y = y * VirtualHeight / RealHeight;
}

TPrint* CurrentPrint() {
    return current;
}

void SetCurrentPrint(TPrint* print) {
    current = print;
}

TPrint& CurrentSurface() {
    if (!current)
        throw std::logic_error("Brak powierzchni wydruku.");
    return *current;
}

TCurrentPrintScope::TCurrentPrintScope(TPrint& print) : FPrevious(current) {
    current = &print;
}

TCurrentPrintScope::~TCurrentPrintScope() {
    const bool previousAlive = std::find(alive.begin(), alive.end(), FPrevious) != alive.end();
    current = previousAlive ? FPrevious : nullptr;
}
