/*
 * Decides whether a list's captions and words fit their printed cells at a given paper width. From
 * that answer and the user's choice, it picks the orientation to offer. ListFits measures text
 * through the caller's width function and uses CaptionBreak for captions that need two lines.
 */
#include "print/PageFit.h"

#include <QRegularExpression>
#include <algorithm>

namespace pagefit {
namespace {
// The page as every printout lays it out, in hundredths of the paper's width.
constexpr double UsableShare = 0.90;
constexpr double PaddingShare = 2 * 0.005;
} // namespace

qsizetype CaptionBreak(const QString& caption, const std::function<double(const QString&)>& width) {
    qsizetype best = -1;
    double bestWidth = 0;
    // i runs from 1 to size - 2, so a caption never breaks at its first or last character. With
    // width as a character count, "Ab cd ef" has break places 2 and 5, and each gives a longer
    // line of 5; the tie goes to the later place, 5.
    for (qsizetype i = 1; i + 1 < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c != QLatin1Char(' ') && c != QLatin1Char('.'))
            continue;
        const QString first = caption.left(i + (c == QLatin1Char('.') ? 1 : 0)).trimmed();
        const QString second = caption.mid(i + 1).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const double longer = std::max(width(first), width(second));
        if (best < 0 || longer <= bestWidth) {
            best = i;
            bestWidth = longer;
        }
    }
    return best;
}

bool ListFits(const TListDescription& list, double paperWidthMm, const TextWidthMm& textWidth) {
    double total = 0;
    for (const TListColumn& column : list.Columns)
        if (column.Width > 0)
            total += column.Width;
    if (total <= 0)
        return true;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (qsizetype c = 0; c < list.Columns.size(); ++c) {
        const TListColumn& column = list.Columns[c];
        if (column.Width <= 0)
            continue;
        // Example: on 210 mm paper with shown widths of 100 and 300 px, the first column gets 210
        // × (0.9 × 100 / 400 − 0.01) = 45.15 mm for its text.
        const double room = paperWidthMm * (UsableShare * column.Width / total - PaddingShare);
        const auto fits = [&](const QString& text) { return textWidth(text) <= room; };
        // The caption: whole, or its longer line where it breaks in two.
        const QString& caption = column.Caption;
        if (!fits(caption)) {
            const qsizetype at = CaptionBreak(caption, textWidth);
            if (at < 0)
                return false;
            const bool stop = caption[at] == QLatin1Char('.');
            if (!fits(caption.left(at + (stop ? 1 : 0)).trimmed()) ||
                !fits(caption.mid(at + 1).trimmed()))
                return false;
        }
        // Cells wrap between words; a word wider than its cell would be drawn smaller.
        for (const TListRow& row : list.Rows)
            for (const QString& word : row.Cell(c).split(blanks, Qt::SkipEmptyParts))
                if (!fits(word))
                    return false;
    }
    return true;
}

Offer OfferedOrientation(std::optional<Orientation> chosen, std::optional<bool> fitsPortrait,
                         Orientation printer) {
    if (chosen)
        return {*chosen, false};
    // fitsPortrait == false holds only for a known false, so an unknown fit falls through to the
    // printer's orientation. proposed is set only when landscape differs from the printer's own
    // orientation.
    if (fitsPortrait == false)
        return {Orientation::Landscape, printer != Orientation::Landscape};
    return {printer, false};
}

} // namespace pagefit
