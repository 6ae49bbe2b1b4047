#include "ui/ScreenPlace.h"

#include <algorithm>
#include <limits>

namespace ui {
namespace {
constexpr int GripWidth = 100;
constexpr int GripHeight = 50;

// A screen shows enough of the window to take hold of it: its top edge (the title bar lies
// just above it) and a grip-sized piece of it.
bool Reachable(const QRect& window, const QRect& screen) {
    const QRect shown = window.intersected(screen);
    return window.top() >= screen.top() && window.top() <= screen.bottom() &&
           shown.width() >= std::min(GripWidth, window.width()) &&
           shown.height() >= std::min(GripHeight, window.height());
}

// Squared distance from the window's centre to the nearest point of a screen.
qint64 Distance(const QRect& window, const QRect& screen) {
    const QPoint c = window.center();
    const qint64 dx = c.x() < screen.left()    ? screen.left() - c.x()
                      : c.x() > screen.right() ? c.x() - screen.right()
                                               : 0;
    const qint64 dy = c.y() < screen.top()      ? screen.top() - c.y()
                      : c.y() > screen.bottom() ? c.y() - screen.bottom()
                                                : 0;
    return dx * dx + dy * dy;
}

// The start of a length placed within [low, low + room): as given when it fits, else moved
// in; a length longer than the room starts at its beginning.
int Within(int start, int length, int low, int room) {
    if (length >= room)
        return low;
    return std::clamp(start, low, low + room - length);
}
} // namespace

QRect PlaceOnScreens(const QRect& stored, const QList<QRect>& screens) {
    QRect desktop;
    for (const QRect& screen : screens)
        desktop |= screen;
    if (desktop.isEmpty() || stored.isEmpty())
        return stored;

    QRect window(stored.topLeft(), stored.size().boundedTo(desktop.size()));
    if (std::any_of(screens.begin(), screens.end(),
                    [&](const QRect& screen) { return Reachable(window, screen); }))
        return window;

    const QRect* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        if (screen.isEmpty())
            continue;
        const qint64 d = Distance(window, screen);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    window.moveTo(Within(window.x(), window.width(), nearest->x(), nearest->width()),
                  Within(window.y(), window.height(), nearest->y(), nearest->height()));
    return window;
}

} // namespace ui
