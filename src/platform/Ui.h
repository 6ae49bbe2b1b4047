#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The few places where the program asks the desktop for something: message boxes, file
// dialogs, opening a web page or a program, and the printers. Each goes through a hook so that
// tests can answer and record it; the window layer installs the real dialogs at start.
namespace platform {

enum class Icon { Information, Warning, Error, Question };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct MessageRequest {
    QString text;
    QString title;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    // The button Enter presses; questions that destroy or replace data default to No.
    Answer defaultButton = Answer::Yes;
};

using MessageResponder = std::function<Answer(const MessageRequest&)>;

// Shows a message box and returns the button pressed. The title "Brenvo Tarvelio" is used
// when none is given. Line breaks in text may be "\n\r" as the program writes them.
Answer MessageBox(const QString& text, Icon icon = Icon::Information, Buttons buttons = Buttons::Ok,
                  const QString& title = QString());
// The same with every field of the box given, the default button included.
Answer MessageBox(const MessageRequest& request);
// A question whose "Tak" destroys or replaces data: Yes/No with "Nie" as the default, so that
// Enter alone never confirms it. True when the answer was "Tak".
bool ConfirmDestructive(const QString& text, Icon icon = Icon::Question,
                        const QString& title = QString());
// Before a file is written over: true when fileName does not exist yet or the user answered
// "Tak" to "Plik o podanej nazwie już istnieje. Czy zastąpić go?" ("Nie" by default).
bool ConfirmOverwrite(const QString& fileName);
void setMessageResponder(MessageResponder responder);
// A responder for when no one can answer a box (the end after a termination signal): the title
// and text go to standard error and the box takes its safe answer (OK, No or Cancel).
Answer MessageToStandardError(const MessageRequest& request);

struct FileRequest {
    bool save = false; // save dialog, otherwise open dialog
    QString title;
    QString defaultSuffix; // without the dot; added when the user types none
    QStringList filters;   // "Description (*.ext)" entries
    QString fileName;      // proposed name
};
struct FileAnswer {
    bool accepted = false;
    QString fileName;
    int filterIndex = 0; // which of the filters was chosen
};
using FileResponder = std::function<FileAnswer(const FileRequest&)>;

// The extension a filter entry stands for: "Microsoft Excel (*.xls)" gives "xls", "Metastock
// (*.)" and "Wszystkie pliki (*.*)" give none. A name typed without an extension gets it.
QString SuffixOfFilter(const QString& filter);
FileAnswer FileDialog(const FileRequest& request);
void setFileResponder(FileResponder responder);

// The shell's "open": a web page in the browser or a program; false when it could not start.
using OpenResponder = std::function<bool(const QString& target, const QStringList& arguments)>;
bool ShellOpen(const QString& target, const QStringList& arguments = {});
void setOpenResponder(OpenResponder responder);

// What the desktop lacks when a command needs it (no browser, no tray, no printer), said once
// per kind of lack where the notice responder shows it (the main window's status bar). A failed
// ShellOpen reports itself so; other commands call NoticeMissing.
using NoticeResponder = std::function<void(const QString& text)>;
void setNoticeResponder(NoticeResponder responder);
void NoticeMissing(const QString& kind, const QString& text);
// What a command did ("Kupiono 50 akcji PKOBP za 4 505,24 zł", where an export went), said
// every time where the notice responder shows it.
void Announce(const QString& text);
// Forgets which notices were given (a new main window, a test).
void ResetNotices();

} // namespace platform
