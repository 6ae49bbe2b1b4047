#pragma once

#include <QString>

namespace ui {

// The maker's help page of a topic: "/pomoc.php?v=<version>&t=<topic>" on the web host.
QString HelpAddress(const QString& topic);

// Opens that page in the browser.
void OpenHelp(const QString& topic);

} // namespace ui
