/*
 * Builds the help page address from the web host, the program version and the topic, and opens it
 * through the platform shell.
 */
#include "ui/Help.h"

#include "platform/Hosts.h"
#include "platform/Ui.h"
#include "state/Version.h"

namespace ui {

QString HelpAddress(const QString& topic) {
    return platform::WebHost() + QStringLiteral("/pomoc.php?v=") + GetVersion() +
           QStringLiteral("&t=") + topic;
}

void OpenHelp(const QString& topic) {
    platform::ShellOpen(HelpAddress(topic));
}

} // namespace ui
