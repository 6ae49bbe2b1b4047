/*
 * Test doubles for the printing code. TRecordingSurface stands in for a print target: it logs
 * every drawing call as an Op in Ops, in call order, and answers text measurements from the fixed
 * metrics below, so tests can check positions without a real font. TProbe is a body object that
 * only remembers the position its Prepare call receives, and can count those calls through a
 * caller-owned int.
 */
#pragma once

#include "print/Print.h"
#include "print/PrinterObjects.h"

#include <QString>
#include <vector>

// A surface with fixed text metrics that records what is drawn. An 8-point font is 1 unit
// wide per character and 2 units high; other sizes scale with the point size.
class TRecordingSurface : public TPrint {
public:
    struct Op {
        QString Kind; // "TextOut", "Rectangle", "HLine", "VLine", "Clear", "BeginDoc", ...
        double Left = 0;
        double Top = 0;
        double Width = 0;
        double Height = 0;
        QString Text;
        double PenWidth = 0;
        bool Filled = false;
        double PointSize = 0; // TextOut: the font's size
    };

    TRecordingSurface() : TPrint(1000, 1000) {}

    // Builds an Op for the calls that carry no geometry; every other field keeps its default of
    // zero, empty or false.
    static Op Mark(const QString& kind) {
        Op op;
        op.Kind = kind;
        return op;
    }

    void Clear() override { Ops.push_back(Mark("Clear")); }
    void BeginDoc() override { Ops.push_back(Mark("BeginDoc")); }
    void EndDoc() override { Ops.push_back(Mark("EndDoc")); }
    void NewPage() override { Ops.push_back(Mark("NewPage")); }
    void TextOut(double left, double top, const QString& text, const TFont* font,
                 const QBrush*) override {
        // Aggregate initialization fills Kind, Left, Top, Width, Height and Text in declaration
        // order; the brush is not recorded.
        Op op{"TextOut", left, top, 0, 0, text};
        op.PointSize = font ? font->Font.pointSizeF() : 0;
        Ops.push_back(op);
    }
    void Rectangle(double left, double top, double width, double height, const QBrush* brush,
                   const QPen* pen) override {
        // Filled is true only for a non-null brush whose style is not Qt::NoBrush, so a pointer to
        // an empty brush records as unfilled; a null pen records a pen width of 0.
        Ops.push_back({"Rectangle",
                       left,
                       top,
                       width,
                       height,
                       {},
                       pen ? pen->widthF() : 0,
                       brush && brush->style() != Qt::NoBrush});
    }
    void HLine(double left, double top, double width, const QPen* pen) override {
        Ops.push_back({"HLine", left, top, width, 0, {}, pen ? pen->widthF() : 0});
    }
    void VLine(double left, double top, double height, const QPen* pen) override {
        Ops.push_back({"VLine", left, top, 0, height, {}, pen ? pen->widthF() : 0});
    }
    // Each character counts Scale(font) units, so "abc" at 12 points measures 3 * 1.5 = 4.5.
    double TextWidth(const QString& text, const TFont* font) override {
        return double(text.size()) * Scale(font);
    }
    // The text is ignored: the height is two scaled units, for example 4 for a 16-point font.
    double TextHeight(const QString&, const TFont* font) override { return 2 * Scale(font); }

    std::vector<Op> OpsOf(const QString& kind) const {
        std::vector<Op> found;
        for (const Op& op : Ops)
            if (op.Kind == kind)
                found.push_back(op);
        return found;
    }
    QStringList Texts() const {
        QStringList texts;
        for (const Op& op : OpsOf("TextOut"))
            texts << op.Text;
        return texts;
    }

    std::vector<Op> Ops;

private:
    // A null font measures like an 8-point font, with a scale of 1.
    static double Scale(const TFont* font) { return font ? font->Font.pointSizeF() / 8 : 1; }
};

// A body object of a given size that records where the page manager places it.
class TProbe : public TPrinterObject {
public:
    TProbe(double width, double height, TAlignment alignment = taLeftJustify, int* drawn = nullptr)
        : TPrinterObject(alignment, width, height), FDrawn(drawn) {}
    // A probe prepared twice keeps only the last position, but the counter goes up on each call.
    void Prepare(double left, double top) override {
        PlacedLeft = left;
        PlacedTop = top;
        if (FDrawn)
            ++*FDrawn;
    }
    // -1 marks a probe that Prepare has never reached.
    double PlacedLeft = -1;
    double PlacedTop = -1;

private:
    // Not owned; the counter it points to must outlive the probe.
    int* FDrawn;
};
