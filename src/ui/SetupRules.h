#pragma once

#include "state/MainSettings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class ProgramState;

// What the settings dialog decides, apart from its widgets.
namespace setup {

// Widths the columns of the company list get when they are shown again after being hidden.
inline constexpr std::array<int, MainSettings::CompanyColumns> CompanyWidthsWhenShown{
    100, 40, 55, 55, 60, 65, 65, 65, 60, 65, 75, 75, 75, 115, 60, 40, 65, 55, 50, 100, 150};
// Every column of the index list comes back at this width.
inline constexpr int IndexWidthWhenShown = 100;

// A column counts as shown from a width of 1 pixel.
inline bool Shown(int width) {
    return width >= 1;
}

// The width a column gets from its box: 0 when unticked, the width when shown again when it was
// hidden, else the width it has.
int WidthFor(int current, bool ticked, int widthWhenShown);

// The theme list's entries; the position is the theme number.
QStringList ThemeNames();

// Tax and MinTax as the dialog shows them: two decimals in the user's number format.
QString FormatCommission(double value);

struct Commission {
    double tax = 0;
    double minTax = 0;
};
// Both commission fields in the user's number format; nothing when either is not a number, is
// negative, or the rate is above 100 %.
std::optional<Commission> ParseCommission(const QString& tax, const QString& minTax);

// The sections the restore erases from tarvset.ini, in this order.
QStringList RestoredSections();

// Restores the program's initial state: the settings kept in memory are saved first (so that
// the kept sections hold the latest "Update" and the like), the sections above are erased, the
// database is emptied with its files and the state is loaded again, which creates the default
// portfolio and emits reloaded(). Alerts, the update setting and the other sections stay.
void RestoreInitialState(ProgramState& state);

} // namespace setup
