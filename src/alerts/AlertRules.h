#pragma once

#include "feed/Quotes.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {
class IniFile;
}

// Price alerts: their keys in the "Alerts" section of tarvset.ini, the typed thresholds, the
// comparison of a price list with them and the notice texts.
namespace alerts {

inline constexpr int MaxThresholdLength = 80; // characters of a typed threshold
inline constexpr int MaxNoteLength = 4000;    // characters of a note kept
inline constexpr int MaxPairs = feed::MaxQuoteRecords;

QString SectionName(); // "Alerts"

// A typed threshold or stored price: a number from 0 up to the highest sane price, with "," or
// "." as the decimal mark whatever the user's locale and any number of decimals ("12,5",
// "12.5", "0,0850"), as every typed price is read. Nothing for empty text or anything else.
std::optional<double> ParseThreshold(const QString& text);
// A stored threshold as the check reads it: 0 (no threshold) when missing, empty or no number.
double ThresholdValue(const QString& text);

// The alert dialog's confirm button after a change of its fields: the lower edit decides when it
// holds text, then the upper edit when it holds text; with both empty the state stays.
bool ConfirmEnabled(const QString& min, const QString& max, bool current);

// A note of several lines in one settings line: "\" becomes "\\", a line break "\n"; and back.
QString EscapeNote(const QString& note);
QString UnescapeNote(const QString& stored);

// Whether a company name can form the keys of an alert (no blanks, "=", brackets or controls).
bool ValidCompanyName(const QString& name);

// One alert as stored.
struct Alert {
    bool active = false;
    QString min, max; // as typed
    double last = 0;  // the price last reported (0: none)
    QString info;     // the note, line breaks restored
};

Alert Read(const platform::IniFile& ini, const QString& company);
bool IsActive(const platform::IniFile& ini, const QString& company);
// Defines (or redefines) an alert: "Company." = 1, "Min.", "Max." as typed, "Last." = the
// current price, "Info." = the note; saved once. False when the file could not be saved.
bool Define(platform::IniFile& ini, const QString& company, const QString& min, const QString& max,
            double currentPrice, const QString& info);
// Switches an alert off ("Company." = 0); the other keys stay. False when not saved.
bool Remove(platform::IniFile& ini, const QString& company);

// Whether a price lies beyond a threshold (0 is no threshold).
bool Crossed(double price, double min, double max);

// What one notice tells.
struct Notice {
    QString company;
    QString info;
    double min = 0, max = 0, price = 0;
};
// "Kurs spółki X spadł poniżej ustalonego poziomu 50,00zł." and the three other forms.
QString NoticeText(const Notice& notice);

// The pairs of lines (name, last price) of the last-prices answer, normalised as company lists
// are; at most MaxPairs pairs.
QStringList LastPrices(const QString& answer, QChar separator);
// The same pairs from the all-companies quotes already held; a last price no one can trade at
// reads "-".
QStringList LastPrices(const std::vector<feed::CompanyQuote>& companies);

struct CheckResult {
    std::vector<Notice> notices;
    bool saved = true; // false when the reported prices could not be written
};
// Compares the pairs with the alerts: a company with an active alert whose price differs from
// the price last reported and lies beyond a threshold gets a notice, and its price is stored as
// "Last." (one save for the whole check). A pair whose price is not a plausible trade price is
// skipped; the pairs after it are still checked. A company found in `held` (the all-companies
// quotes last received) has its price held against that quote's reference price too; its
// lowest and highest prices are not used, as the market may have moved on since.
CheckResult CheckAlerts(platform::IniFile& ini, const QStringList& pairs,
                        const std::vector<feed::CompanyQuote>& held = {});

} // namespace alerts
