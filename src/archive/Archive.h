#pragma once

#include "print/ListDescription.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The archive quotes of one past session day: the checks of the chosen day, the request, and
// the rows of the shares or indices list made from the answer.
namespace archive {

inline constexpr int Indices = 0; // list kinds, also the tabs of the window
inline constexpr int Shares = 1;
inline constexpr int GroupLines = 6; // name, open, low, high, last, volume
inline constexpr int ColumnCount = 7;

// Row pictures of the main window's set: falling, unchanged, rising.
inline constexpr int ImageDown = 1;
inline constexpr int ImageSame = 4;
inline constexpr int ImageUp = 7;

enum class DayCheck { Ok, NotPast, Saturday, Sunday };

// Whether the day can have an archive session: before today and not on a weekend.
DayCheck CheckDay(QDate day, QDate today);
// The information message for a day that cannot be loaded (empty for Ok).
QString DayMessage(DayCheck check);

// The quote server's query for the day: "date=yyyy-MM-dd" or "indeksy=1&date=yyyy-MM-dd".
QString Query(int kind, QDate day);

// "Notowania archiwalne akcji na dzień " / "... indeksów na dzień " + the day in the user's
// short date format.
QString Caption(int kind, QDate day);

// The captions of the seven columns for the list kind.
QStringList ColumnCaptions(int kind);
// The column of the change against the reference, in either list.
inline constexpr int ChangeColumn = 5;

// The answer as lines with the user's decimal separator: every "." becomes ",", and with the
// separator "." every "," becomes ".". A final line break ends the last line.
QStringList Normalise(const QString& answer, QChar separator);

// The indices the archive lists.
bool IsListedIndex(const QString& line);

// The change shown for a row: 100 - open * 100 / last, 0 when a price does not convert, the
// last price is under one grosz or either is beyond a sane price.
double Change(const QString& open, const QString& last);
// Two decimals in the user's format, never "-0,00".
QString FormatChange(double change);
// Falling, unchanged or rising picture by the change as shown (two decimals).
int ChangeImage(double change);

struct Rows {
    QList<TListRow> rows;
    bool complete = true; // false: the answer ended inside a group or was cut off (rows holds
                          // those before)
};

// The rows of the list kind from the normalised answer: for shares every line starts a group
// of six lines, for indices only a line naming one of the listed indices (others are skipped).
// A line that is no name (empty, longer than a quote cell, control characters) starts no group,
// cells are cut to a quote cell's length, and after as many rows as a quote answer may hold
// the rest is cut off (the rows are then incomplete).
Rows MakeRows(const QStringList& data, int kind);

} // namespace archive
