#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file with the bytes in one step: the bytes go to a temporary file beside it,
// which is renamed over the old one only when everything was written. On any failure (full
// disk, no permission) the previous file stays whole and false is returned.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace platform
