#pragma once

#include <QSize>

class QIcon;
class QString;
class QToolButton;
class QWidget;

namespace ui {

// Moves a window to the middle of the window that owns it (its parent's window, when that is
// shown), else of its screen, kept whole on that screen. A window of the same kind already
// standing there (a second chart) pushes it down and to the right, so neither hides the other.
void CentreOverOwner(QWidget* window);

// A list window's button: a 24-pixel picture above its caption, flat, of a fixed size.
QToolButton* ListButton(QWidget* parent, const QString& name, const QString& caption,
                        const QIcon& icon, const QString& hint, QSize size = QSize(56, 56));

} // namespace ui
