#include "ui/Help.h"

#include "platform/Hosts.h"
#include "platform/Ui.h"
#include "state/Help.h"

namespace ui {

QString HelpAddress(const QString& topic) {
    return help::Address(platform::WebHost(), topic);
}

void OpenHelp(const QString& topic) {
    platform::ShellOpen(HelpAddress(topic));
}

} // namespace ui
