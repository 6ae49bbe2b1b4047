#pragma once

#include <QList>
#include <QRect>

// Where a window whose stored geometry is `stored` (the area inside its frame) goes on the
// screens at hand. Only what could not be reached is changed:
// - wider or higher than the whole desktop (the union of the screens): shrunk to it;
// - not on any screen with at least a grip of it (its top edge on a screen and a piece of
//   100 x 50 pixels, or all of a smaller window, visible): moved onto the nearest screen,
//   as far in as its size allows.
// Anything else, a window partly past an edge or larger than one screen of several
// included, stays where the user left it. With no screens the stored geometry is kept.
namespace ui {

QRect PlaceOnScreens(const QRect& stored, const QList<QRect>& screens);

} // namespace ui
