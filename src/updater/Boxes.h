#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The updater's questions and messages, and the starting of programs and web pages; each goes
// through a hook so that tests can answer and record it.
namespace updater {

enum class BoxIcon { Information, Question, Error };

struct BoxRequest {
    QString title;
    QString text; // lines may be separated by "\n\r"
    BoxIcon icon = BoxIcon::Information;
    bool yesNo = false;
};

// Shows a message box; true for Yes (or OK).
bool ShowBox(const BoxRequest& request);
void setBoxResponder(std::function<bool(const BoxRequest&)> responder);

// Starts a program in a folder, or opens a web page in the browser; false when it failed.
using Opener =
    std::function<bool(const QString& target, const QStringList& arguments, const QString& folder)>;
bool RunFile(const QString& program, const QStringList& arguments, const QString& folder);
bool OpenPage(const QString& address);
void setOpener(Opener opener);

} // namespace updater
