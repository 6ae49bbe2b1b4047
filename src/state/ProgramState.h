#pragma once

#include "data/DataBase.h"
#include "feed/Quotes.h"
#include "platform/IniFile.h"
#include "state/MainSettings.h"
#include "trade/Commission.h"

#include <QChar>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The program's state, owned in one place: the portfolio database, tarvset.ini with the main
// window's typed settings, the chosen portfolio and its funds, the commission rule and the
// quotes last received. The main window shows it and commands it; every other window is given
// this object (and typed values such as the selected quote row), never the main window.
class ProgramState : public QObject {
    Q_OBJECT
public:
    explicit ProgramState(QObject* parent = nullptr);
    ~ProgramState() override;

    // (Re)loads everything: the separator, the record files from the data folder, tarvset.ini
    // from the profile folder and the main window's settings; adds "Mój pierwszy portfel" with
    // 50000 zł when there is no portfolio and the record files were not refused. A previous
    // database is dropped without being written (its changes are on disk already, and the files may
    // have been replaced by an import).
    void Load();
    // Writes the settings (while Net is set) and closes the database. Runs once.
    void Shutdown();
    bool loaded() const { return bool(FDataBase); }

    TDataBase& DataBase() { return *FDataBase; }
    const TDataBase& DataBase() const { return *FDataBase; }
    platform::IniFile& Configuration() { return *FConfiguration; }
    const platform::IniFile& Configuration() const { return *FConfiguration; }
    // The main window's keys, one copy: read by Load, written by Shutdown.
    MainSettings Settings;

    // The user's decimal separator, detected at Load.
    QChar Separator = QLatin1Char(',');
    // Whether the settings are written at shutdown (cleared for the hand-over to the updater).
    bool Net = false;

    // The commission rule with the current Tax and MinTax.
    double Tax() const { return Settings.Tax; }
    double MinTax() const { return Settings.MinTax; }
    commission::Cost PurchaseCost(long long shares, double price) const;
    commission::Cost SaleCost(long long shares, double price) const;

    // The chosen portfolio: its number (1 .. count; 0 for "Moje wszystkie inwestycje" or
    // nothing chosen) and its funds. Capital keeps the last single portfolio's funds when all
    // are chosen.
    int Wallet() const { return FWallet; }
    void ChooseWallet(int number);
    double Capital() const { return FCapital; }
    // The funds a purchase may spend now: Capital less what the portfolio's orders hold back
    // (orders::AvailableFunds). What windows show as available and check purchases against.
    double Available() const;
    // Re-reads the funds of the chosen portfolio from the database.
    void ReloadCapital();

    // The portfolios the chooser offers: number and name, those without a name left out.
    struct WalletEntry {
        int number = 0;
        QString name;
    };
    std::vector<WalletEntry> Wallets() const;

    // The open lots of every portfolio ("Usunięte" ones included; the views leave them out).
    std::vector<TRecord> OpenLots() const;

    // Alerts of tarvset.ini: whether a company has one.
    bool HasAlert(const QString& name) const;

    // The quotes of every company as last received (the all-companies list), parsed.
    const std::vector<feed::CompanyQuote>& Companies() const { return FCompanies; }
    void SetCompanies(std::vector<feed::CompanyQuote> companies);

    // Tells every view that the records changed (a trade, an edit, a deletion): the main
    // window rebuilds its list from the answers it holds.
    void NotifyDataChanged();
    // Tells the choosers that portfolios were added, renamed or deleted.
    void NotifyWalletsChanged();
    // Tells the main window that Settings were changed (settings dialog): it applies the column
    // widths, theme band, tray icon and quote refresh, and shows its view again.
    void NotifySettingsChanged();

signals:
    void dataChanged();
    void walletsChanged();
    void walletChosen(int number);
    void quotesChanged();
    void reloaded();
    void settingsChanged();

private:
    std::unique_ptr<TDataBase> FDataBase;
    std::unique_ptr<platform::IniFile> FConfiguration;
    std::vector<feed::CompanyQuote> FCompanies;
    int FWallet = 0;
    double FCapital = 0;
    bool FShutDown = false;
};
