/*
 * Builds the updater's display and lookup texts: codes made from display names, the minor number
 * of a version, sizes, durations and download speed, the base addresses of the web and update
 * hosts, and the known program found in a folder. MakeProgramCode builds on EncodeUrl,
 * ProgressDisplay on FormatSize and FormatDuration, and both host functions on WithScheme, so a
 * change to a lower helper changes every text built on it. The only state is the static letter
 * tables and the program table, built once on first use.
 */
#include "updater/Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <algorithm>

namespace updater {
namespace {

QString Host(const char* variable, const char* builtIn) {
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = QString::fromUtf8(builtIn);
    value = WithScheme(value.trimmed());
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

} // namespace

QString EncodeUrl(const QString& text) {
    static const QString from = QStringLiteral("ĄąĆćĘęŁłŃńÓóŚśŹźŻż");
    static const QString to = QStringLiteral("AaCcEeLlNnOoSsZzZz");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            result += QLatin1String("%20");
            continue;
        }
        // The two tables pair by position: the letter at index at in from becomes the letter at
        // the same index in to, so both must keep the same length and order. Other non-ASCII
        // characters pass through unencoded.
        const qsizetype at = from.indexOf(c);
        result += at >= 0 ? to.at(at) : c;
    }
    return result;
}

QString MakeProgramCode(const QString& text) {
    QString code = EncodeUrl(text);
    // A literal "%20" already in the text also becomes "-", because after EncodeUrl it cannot be
    // told from an encoded space.
    code.replace(QLatin1String("%20"), QLatin1String("-"), Qt::CaseInsensitive);
    return code.toLower();
}

int ParseMinorVersion(const QString& text) {
    const qsizetype first = text.indexOf(QLatin1Char('.'));
    if (first < 0)
        return 0;
    const qsizetype second = text.indexOf(QLatin1Char('.'), first + 1);
    // "5.9" has no second full stop and gives 0. "5..2015" gives empty digits, so toInt fails and
    // the result is also 0.
    if (second < 0)
        return 0;
    const QString digits = text.mid(first + 1, second - first - 1);
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 0;
}

// Below 1024 the size is in bytes. From 1024 KB up it is in MB with two decimals. In between it is
// whole KB, truncated: 1536 -> "1KB", 1048575 -> "1023KB", 1572864 -> "1,50MB" with ','.
QString FormatSize(qint64 bytes, QChar separator) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bajtów");
    if (bytes / 1024.0 >= 1024.0) {
        if (separator.isNull())
            separator = QLocale().decimalPoint().at(0);
        QString text = QString::number(bytes / 1024.0 / 1024.0, 'f', 2);
        text.replace(QLatin1Char('.'), separator);
        return text + QStringLiteral("MB");
    }
    return QString::number(bytes / 1024) + QStringLiteral("KB");
}

// Hours and minutes appear only when non-zero, but seconds always do: 3725 -> "1 godzin 2 min 5 s
// ", 59 -> "59 s ".
QString FormatDuration(qint64 seconds) {
    QString text;
    if (seconds / 3600 > 0) {
        text += QString::number(seconds / 3600) + QStringLiteral(" godzin ");
        seconds %= 3600;
    }
    if (seconds / 60 > 0) {
        text += QString::number(seconds / 60) + QStringLiteral(" min ");
        seconds %= 60;
    }
    return text + QString::number(seconds) + QStringLiteral(" s ");
}

ProgressTexts ProgressDisplay(qint64 total, qint64 received, qint64 elapsedMs, bool finished) {
    if (!finished && received <= 0)
        return {QStringLiteral("(Nieznany)"), QStringLiteral("(Nieznana)")};
    const qint64 seconds = elapsedMs / 1000;
    // Bytes per millisecond made whole first: the speed moves in steps of 1000 bytes a second.
    const qint64 perMs = qRound64(double(received) / double(std::max<qint64>(elapsedMs, 1)));
    ProgressTexts texts;
    texts.transfer = FormatSize(perMs * 1000) + QStringLiteral("/s");
    if (finished) {
        texts.czas = FormatSize(total) + QStringLiteral(" w ") + FormatDuration(seconds);
        return texts;
    }
    // The estimate assumes the rate so far holds: 10 s for 2 MB of 8 MB gives 10*6/2 = 30 s.
    // received is positive here because the unfinished case with nothing received returned early.
    // More received than total gives 0.
    const qint64 remaining = seconds * std::max<qint64>(total - received, 0) / received;
    texts.czas = FormatDuration(remaining) + QStringLiteral(" (skopiowano: ") +
                 FormatSize(received) + QStringLiteral(" z ") + FormatSize(total) +
                 QLatin1Char(')');
    return texts;
}

QString WithScheme(const QString& address) {
    if (address.contains(QLatin1String("://")))
        return address;
    return QStringLiteral("http://") + address;
}

QStringList SplitLines(const QString& text) {
    QString unified = text;
    // CR LF is replaced first, so it is not read as two breaks with an empty line between them.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line starts no new one
    return lines;
}

QString WebHost() {
    return Host("TARVELIO_WEB_HOST", TARVELIO_WEB_HOST_DEFAULT);
}

QString UpdateHost() {
    return Host("TARVELIO_UPDATE_HOST", TARVELIO_UPDATE_HOST_DEFAULT);
}

// The given text is returned as it stands when Qt cannot parse it or finds no host. The port is
// shown only when the address names one, since port() is -1 otherwise.
QString HostName(const QString& address) {
    const QUrl url(WithScheme(address));
    if (!url.isValid() || url.host().isEmpty())
        return address;
    return url.port() >= 0 ? url.host() + QLatin1Char(':') + QString::number(url.port())
                           : url.host();
}

const std::vector<KnownProgram>& KnownPrograms() {
    static const std::vector<KnownProgram> table{
        {QStringLiteral("tarvelio"), QStringLiteral("Brenvo Tarvelio")},
    };
    return table;
}

// A folder, or a file without execute permission, under the executable's name does not count.
const KnownProgram* FindProgram(const QString& folder) {
    const QDir dir(folder);
    for (const KnownProgram& program : KnownPrograms()) {
        const QFileInfo info(dir.filePath(program.executable));
        if (info.isFile() && info.isExecutable())
            return &program;
    }
    return nullptr;
}

bool ShouldAskAnyway(const QStringList& arguments, const QStringList& answerLines,
                     const QString& installedVersion) {
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("questionoff"))
        return false;
    if (answerLines.size() < 2)
        return false;
    // The second answer line is compared as a whole version. An equal or older one leads to
    // asking, and so does a line that is no version, since CompareVersions counts it as older.
    return CompareVersions(answerLines.at(1), installedVersion) <= 0;
}

} // namespace updater
