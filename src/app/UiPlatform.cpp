/*
 * Backs the platform layer's three UI callbacks with Qt: a message box, a file dialog, and an
 * open-or-launch action, all registered by InstallUiPlatform. Both dialogs run modally through
 * exec() over the window picked by DialogParent. Each maps the platform request enums to Qt
 * values, then maps Qt's result back into a platform answer.
 */
#include "app/UiPlatform.h"

#include "platform/Ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace {

// The window a dialog is shown over: the active one, unless that is the welcome window, which
// goes away on its own.
QWidget* DialogParent() {
    // activeWindow() is null when no window of the application is active, and the dialog is then
    // shown without a parent.
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowType() == Qt::SplashScreen)
        return nullptr;
    return active;
}

platform::Answer showMessage(const platform::MessageRequest& request) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.icon) {
    case platform::Icon::Information:
        break;
    case platform::Icon::Warning:
        icon = QMessageBox::Warning;
        break;
    case platform::Icon::Error:
        icon = QMessageBox::Critical;
        break;
    case platform::Icon::Question:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.buttons) {
    case platform::Buttons::Ok:
        break;
    case platform::Buttons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case platform::Buttons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case platform::Buttons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    }
    QString text = request.text;
    // Only the pair newline-then-carriage-return is folded; a "\r\n" pair is left as it is.
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    // Held through a guard: a parent that goes while the box is open (the welcome window
    // closed on the main window's first activation) takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(icon, request.title, text, buttons, DialogParent());
    // Ok is the fallback both for Answer::Ok and for any value the switch does not name.
    const QMessageBox::StandardButton preferred = [&] {
        switch (request.defaultButton) {
        case platform::Answer::Yes:
            return QMessageBox::Yes;
        case platform::Answer::No:
            return QMessageBox::No;
        case platform::Answer::Cancel:
            return QMessageBox::Cancel;
        case platform::Answer::Ok:
            break;
        }
        return QMessageBox::Ok;
    }();
    // The preferred button is applied only when the box has it, so asking for Cancel on a YesNo
    // box leaves the default to QMessageBox.
    if (buttons.testFlag(preferred))
        box->setDefaultButton(preferred);
    const int answer = box->exec();
    // If the parent already destroyed the box, the guard is null by now and this delete does
    // nothing; otherwise it frees the box.
    delete box;
    // Any result other than Yes, No or Cancel, Ok included, comes back as Answer::Ok.
    switch (answer) {
    case QMessageBox::Yes:
        return platform::Answer::Yes;
    case QMessageBox::No:
        return platform::Answer::No;
    case QMessageBox::Cancel:
        return platform::Answer::Cancel;
    default:
        return platform::Answer::Ok;
    }
}

platform::FileAnswer showFileDialog(const platform::FileRequest& request) {
    QFileDialog dialog(DialogParent(), request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A name typed without an extension gets the one of the format chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         dialog.setDefaultSuffix(platform::SuffixOfFilter(filter));
                     });
    // The overwrite question is the program's own where it asks one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    platform::FileAnswer answer;
    // On cancel, or an accepted dialog that reports no file, the default-constructed answer is
    // returned as it is.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.fileName = dialog.selectedFiles().first();
    // filterIndex is the chosen filter's position in request.filters; indexOf gives -1 when the
    // dialog reports a filter not in that list, and that case falls back to 0.
    answer.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter()));
    if (answer.filterIndex < 0)
        answer.filterIndex = 0;
    return answer;
}

bool shellOpen(const QString& target, const QStringList& arguments) {
    // Only a started program receives the arguments; URLs and documents are opened without them.
    const QUrl url(target);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return QDesktopServices::openUrl(url);
    // The isDir test matters because directories usually carry the executable bit; a folder goes
    // to the last branch and is handed to openUrl like a document.
    if (QFileInfo(target).isExecutable() && !QFileInfo(target).isDir())
        return QProcess::startDetached(target, arguments);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

} // namespace

void InstallUiPlatform() {
    // Hands each function to the platform layer through its matching setter.
    platform::setMessageResponder(showMessage);
    platform::setFileResponder(showFileDialog);
    platform::setOpenResponder(shellOpen);
}
