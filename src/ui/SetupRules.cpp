/*
 * Holds the settings dialog's rules apart from its widgets: column widths from tick boxes, the
 * theme and commission texts, commission parsing, and the restore of the initial state. Only
 * RestoreInitialState touches the program state; it edits the configuration, empties the database
 * and reloads, in that order.
 */
#include "ui/SetupRules.h"

#include "platform/Numbers.h"
#include "state/ProgramState.h"

namespace setup {

// A tick on a hidden column brings it back at the fixed width, because its own width is 0. For
// example, current 0 ticked with 55 gives 55, current 80 ticked gives 80, and any unticked column
// gives 0.
int WidthFor(int current, bool ticked, int widthWhenShown) {
    if (!ticked)
        return 0;
    return Shown(current) ? current : widthWhenShown;
}

QStringList ThemeNames() {
    return {QStringLiteral("Domyślny systemowy"),  QStringLiteral("Ametystowo-karmelowy"),
            QStringLiteral("Grafitowo-błękitny"),  QStringLiteral("Szaro-szmaragdowy"),
            QStringLiteral("Błękitno-miodowy"),    QStringLiteral("Lawendowo-miodowy"),
            QStringLiteral("Szafirowo-karmelowy"), QStringLiteral("Grafitowo-miodowy"),
            QStringLiteral("Kwarcowo-karmelowy")};
}

QString FormatCommission(double value) {
    return platform::FormatFixed(value, 2);
}

// Both fields are parsed before any check, so a result exists only when both are numbers. The rate
// must lie in 0..100 inclusive, while MinTax has only the lower bound: a rate of 100 passes and
// 101 does not.
std::optional<Commission> ParseCommission(const QString& tax, const QString& minTax) {
    bool taxOk = false;
    bool minOk = false;
    Commission c;
    c.tax = platform::ParseNumber(tax, &taxOk);
    c.minTax = platform::ParseNumber(minTax, &minOk);
    if (!taxOk || !minOk || c.tax < 0 || c.tax > 100 || c.minTax < 0)
        return std::nullopt;
    return c;
}

QStringList RestoredSections() {
    return {QStringLiteral("Transactions"), QStringLiteral("Archive"), QStringLiteral("Interface"),
            QStringLiteral("Parametrs")};
}

void RestoreInitialState(ProgramState& state) {
    {
        platform::IniFile& ini = state.Configuration();
        const platform::IniFile::Batch batch(ini);
        // The settings are written only when state.Net is set.
        if (state.Net)
            state.Settings.Write(ini);
        for (const QString& section : RestoredSections())
            ini.EraseSection(section);
    }
    // The inner block ends the batch before the database is reset and the state loaded again, so
    // Load runs only after the section erasing has gone through the batch.
    state.DataBase().ResetData();
    state.Load();
}

} // namespace setup
