/*
 * Turns quote server answers into one chart series and derives everything the chart window shows
 * from it. LoadPeriod, or ReduceIntraday followed by LoadIntraday, fills a caller-owned
 * TChartStore: a fixed array of MaxPoints points plus DataCount, Min, Max, Delta, Error and
 * Intraday. A load or RescalePeriod sets Min, Max and Delta, and YOf, ValueAtY, the readouts and
 * ExportText then read them, so a load must come before drawing. The candle layout, hit testing
 * and grid functions work only on point counts and pixel widths. The remaining functions build the
 * query strings, captions, messages and exported text.
 */
#include "chart/ChartData.h"

#include "feed/Feed.h"
#include "platform/Numbers.h"

#include <QLocale>
#include <QStringView>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {
namespace {

// Subtracting this value makes 1899-12-30 day 0, so 1900-01-01 becomes day 2.
constexpr qint64 DayZero = 2415019; // Julian day of 1899-12-30
constexpr int FirstHour = 9;
constexpr int LastHour = 16;
// Eight whole hours of 60 minutes give 480 slots, 09:00 through 16:59.
constexpr int Minutes = (LastHour - FirstHour + 1) * 60;

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "yyyy-MM-dd" exactly, a real calendar day.
std::optional<QDate> ParseDay(QStringView text) {
    // Length and dash positions are checked first, so the digit loop below never reads past the
    // ten characters.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < lengths[p]; ++k) {
            const QChar c = text[starts[p] + k];
            if (!IsDigit(c))
                return std::nullopt;
            // Digits are added to the part they belong to; a day such as a 30th of February still
            // parses here and is rejected only by isValid below.
            parts[p] = parts[p] * 10 + (c.unicode() - '0');
        }
    const QDate day(parts[0], parts[1], parts[2]);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// A number with the given decimal separator: optional minus, digits, optional fraction.
std::optional<double> ParseValue(QStringView text, QChar separator) {
    // Accepts no plus sign, no exponent and no surrounding spaces. Callers that need trimming,
    // such as CompanyReference, trim the text first.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    double whole = 0;
    int digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
        // This check runs before each new digit, so at most 16 whole digits pass and a 17th
        // rejects the number.
        if (digits > 15)
            return std::nullopt;
        whole = whole * 10 + (text[i].unicode() - '0');
    }
    // At least one whole digit is required, so ",5" fails while "0,5" passes.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size()) {
        // Only the chosen separator may follow the digits. With ',' the text "12.5" fails, and
        // "12,5x" fails at the end check below.
        if (text[i] != separator)
            return std::nullopt;
        ++i;
        double scale = 1;
        int fraction = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++fraction) {
            if (fraction > 15)
                return std::nullopt;
            scale /= 10;
            // Each fraction digit is scaled by a further tenth. For "-12,5": 12 + 5 × 0.1 = 12.5,
            // which is returned as -12.5.
            whole += (text[i].unicode() - '0') * scale;
        }
        // A separator with no digits after it ("12,") and any trailing character both reject the
        // text.
        if (fraction == 0 || i != text.size())
            return std::nullopt;
    }
    return negative ? -whole : whole;
}

// A price the chart can show: above 0 and below the sane bound.
bool IsPrice(double value) {
    // The bound is inclusive, and NaN fails isfinite, so it never counts as a price.
    return std::isfinite(value) && value > 0 && value <= feed::MaxPrice;
}

// Reads lines as a string list would: LF, CR LF or CR end a line; no empty last line.
class LineReader {
public:
    explicit LineReader(QStringView text) : FText(text) {}
    // Returns the text up to the next CR or LF and moves FAt past that terminator; returns false
    // only once the whole text has been consumed.
    bool next(QStringView* line) {
        if (FAt >= FText.size())
            return false;
        qsizetype end = FAt;
        while (end < FText.size() && FText[end] != QLatin1Char('\n') &&
               FText[end] != QLatin1Char('\r'))
            ++end;
        *line = FText.mid(FAt, end - FAt);
        // Exactly one terminator character is skipped here, so "\n\n" still yields an empty line
        // between them.
        if (end < FText.size() && FText[end] == QLatin1Char('\r'))
            ++end;
        else if (end < FText.size() && FText[end] == QLatin1Char('\n'))
            ++end;
        // An LF directly after a consumed CR completes a CR LF pair and is skipped too; an LF
        // after another LF is left to end the next, empty line.
        if (end < FText.size() && FText[end] == QLatin1Char('\n') &&
            FText[end - 1] == QLatin1Char('\r'))
            ++end;
        FAt = end;
        return true;
    }

private:
    QStringView FText;
    qsizetype FAt = 0;
};

