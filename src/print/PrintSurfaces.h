#pragma once

#include "print/Print.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <functional>
#include <memory>
#include <optional>

// A surface that draws with a QPainter on a paint device, keeping the last font, brush and
// pen the way a canvas does. Text is measured at the device's resolution.
class TPrintCanvas : public TPrint {
public:
    void TextOut(double left, double top, const QString& text, const TFont* font,
                 const QBrush* brush) override;
    void Rectangle(double left, double top, double width, double height, const QBrush* brush,
                   const QPen* pen) override;
    void HLine(double left, double top, double width, const QPen* pen) override;
    void VLine(double left, double top, double height, const QPen* pen) override;
    double TextWidth(const QString& text, const TFont* font) override;
    double TextHeight(const QString& text, const TFont* font) override;
    void SetClip(double left, double top, double width, double height) override;
    void ClearClip() override { FClip.reset(); }
    void Picture(double left, double top, double width, double height,
                 const QImage& picture) override;

protected:
    TPrintCanvas(QPaintDevice& device, double realWidth, double realHeight);
    // Runs the drawing with a painter that is active on the device.
    virtual void Paint(const std::function<void(QPainter&)>& draw) = 0;

    QPaintDevice& FDevice;

private:
    // Device pixel of a virtual point, and the far device edge of a virtual length from it.
    QPoint DevicePoint(double left, double top) const;
    QPoint FarCorner(double left, double top, double width, double height) const;

    TFont FFont;
    QBrush FBrush{Qt::NoBrush};
    QPen FPen{Qt::black, 1, Qt::SolidLine};
    std::optional<QRect> FClip;
};

// The preview page: draws on an image that the caller owns and shows.
class TPrintImage : public TPrintCanvas {
public:
    explicit TPrintImage(QImage& image);

    void Clear() override;
    void BeginDoc() override {}
    void EndDoc() override {}
    void NewPage() override {}

protected:
    void Paint(const std::function<void(QPainter&)>& draw) override;

private:
    QImage& FImage;
};

// The printed page: draws on a printer or a PDF writer. BeginDoc starts a job, EndDoc ends
// it, NewPage starts a further sheet of the job. Drawing outside a job throws.
class TPrintPaper : public TPrintCanvas {
public:
    explicit TPrintPaper(QPagedPaintDevice& device);
    ~TPrintPaper() override;

    void Clear() override {}
    void BeginDoc() override;
    void EndDoc() override;
    void NewPage() override;

protected:
    void Paint(const std::function<void(QPainter&)>& draw) override;

private:
    QPagedPaintDevice& FPaper;
    std::unique_ptr<QPainter> FPainter;
};
