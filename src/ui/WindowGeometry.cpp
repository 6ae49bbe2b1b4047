#include "ui/WindowGeometry.h"

#include "ui/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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

void PlaceNewWindow(QWidget* window, QSize wanted) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Room for a frame of any usual window manager around the area inside it.
    constexpr int FrameRoom = 48;
    const QRect area = screen->availableGeometry();
    QRect place(QPoint(), wanted.boundedTo(area.size() - QSize(FrameRoom, 2 * FrameRoom)));
    place.moveCenter(area.center());
    window->setGeometry(place);
}

namespace {

// Watches a window's first exposure, when its frame is known, and brings the frame on screen.
class FrameKeeper : public QObject {
public:
    explicit FrameKeeper(QWidget* window) : QObject(window), FWindow(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && FWindow->isVisible() && !FWindow->isMaximized() &&
            !FWindow->isFullScreen()) {
            watched->removeEventFilter(this);
            deleteLater();
            if (const QScreen* screen = FWindow->screen()) {
                const QRect area = screen->availableGeometry();
                const QRect frame = FWindow->frameGeometry();
                QPoint to = frame.topLeft();
                to.setX(std::max(std::min(to.x(), area.right() + 1 - frame.width()), area.left()));
                to.setY(std::max(std::min(to.y(), area.bottom() + 1 - frame.height()), area.top()));
                if (to != frame.topLeft())
                    FWindow->move(to); // move() places the frame
            }
        }
        return false;
    }

private:
    QWidget* FWindow;
};

} // namespace

void KeepFrameOnScreen(QWidget* window) {
    window->winId(); // the native window, whose exposure tells that the frame is there
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(new FrameKeeper(window));
}

} // namespace ui
