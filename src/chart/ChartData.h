#pragma once

#include "data/Records.h"
#include "feed/Quotes.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <vector>

// The data of the chart window: the store of one series (a session minute by minute or one
// point per session day), the requests for it, the parsing of the answers and the vertical
// scale with its margins.
namespace chart {

// What a chart is opened for: the instrument as the user sees it and, for the investment
// course, the lot held; a window opened from the archive starts at the archive's day.
struct ChartSubject {
    QString name;               // company or index name as shown (an index by its display name)
    bool isIndex = false;       // an index: index captions, messages and reference price
    std::optional<TRecord> lot; // investment course of this lot (break-even at its price)
    std::optional<QDate> day;   // the chart starts at this day (archive)
    // The quote row selected when the chart was opened: the intraday reference price comes
    // from it when the list fetched with the session does not hold the instrument.
    std::optional<feed::CompanyQuote> company;
    std::optional<feed::IndexQuote> index;
};

// One point: a session day (period series) or one minute of the current session (intraday).
struct TChartPoint {
    double Date = 0; // days since 1899-12-30; intraday: the fraction of the day only
    double Low = 0;
    double High = 0;
    double Open = 0;  // intraday: the reference price
    double Close = 0; // intraday: the value in that minute
    double Extra = 0; // sixth value of a period answer; kept, not shown
};

inline constexpr int MaxPoints = 4096;

// The series and its vertical scale. Points beyond DataCount are left over from earlier loads.
struct TChartStore {
    std::array<TChartPoint, MaxPoints> Data{};
    int DataCount = 0;
    double Min = 0;
    double Max = 0;
    double Delta = 0;
    bool Error = false;
    bool Intraday = false;
};

// Day count of a date, and back.
double DayNumber(QDate day);
QDate DateOfDay(double dayNumber);
// The time of an intraday point's Date (a fraction of a day), to the minute.
QTime TimeOfDay(double fraction);

// The name the quote server knows an instrument by: a sector index's display name becomes its
// short server name, anything else stays as it is.
QString ConvertWalor(const QString& walor);

// "name=" + server name + "&date1=yyyy-MM-dd&date2=yyyy-MM-dd", and the intraday "name=...".
QString PeriodQuery(const QString& walor, QDate date1, QDate date2);
QString IntradayQuery(const QString& walor);

enum class LoadResult {
    Ok,
    TooFew,     // fewer than two points: the "too narrow" or "too few trades" message
    NoReference // the intraday reference price could not be found: a failed load
};

struct PeriodLoad {
    LoadResult result = LoadResult::TooFew;
    std::optional<QDate> firstDate; // the answer's first line as a date, when it is one
    int validDays = 0;              // sessions with positive prices in the answer (all of them)
};

// Loads a period answer: groups of six lines (date yyyy-MM-dd, open, low, high, close, extra)
// with decimal commas; with separator '.' every "," becomes "." first. A group with a line that
// does not convert, or a price that is not above 0, is left out; a trailing incomplete group is
// dropped. Of more than MaxPoints sessions the newest MaxPoints are kept. The break-even price
// (investment course) widens the scale.
PeriodLoad LoadPeriod(TChartStore& store, const QString& answer, QChar separator,
                      std::optional<double> breakEven);

// The scale of a loaded period over its points, the finite `extra` values (lines drawn over the
// prices) and the break-even price, with a tenth of the range as margin above and below. Fewer
// than two points make the store a failed load (false).
bool RescalePeriod(TChartStore& store, const std::vector<double>& extra,
                   std::optional<double> breakEven);

// One minute of the reduced intraday answer: n = 1 for 09:00 .. 480 for 16:59.
struct MinuteValue {
    int n = 0;
    double value = 0;
};

// Reduces an intraday answer (trades "hh:mm:ss price " in any order) to one value per minute of
// 09:00 .. 16:59: the trade written first in the answer for that minute. Values that do not
// convert (or are no sane price) are left out.
std::vector<MinuteValue> ReduceIntraday(const QString& answer, QChar separator);

// Loads the reduced minutes with the reference price (Open of every point) and, in the
// investment course, the break-even price widening the scale.
LoadResult LoadIntraday(TChartStore& store, const std::vector<MinuteValue>& minutes,
                        std::optional<double> reference, std::optional<double> breakEven);

// Reference price of a company's intraday chart: TKO unless it is 0 (or not a price), else the
// reference price ("Kurs odn."). Texts as the quote rows hold them (either separator).
std::optional<double> CompanyReference(const QString& tko, const QString& reference);
// Reference value of an index: the previous close, value / (change % / 100 + 1).
std::optional<double> IndexReference(double value, double changePercent);
// The quote list a session chart fetches with its trades for the reference price: all
// companies, or the indices.
QString ReferenceListQuery(const ChartSubject& subject);
// The reference for a subject: from the list fetched for the chart (the answer of
// ReferenceListQuery, empty when that fetch failed), else from the row the chart was opened for.
// Never from a list some view loaded earlier: before the opening its TKO is not the reference.
std::optional<double> SubjectReference(const ChartSubject& subject, const QString& listAnswer,
                                       QChar separator);

// Pixel row of a value in an area of the given height; halves round to the even neighbour.
int YOf(const TChartStore& store, double value, int height);
// Value at a pixel row.
double ValueAtY(const TChartStore& store, int y, int height);
// Rounds to the nearest integer, halves to the even neighbour.
int Round(double value);

// Layout of the candle view: slots of at least 10 pixels, each candle centred in its slot so
// that the newest one is whole inside the frame.
struct CandleSlots {
    bool scrolling = false; // more sessions than whole 10-pixel slots: those and a scroll bar
    double width = 0;       // slot width
    double offset = 0;      // centre of the first slot
    int lastSlot = 0;       // slots q = 0 .. lastSlot are drawn (while points remain)
};
CandleSlots CandleLayout(int points, int width);
int CandleX(const CandleSlots& layout, int q);

// Scroll bar of the candle view: enabled for candles that do not fit; the maximum position shows
// the newest session in the last whole slot.
struct ScrollRange {
    bool enabled = false;
    int maximum = 0;
};
ScrollRange CandleScrollRange(int points, int width, bool candles);

// The point under a pointer column; nothing when it lies outside the stored points.
std::optional<int> PointAtX(int points, int x, int width, bool candles, int position);
// The point a vertical grid line of the line chart (k = 0 .. 10) is labelled with.
int GridPoint(int points, int k, int width);

// Dates of a tab (0 "Ostatnia sesja" .. 7 "Dwa lata") ending today; nothing for any other.
std::optional<QDate> TabStart(int tab, QDate today);

// Captions of the series and read-out boxes.
struct Captions {
    QString min, max, open, close, value, time;
};
Captions BoxCaptions(bool intraday, bool index);

// The first session a period chart shows (of more than MaxPoints sessions only the newest are
// kept, so it can be later than the answer's first day); none for a session chart.
std::optional<QDate> FirstShownDay(const TChartStore& store);
// What the user is told when confirming a start date after the end date; empty when the dates
// are in order.
QString RangeMessage(QDate start, QDate end);

// Window caption after a load ("<title> - od <start> do <end>" or "<title> - Dzisiaj").
QString LoadedCaption(const QString& title, QDate start, QDate end);
// Window caption on show ("<title> od <start> do <end>").
QString OpeningCaption(const QString& title, QDate start, QDate end);

// Texts of the read-outs.
QString DateReadout(const TChartStore& store, int point); // user's short date or the time
// The unit of a value: "zł" of a share's price, "pkt" (points) of an index.
QString ValueUnit(bool index);
// "12,34 zł", in a session with the change against the reference: "12,34 zł (1,23 %)".
QString ValueReadout(const TChartStore& store, double value, bool index);
QString ProfitReadout(double value, double breakEven); // "1,20 zł (10,00 %)"
// Label of a vertical grid line: "hh:mm", or the date with a two-digit year.
QString GridLabel(const TChartStore& store, int point);

// A number for exports with "." and the decimals it needs, at most ten (so that the binary
// form of 87,18 prints as "87.18"); empty when undefined (NaN) or not finite.
QString PlainNumber(double value);

// The text export: per point the time or date, Open, Low, High and Close, each followed by a
// tab, numbers with two decimals and ".", lines ended by CR LF. Each `extra` column (indicator
// values, one per point) follows with "." and the decimals it needs, empty where undefined.
QByteArray ExportText(const TChartStore& store,
                      const std::vector<const std::vector<double>*>& extra = {});

// The intraday messages and the period message.
QString TooFewMessage(bool intraday, bool index);
inline constexpr const char* LoadErrorMessage =
    "Wystąpił błąd podczas pobierania danych z Internetu. Spróbuj za chwilę.";

} // namespace chart