void Widen(TChartStore& store, double value) {
    // Min and Max are meant to start at plus and minus infinity, so the first value sets both.
    if (value < store.Min)
        store.Min = value;
    if (value > store.Max)
        store.Max = value;
}

// Adds a tenth of the range above and below. Min 10 and Max 20 give Delta 10, then Min 9, Max 21
// and Delta 12.
void AddMargins(TChartStore& store) {
    store.Delta = store.Max - store.Min;
    store.Min -= 0.1 * store.Delta;
    store.Max += 0.1 * store.Delta;
    store.Delta = store.Max - store.Min;
    // When every value is equal, Delta would be 0. Using 0.01 keeps the divisor in YOf non-zero.
    if (store.Delta == 0)
        store.Delta = 0.01;
}

QString Prepared(const QString& answer, QChar separator) {
    // Answers use decimal commas; only when the caller parses with '.' are the commas rewritten,
    // so ParseValue sees a single separator.
    if (separator != QLatin1Char('.'))
        return answer;
    QString text = answer;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

QString TwoDigitYearFormat() {
    // Only a four-digit year pattern is shortened; a format that already has a two-digit year is
    // returned unchanged.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    return format;
}

} // namespace

double DayNumber(QDate day) {
    return double(day.toJulianDay() - DayZero);
}

QDate DateOfDay(double dayNumber) {
    // Flooring drops any time fraction, so 2.75 is the same day as 2.
    return QDate::fromJulianDay(qint64(std::floor(dayNumber)) + DayZero);
}

QTime TimeOfDay(double fraction) {
    const double day = fraction - std::floor(fraction);
    // The time fraction is rounded to whole minutes. The modulo wraps a value that rounds up to
    // 24:00 back to 00:00; for example 0.375 becomes 540 minutes, which is 09:00.
    const int minutes = int(std::lround(day * 24 * 60)) % (24 * 60);
    return QTime(minutes / 60, minutes % 60);
}

QString ConvertWalor(const QString& walor) {
    return feed::ServerIndexName(walor);
}

QString PeriodQuery(const QString& walor, QDate date1, QDate date2) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    // The name is percent-encoded, so a space becomes %20 and a '&' cannot break the query. Dates
    // are always ISO regardless of locale.
    return QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(walor)) +
           QStringLiteral("&date1=") + date1.toString(format) + QStringLiteral("&date2=") +
           date2.toString(format);
}

QString IntradayQuery(const QString& walor) {
    return QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(walor));
}

