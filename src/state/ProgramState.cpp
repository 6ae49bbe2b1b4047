/*
 * Owns the program's database and settings file, reloads them and shuts them down, and tracks the
 * chosen portfolio and its capital. Load offers a restore of damaged record files before the new
 * database is built, then reads tarvset.ini into Settings, applies the HTTP time-out, and may add
 * a first portfolio. After that it resets the shutdown guard and emits reloaded. Shutdown runs
 * once per load: it writes the settings when Net is set, then destroys the settings file and the
 * database. The Notify methods refresh FCapital before emitting, so listeners read the current
 * Capital().
 */
#include "state/ProgramState.h"

#include "trade/Orders.h"

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Http.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "state/DataFile.h"
#include "state/Version.h"

#include <QDir>

ProgramState::ProgramState(QObject* parent) : QObject(parent) {}

// Shutdown's guard makes this call do nothing if Shutdown already ran, or if Load never ran.
ProgramState::~ProgramState() {
    Shutdown();
}

void ProgramState::Load() {
    Separator = platform::DetectSeparator();
    if (FDataBase)
        FDataBase->Abandon();
    FDataBase.reset();
    // Damaged record files may be replaced by a copy before they are read.
    datafile::OfferRestoreAtStart(platform::ProgramDir());
    // Built only after the restore offer, so it reads the files as any restore left them.
    FDataBase = std::make_unique<TDataBase>();
    FDataBase->setDailyBackup(true);
    const QString settings = QDir(platform::ProfileDir()).filePath(QStringLiteral("tarvset.ini"));
    // What a save killed before its rename left, as the database tidies its own.
    platform::RemoveStrayTemporaries(settings);
    FConfiguration = std::make_unique<platform::IniFile>(settings);
    Settings.Read(*FConfiguration);
    platform::setDefaultHttpTimeout(Settings.Timeout);
    // Not over a refused record file: that session runs read only, with no portfolio.
    if (FDataBase->GetWalletCount() == 0 && !FDataBase->readOnly())
        FDataBase->AddWallet(QStringLiteral("Mój pierwszy portfel"), 50000);
    FCompanies.clear();
    // Clearing the guard lets Shutdown write again after a reload. Net is set again even if it was
    // cleared before the reload.
    FShutDown = false;
    Net = true;
    emit reloaded();
}

void ProgramState::Shutdown() {
    if (FShutDown || !FDataBase)
        return;
    FShutDown = true;
    if (Net && FConfiguration) {
        // Stamps the current minor version into the settings; Write stores it under [Program]
        // Version.
        Settings.Version = GetMinorVersion();
        Settings.Write(*FConfiguration);
        // The error shows only when the file is writable and its last save still failed. A
        // read-only settings file stays silent.
        if (!FConfiguration->readOnly() && !FConfiguration->lastSaveOk())
            platform::MessageBox(QStringLiteral("Nie można zapisać ustawień programu w pliku "
                                                "\"%1\". Zmiany ustawień z tej sesji nie zostały "
                                                "zachowane.")
                                     .arg(FConfiguration->fileName()),
                                 platform::Icon::Error);
    }
    FConfiguration.reset();
    FDataBase.reset(); // writes the three record files
    FCompanies.clear();
}

commission::Cost ProgramState::PurchaseCost(long long shares, double price) const {
    return commission::Purchase(shares, price, Tax(), MinTax());
}

commission::Cost ProgramState::SaleCost(long long shares, double price) const {
    return commission::Sale(shares, price, Tax(), MinTax());
}

void ProgramState::ChooseWallet(int number) {
    // A number out of range becomes 0. With 3 portfolios, 4 or -1 gives 0, and ReloadCapital then
    // leaves FCapital unchanged.
    FWallet = FDataBase && number >= 1 && number <= FDataBase->GetWalletCount() ? number : 0;
    ReloadCapital();
    emit walletChosen(FWallet);
}

double ProgramState::Available() const {
    // With no database or no single portfolio chosen, this returns the stored FCapital rather than
    // asking the orders.
    if (!FDataBase || FWallet < 1 || FWallet > FDataBase->GetWalletCount())
        return FCapital;
    return orders::AvailableFunds(*FDataBase, FWallet);
}

void ProgramState::ReloadCapital() {
    if (FDataBase && FWallet >= 1 && FWallet <= FDataBase->GetWalletCount())
        FCapital = FDataBase->GetWallet(FWallet).Capital;
}

std::vector<ProgramState::WalletEntry> ProgramState::Wallets() const {
    std::vector<WalletEntry> wallets;
    if (!FDataBase)
        return wallets;
    // Portfolio numbers start at 1. Skipping unnamed portfolios can leave gaps: if portfolio 2 has
    // no name, the entries are 1 and 3.
    for (int n = 1; n <= FDataBase->GetWalletCount(); ++n) {
        QString name = FDataBase->GetWallet(n).Name;
        if (!name.isEmpty())
            wallets.push_back({n, std::move(name)});
    }
    return wallets;
}

std::vector<TRecord> ProgramState::OpenLots() const {
    std::vector<TRecord> lots;
    if (!FDataBase)
        return lots;
    const int count = FDataBase->GetCount();
    lots.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        lots.push_back(FDataBase->Get(i));
    return lots;
}

bool ProgramState::HasAlert(const QString& name) const {
    // Looks up key "Company.<name>" in [Alerts]. The result is false when no settings file is
    // loaded or the key is missing.
    return FConfiguration && FConfiguration->ReadBool(QStringLiteral("Alerts"),
                                                      QStringLiteral("Company.") + name, false);
}

void ProgramState::SetCompanies(std::vector<feed::CompanyQuote> companies) {
    FCompanies = std::move(companies);
    emit quotesChanged();
}

void ProgramState::NotifyDataChanged() {
    // The capital is refreshed before the signal, so slots that read Capital() or Available() see
    // the new value.
    ReloadCapital();
    emit dataChanged();
}

void ProgramState::NotifyWalletsChanged() {
    ReloadCapital();
    emit walletsChanged();
}

void ProgramState::NotifySettingsChanged() {
    emit settingsChanged();
}
