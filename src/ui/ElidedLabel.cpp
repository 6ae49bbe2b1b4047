/*
 * A label that can shrink to a few characters. On each paint it draws its text elided at the right
 * to fit the contents rectangle, and the tooltip carries the full text only while the text is cut.
 */
#include "ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize TElidedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    // Wide enough for two letters and the ellipsis plus the side margins; the height is QLabel's
    // own.
    return {fontMetrics().horizontalAdvance(QStringLiteral("Ab…")) + m.left() + m.right(),
            QLabel::minimumSizeHint().height()};
}

bool TElidedLabel::elided() const {
    // Compares the same full text width with the same contents width that paintEvent elides
    // against.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // The tooltip is reset on every paint, so it clears again once the label is wide enough.
    setToolTip(shown == text() ? QString() : text());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}
