#pragma once

#include "server/Service.h"

#include <string>

// The maker's web pages that the program opens in a browser, small and in Polish, so that its
// links work without the internet.
namespace market {

Reply HomePage();                           // "/"
Reply HelpPage(const Params& params);       // "/pomoc.php?v=...&t=topic"
Reply HelpFile(const std::string& name);    // "/Kupno.html", "/pomoc.css", "/obrazki/x.svg"
Reply ContactPage(const std::string& kind); // "/kontakt-<kind>-brenvo-tarvelio-..."
Reply VersionsPage();                       // "/brenvo-tarvelio-wersje"

// The Polish title of a help topic word ("Kupno" -> "Kupno akcji"); empty when unknown.
QString HelpTopicTitle(const QString& topic);

} // namespace market
