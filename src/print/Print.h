#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QString>

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// A font as the print objects use it: face, size in points, style and the colour of the text.
// An empty face name means the application's default face.
struct TFont {
    QFont Font;
    QColor Color = Qt::black;

    TFont();
    TFont(const QString& name, double pointSize, TFontStyles style = {}, QColor color = Qt::black);
};

// Device coordinates are virtual ones scaled and rounded to the nearest integer, ties to even.
int RoundEven(double value);

// An abstract page to draw on. Positions and sizes are virtual units on a VirtualWidth x
// VirtualHeight page; the surface maps them onto RealWidth x RealHeight device pixels. Font
// sizes are points and pen widths device pixels, neither scaled.
class TPrint {
public:
    TPrint(double realWidth, double realHeight);
    virtual ~TPrint();
    TPrint(const TPrint&) = delete;
    TPrint& operator=(const TPrint&) = delete;

    double VirtualWidth = 100;
    double VirtualHeight = 100;
    double RealWidth;
    double RealHeight;

    virtual void Clear() = 0;
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    virtual void NewPage() = 0;
    // A null font, brush or pen keeps the one the surface used last.
    virtual void TextOut(double left, double top, const QString& text, const TFont* font,
                         const QBrush* brush) = 0;
    virtual void Rectangle(double left, double top, double width, double height,
                           const QBrush* brush, const QPen* pen) = 0;
    virtual void HLine(double left, double top, double width, const QPen* pen) = 0;
    virtual void VLine(double left, double top, double height, const QPen* pen) = 0;
    virtual double TextWidth(const QString& text, const TFont* font) = 0;
    virtual double TextHeight(const QString& text, const TFont* font) = 0;
    // Limits the text drawn until ClearClip to a box, so that a text wider than its cell
    // does not run over its neighbours. Surfaces that cannot clip ignore it.
    virtual void SetClip(double /*left*/, double /*top*/, double /*width*/, double /*height*/) {}
    virtual void ClearClip() {}
    // Draws a picture scaled into a box. Surfaces that cannot draw pictures ignore it.
    virtual void Picture(double /*left*/, double /*top*/, double /*width*/, double /*height*/,
                         const QImage& /*picture*/) {}

    // Scales a point or a width/height pair between virtual and device units (unrounded).
    void VirtualToReal(double& x, double& y) const;
    void RealToVirtual(double& x, double& y) const;
};

// The surface that print objects measure on when they are created and draw on when they are
// prepared. Used only on the user-interface thread. A surface that is destroyed while current
// leaves no surface current.
TPrint* CurrentPrint();
void SetCurrentPrint(TPrint* print);
// The current surface; throws std::logic_error when none is set.
TPrint& CurrentSurface();

// Makes a surface current for the lifetime of the object, then restores the previous one.
class TCurrentPrintScope {
public:
    explicit TCurrentPrintScope(TPrint& print);
    ~TCurrentPrintScope();
    TCurrentPrintScope(const TCurrentPrintScope&) = delete;
    TCurrentPrintScope& operator=(const TCurrentPrintScope&) = delete;

private:
    TPrint* FPrevious;
};
