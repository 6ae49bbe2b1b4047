#pragma once

#include <QString>

namespace platform {

// The user's profile folder, home of tarvset.ini. TARVELIO_PROFILE_DIR overrides it.
QString ProfileDir();

// The folder of the record files: the executable's folder when it is writable, else the
// user's data folder. TARVELIO_DATA_DIR overrides it. The folder is created when missing.
QString ProgramDir();

// Whether the program in exeDir is an installed copy rather than a portable one: an
// installation (exeDir/../share/brenvo-tarvelio exists) or a folder it may not write. An
// installed copy keeps its records in the user's data folder and is updated by the package
// manager, never by the program itself.
bool IsInstalledCopy(const QString& exeDir);

// The record folder for a program in exeDir: exeDir for a portable copy that may write there;
// the user's data folder for an installation (exeDir/../share/brenvo-tarvelio exists) or a
// folder it may not write.
QString RecordFolderFor(const QString& exeDir);

// The folder of the executable itself (other programs of the package lie beside it).
QString ExecutableDir();

} // namespace platform
