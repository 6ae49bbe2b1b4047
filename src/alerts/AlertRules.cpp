/*
 * Keeps price alerts as the keys "Company.", "Min.", "Max.", "Last." and "Info." followed by the
 * company name in one settings section, and compares lists of (name, price) line pairs with them.
 * Define and Remove write through the IniFile and return whether the save succeeded, while Read
 * and IsActive read one company's keys. CheckAlerts reads the whole section once and then walks
 * the pairs. It writes each reported price back as "Last." in one batch, so the same price is not
 * reported twice. Thresholds stay text as typed; ThresholdValue turns them into numbers, with 0
 * meaning no threshold.
 */
#include "alerts/AlertRules.h"

#include "feed/Feed.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "trade/ProfitQuote.h"

#include <QHash>
#include <QLocale>
#include <cmath>

namespace alerts {
namespace {

// The prefix is joined straight to the name: Key("Min.", "ABC") gives "Min.ABC".
QString Key(const char* prefix, const QString& company) {
    return QLatin1String(prefix) + company;
}

// Any whole number other than 0 counts as active: "1" and " 2 " are active, while "0", "" and
// "yes" are not.
bool ActiveText(const QString& value) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    return ok && number != 0;
}

// Prices of one check compare equal when they are the same decimal number read twice.
bool SamePrice(double a, double b) {
    // The tolerance scales with the price: for 50 it is 5e-8, and below 1 it stays at 1e-9.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
}

} // namespace

QString SectionName() {
    return QStringLiteral("Alerts");
}

std::optional<double> ParseThreshold(const QString& text) {
    // Overlong text is refused before it is parsed.
    if (text.size() > MaxThresholdLength)
        return std::nullopt;
    // The program's one rule for typed prices; a level beyond any market price is no level.
    const std::optional<double> price = trade::ParseTheoreticalPrice(text);
    if (!price || *price > feed::MaxPrice)
        return std::nullopt;
    return price;
}

double ThresholdValue(const QString& text) {
    // Unreadable text reads as 0, the same as no threshold, so a broken stored level switches that
    // side off.
    return ParseThreshold(text).value_or(0);
}

bool ConfirmEnabled(const QString& min, const QString& max, bool current) {
    bool enabled = current;
    // The later non-empty field overrides the earlier result: ("abc", "10", false) first sets
    // false from the lower edit, then true from the upper one.
    if (!min.isEmpty())
        enabled = ParseThreshold(min).has_value();
    if (!max.isEmpty())
        enabled = ParseThreshold(max).has_value();
    return enabled;
}

