/*
 * Routes every desktop request through a replaceable hook held in a global and guarded by
 * hookMutex. With no hook installed, boxes take their safe answer, file dialogs return an
 * unaccepted answer and opening fails. Each call copies its hook under the lock and runs it after
 * the lock is released, so a hook may show a box or install another hook without deadlocking on
 * the non-recursive mutex. NoticeMissing also keeps, under the same lock, the set of notice kinds
 * already given, which ResetNotices clears.
 */
#include "platform/Ui.h"

#include <QFileInfo>
#include <QSet>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex hookMutex;
MessageResponder messageResponder;
FileResponder fileResponder;
OpenResponder openResponder;
NoticeResponder noticeResponder;
QSet<QString> noticesGiven;

template <typename Hook> Hook copyOf(const Hook& hook) {
    std::lock_guard lock(hookMutex);
    return hook;
}

// The answer of a box no one saw: nothing destroyed, nothing started.
Answer SafeAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::No;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::Ok:
        // Ok leaves the switch to reach the return below, which also covers any value outside the
        // enumerators.
        break;
    }
    return Answer::Ok;
}
} // namespace

Answer MessageToStandardError(const MessageRequest& request) {
    QString text = request.text;
    // Turns the program's "\n\r" line breaks into "\n" so the terminal shows no stray carriage
    // returns.
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    const QByteArray line =
        (request.title.isEmpty() ? QStringLiteral("Brenvo Tarvelio") : request.title).toUtf8() +
        ": " + text.toUtf8() + '\n';
    // Written as one buffer and flushed at once, so the message is out even if the process ends
    // right after.
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
    return SafeAnswer(request.buttons);
}

Answer MessageBox(const QString& text, Icon icon, Buttons buttons, const QString& title) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = icon;
    request.buttons = buttons;
    return MessageBox(request);
}

bool ConfirmDestructive(const QString& text, Icon icon, const QString& title) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = icon;
    request.buttons = Buttons::YesNo;
    request.defaultButton = Answer::No;
    return MessageBox(request) == Answer::Yes;
}

bool ConfirmOverwrite(const QString& fileName) {
    return !QFileInfo::exists(fileName) ||
           ConfirmDestructive(
               QStringLiteral("Plik o podanej nazwie już istnieje. Czy zastąpić go?"));
}

Answer MessageBox(const MessageRequest& given) {
    MessageRequest request = given;
    // The default title is filled in before the responder runs, so every responder sees a title.
    if (request.title.isEmpty())
        request.title = QStringLiteral("Brenvo Tarvelio");
    if (auto responder = copyOf(messageResponder))
        return responder(request);
    return SafeAnswer(request.buttons);
}

void setMessageResponder(MessageResponder responder) {
    std::lock_guard lock(hookMutex);
    messageResponder = std::move(responder);
}

FileAnswer FileDialog(const FileRequest& request) {
    if (auto responder = copyOf(fileResponder))
        return responder(request);
    return {};
}

QString SuffixOfFilter(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    // Takes the last parenthesised group and its first pattern: "Tekst (*.txt *.csv)" gives
    // "*.txt" and so "txt"; "(*.)" leaves an empty suffix, and "*.*" is refused for its '*'.
    if (open < 0 || close < open)
        return {};
    const QString pattern = filter.mid(open + 1, close - open - 1).trimmed().section(' ', 0, 0);
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString suffix = pattern.mid(2);
    return suffix.contains(QLatin1Char('*')) ? QString() : suffix;
}

void setFileResponder(FileResponder responder) {
    std::lock_guard lock(hookMutex);
    fileResponder = std::move(responder);
}

bool ShellOpen(const QString& target, const QStringList& arguments) {
    // A missing responder and one that returns false both end in the once-only notice, with the
    // target cut to 200 characters.
    if (auto responder = copyOf(openResponder); responder && responder(target, arguments))
        return true;
    NoticeMissing(QStringLiteral("open"),
                  QStringLiteral("Nie można otworzyć „%1”: brak przeglądarki lub programu, który "
                                 "to otwiera.")
                      .arg(target.left(200)));
    return false;
}

void setNoticeResponder(NoticeResponder responder) {
    std::lock_guard lock(hookMutex);
    noticeResponder = std::move(responder);
}

void NoticeMissing(const QString& kind, const QString& text) {
    NoticeResponder responder;
    {
        std::lock_guard lock(hookMutex);
        // Without a responder the kind is not recorded, so the notice can still be given once a
        // responder is installed.
        if (!noticeResponder || noticesGiven.contains(kind))
            return;
        noticesGiven.insert(kind);
        responder = noticeResponder;
    }
    // The kind was marked before this call, which runs outside the lock, so a responder that
    // triggers the same notice again does not repeat it.
    responder(text);
}

void Announce(const QString& text) {
    NoticeResponder responder;
    {
        std::lock_guard lock(hookMutex);
        responder = noticeResponder;
    }
    if (responder)
        responder(text);
}

void ResetNotices() {
    std::lock_guard lock(hookMutex);
    noticesGiven.clear();
}

void setOpenResponder(OpenResponder responder) {
    std::lock_guard lock(hookMutex);
    openResponder = std::move(responder);
}

} // namespace platform
