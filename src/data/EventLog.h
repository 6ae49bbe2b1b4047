#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// The log of what the background check did: every alert that fired and every order that was
// executed, expired or refused, kept 90 days in `dziennik.txt` beside the record files. One line
// an entry, UTF-8: "yyyy-MM-dd hh:mm:ss", a tab, the kind ("Alert", "Zlecenie"), a tab, the text.
// The file is read only when it is a regular file of a bounded size; lines that do not parse
// are skipped. Every write is atomic and prunes entries older than 90 days.
namespace eventlog {

inline constexpr const char* FileName = "dziennik.txt";
inline constexpr int KeptDays = 90;
inline constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

struct Entry {
    QDateTime when;
    QString kind;
    QString text;
    bool operator==(const Entry&) const = default;
};

// The entries of the log in folder, oldest first (nothing when missing or refused).
std::vector<Entry> Read(const QString& folder);
// Adds entries and drops those older than KeptDays before now. False when it was not written.
bool Append(const QString& folder, const std::vector<Entry>& entries, const QDateTime& now);

} // namespace eventlog