PeriodLoad LoadPeriod(TChartStore& store, const QString& answer, QChar separator,
                      std::optional<double> breakEven) {
    PeriodLoad load;
    const QString text = Prepared(answer, separator);
    // Error, Intraday and DataCount are reset before parsing, so an answer with no sessions leaves
    // an empty period store.
    store.Error = false;
    store.Intraday = false;
    store.DataCount = 0;

    LineReader reader(text);
    std::array<QStringView, 6> group;
    int valid = 0; // sessions counted; the store is a ring of the newest MaxPoints
    bool first = true;
    for (;;) {
        int read = 0;
        // Lines are consumed six at a time, so a group that is skipped below still uses up its six
        // lines and the next group stays aligned.
        while (read < 6 && reader.next(&group[std::size_t(read)]))
            ++read;
        // firstDate comes from the very first line, even when that group is incomplete or later
        // rejected.
        if (first && read > 0) {
            load.firstDate = ParseDay(group[0]);
            first = false;
        }
        if (read < 6)
            break; // a trailing incomplete group is dropped
        const auto day = ParseDay(group[0]);
        if (!day)
            continue;
        std::array<double, 5> values{};
        bool ok = true;
        for (std::size_t k = 0; k < 5 && ok; ++k) {
            const auto value = ParseValue(group[k + 1], separator);
            // The fifth value, Extra, only needs to be finite; the four prices are range-checked
            // after the point is built.
            ok = value.has_value() && std::isfinite(*value);
            if (ok)
                values[k] = *value;
        }
        if (!ok)
            continue;
        // The answer's order is open, low, high, close, extra, while TChartPoint stores Low, High,
        // Open, Close, so the values are reordered here.
        TChartPoint point{DayNumber(*day), values[1], values[2], values[0], values[3], values[4]};
        if (!IsPrice(point.Low) || !IsPrice(point.High) || !IsPrice(point.Open) ||
            !IsPrice(point.Close))
            continue;
        // Writing at valid % MaxPoints overwrites the oldest session once the array is full,
        // leaving the newest MaxPoints sessions.
        store.Data[std::size_t(valid % MaxPoints)] = point;
        ++valid;
    }
    load.validDays = valid;
    store.DataCount = std::min(valid, MaxPoints);
    // With 4100 valid sessions, slots 0..3 hold the four newest and slot 4 the oldest one kept.
    // Rotating at 4100 % 4096 = 4 puts them back in date order. With exactly MaxPoints sessions no
    // rotation is needed.
    if (valid > MaxPoints) // oldest kept point first
        std::rotate(store.Data.begin(), store.Data.begin() + valid % MaxPoints, store.Data.end());

    // Any scale built before is replaced here; with fewer than two sessions RescalePeriod marks
    // the store failed.
    load.result = RescalePeriod(store, {}, breakEven) ? LoadResult::Ok : LoadResult::TooFew;
    return load;
}

bool RescalePeriod(TChartStore& store, const std::vector<double>& extra,
                   std::optional<double> breakEven) {
    // The bounds restart at infinities so that only the points, the finite extras and the
    // break-even price decide the scale.
    store.Min = std::numeric_limits<double>::infinity();
    store.Max = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < store.DataCount; ++i) {
        const TChartPoint& p = store.Data[std::size_t(i)];
        for (double v : {p.Low, p.High, p.Open, p.Close})
            Widen(store, v);
    }
    // The check runs after the points are measured, so on failure Min and Max hold the points'
    // range, or infinities when there are none.
    if (store.DataCount < 2) {
        store.Error = true;
        return false;
    }
    for (double v : extra)
        if (std::isfinite(v))
            Widen(store, v);
    // A break-even price that is not a valid price is ignored instead of stretching the scale.
    if (breakEven && IsPrice(*breakEven))
        Widen(store, *breakEven);
    AddMargins(store);
    return true;
}

std::vector<MinuteValue> ReduceIntraday(const QString& answer, QChar separator) {
    const QString text = Prepared(answer, separator);
    // The first position of every key "hh:mm:" in the text, found in one pass: the same as
    // looking each minute's key up from the start.
    std::array<qsizetype, Minutes> first;
    first.fill(-1);
    const qsizetype size = text.size();
    const QChar* c = text.constData();
    // The condition i + 6 <= size keeps c[i + 5] inside the text. Each position is tested as the
    // start of "hh:mm:".
    for (qsizetype i = 0; i + 6 <= size; ++i) {
        if (c[i + 2] != QLatin1Char(':') || c[i + 5] != QLatin1Char(':') || !IsDigit(c[i]) ||
            !IsDigit(c[i + 1]) || !IsDigit(c[i + 3]) || !IsDigit(c[i + 4]))
            continue;
        const int hour = (c[i].unicode() - '0') * 10 + (c[i + 1].unicode() - '0');
        const int minute = (c[i + 3].unicode() - '0') * 10 + (c[i + 4].unicode() - '0');
        // Keys outside 09:00..16:59, or with a minute above 59, have no slot and are skipped.
        if (hour < FirstHour || hour > LastHour || minute > 59)
            continue;
        const int slot = (hour - FirstHour) * 60 + minute;
        // Only the earliest occurrence of each minute is kept, so later trades in the same minute
        // never replace it.
        if (first[std::size_t(slot)] < 0)
            first[std::size_t(slot)] = i;
    }
    std::vector<MinuteValue> result;
    result.reserve(Minutes);
    // Walking the slots in order returns the minutes in time order, whatever order the trades had
    // in the text.
    for (int slot = 0; slot < Minutes; ++slot) {
        const qsizetype key = first[std::size_t(slot)];
        if (key < 0)
            continue;
        // Skipping nine characters passes "hh:mm:ss" and one space. For "09:05:12 23,40 " the
        // value read is "23,40", which gives slot 5, n 6 and 23.4.
        const qsizetype start = key + 9;
        // A key at the very end gives start == size and an empty view, which ParseValue rejects.
        if (start > size)
            continue;
        qsizetype end = start;
        while (end < size && c[end] != QLatin1Char(' '))
            ++end;
        const auto value = ParseValue(QStringView(text).mid(start, end - start), separator);
        if (value && IsPrice(*value))
            result.push_back(MinuteValue{slot + 1, *value});
    }
    return result;
}

