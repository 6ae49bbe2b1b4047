#include "state/DataFile.h"

#include "data/DataSwap.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"

#include <QDir>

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

// The state as it is now is kept as a copy before it is replaced; when that fails the user
// decides whether to replace it all the same ("Nie" by default).
bool copyBeforeReplace(const ProgramState& state) {
    const backups::Result copy = backups::Make(
        state.DataBase().folder(), backups::When::BeforeReplace, platform::Now().date());
    return copy.ok ||
           platform::ConfirmDestructive(
               QStringLiteral("Nie udało się zapisać kopii zapasowej obecnych danych (%1). Czy "
                              "mimo to zastąpić dane?")
                   .arg(copy.reason),
               platform::Icon::Warning);
}

// After the record files were replaced: loads the state from them as at start. Loading reads
// tarvset.ini again; the settings changed in this session are saved first so that they survive.
void reload(ProgramState& state) {
    if (state.Net)
        state.Settings.Write(state.Configuration());
    state.Load();
}

QString countsText(const backups::Contents& contents) {
    return QStringLiteral("portfele: %1, transakcje: %2")
        .arg(contents.wallets)
        .arg(contents.transactions);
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
                           "transakcji zostaną usunięte.")) ||
        !copyBeforeReplace(state))
        return;
    // A failed write has been reported by the database; the record files are as they were.
    if (TDataSwap::Replace(file.content, state.DataBase().folder()) != TDataSwap::Written::Ok)
        return;
    reload(state);
    platform::MessageBox(QStringLiteral("Dane zostały pomyślnie wczytane."),
                         platform::Icon::Information);
}

bool RestoreCommand(ProgramState& state, const backups::Copy& copy) {
    if (!state.loaded())
        return false;
    const backups::Contents contents = backups::Read(copy.path);
    if (!contents.whole) {
        platform::MessageBox(QStringLiteral("Kopii z dnia %1 nie da się odczytać w całości, więc "
                                            "nie może zostać przywrócona.")
                                 .arg(copy.caption()),
                             platform::Icon::Error);
        return false;
    }
    // Damaged record files (the session runs read only) cannot be copied nor written over: they
    // are moved aside into "kopie" instead.
    const QString folder = state.DataBase().folder();
    const bool damaged = !backups::Damage(folder).isEmpty();
    if (!platform::ConfirmDestructive(
            QStringLiteral("Czy na pewno chcesz przywrócić dane z kopii z dnia %1 (%2)? Obecne "
                           "portfele, posiadane akcje i historia transakcji zostaną zastąpione; "
                           "przedtem zostaną zapisane jako kopia.")
                .arg(copy.caption(), countsText(contents))) ||
        (!damaged && !copyBeforeReplace(state)))
        return false;
    // A failed write has been reported by the database; the record files are then as they were.
    const bool restored = !damaged ? backups::Restore(contents, folder)
                                   : !backups::RestoreOverDamaged(contents, folder).isEmpty();
    if (!restored)
        return false;
    reload(state);
    platform::MessageBox(
        QStringLiteral("Dane z kopii z dnia %1 zostały przywrócone.").arg(copy.caption()),
        platform::Icon::Information);
    return true;
}

bool OfferRestoreAtStart(const QString& folder) {
    const QString damage = backups::Damage(folder);
    if (damage.isEmpty())
        return false;
    const std::optional<backups::Copy> copy = backups::NewestWhole(folder);
    // Without a copy the database reports what it refuses, as it always does.
    if (!copy)
        return false;
    const backups::Contents contents = backups::Read(copy->path);
    if (!platform::ConfirmDestructive(
            QStringLiteral("%1\n\nCzy przywrócić najnowszą kopię zapasową, która daje się "
                           "odczytać w całości: z dnia %2 (%3)? Obecne pliki danych zostaną "
                           "zachowane w folderze kopii.")
                .arg(damage, copy->caption(), countsText(contents)),
            platform::Icon::Warning))
        return false;
    const QString aside = backups::RestoreOverDamaged(contents, folder);
    if (aside.isEmpty()) {
        platform::MessageBox(QStringLiteral("Nie udało się przywrócić kopii z dnia %1; pliki "
                                            "danych pozostały bez zmian.")
                                 .arg(copy->caption()),
                             platform::Icon::Error);
        return false;
    }
    platform::MessageBox(QStringLiteral("Przywrócono kopię z dnia %1. Uszkodzone pliki danych "
                                        "zachowano w folderze %2.")
                             .arg(copy->caption(), QDir::toNativeSeparators(aside)),
                         platform::Icon::Information);
    return true;
}

} // namespace datafile
