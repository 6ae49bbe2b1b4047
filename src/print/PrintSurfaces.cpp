/*
 * Draws the print primitives on a Qt paint device. Each call converts virtual coordinates to
 * device pixels through VirtualToReal and RoundEven. A font, brush or pen passed in replaces the
 * remembered one, and a null pointer reuses it. The drawing itself goes to Paint as a lambda.
 * TPrintImage opens a painter on the preview image for each call. TPrintPaper draws through one
 * painter that lives from BeginDoc to EndDoc, so paper can be drawn on only inside a job. Text
 * sizes are measured on the device and converted back with RealToVirtual.
 */
#include "print/PrintSurfaces.h"

#include <QFontMetricsF>
#include <stdexcept>

TPrintCanvas::TPrintCanvas(QPaintDevice& device, double realWidth, double realHeight)
    : TPrint(realWidth, realHeight), FDevice(device) {}

QPoint TPrintCanvas::DevicePoint(double left, double top) const {
    double x = left;
    double y = top;
    VirtualToReal(x, y);
    return {RoundEven(x), RoundEven(y)};
}

// The origin and the length are converted separately and rounded only after adding them, so the
// far edge is not shifted by a second rounding of the origin.
QPoint TPrintCanvas::FarCorner(double left, double top, double width, double height) const {
    double x = left;
    double y = top;
    VirtualToReal(x, y);
    double w = width;
    double h = height;
    VirtualToReal(w, h);
    return {RoundEven(x + w), RoundEven(y + h)};
}

void TPrintCanvas::TextOut(double left, double top, const QString& text, const TFont* font,
                           const QBrush* brush) {
    if (font)
        FFont = *font;
    if (brush)
        FBrush = *brush;
    const QPoint at = DevicePoint(left, top);
    const QFontMetricsF metrics(FFont.Font, &FDevice);
    Paint([&](QPainter& painter) {
        // The background fills the text's advance width and line height from the top-left point,
        // before the clip is set.
        if (FBrush.style() != Qt::NoBrush)
            painter.fillRect(QRectF(at, QSizeF(metrics.horizontalAdvance(text), metrics.height())),
                             FBrush);
        painter.save();
        if (FClip)
            painter.setClipRect(*FClip);
        painter.setFont(FFont.Font);
        painter.setPen(FFont.Color);
        // The baseline is placed one ascent below the converted point, so the given top is the top
        // of the text line, not its baseline.
        painter.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
        painter.restore();
    });
}

void TPrintCanvas::SetClip(double left, double top, double width, double height) {
    const QPoint from = DevicePoint(left, top);
    const QPoint to = FarCorner(left, top, width, height);
    // The clip takes effect only in later TextOut calls, and ClearClip drops it.
    FClip = QRect(from, to);
}

void TPrintCanvas::Picture(double left, double top, double width, double height,
                           const QImage& picture) {
    const QPoint from = DevicePoint(left, top);
    const QPoint to = FarCorner(left, top, width, height);
    Paint([&](QPainter& painter) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(from, to), picture);
        painter.restore();
    });
}

void TPrintCanvas::Rectangle(double left, double top, double width, double height,
                             const QBrush* brush, const QPen* pen) {
    if (brush)
        FBrush = *brush;
    if (pen)
        FPen = *pen;
    const QPoint from = DevicePoint(left, top);
    const QPoint to = FarCorner(left, top, width, height);
    Paint([&](QPainter& painter) {
        // The far edges belong to the rectangle.
        if (FBrush.style() != Qt::NoBrush)
            painter.fillRect(QRect(from, to), FBrush);
        if (FPen.style() != Qt::NoPen) {
            painter.setPen(FPen);
            painter.setBrush(Qt::NoBrush);
            // With from (10,10) and to (20,15), the fill QRect(from, to) covers pixels 10..20 by
            // 10..15, and drawRect(10,10,10,5) outlines the same far edges.
            painter.drawRect(QRect(from.x(), from.y(), to.x() - from.x(), to.y() - from.y()));
        }
    });
}

void TPrintCanvas::HLine(double left, double top, double width, const QPen* pen) {
    if (pen)
        FPen = *pen;
    const QPoint from = DevicePoint(left, top);
    // A zero height only serves to find the far x; the line keeps the start's y.
    const QPoint to = FarCorner(left, top, width, 0);
    Paint([&](QPainter& painter) {
        painter.setPen(FPen);
        painter.drawLine(from, QPoint(to.x(), from.y()));
    });
}

void TPrintCanvas::VLine(double left, double top, double height, const QPen* pen) {
    if (pen)
        FPen = *pen;
    const QPoint from = DevicePoint(left, top);
    const QPoint to = FarCorner(left, top, 0, height);
    Paint([&](QPainter& painter) {
        painter.setPen(FPen);
        painter.drawLine(from, QPoint(from.x(), to.y()));
    });
}

double TPrintCanvas::TextWidth(const QString& text, const TFont* font) {
    if (font)
        FFont = *font;
    double w = QFontMetricsF(FFont.Font, &FDevice).horizontalAdvance(text);
    // Only the width is wanted, so a zero height is converted with it.
    double h = 0;
    RealToVirtual(w, h);
    return w;
}

double TPrintCanvas::TextHeight(const QString&, const TFont* font) {
    if (font)
        FFont = *font;
    double w = 0;
    double h = QFontMetricsF(FFont.Font, &FDevice).height();
    RealToVirtual(w, h);
    return h;
}

TPrintImage::TPrintImage(QImage& image)
    : TPrintCanvas(image, image.width(), image.height()), FImage(image) {}

void TPrintImage::Clear() {
    FImage.fill(Qt::white);
}

void TPrintImage::Paint(const std::function<void(QPainter&)>& draw) {
    // The painter ends when it goes out of scope, so the image is complete after each primitive.
    QPainter painter(&FImage);
    draw(painter);
}

TPrintPaper::TPrintPaper(QPagedPaintDevice& device)
    : TPrintCanvas(device, device.width(), device.height()), FPaper(device) {}

TPrintPaper::~TPrintPaper() {
    // This ends a job left open, for example when an exception skipped EndDoc.
    if (FPainter && FPainter->isActive())
        FPainter->end();
}

void TPrintPaper::BeginDoc() {
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(&FPaper)) {
        // The failed painter is dropped so that a later Paint throws logic_error instead of
        // drawing on an inactive painter.
        FPainter.reset();
        throw std::runtime_error("Błąd komunikacji z drukarką.");
    }
}

void TPrintPaper::EndDoc() {
    if (!FPainter)
        return;
    // EndDoc without an open job does nothing. The painter is released before any throw, so a
    // failed end still closes the job.
    const bool sent = FPainter->end();
    FPainter.reset();
    if (!sent)
        throw std::runtime_error("Błąd komunikacji z drukarką.");
}

void TPrintPaper::NewPage() {
    // This throws outside a job as well as when the device refuses a new sheet.
    if (!FPainter || !FPaper.newPage())
        throw std::runtime_error("Błąd komunikacji z drukarką.");
}

void TPrintPaper::Paint(const std::function<void(QPainter&)>& draw) {
    if (!FPainter)
        throw std::logic_error("Drukarka nie drukuje dokumentu.");
    draw(*FPainter);
}