LoadResult LoadIntraday(TChartStore& store, const std::vector<MinuteValue>& minutes,
                        std::optional<double> reference, std::optional<double> breakEven) {
    store.Error = false;
    store.Intraday = true;
    store.DataCount = 0;
    store.Min = std::numeric_limits<double>::infinity();
    store.Max = -std::numeric_limits<double>::infinity();
    for (const MinuteValue& m : minutes) {
        // At most MaxPoints minutes are stored; ReduceIntraday yields at most 480, so this cap
        // does not cut a reduced answer.
        if (store.DataCount >= MaxPoints)
            break;
        TChartPoint& p = store.Data[std::size_t(store.DataCount)];
        // The point's time is 540 + n minutes, so the first slot (n = 1) is dated 09:01. Low, High
        // and Open are placeholders that are filled in below.
        p = TChartPoint{(FirstHour * 60 + m.n) / (24.0 * 60), -1.0, -1.0, -1.0, m.value, 0};
        Widen(store, m.value);
        ++store.DataCount;
    }
    // The reference is checked before the point count, so a missing reference is reported as
    // NoReference even when there are also too few minutes.
    if (!reference || !IsPrice(*reference)) {
        store.Error = true;
        return LoadResult::NoReference;
    }
    if (store.DataCount < 2) {
        store.Error = true;
        return LoadResult::TooFew;
    }
    // Every point shares the session's range as Low and High and the reference as Open. These are
    // taken before the reference widens the scale.
    for (int i = 0; i < store.DataCount; ++i) {
        TChartPoint& p = store.Data[std::size_t(i)];
        p.Low = store.Min;
        p.High = store.Max;
        p.Open = *reference;
    }
    Widen(store, *reference);
    if (breakEven && IsPrice(*breakEven))
        Widen(store, *breakEven);
    AddMargins(store);
    return LoadResult::Ok;
}

std::optional<double> CompanyReference(const QString& tko, const QString& reference) {
    // Each text is trimmed and tried first with ',' and then with '.'. This way "12,50" and
    // "12.50" both parse.
    const auto price = [](const QString& text) -> std::optional<double> {
        for (QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
            const auto value = ParseValue(text.trimmed(), separator);
            if (value)
                return value;
        }
        return std::nullopt;
    };
    const auto theoretical = price(tko);
    // A TKO of 0, or one that does not parse, is not a price, so the reference column is used
    // instead.
    if (theoretical && IsPrice(*theoretical))
        return theoretical;
    const auto previous = price(reference);
    if (previous && IsPrice(*previous))
        return previous;
    return std::nullopt;
}

std::optional<double> IndexReference(double value, double changePercent) {
    // Dividing the current value by 1 + change/100 gives the previous close. For example, 1010
    // with a 1 % change gives 1000. A change of -100 % makes the divisor 0, which is rejected.
    const double divisor = changePercent / 100 + 1;
    if (!std::isfinite(value) || !std::isfinite(divisor) || divisor <= 0)
        return std::nullopt;
    const double result = value / divisor;
    if (!IsPrice(result))
        return std::nullopt;
    return result;
}

QString ReferenceListQuery(const ChartSubject& subject) {
    return subject.isIndex ? feed::IndexListQuery() : feed::CompanyListQuery(feed::AllCompanies);
}

