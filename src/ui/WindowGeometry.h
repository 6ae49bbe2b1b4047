#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// A top-level window's place and size as the settings keep them: the area inside the frame,
// read and put back with the same pair of calls, so that a frame drawn around it by the
// window manager does not move the window at every start.
namespace ui {

// The area every screen leaves to windows (panels excluded), the primary screen first.
QList<QRect> ScreenAreas();

// Puts the window at a stored geometry, brought onto the screens where it could not be
// reached there (ui::PlaceOnScreens). A maximised or full-screen window is left as it is.
void RestoreGeometry(QWidget* window, const QRect& stored);

// The geometry to store: the area inside the frame of the window in its normal state.
QRect StoredGeometry(const QWidget* window);

// A window opened for the first time: the size wanted, as far as the primary screen leaves room
// for it and its frame, in the middle of that screen.
void PlaceNewWindow(QWidget* window, QSize wanted);

// Once the window is first shown and the window manager has drawn its frame, moves it so that
// the frame (its title bar above all) is on the screen: a place stored by another desktop, or
// one inside the frame at the screen's edge, never leaves the title bar out of reach.
void KeepFrameOnScreen(QWidget* window);

} // namespace ui
