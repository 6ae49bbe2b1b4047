/*
 * Sends the updater's message boxes, program starts and page openings through replaceable hooks.
 * When a responder or opener is set, each call goes to it and its result is returned. Otherwise Qt
 * shows a QMessageBox, starts a detached process or opens the URL through the desktop. Both hooks
 * are function-local statics shared by every caller, and each stays in place until it is set
 * again.
 */
#include "updater/Boxes.h"

#include "updater/Utils.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace updater {
namespace {

std::function<bool(const BoxRequest&)>& Responder() {
    static std::function<bool(const BoxRequest&)> responder;
    return responder;
}

Opener& CurrentOpener() {
    static Opener opener;
    return opener;
}

} // namespace

bool ShowBox(const BoxRequest& request) {
    if (Responder())
        return Responder()(request);
    QString text = request.text;
    // Each "\n\r" pair becomes a single "\n", so the box shows no stray carriage return.
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    QMessageBox box(request.icon == BoxIcon::Error      ? QMessageBox::Critical
                    : request.icon == BoxIcon::Question ? QMessageBox::Question
                                                        : QMessageBox::Information,
                    request.title, text,
                    request.yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // Only No gives false, so a box with just OK always answers true.
    return box.exec() != QMessageBox::No;
}

void setBoxResponder(std::function<bool(const BoxRequest&)> responder) {
    Responder() = std::move(responder);
}

bool RunFile(const QString& program, const QStringList& arguments, const QString& folder) {
    if (CurrentOpener())
        return CurrentOpener()(program, arguments, folder);
    return QProcess::startDetached(program, arguments, folder);
}

bool OpenPage(const QString& address) {
    if (CurrentOpener())
        return CurrentOpener()(WithScheme(address), {}, {});
    return QDesktopServices::openUrl(QUrl(WithScheme(address)));
}

void setOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}

} // namespace updater