std::optional<double> SubjectReference(const ChartSubject& subject, const QString& listAnswer,
                                       QChar separator) {
    // An empty answer yields no lines, so only the row the chart was opened for can supply the
    // reference.
    const QStringList lines =
        listAnswer.isEmpty() ? QStringList() : feed::Normalise(listAnswer, separator);
    if (subject.isIndex) {
        const auto reference = [](const feed::IndexQuote& quote) {
            return IndexReference(quote.numbers[feed::IQValue], quote.numbers[feed::IQChange]);
        };
        // Rows carry server names, so the display name is converted before it is compared.
        const QString name = ConvertWalor(subject.name);
        for (const feed::IndexQuote& quote : feed::ParseIndices(lines))
            if (quote.name() == name)
                if (const auto fetched = reference(quote))
                    return fetched;
        return subject.index ? reference(*subject.index) : std::nullopt;
    }
    const auto reference = [](const feed::CompanyQuote& quote) {
        return CompanyReference(quote.cells[feed::QTko], quote.cells[feed::QReference]);
    };
    const std::vector<feed::CompanyQuote> companies = feed::ParseCompanies(lines);
    if (const feed::CompanyQuote* quote = feed::FindCompany(companies, subject.name))
        if (const auto fetched = reference(*quote))
            return fetched;
    return subject.company ? reference(*subject.company) : std::nullopt;
}

int Round(double value) {
    if (!std::isfinite(value))
        return 0;
    // Clamping keeps the value within int range. Rounding uses nearbyint, so 2.5 becomes 2 and 3.5
    // becomes 4.
    const double clamped = std::clamp(value, -1e9, 1e9);
    return int(std::nearbyint(clamped)); // to nearest, ties to even
}

int YOf(const TChartStore& store, double value, int height) {
    // Max maps to row 0 and Min to row height. With Min 9, Max 21, Delta 12 and height 120, the
    // value 15 lands at row 60.
    return Round((store.Max - value) / store.Delta * height);
}

double ValueAtY(const TChartStore& store, int y, int height) {
    // This inverts YOf: row 60 gives 60 × 12 / 120 + 9 = 15. The height must not be 0.
    return double(height - y) * store.Delta / height + store.Min;
}

namespace {
// Whole 10-pixel slots in a width: a candle of a slot is 7 pixels wide around its centre, so
// the last one ends two pixels inside the right edge.
int VisibleSlots(int width) {
    return std::max(1, width / 10);
}
bool Scrolls(int points, int width) {
    // Scrolling starts only when there are more points than whole 10-pixel slots; width 95 holds
    // 9.
    return points > VisibleSlots(width);
}
} // namespace

CandleSlots CandleLayout(int points, int width) {
    CandleSlots layout;
    // An empty series or a zero width returns the default layout: not scrolling, with width 0.
    if (points <= 0 || width <= 0)
        return layout;
    if (Scrolls(points, width)) {
        layout.scrolling = true;
        layout.width = 10;
        layout.lastSlot = VisibleSlots(width) - 1;
    } else {
        // When every point fits, the width is shared out evenly. Five points in 95 pixels give
        // slots of 19 with centres at 9.5, 28.5 and so on.
        layout.width = double(width) / points;
        layout.lastSlot = points - 1;
    }
    layout.offset = layout.width / 2;
    return layout;
}

int CandleX(const CandleSlots& layout, int q) {
    // For a slot width of 19, q = 0 gives Round(9.5) = 10 and q = 4 gives Round(85.5) = 86.
    return Round(q * layout.width + layout.offset);
}

ScrollRange CandleScrollRange(int points, int width, bool candles) {
    ScrollRange range;
    if (width > 0 && points > 0 && Scrolls(points, width)) {
        range.enabled = candles;
        // With 20 points and width 95 (9 slots), the maximum is 11, where sessions 11..19 fill the
        // slots. The range is enabled only in the candle view.
        range.maximum = points - VisibleSlots(width);
    }
    return range;
}

