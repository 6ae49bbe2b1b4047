#pragma once

class QWidget;

namespace ui {

// Moves a window to the middle of the window that owns it (its parent's window, when that is
// shown), else of its screen, kept whole on that screen. A window of the same kind already
// standing there (a second chart) pushes it down and to the right, so neither hides the other.
void CentreOverOwner(QWidget* window);

} // namespace ui
