/*
 * Draws the progress window's four icons with QPainter into square transparent pixmaps. Each
 * function draws on a fixed grid, 64 units wide (48 for the parcel), after scaling the painter to
 * the requested size, so one set of coordinates serves every size: at size 32 the globe's ball, 4
 * to 60 units, covers pixels 2 to 30.
 */
#include "updater/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace updater {
namespace {

// A new QPixmap's content is undefined, so it is cleared to transparent; whatever is not drawn
// stays see-through.
QPixmap Blank(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap GlobePicture(int size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling before drawing makes every later coordinate and pen width grid units rather than
    // pixels.
    p.scale(size / 64.0, size / 64.0);
    QRadialGradient sea(QPointF(24, 22), 40);
    sea.setColorAt(0, QColor(120, 190, 255));
    sea.setColorAt(1, QColor(20, 80, 170));
    p.setPen(QPen(QColor(15, 55, 120), 1.5));
    p.setBrush(sea);
    const QRectF ball(4, 4, 56, 56);
    p.drawEllipse(ball);
    // Land.
    QPainterPath clip;
    clip.addEllipse(ball);
    // Everything drawn after this, land and grid lines, stays inside the ball's outline.
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 160, 70));
    QPainterPath land;
    land.moveTo(14, 16);
    land.cubicTo(24, 8, 36, 14, 32, 22);
    land.cubicTo(28, 30, 20, 26, 22, 36);
    land.cubicTo(24, 46, 14, 46, 10, 36);
    land.closeSubpath();
    land.moveTo(40, 30);
    land.cubicTo(50, 26, 58, 34, 54, 44);
    land.cubicTo(50, 54, 40, 52, 42, 44);
    land.closeSubpath();
    p.drawPath(land);
    // Meridians and parallels.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    // A narrow full-height ellipse forms the meridians; the parallels at 18 and 46 run from 9 to
    // 55, within the circle's width at those heights.
    p.drawEllipse(QRectF(20, 4, 24, 56));
    p.drawLine(QPointF(32, 4), QPointF(32, 60));
    p.drawLine(QPointF(4, 32), QPointF(60, 32));
    p.drawLine(QPointF(9, 18), QPointF(55, 18));
    p.drawLine(QPointF(9, 46), QPointF(55, 46));
    return pixmap;
}

QPixmap FolderPicture(int size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(QPen(QColor(150, 110, 20), 1.5));
    p.setBrush(QColor(230, 180, 60));
    QPainterPath back;
    back.moveTo(4, 14);
    back.lineTo(24, 14);
    back.lineTo(29, 19);
    back.lineTo(60, 19);
    back.lineTo(60, 54);
    back.lineTo(4, 54);
    back.closeSubpath();
    p.drawPath(back);
    // The flap's gradient runs down its height, light at the top and deeper at the bottom.
    QLinearGradient front(0, 24, 0, 54);
    front.setColorAt(0, QColor(255, 220, 110));
    front.setColorAt(1, QColor(240, 185, 60));
    p.setBrush(front);
    QPainterPath flap;
    flap.moveTo(4, 54);
    flap.lineTo(10, 26);
    flap.lineTo(62, 26);
    flap.lineTo(60, 54);
    flap.closeSubpath();
    p.drawPath(flap);
    return pixmap;
}

QPixmap ParcelPicture(int size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The parcel uses a 48-unit grid, unlike the other pictures.
    p.scale(size / 48.0, size / 48.0);
    p.setPen(QPen(QColor(110, 70, 30), 1.5));
    p.setBrush(QColor(200, 150, 90));
    p.drawRect(QRectF(6, 14, 36, 28));
    p.setBrush(QColor(225, 180, 120));
    QPolygonF lid;
    lid << QPointF(6, 14) << QPointF(14, 6) << QPointF(44, 6) << QPointF(42, 14);
    p.drawPolygon(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 225, 190));
    // A light strip down the box front and its slanted continuation on the lid draw the tape.
    p.drawRect(QRectF(21, 14, 6, 28));
    p.drawPolygon(QPolygonF() << QPointF(21, 14) << QPointF(27, 14) << QPointF(31, 6)
                              << QPointF(25, 6));
    return pixmap;
}

QPixmap SavePicture(int size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.setBrush(QColor(50, 90, 170));
    QPainterPath body;
    body.moveTo(6, 6);
    body.lineTo(50, 6);
    body.lineTo(58, 14);
    body.lineTo(58, 58);
    body.lineTo(6, 58);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(210, 215, 225));
    p.drawRect(QRectF(16, 6, 30, 18));
    p.setBrush(QColor(50, 90, 170));
    p.drawRect(QRectF(36, 9, 6, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12, 32, 40, 26));
    p.setPen(QPen(QColor(150, 160, 180), 1));
    // Draws the label's lines at y 38, 44 and 50.
    for (int y = 38; y < 56; y += 6)
        p.drawLine(QPointF(16, y), QPointF(48, y));
    return pixmap;
}

} // namespace updater
