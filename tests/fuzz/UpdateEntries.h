#pragma once

#include <QByteArrayView>

// The updater's parsers, apart from the program's: the updater links none of its libraries.
namespace fuzz {

// The update's file list and manifest ("|UPD|" between them): byte 0 picks whether the
// manifest is signed with a test key (so that the whole check is reached) or given as it is.
bool UpdateList(QByteArrayView data);

} // namespace fuzz
