#pragma once

#include <QString>

namespace ui {

// The help page of a topic: "/pomoc.php?v=<version>&t=<topic>" on the web host, or the
// installed page when the web host is the unnamed local server (help::Address).
QString HelpAddress(const QString& topic);

// Opens that page in the browser.
void OpenHelp(const QString& topic);

} // namespace ui
