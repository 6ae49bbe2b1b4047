/*
 * Draws the program's pictures with QPainter instead of loading them from files. Small private
 * helpers draw shared shapes into a rectangle on a painter that the caller has already set up:
 * arrows, chart marks, wallets, badges and lettered tiles. drawTool and drawRow combine these
 * helpers into one square pixmap per size. The public functions either gather several sizes into a
 * QIcon or return a single pixmap. Every picture starts from a transparent canvas except
 * WelcomePicture, which paints over its whole area itself.
 */
#include "ui/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

const QColor Green(0, 150, 60);
const QColor Red(215, 40, 40);
const QColor Blue(40, 95, 175);
const QColor Grey(120, 120, 120);
const QColor Gold(230, 170, 30);

// A new QPixmap holds undefined pixels, so it is filled transparent; otherwise the corners around
// round or narrow shapes would show garbage.
QPixmap canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The sign of direction picks the shape. Positive gives an up arrow with its tip at the top centre
// and its head over the top 55%. Negative gives the same arrow mirrored, pointing down. Zero gives
// a flat horizontal bar 22% of the height tall. The shaft is 36% of the width, so in a 50-wide
// rectangle it spans 18 px around the centre.
void arrow(QPainter& p, QRectF r, int direction, const QColor& color) {
    QPainterPath path;
    const double cx = r.center().x();
    if (direction > 0) {
        path.moveTo(cx, r.top());
        path.lineTo(r.right(), r.top() + r.height() * 0.55);
        path.lineTo(cx + r.width() * 0.18, r.top() + r.height() * 0.55);
        path.lineTo(cx + r.width() * 0.18, r.bottom());
        path.lineTo(cx - r.width() * 0.18, r.bottom());
        path.lineTo(cx - r.width() * 0.18, r.top() + r.height() * 0.55);
        path.lineTo(r.left(), r.top() + r.height() * 0.55);
    } else if (direction < 0) {
        path.moveTo(cx, r.bottom());
        path.lineTo(r.right(), r.top() + r.height() * 0.45);
        path.lineTo(cx + r.width() * 0.18, r.top() + r.height() * 0.45);
        path.lineTo(cx + r.width() * 0.18, r.top());
        path.lineTo(cx - r.width() * 0.18, r.top());
        path.lineTo(cx - r.width() * 0.18, r.top() + r.height() * 0.45);
        path.lineTo(r.left(), r.top() + r.height() * 0.45);
    } else {
        const double h = r.height() * 0.22;
        path.addRoundedRect(QRectF(r.left(), r.center().y() - h / 2, r.width(), h), 1, 1);
    }
    // Both arrow outlines end at the head's left corner, so closing the subpath draws the last
    // edge back to the tip; for the bar it does nothing.
    path.closeSubpath();
    p.setPen(QPen(color.darker(140), 0.8));
    p.setBrush(color);
    p.drawPath(path);
}

// Maps a direction sign to the same colours used for arrows and coins, grey for zero.
QColor directionColor(int direction) {
    return direction > 0 ? Green : direction < 0 ? Red : Grey;
}

