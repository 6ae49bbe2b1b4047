#pragma once

#include "platform/Http.h"
#include "print/ListDescription.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QObject;

// One currency of an NBP average-rate table.
struct TWaluta {
    QString Nazwa;         // name as in the table
    QString Identyfikator; // code as in the table
    double Kurs = 0;       // average rate in złoty of Przelicznik units
    int Przelicznik = 1;   // units the rate is given for (100 HUF, 10 000 IDR)

    double KursJednostki() const { return Kurs / Przelicznik; }
};

// One table A of the National Bank of Poland for a day: found through the bank's directory of
// table files and read from the table's XML file.
class TNBP {
public:
    TNBP() = default;
    ~TNBP();
    TNBP(const TNBP&) = delete;
    TNBP& operator=(const TNBP&) = delete;

    // Limits on what a table may hold; a larger one is not a table.
    static constexpr int MaxCurrencies = 1000;
    static constexpr qint64 MaxDirectoryBytes = 4 * 1024 * 1024;
    static constexpr qint64 MaxTableBytes = 1024 * 1024;
    static constexpr int MaxUnit = 1000000;

    // The day whose table is wanted: a Saturday or Sunday becomes the Friday before; today
    // before 11:00 becomes yesterday (not adjusted further).
    static QDate AdjustDay(QDate day, const QDateTime& now);
    // "yymmdd" of the day.
    static QString DateKey(QDate day);
    // The table A file of the day in the directory's text: "NNNzyymmdd" of its "aNNNzyymmdd"
    // line; none when the directory holds no table A of that day.
    static std::optional<QString> TableName(const QString& directory, QDate day);
    // The newest table A before the day (within a few weeks): the previous table of a day,
    // also after holidays. Its date is given in `found`.
    static std::optional<QString> TableBefore(const QString& directory, QDate day, QDate* found);
    // The addresses on the NBP host.
    static QString DirectoryUrl();
    static QString TableUrl(const QString& name);

    // Reads a table file (any XML encoding it declares). False, with nothing kept, when it is
    // not a table: bad XML, no table number, no currency, a rate that is not a positive
    // number (written with "." or ","), a unit that is not a whole number from 1 to MaxUnit
    // (a missing unit is 1), or more than MaxCurrencies currencies.
    bool ReadTable(const QByteArray& xml);

    // Downloads the table of the day (adjusted as above) into the object without blocking:
    // `done(ok)` runs later on the calling thread unless `context` is gone or the object is
    // destroyed or asked again first. ok: the directory and the table arrived and were read.
    void PobierzKursy(QDate day, QObject* context, std::function<void(bool)> done);
    // The table published last before the day (the one a day's changes are measured against);
    // Data() is then that table's day.
    void PobierzPoprzednie(QDate day, QObject* context, std::function<void(bool)> done);
    void Cancel();
    bool Running() const { return FCall.running(); }

    int Ilosc() const { return int(FWaluta.size()); }
    TWaluta Waluta(int index) const { return FWaluta.at(std::size_t(index)); }
    // The rate of the first currency whose code or name is exactly the text; -1 when none.
    double Kurs(const QString& identyfikator) const;
    bool Kurs(const QString& identyfikator, double& kurs) const;
    // The first currency whose code is exactly the text.
    std::optional<TWaluta> Find(const QString& identyfikator) const;
    QDate Data() const { return FData; }
    QString NumerTabeli() const { return FNumerTabeli; }
    // Why the last download failed (for tests and the curious; the window has its own text).
    QString Error() const { return FError; }

private:
    void Clear();
    void Download(QDate day, bool before, QObject* context, std::function<void(bool)> done);

    std::vector<TWaluta> FWaluta;
    QDate FData;
    QString FNumerTabeli;
    QString FError;
    platform::HttpCall FCall;
};

namespace rates {

// Row pictures of the main window's set: falling, unchanged, rising.
inline constexpr int ImageDown = 1;
inline constexpr int ImageSame = 4;
inline constexpr int ImageUp = 7;

// "Nazwa waluty", "Identyfikator", "Kurs średni [zł]", "Zmiana [%]".
QStringList ColumnCaptions();

// The change of a rate against the previous one in percent; none when the previous is not
// positive.
std::optional<double> Change(double rate, double previous);

// The rows of the current table: the name in upper case, the code (with the unit in front when
// the rate is for more than one unit: "100 HUF"), the rate of the table with four decimals and
// the change against the same currency (by code) of the previous table, per unit, with two
// decimals in the user's format; "-" and no picture for a currency the previous table does not
// list.
QList<TListRow> MakeRows(const TNBP& current, const TNBP& previous);

// The code column's text: "HUF" for one unit, "100 HUF" for a rate of 100 units.
QString CodeCell(const QString& code, int unit);
// The columns of a row.
enum Column { CName, CCode, CRate, CChange };
// The number a row sorts by in a column: the rate per unit in the rate column (so 100 HUF sorts
// by the price of one forint), the cell's number elsewhere; none when the cell is no number.
std::optional<double> SortNumber(const TListRow& row, int column);

// "Kursy walut NBP - tabela kursowa NBP numer : " + number + " z dnia " + the day in the
// user's short date format.
QString Caption(const QString& number, QDate day);

enum class DayCheck { Ok, Future, Saturday, Sunday };
DayCheck CheckDay(QDate day, QDate today);
QString DayMessage(DayCheck check);

inline constexpr char FailureText[] = "Nie można pobrać kursów walut NBP dla podanej daty.";

} // namespace rates
