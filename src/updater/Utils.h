#pragma once

#include "updater/Version.h"

#include <QString>
#include <QStringList>
#include <vector>

// The updater's own small utilities: text codes, version numbers, sizes and durations, hosts and
// the table of programs it knows.
namespace updater {

// Spaces become "%20" and Polish letters their base letters; everything else stays.
QString EncodeUrl(const QString& text);
// EncodeUrl, "%20" -> "-", lower case: "Brenvo Tarvelio" -> "brenvo-tarvelio".
QString MakeProgramCode(const QString& text);
// The whole number between the first and second full stop ("5.9.2015" -> 9); 0 if none.
int ParseMinorVersion(const QString& text);
// "1023 bajtów", "1KB", "1,00MB" (decimal separator given, the user's by default).
QString FormatSize(qint64 bytes, QChar separator = QChar());
// "1 godzin 2 min 5 s " (always ends with a space).
QString FormatDuration(qint64 seconds);
// The progress window's two value texts (remaining time with what was copied, and speed)
// from the counters and the milliseconds since the file downloads started.
struct ProgressTexts {
    QString czas;
    QString transfer;
};
ProgressTexts ProgressDisplay(qint64 total, qint64 received, qint64 elapsedMs, bool finished);

// "http://" in front of an address that names no scheme.
QString WithScheme(const QString& address);
// Splits an answer into lines on CR LF, LF or CR.
QStringList SplitLines(const QString& text);

// Base addresses with scheme and no trailing slash: the build's hosts, overridden by the
// environment variables TARVELIO_WEB_HOST and TARVELIO_UPDATE_HOST.
QString WebHost();
QString UpdateHost();
// The host name of an address for display ("http://127.0.0.1:8710" -> "127.0.0.1:8710").
QString HostName(const QString& address);
// The path of the connectivity page on the web host; it answers "1".
inline constexpr char ConnectivityPath[] = "/polaczenie.php";

// One program the updater can update: recognised by its executable in the program folder.
struct KnownProgram {
    QString executable;  // file name in the program folder
    QString displayName; // window caption; its program code names it on the update server
};
const std::vector<KnownProgram>& KnownPrograms();
// The first program of the table whose executable is in the folder; null when none is.
const KnownProgram* FindProgram(const QString& folder);

// What the start decides from the version answer: ask "update anyway?" only without
// "questionoff", with an answer of two lines or more whose whole version is not newer.
bool ShouldAskAnyway(const QStringList& arguments, const QStringList& answerLines,
                     const QString& installedVersion);

} // namespace updater