QString EscapeNote(const QString& note) {
    QString out;
    out.reserve(note.size() + 8);
    // The note is cut before escaping, so the result can be longer than MaxNoteLength when
    // backslashes are doubled.
    const QString text = note.left(MaxNoteLength);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
            // A CR LF pair gives one "\n", so "a" CR LF "b" becomes five characters, not seven.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeNote(const QString& stored) {
    QString out;
    out.reserve(stored.size());
    // Output stops at MaxNoteLength characters, whatever remains of the stored text.
    for (qsizetype i = 0; i < stored.size() && out.size() < MaxNoteLength; ++i) {
        const QChar c = stored[i];
        // A backslash at the end, or one followed by anything but "n" or "\", is kept as it
        // stands: "\t" stays two characters.
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar next = stored[i + 1];
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool ValidCompanyName(const QString& name) {
    // The name becomes part of settings keys, so empty, overlong or key-syntax characters are
    // refused.
    if (name.isEmpty() || name.size() > feed::MaxCellLength)
        return false;
    for (const QChar c : name)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('=') ||
            c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char(';'))
            return false;
    return true;
}

Alert Read(const platform::IniFile& ini, const QString& company) {
    const QString section = SectionName();
    Alert alert;
    if (!ValidCompanyName(company))
        return alert;
    alert.active = ActiveText(ini.ReadString(section, Key("Company.", company), QString()));
    alert.min = ini.ReadString(section, Key("Min.", company), QString());
    alert.max = ini.ReadString(section, Key("Max.", company), QString());
    // An unreadable "Last." value reads as 0, which means nothing has been reported yet.
    alert.last = ThresholdValue(ini.ReadString(section, Key("Last.", company), QString()));
    alert.info = UnescapeNote(ini.ReadString(section, Key("Info.", company), QString()));
    return alert;
}

bool IsActive(const platform::IniFile& ini, const QString& company) {
    return ValidCompanyName(company) &&
           ActiveText(ini.ReadString(SectionName(), Key("Company.", company), QString()));
}

bool Define(platform::IniFile& ini, const QString& company, const QString& min, const QString& max,
            double currentPrice, const QString& info) {
    if (!ValidCompanyName(company))
        return false;
    const QString section = SectionName();
    {
        platform::IniFile::Batch batch(ini);
        ini.WriteBool(section, Key("Company.", company), true);
        // Thresholds are trimmed and cut to MaxThresholdLength before storing, so ParseThreshold's
        // length check passes for them.
        ini.WriteString(section, Key("Min.", company), min.trimmed().left(MaxThresholdLength));
        ini.WriteString(section, Key("Max.", company), max.trimmed().left(MaxThresholdLength));
        // A missing, infinite or non-positive current price is stored as 0, which means nothing
        // has been reported.
        ini.WriteFloat(section, Key("Last.", company),
                       std::isfinite(currentPrice) && currentPrice > 0 ? currentPrice : 0);
        ini.WriteString(section, Key("Info.", company), EscapeNote(info));
    }
    return ini.lastSaveOk();
}

bool Remove(platform::IniFile& ini, const QString& company) {
    if (!ValidCompanyName(company))
        return false;
    // A later Define overwrites every key again, so the stale keys left here do no harm.
    ini.WriteBool(SectionName(), Key("Company.", company), false);
    return ini.lastSaveOk();
}

bool Crossed(double price, double min, double max) {
    // The comparisons are strict: with min 50 and no max, 49.99 is crossed but 50 is not.
    return (min != 0 && price < min) || (max != 0 && price > max);
}

QString NoticeText(const Notice& n) {
    const QString head = QStringLiteral("Kurs spółki ") + n.company;
    auto level = [](double value) { return platform::FormatZloty(value) + QLatin1Char('.'); };
    // The falling and rising forms come first. The two "reached" forms only apply when neither
    // crossing holds, and the upper level is preferred when set.
    if (n.price < n.min && n.min != 0)
        return head + QStringLiteral(" spadł poniżej ustalonego poziomu ") + level(n.min);
    if (n.price > n.max && n.max != 0)
        return head + QStringLiteral(" wzrósł powyżej ustalonego poziomu ") + level(n.max);
    if (n.max != 0)
        return head + QStringLiteral(" osiągnął wyznaczony poziom ") + level(n.max);
    return head + QStringLiteral(" osiągnął wyznaczony poziom ") + level(n.min);
}

QStringList LastPrices(const QString& answer, QChar separator) {
    QStringList lines = feed::Normalise(answer, separator);
    // The lines alternate name and price, so the cap is twice the pair count.
    if (lines.size() > 2 * MaxPairs)
        lines.resize(2 * MaxPairs);
    return lines;
}

QStringList LastPrices(const std::vector<feed::CompanyQuote>& companies) {
    QStringList lines;
    lines.reserve(qsizetype(2 * std::min<std::size_t>(companies.size(), MaxPairs)));
    for (const feed::CompanyQuote& quote : companies) {
        if (lines.size() >= 2 * MaxPairs)
            break;
        lines << quote.name()
              << (quote.tradePrice() ? quote.cells[feed::QLast] : QStringLiteral("-"));
    }
    return lines;
}

CheckResult CheckAlerts(platform::IniFile& ini, const QStringList& pairs,
                        const std::vector<feed::CompanyQuote>& held) {
    CheckResult result;
    const QString section = SectionName();
    // The section read once into the alerts by company; names compare without regard to case,
    // as the keys of the settings file do.
    struct Stored {
        bool active = false;
        QString min, max, last, info;
    };
    QHash<QString, Stored> stored;
    for (const auto& [key, value] : ini.ReadSectionValues(section)) {
        // A key without a dot, or starting with one, is not an alert key.
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QStringView prefix = QStringView(key).left(dot);
        auto field = [&](const char* name) {
            return prefix.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        // Names are lower-cased, so "Min.ABC" and "Min.abc" fill the same entry, and one value
        // overwrites the other.
        const QString company = key.mid(dot + 1).toLower();
        auto entry = [&]() -> Stored& { return stored[company]; };
        if (field("Company"))
            entry().active = ActiveText(value);
        else if (field("Min"))
            entry().min = value;
        else if (field("Max"))
            entry().max = value;
        else if (field("Last"))
            entry().last = value;
        else if (field("Info"))
            entry().info = value;
    }

    const QLocale locale = platform::NumberLocale();
    std::vector<std::pair<QString, double>> reported;
    // A trailing unpaired line is ignored: 7 lines give 3 pairs.
    const qsizetype count = std::min<qsizetype>(pairs.size() / 2, MaxPairs);
    // With no alerts stored, the walk ends at once.
    for (qsizetype p = 0; p < count && !stored.isEmpty(); ++p) {
        const QString& company = pairs[2 * p];
        const auto found = stored.constFind(company.toLower());
        if (found == stored.constEnd() || !found->active || !ValidCompanyName(company))
            continue;
        bool ok = false;
        // The price is read with the program's number locale, after trimming blanks.
        const double price = locale.toDouble(QStringView(pairs[2 * p + 1]).trimmed(), &ok);
        const feed::CompanyQuote* quote = feed::FindCompany(held, company);
        // A company not held gets reference 0; low and high are always passed as 0.
        const feed::SessionRange reference{quote ? quote->session().reference : 0, 0, 0};
        if (!ok || !feed::IsPlausibleTradePrice(price, reference))
            continue; // no trade yet ("-") or a broken cell: this company waits for a price
        // A crossing is told once; it is told again only when the price moves to a different value
        // that still lies beyond a threshold.
        if (SamePrice(price, ThresholdValue(found->last)))
            continue; // reported already
        const double min = ThresholdValue(found->min);
        const double max = ThresholdValue(found->max);
        if (!Crossed(price, min, max))
            continue;
        result.notices.push_back({company, UnescapeNote(found->info), min, max, price});
        reported.emplace_back(company, price);
    }
    // Nothing is written when nothing was reported, and saved then stays true.
    if (!reported.empty()) {
        {
            platform::IniFile::Batch batch(ini);
            for (const auto& [company, price] : reported)
                ini.WriteFloat(section, Key("Last.", company), price);
        }
        result.saved = ini.lastSaveOk();
    }
    return result;
}

} // namespace alerts
