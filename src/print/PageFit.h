#pragma once

#include "print/ListDescription.h"

#include <QString>
#include <functional>
#include <optional>

// Whether a list prints readably across a page, and the orientation a printout is offered in.
namespace pagefit {

// The width of a text at the list's print font, in millimetres.
using TextWidthMm = std::function<double(const QString& text)>;

// Where a caption too wide for its cell breaks into two lines: the index of the space or full
// stop after which it breaks, chosen so that the longer line is the shortest (on a tie the
// later place); -1 when it has no such place. width measures a line.
qsizetype CaptionBreak(const QString& caption, const std::function<double(const QString&)>& width);

// Whether every shown column of the list shows its caption (in two lines where it breaks) and
// every word of its cells whole at the list's font on paper of the given width. The columns
// share the page as the printout lays them out: 90 of every 100 units of the paper's width
// (margins of 5), in their on-screen proportions, each cell padded by 0.5 unit on both sides.
// A list with no shown column fits.
bool ListFits(const TListDescription& list, double paperWidthMm, const TextWidthMm& textWidth);

// The width of A4 paper held upright, the page the preview shows and a PDF is printed on.
inline constexpr double PortraitWidthMm = 210.0;

enum class Orientation { Portrait, Landscape };

struct Offer {
    Orientation orientation = Orientation::Portrait;
    // Landscape offered because the list does not fit upright (the windows say why).
    bool proposed = false;
};

// The orientation a printout is offered in: the user's own choice when there is one; else
// landscape when the document does not fit upright (fitsPortrait false; unknown for a
// document that is not a list); else the printer's own orientation.
Offer OfferedOrientation(std::optional<Orientation> chosen, std::optional<bool> fitsPortrait,
                         Orientation printer);

} // namespace pagefit
