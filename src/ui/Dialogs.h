#pragma once

class QWidget;

namespace ui {

// Moves a window to the middle of its screen.
void CentreOnScreen(QWidget* window);

} // namespace ui
