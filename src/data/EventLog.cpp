/*
 * Reads and rebuilds the background check's log. Read turns each line into an entry. Append
 * rewrites the whole file from Read's entries plus the new ones, keeping it within KeptDays and
 * MaxFileSize, and writes it atomically.
 */
#include "data/EventLog.h"

#include "platform/Files.h"

#include <QDir>

namespace eventlog {

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString PathIn(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(FileName));
}

// One line: tabs and line breaks of a text become spaces.
QString Flat(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

std::vector<Entry> Read(const QString& folder) {
    std::vector<Entry> entries;
    const platform::ReadResult file = platform::ReadRegularFile(PathIn(folder), MaxFileSize);
    if (file.status != platform::ReadStatus::Ok)
        return entries;
    for (const QByteArray& line : file.bytes.split('\n')) {
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (parts.size() != 3)
            continue;
        // A line that splits into three parts but has a malformed time is skipped. Flat keeps tabs
        // out of kind and text, so a written line always splits into exactly three parts.
        const QDateTime when = QDateTime::fromString(parts[0], TimeFormat);
        if (!when.isValid())
            continue;
        entries.push_back({when, parts[1], parts[2]});
    }
    return entries;
}

bool Append(const QString& folder, const std::vector<Entry>& added, const QDateTime& now) {
    // The cutoff applies to old and added entries alike, so an added entry more than 90 days
    // before now is dropped too.
    const QDateTime from = now.addDays(-KeptDays);
    QByteArray bytes;
    const auto write = [&](const Entry& e) {
        if (e.when < from)
            return;
        bytes += (e.when.toString(TimeFormat) + QLatin1Char('\t') + Flat(e.kind) +
                  QLatin1Char('\t') + Flat(e.text))
                     .toUtf8() +
                 '\n';
    };
    for (const Entry& e : Read(folder))
        write(e);
    for (const Entry& e : added)
        write(e);
    // Bounded: the oldest lines go first when the log outgrows its size.
    while (bytes.size() > MaxFileSize) {
        // Removes the oldest line with its newline; with no newline left, everything goes.
        const qsizetype end = bytes.indexOf('\n');
        bytes.remove(0, end < 0 ? bytes.size() : end + 1);
    }
    return platform::WriteFileAtomically(PathIn(folder), bytes);
}

} // namespace eventlog
