#include "state/DataFile.h"

#include "data/DataSwap.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"

namespace datafile {
namespace {

platform::FileRequest fileRequest(bool save) {
    platform::FileRequest request;
    request.save = save;
    request.title = QStringLiteral("Brenvo Tarvelio");
    request.defaultSuffix = QStringLiteral("bt");
    request.filters = QStringList{QStringLiteral("Plik portfeli Brenvo Tarvelio (*.bt)"),
                                  QStringLiteral("Wszystkie pliki (*.*)")};
    return request;
}

void openFailed() {
    platform::MessageBox(QStringLiteral("Wystąpił błąd podczas otwierania danych."),
                         platform::Icon::Error);
}

} // namespace

void ExportCommand(ProgramState& state) {
    const platform::FileAnswer answer = platform::FileDialog(fileRequest(true));
    if (!answer.accepted || answer.fileName.isEmpty() ||
        !platform::ConfirmOverwrite(answer.fileName))
        return;
    // The record files are what is exported: when the last save of the database failed they
    // are not the data the user sees, and exporting them would report a stale copy as saved.
    const bool ok = state.loaded() && state.DataBase().lastSaveOk() &&
                    TDataSwap(answer.fileName).ExportData(state.DataBase().folder());
    if (ok)
        platform::MessageBox(QStringLiteral("Dane zostały pomyślnie zapisane."),
                             platform::Icon::Information);
    else
        platform::MessageBox(QStringLiteral("Wystąpił błąd podczas zapisu danych."),
                             platform::Icon::Error);
}

void ImportCommand(ProgramState& state) {
    if (!state.loaded())
        return;
    const platform::FileAnswer answer = platform::FileDialog(fileRequest(false));
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    const TDataSwap::Unpacked file = TDataSwap(answer.fileName).Read();
    if (file.check != TDataSwap::Check::Ok) {
        openFailed();
        return;
    }
    if (!platform::ConfirmDestructive(
            QStringLiteral("Czy na pewno chcesz zastąpić wszystkie dane programu danymi z "
                           "wybranego pliku? Obecne portfele, posiadane akcje i historia "
                           "transakcji zostaną usunięte.")))
        return;
    // A failed write has been reported by the database; the record files are as they were.
    if (TDataSwap::Replace(file.content, state.DataBase().folder()) != TDataSwap::Written::Ok)
        return;
    // Loading reads tarvset.ini again; the settings changed in this session are saved first
    // so that they survive it. Loading then shows what the record files now hold.
    if (state.Net)
        state.Settings.Write(state.Configuration());
    state.Load();
    platform::MessageBox(QStringLiteral("Dane zostały pomyślnie wczytane."),
                         platform::Icon::Information);
}

} // namespace datafile