std::optional<int> PointAtX(int points, int x, int width, bool candles, int position) {
    if (points <= 0 || width <= 0 || x < 0 || x >= width)
        return std::nullopt;
    int i = 0;
    if (!candles) {
        // The line chart maps columns 0..width-1 linearly onto points 0..points-1.
        i = Round(double(x) / (width - 1) * (points - 1));
    } else {
        const CandleSlots layout = CandleLayout(points, width);
        // Columns past the last whole slot still hit that slot. When scrolling, the scroll
        // position is added: width 95, 20 points, position 11 and x 94 give slot 8 and point 19.
        const int slot = std::min(int(x / layout.width), layout.lastSlot);
        i = slot + (layout.scrolling ? position : 0);
    }
    if (i < 0 || i >= points)
        return std::nullopt;
    return i;
}

int GridPoint(int points, int k, int width) {
    if (width <= 0 || points <= 0)
        return 0;
    // The point lies k/11 of the way from the first point to the last. With 100 points, k = 5
    // gives Round(45) = 45.
    return std::clamp(Round(width * k / 11.0 / width * (points - 1)), 0, points - 1);
}

std::optional<QDate> TabStart(int tab, QDate today) {
    switch (tab) {
    case 0:
        return today;
    case 1:
        return today.addDays(-7);
    case 2:
        return today.addDays(-14);
    case 3:
        // addMonths keeps the day of the month and, in Qt, falls back to the month's last valid
        // day when that day does not exist.
        return today.addMonths(-1);
    case 4:
        return today.addMonths(-3);
    case 5:
        return today.addMonths(-6);
    case 6:
        return today.addMonths(-12);
    case 7:
        return today.addMonths(-24);
    default:
        return std::nullopt;
    }
}

Captions BoxCaptions(bool intraday, bool index) {
    Captions c;
    c.min = index ? QStringLiteral("Wartość minimalna") : QStringLiteral("Kurs minimalny");
    c.max = index ? QStringLiteral("Wartość maksymalna") : QStringLiteral("Kurs maksymalny");
    // Only the open and close captions depend on the mode; in a session they name the reference
    // and the current value.
    if (intraday) {
        c.open = index ? QStringLiteral("Wartość odniesienia") : QStringLiteral("Kurs odniesienia");
        c.close = index ? QStringLiteral("Wartość indeksu") : QStringLiteral("Wartość kursu");
    } else {
        c.open = index ? QStringLiteral("Wartość na otwarciu") : QStringLiteral("Kurs na otwarciu");
        c.close =
            index ? QStringLiteral("Wartość na zamknięciu") : QStringLiteral("Kurs na zamknięciu");
    }
    c.value = index ? QStringLiteral("Wartość indeksu") : QStringLiteral("Wartość kursu");
    c.time = intraday ? QStringLiteral("Czas") : QStringLiteral("Data");
    return c;
}

std::optional<QDate> FirstShownDay(const TChartStore& store) {
    if (store.Intraday || store.DataCount < 1)
        return std::nullopt;
    // After LoadPeriod's rotation, Data[0] holds the oldest session kept.
    return DateOfDay(store.Data[0].Date);
}

QString RangeMessage(QDate start, QDate end) {
    // Equal dates count as in order and give no message.
    if (start <= end)
        return {};
    const QLocale locale;
    return QStringLiteral("Data początkowa (%1) jest późniejsza niż data końcowa (%2). "
                          "Wybierz wcześniejszą datę początkową.")
        .arg(locale.toString(start, QLocale::ShortFormat),
             locale.toString(end, QLocale::ShortFormat));
}

QString LoadedCaption(const QString& title, QDate start, QDate end) {
    // Equal start and end dates give the "Dzisiaj" caption instead of a range.
    if (start == end)
        return title + QStringLiteral(" - Dzisiaj");
    const QLocale locale;
    return title + QStringLiteral(" - od ") + locale.toString(start, QLocale::ShortFormat) +
           QStringLiteral(" do ") + locale.toString(end, QLocale::ShortFormat);
}

QString OpeningCaption(const QString& title, QDate start, QDate end) {
    const QLocale locale;
    return title + QStringLiteral(" od ") + locale.toString(start, QLocale::ShortFormat) +
           QStringLiteral(" do ") + locale.toString(end, QLocale::ShortFormat);
}

