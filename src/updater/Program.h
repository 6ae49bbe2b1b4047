#pragma once

#include <QByteArray>

namespace updater {

// The updater's whole run: first, before anything else, it takes the program folder's update
// lock and finishes a switch a killed run left (removing the work folders of killed runs);
// then the window's start checks, the download and the switch. publicKeyHex: the key updates
// must be signed with (empty: the build has none and updating is refused).
int RunUpdater(int argc, char** argv, const QByteArray& publicKeyHex);

} // namespace updater
