#include "ui/WindowGeometry.h"

#include "ui/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

QList<QRect> ScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

void RestoreGeometry(QWidget* window, const QRect& stored) {
    if (window->isMaximized() || window->isFullScreen())
        return;
    // setGeometry places the area inside the frame, as geometry() reports it; move() would
    // place the frame instead.
    window->setGeometry(PlaceOnScreens(stored, ScreenAreas()));
}

QRect StoredGeometry(const QWidget* window) {
    return window->isMaximized() || window->isMinimized() || window->isFullScreen()
               ? window->normalGeometry()
               : window->geometry();
}

} // namespace ui