QString DateReadout(const TChartStore& store, int point) {
    // An index outside the loaded points gives an empty readout.
    if (point < 0 || point >= store.DataCount)
        return {};
    const double date = store.Data[std::size_t(point)].Date;
    if (store.Intraday)
        return TimeOfDay(date).toString(QStringLiteral("hh:mm:ss"));
    return QLocale().toString(DateOfDay(date), QLocale::ShortFormat);
}

namespace {
// "1,23 %" of a change, "(...)" around it.
QString PercentInBrackets(double percent) {
    return QStringLiteral(" (") + platform::FormatFixed(percent, 2) + QStringLiteral(" %)");
}
} // namespace

QString ValueUnit(bool index) {
    return index ? QStringLiteral("pkt") : QStringLiteral("zł");
}

QString ValueReadout(const TChartStore& store, double value, bool index) {
    QString text = platform::FormatFixed(value, 2) + QLatin1Char(' ') + ValueUnit(index);
    // In a session, Data[0].Open holds the reference, so a value of 101 against 100 appends a
    // change of 1 %.
    if (store.Intraday && store.DataCount > 0 && store.Data[0].Open > 0)
        text += PercentInBrackets(value * 100 / store.Data[0].Open - 100);
    return text;
}

QString ProfitReadout(double value, double breakEven) {
    const double profit = value - breakEven;
    QString text = platform::FormatFixed(profit, 2) + QStringLiteral(" zł");
    if (breakEven > 0)
        text += PercentInBrackets((breakEven + profit) * 100 / breakEven - 100);
    return text;
}

QString GridLabel(const TChartStore& store, int point) {
    if (point < 0 || point >= store.DataCount)
        return {};
    const double date = store.Data[std::size_t(point)].Date;
    if (store.Intraday)
        return TimeOfDay(date).toString(QStringLiteral("hh:mm"));
    return QLocale().toString(DateOfDay(date), TwoDigitYearFormat());
}

QString PlainNumber(double value) {
    if (!std::isfinite(value))
        return {};
    // Ten fixed decimals, then the trailing zeros and any bare point are removed. For example,
    // 87.18 becomes "87.1800000000" and then "87.18", and 3 becomes "3".
    QString text = QString::number(value, 'f', 10);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value prints as "-0.0000000000", which trims to "-0"; it is reported as "0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QByteArray ExportText(const TChartStore& store,
                      const std::vector<const std::vector<double>*>& extra) {
    QByteArray out;
    out.reserve(store.DataCount * 64);
    const auto number = [&out](double value) {
        // The prices always get two decimals with '.', since QByteArray::number ignores the
        // locale.
        out += QByteArray::number(value, 'f', 2);
        out += '\t';
    };
    for (int i = 0; i < store.DataCount; ++i) {
        const TChartPoint& p = store.Data[std::size_t(i)];
        out += (store.Intraday ? TimeOfDay(p.Date).toString(QStringLiteral("hh:mm:ss"))
                               : QLocale().toString(DateOfDay(p.Date), QLocale::ShortFormat))
                   .toUtf8();
        out += '\t';
        number(p.Open);
        number(p.Low);
        number(p.High);
        number(p.Close);
        for (const std::vector<double>* column : extra) {
            // When an indicator column is shorter than the series, the field is left empty but its
            // tab is still written, so later columns stay aligned.
            if (std::size_t(i) < column->size())
                out += PlainNumber((*column)[std::size_t(i)]).toLatin1();
            out += '\t';
        }
        out += "\r\n";
    }
    return out;
}

QString TooFewMessage(bool intraday, bool index) {
    // The period message is the same for companies and indices; only the session messages differ.
    if (!intraday)
        return QStringLiteral("Wybrano zbyt wąski zakres dat, aby można było wykreślić wykres.");
    if (index)
        return QStringLiteral(
            "W dniu dzisiejszym giełda nie opublikowała jeszcze wystarczających ilości danych, "
            "aby można było wykreślić wykres zaznaczonego indeksu giełdowego. Spróbuj ponownie "
            "później lub przełącz się do wykresu okresowego.");
    return QStringLiteral(
        "W dniu dzisiejszym wystąpiło zbyt mało transakcji, aby można było wykreślić wykres "
        "zaznaczonej spółki. Spróbuj ponownie później lub przełącz się do wykresu okresowego.");
}

} // namespace chart
