/*
 * Holds window placement and button building shared by dialogs. CentreOverOwner centres a window
 * over its owner or its screen, then steps it past same-class windows standing at that spot (found
 * by PlaceTaken), then clamps it to the screen's available area. ListButton builds a flat tool
 * button with its picture above its caption.
 */
#include "ui/Dialogs.h"

#include <QIcon>
#include <QToolButton>

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

bool PlaceTaken(const QWidget* window, QPoint at) {
    // A clash needs another visible window of the very same class at exactly the same top-left
    // point; an offset of even one pixel does not count.
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->metaObject() == window->metaObject() &&
            other->pos() == at)
            return true;
    return false;
}

} // namespace

void CentreOverOwner(QWidget* window) {
    const QScreen* screen = window->screen();
    // A window that has no screen yet is left where it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QPoint centre =
        owner && owner->isVisible() ? owner->frameGeometry().center() : area.center();
    QRect frame = window->frameGeometry();
    frame.moveCenter(centre);
    constexpr int Step = 32;
    // At most 20 steps of 32 pixels, so up to 640 pixels down and right; the loop ends even if
    // every spot is taken.
    for (int i = 0; i < 20 && PlaceTaken(window, frame.topLeft()); ++i)
        frame.translate(Step, Step);
    // Whole on the screen where it fits: the title bar never above the top edge.
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    // Top and left are clamped last, so a window larger than the area keeps its top-left corner on
    // screen and overflows at the bottom or right.
    frame.moveTop(std::max(frame.top(), area.top()));
    window->move(frame.topLeft());
}

QToolButton* ListButton(QWidget* parent, const QString& name, const QString& caption,
                        const QIcon& icon, const QString& hint, QSize size) {
    // The parent owns the button through Qt's object tree.
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    button->setToolTip(hint);
    return button;
}

} // namespace ui
