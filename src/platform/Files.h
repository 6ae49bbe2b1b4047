#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file with the bytes in one step: the bytes go to a temporary file beside it,
// which is renamed over the old one only when everything was written. On any failure (full
// disk, no permission) the previous file stays whole and false is returned.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

enum class ReadStatus {
    Ok,
    Missing,    // no such file
    NotRegular, // a folder, a FIFO, a device...: not opened for reading
    TooLarge,   // over the size limit: not read
    Unreadable, // no permission or an error while reading
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes; // the content when status is Ok
};

// Reads a regular file (or one a symbolic link points to) of at most maxBytes bytes. Anything
// else is refused without being read, and never blocks: a FIFO or a device in the file's place
// is not even opened.
ReadResult ReadRegularFile(const QString& path, qint64 maxBytes);

// The Polish reason a file could not be read, for messages ("nie jest zwykłym plikiem"...).
QString ReadStatusText(ReadStatus status);

// Writes the bytes to path (created or truncated) and makes them durable (fsync) before
// returning. The permissions of the file modeFrom, when it exists, are given to the new one.
// Ignores nothing: a short write (full disk, file size limit) gives false.
bool WriteFileDurably(const QString& path, const QByteArray& bytes,
                      const QString& modeFrom = QString());

// Makes the entries of a folder (created, renamed or removed files) durable.
bool SyncFolder(const QString& folder);

// Removes the temporary files interrupted atomic writes of path left beside it, those named as
// the file plus a dot and six letters or digits ("tarvset.ini.AbC123") that no running write
// holds (WriteFileAtomically locks its own while it writes).
void RemoveStrayTemporaries(const QString& path);

// The file a path stands for: the target of a symbolic link, else the path itself. Files
// replaced by rename are replaced there, so that the link stays a link.
QString ResolvedPath(const QString& path);

} // namespace platform