// Draws two axes along the bottom and left edges, then either three candles or a rising polyline.
void chartGlyph(QPainter& p, QRectF r, bool candles) {
    p.setPen(QPen(Grey, 1.2));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topLeft());
    if (candles) {
        // The width is cut into sevenths, with candles at the 1st, 3rd and 5th sevenths, so each
        // candle is one seventh wide with a one-seventh gap.
        const double w = r.width() / 7;
        const double xs[] = {r.left() + w, r.left() + 3 * w, r.left() + 5 * w};
        const double tops[] = {0.5, 0.3, 0.15};
        for (int i = 0; i < 3; ++i) {
            QRectF body(xs[i], r.top() + r.height() * tops[i], w, r.height() * 0.35);
            p.setPen(QPen(i == 1 ? Red : Green, 1));
            p.setBrush(i == 1 ? Red : Green);
            // The wick reaches 3 px past both ends of the body regardless of size, so on small
            // icons it is relatively longer.
            p.drawLine(QPointF(body.center().x(), body.top() - 3),
                       QPointF(body.center().x(), body.bottom() + 3));
            p.drawRect(body);
        }
        return;
    }
    QPolygonF line;
    const double ys[] = {0.8, 0.55, 0.65, 0.3, 0.4, 0.1};
    // The six x positions run from 5% to 95% of the width (0.05 + 0.18 * 5). The ys values are
    // fractions down from the top, so smaller numbers sit higher.
    for (int i = 0; i < 6; ++i)
        line << QPointF(r.left() + r.width() * (0.05 + 0.18 * i), r.top() + r.height() * ys[i]);
    p.setPen(QPen(Blue, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
}

// The body leaves out the top 20% of r. A lighter flap on the right edge starts at the vertical
// centre.
void wallet(QPainter& p, QRectF r, const QColor& color) {
    p.setPen(QPen(color.darker(150), 1.2));
    p.setBrush(color);
    p.drawRoundedRect(r.adjusted(0, r.height() * 0.2, 0, 0), 4, 4);
    p.setBrush(color.lighter(130));
    p.drawRoundedRect(
        QRectF(r.right() - r.width() * 0.35, r.center().y(), r.width() * 0.35, r.height() * 0.28),
        2, 2);
}

// The badge is a circle covering the bottom-right 45% of r. A horizontal stroke is always drawn. A
// vertical stroke is added only when sign is exactly "+", so any other string gives a minus.
void badge(QPainter& p, QRectF r, const QString& sign, const QColor& color) {
    QRectF b(r.right() - r.width() * 0.45, r.bottom() - r.height() * 0.45, r.width() * 0.45,
             r.height() * 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(b);
    p.setPen(QPen(Qt::white, r.width() / 14, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = b.center();
    const double d = b.width() * 0.25;
    p.drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
    if (sign == QLatin1String("+"))
        p.drawLine(QPointF(c.x(), c.y() - d), QPointF(c.x(), c.y() + d));
}

void textGlyph(QPainter& p, QRectF r, const QString& text, const QColor& color) {
    p.setPen(Qt::NoPen);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color.darker(115));
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.15, r.width() * 0.15);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Strings longer than three characters get a smaller font so they fit the tile. With a 40 px
    // tall tile, "WIG" gets int(40 * 0.42) = 16 px and a four-letter text gets 12 px.
    font.setPixelSize(int(r.height() * (text.size() > 3 ? 0.3 : 0.42)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

// Each tool is drawn into r, a centred square with an 8% margin on every side. For size 16 that is
// 1.28 to 14.72.
QPixmap drawTool(Tool tool, int size) {
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(size * 0.08, size * 0.08, size * 0.84, size * 0.84);
    switch (tool) {
    case Tool::Buy:
        // Buy and Sell narrow the arrow by 15% of r on each side so it is not as wide as it is
        // tall.
        arrow(p, r.adjusted(r.width() * 0.15, 0, -r.width() * 0.15, 0), +1, Green);
        break;
    case Tool::Sell:
        arrow(p, r.adjusted(r.width() * 0.15, 0, -r.width() * 0.15, 0), -1, Red);
        break;
    case Tool::EditTransaction: {
        p.setPen(QPen(Grey, 1));
        p.setBrush(QColor(250, 250, 245));
        // The page leaves the right quarter free for the pencil stroke. The ruled lines stop 30%
        // short of the right edge so they stay inside the page.
        p.drawRect(r.adjusted(0, 0, -r.width() * 0.25, 0));
        p.setPen(QPen(QColor(170, 170, 170), 1));
        for (int i = 1; i < 5; ++i)
            p.drawLine(QPointF(r.left() + 3, r.top() + i * r.height() / 5),
                       QPointF(r.right() - r.width() * 0.3, r.top() + i * r.height() / 5));
        p.setPen(QPen(Gold.darker(120), size / 9.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.right(), r.top() + r.height() * 0.2),
                   QPointF(r.left() + r.width() * 0.4, r.bottom() - r.height() * 0.1));
        break;
    }
    case Tool::Calculator: {
        p.setPen(QPen(QColor(60, 60, 70), 1));
        p.setBrush(QColor(90, 95, 110));
        p.drawRoundedRect(r.adjusted(r.width() * 0.12, 0, -r.width() * 0.12, 0), 3, 3);
        p.setBrush(QColor(200, 230, 200));
        p.drawRect(QRectF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.1, r.width() * 0.56,
                          r.height() * 0.22));
        p.setBrush(Qt::white);
        // A 3 x 3 grid of keys below the display, stepping 20% across and 18% down from 42% of the
        // height.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(r.left() + r.width() * (0.22 + col * 0.2),
                                  r.top() + r.height() * (0.42 + row * 0.18), r.width() * 0.14,
                                  r.height() * 0.12));
        break;
    }
    case Tool::Chart:
        chartGlyph(p, r, false);
        break;
    case Tool::History: {
        p.setPen(QPen(Blue.darker(130), 1.5));
        p.setBrush(QColor(235, 242, 252));
        p.drawEllipse(r);
        p.setPen(QPen(Blue.darker(130), size / 12.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(r.center(), QPointF(r.center().x(), r.top() + r.height() * 0.2));
        p.drawLine(r.center(), QPointF(r.right() - r.width() * 0.25, r.center().y()));
        break;
    }
    case Tool::Archive:
        chartGlyph(p, r, true);
        break;
    case Tool::NewWallet:
        wallet(p, r, QColor(160, 110, 60));
        badge(p, r, QStringLiteral("+"), Green);
        break;
    case Tool::EditWallet:
        wallet(p, r, QColor(160, 110, 60));
        p.setPen(QPen(Gold.darker(120), size / 9.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.right(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    case Tool::DeleteWallet:
        wallet(p, r, QColor(160, 110, 60));
        badge(p, r, QStringLiteral("-"), Red);
        break;
    case Tool::Settings: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(100, 105, 120));
        const QPointF c = r.center();
        for (int i = 0; i < 8; ++i) {
            // Each of the eight teeth is drawn upright around the origin after rotating by 45°
            // steps about the centre. save/restore undoes the transform so the rotations do not
            // add up.
            p.save();
            p.translate(c);
            p.rotate(i * 45);
            p.drawRect(
                QRectF(-r.width() * 0.09, -r.height() * 0.5, r.width() * 0.18, r.height() * 0.25));
            p.restore();
        }
        // The body disc is drawn after the teeth and covers their inner ends. The white hole is
        // drawn last.
        p.drawEllipse(c, r.width() * 0.34, r.height() * 0.34);
        p.setBrush(Qt::white);
        p.drawEllipse(c, r.width() * 0.13, r.height() * 0.13);
        break;
    }
    case Tool::Help: {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(r);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(int(r.height() * 0.7));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Tool::Indices:
        textGlyph(p, r, QStringLiteral("GPW"), QColor(40, 70, 140));
        break;
    case Tool::Wig20:
        textGlyph(p, r, QStringLiteral("20"), QColor(30, 110, 170));
        break;
    case Tool::Wig30:
        textGlyph(p, r, QStringLiteral("30"), QColor(20, 130, 140));
        break;
    case Tool::MWig40:
        textGlyph(p, r, QStringLiteral("40"), QColor(40, 140, 90));
        break;
    case Tool::SWig80:
        textGlyph(p, r, QStringLiteral("80"), QColor(120, 140, 40));
        break;
    case Tool::Wig:
        textGlyph(p, r, QStringLiteral("WIG"), QColor(170, 100, 30));
        break;
    case Tool::NewConnect:
        textGlyph(p, r, QStringLiteral("NC"), QColor(150, 50, 120));
        break;
    case Tool::MyInvestments:
        wallet(p, r, QColor(60, 120, 60));
        break;
    case Tool::Refresh: {
        p.setPen(QPen(Green, size / 9.0, Qt::SolidLine, Qt::RoundCap));
        // QPainter arc angles are in sixteenths of a degree: the arc starts at 30° and spans 300°,
        // leaving a 60° gap. The 2 px inset keeps the thick pen inside the pixmap.
        p.drawArc(r.adjusted(2, 2, -2, -2), 30 * 16, 300 * 16);
        break;
    }
    case Tool::Rates:
        textGlyph(p, r, QStringLiteral("€$"), QColor(60, 110, 60));
        break;
    case Tool::Alert: {
        p.setPen(QPen(Gold.darker(150), 1));
        p.setBrush(Gold);
        QPainterPath bell;
        bell.moveTo(r.center().x(), r.top());
        // The bell's sides curve from the top centre out to the bottom corners with fixed pixel
        // offsets, not proportional ones, then close with a flat base.
        bell.cubicTo(r.right(), r.top(), r.right() - 2, r.bottom() - 4, r.right(), r.bottom() - 3);
        bell.lineTo(r.left(), r.bottom() - 3);
        bell.cubicTo(r.left() + 2, r.bottom() - 4, r.left(), r.top(), r.center().x(), r.top());
        p.drawPath(bell);
        p.drawEllipse(QPointF(r.center().x(), r.bottom() - 1), 2, 2);
        break;
    }
    }
    return pixmap;
}

// Decodes index into two signs and an alert flag. Take 14: it is at least 9, so the bell is shown.
// base = 14 % 9 = 5, day = 5 / 3 - 1 = 0, holding = 5 % 3 - 1 = +1. That gives a flat day bar, a
// green plus coin and a bell. Indices 0 to 8 are the same pictures without the bell.
QPixmap drawRow(int index, int size) {
    QPixmap pixmap = canvas(size);
    const bool alert = index >= 9;
    const int base = index % 9;
    const int day = base / 3 - 1;
    const int holding = base % 3 - 1;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The day arrow always takes the left half; a zero day draws the flat bar.
    arrow(p, QRectF(size * 0.02, size * 0.1, size * 0.52, size * 0.8), day, directionColor(day));
    if (holding != 0) {
        // The holding: a coin with a plus for a profit, a minus for a loss.
        const QRectF coin(size * 0.56, size * 0.5, size * 0.44, size * 0.44);
        p.setPen(QPen(directionColor(holding).darker(140), size / 24.0));
        p.setBrush(directionColor(holding));
        p.drawEllipse(coin);
        // At 16 px, size / 14 is about 1.14, so the white sign is kept at least 1 px wide at every
        // size.
        p.setPen(QPen(Qt::white, std::max(1.0, size / 14.0), Qt::SolidLine, Qt::FlatCap));
        const QPointF c = coin.center();
        const double d = coin.width() * 0.28;
        p.drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
        if (holding > 0)
            p.drawLine(QPointF(c.x(), c.y() - d), QPointF(c.x(), c.y() + d));
    }
    if (alert) {
        // The alert: a small bell.
        const QRectF bell(size * 0.6, size * 0.02, size * 0.38, size * 0.42);
        QPainterPath path;
        path.moveTo(bell.center().x(), bell.top());
        path.cubicTo(bell.right(), bell.top(), bell.right() - bell.width() * 0.1,
                     bell.bottom() - bell.height() * 0.2, bell.right(),
                     bell.bottom() - bell.height() * 0.15);
        path.lineTo(bell.left(), bell.bottom() - bell.height() * 0.15);
        path.cubicTo(bell.left() + bell.width() * 0.1, bell.bottom() - bell.height() * 0.2,
                     bell.left(), bell.top(), bell.center().x(), bell.top());
        p.setPen(QPen(Gold.darker(160), size / 24.0));
        p.setBrush(Gold);
        p.drawPath(path);
        p.drawEllipse(QPointF(bell.center().x(), bell.bottom() - bell.height() * 0.05),
                      bell.width() * 0.14, bell.width() * 0.14);
    }
    return pixmap;
}

} // namespace

// Supplying several sizes lets QIcon pick the closest pixmap for each requested size instead of
// scaling one image.
QIcon ToolIcon(Tool tool) {
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(drawTool(tool, size));
    return icon;
}

QIcon RowIcon(int index) {
    QIcon icon;
    // Any index outside 0 to 17 gets an empty QIcon, since drawRow's decoding only covers 18
    // pictures.
    if (index < 0 || index > 17)
        return icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(drawRow(index, size));
    return icon;
}

QList<QIcon> RowIcons() {
    QList<QIcon> icons;
    // Built in index order, so list position i holds RowIcon(i).
    for (int i = 0; i < 18; ++i)
        icons << RowIcon(i);
    return icons;
}

QPixmap ProfitPicture(bool profit, int size) {
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Only up or down arrows are drawn here, never the flat bar.
    arrow(p, QRectF(size * 0.15, size * 0.05, size * 0.7, size * 0.9), profit ? 1 : -1,
          profit ? Green : Red);
    return pixmap;
}

QPixmap SessionPicture(bool open, int size) {
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(size * 0.4, size * 0.35), size * 0.6);
    const QColor c = open ? QColor(40, 190, 70) : QColor(210, 50, 50);
    g.setColorAt(0, c.lighter(160));
    g.setColorAt(1, c);
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(g);
    // The 1.5 px inset keeps the 1 px outline from being clipped at the pixmap edge.
    p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    return pixmap;
}

QPixmap ProgramPicture(int size) {
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(30, 80, 160));
    g.setColorAt(1, QColor(15, 40, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The background is rounded with a radius of 18% of the size; the rest of the canvas stays
    // transparent.
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    QPolygonF line;
    const double ys[] = {0.75, 0.6, 0.66, 0.42, 0.5, 0.22};
    // Six points stepping 15% across from 12%, ending at 87%.
    for (int i = 0; i < 6; ++i)
        line << QPointF(size * (0.12 + 0.15 * i), size * ys[i]);
    p.setPen(QPen(QColor(120, 230, 120), size / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    return pixmap;
}

QPixmap WelcomePicture(int width, int height) {
    // Not filled transparent, because fillRect below covers the whole pixmap.
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(14, 42, 92));
    sky.setColorAt(1, QColor(8, 20, 46));
    p.fillRect(pixmap.rect(), sky);
    // A faint grid and a quote line rising across the picture.
    p.setPen(QPen(QColor(255, 255, 255, 25), 1));
    for (int x = 0; x < width; x += 25)
        p.drawLine(x, 0, x, height);
    for (int y = 0; y < height; y += 25)
        p.drawLine(0, y, width, y);
    // A fixed seed makes the quote line identical on every call and every run.
    QRandomGenerator random(2015);
    QPolygonF line;
    double y = height * 0.8;
    for (int x = 0; x <= width; x += 10) {
        // bounded(100) gives 0 to 99, so each 10 px step moves y by between -8.12 and +5.74 px,
        // about -1.2 px on average. Since y grows downward, the line tends to rise from left to
        // right.
        y += (random.bounded(100) - 58) / 100.0 * 14;
        // The clamp keeps the line between 35% and 92% of the height, however long the picture is.
        y = std::clamp(y, height * 0.35, height * 0.92);
        line << QPointF(x, y);
    }
    QPolygonF area = line;
    // Closing the line along the bottom edge makes the area under it, which is filled with a
    // gradient that fades out at the bottom.
    area << QPointF(width, height) << QPointF(0, height);
    QLinearGradient fill(0, height * 0.3, 0, height);
    fill.setColorAt(0, QColor(80, 200, 120, 120));
    fill.setColorAt(1, QColor(80, 200, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(area);
    p.setPen(QPen(QColor(120, 240, 150), 2.5));
    p.drawPolyline(line);
    return pixmap;
}

QPixmap HintPicture(int size) {
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // Glow, glass, base with its threads.
    QRadialGradient glow(QPointF(s * 0.5, s * 0.38), s * 0.5);
    glow.setColorAt(0, QColor(255, 240, 150, 170));
    glow.setColorAt(1, QColor(255, 240, 150, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QRectF(0, 0, s, s * 0.8));
    QRadialGradient glass(QPointF(s * 0.42, s * 0.3), s * 0.32);
    glass.setColorAt(0, QColor(255, 252, 220));
    glass.setColorAt(1, Gold);
    QPainterPath bulb;
    bulb.addEllipse(QRectF(s * 0.24, s * 0.1, s * 0.52, s * 0.5));
    QPainterPath neck;
    neck.moveTo(s * 0.33, s * 0.5);
    neck.lineTo(s * 0.38, s * 0.68);
    neck.lineTo(s * 0.62, s * 0.68);
    neck.lineTo(s * 0.67, s * 0.5);
    neck.closeSubpath();
    // At least 1 px wide so the outline stays visible at small sizes.
    p.setPen(QPen(Gold.darker(140), std::max(1.0, s / 40)));
    p.setBrush(glass);
    // Uniting the round glass and the neck into one path gives a single outline without a seam
    // where they meet.
    p.drawPath(bulb.united(neck));
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(s * 0.37, s * (0.7 + 0.07 * i), s * 0.26, s * 0.05), s * 0.02,
                          s * 0.02);
    // Three thread bands sit at 70%, 77% and 84% of the height, and a small cap below them ends at
    // 97%.
    p.drawEllipse(QRectF(s * 0.44, s * 0.9, s * 0.12, s * 0.07));
    return pixmap;
}

QPixmap CalendarPicture(int size) {
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QRectF sheet(s * 0.08, s * 0.14, s * 0.84, s * 0.8);
    p.setPen(QPen(Grey, std::max(1.0, s / 48)));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, s * 0.06, s * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    // The red header is a rounded rectangle. The plain rectangle over its lower half squares off
    // its bottom corners where it meets the sheet.
    p.drawRoundedRect(QRectF(sheet.left(), sheet.top(), sheet.width(), s * 0.2), s * 0.06,
                      s * 0.06);
    p.drawRect(QRectF(sheet.left(), sheet.top() + s * 0.1, sheet.width(), s * 0.1));
    p.setBrush(Grey);
    // Two grey rings stand across the top edge of the sheet, at 30% and 70% of the width.
    for (double x : {0.3, 0.7})
        p.drawRoundedRect(QRectF(s * x - s * 0.04, s * 0.06, s * 0.08, s * 0.16), s * 0.03,
                          s * 0.03);
    // Days of the month, one crossed out.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            // A 3 x 4 grid of day cells starting 43% down. The cell in the middle row, third
            // column, is the one drawn in red.
            const QRectF cell(sheet.left() + s * (0.07 + 0.19 * col), s * (0.43 + 0.15 * row),
                              s * 0.13, s * 0.1);
            p.setBrush(row == 1 && col == 2 ? Red.lighter(130) : QColor(200, 210, 225));
            p.drawRect(cell);
        }
    return pixmap;
}

} // namespace pictures
