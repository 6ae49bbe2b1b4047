#pragma once

#include "app/Views.h"
#include "platform/Http.h"
#include "state/ProgramState.h"
#include "trade/Trading.h"

#include <QAction>
#include <QChar>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <vector>

class TQuoteModel;
class TTableView;
class TAlertCenter;
class TFormPurchase;
class TFormSale;
class TFormularzPowitalny;

// The main window: shows the program state (portfolios, quotes, settings) in its two lists of
// quotes and commands it; the state itself lives in ProgramState.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(ProgramState& state, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Creation (withSender) and re-initialisation (no sender: no welcome window; the timers keep
    // running) of the state from the record files and tarvset.ini, and of the window from it.
    void FormCreate(bool withSender);
    // First activation: session indicator, welcome window closed, tray icon, tip of the day,
    // alert and update timers.
    void FormActivate();
    // Shutdown: the window's layout into the settings, settings written (while Net is set),
    // record files written. Runs once.
    void FormDestroy();

    void SetTheme(int AIndex);

    // Views (company list / index list) and their refresh. GetData(view) fetches the companies
    // of a view, GetData(-1) rebuilds from the answer held; GetData1(true) fetches the indices
    // and all companies, GetData1(false) rebuilds. A fetch runs in the background: the window
    // keeps working and the list is rebuilt when the answer arrives. A call while a refresh
    // runs is done after it.
    void GetData(int TabIndex);
    void GetData1(bool refresh);
    void TimerTimer();
    void SprawdzSesje();

    // Rebuilds the portfolio entries of "Po&rtfele" and the chooser from the database.
    void RebuildPortfolios();

    // The chooser: its state for the lists, and the portfolio number at its position (0 for
    // "Moje wszystkie inwestycje" or nothing chosen).
    views::WalletChoice Choice() const;
    int WalletNumber() const;

    // View switch by an index button (restarts the alert check) or a "&Dane" entry.
    void ToolButton14Click(int view);
    void WIG20Click(int view);
    // Sorting by a column of the company list / the index list.
    void ListViewColumnClick(int column);
    void ListView1ColumnClick(int column);
    // Portfolio choice: chooser changed, a portfolio's menu entry, "Moje wszystkie inwestycje".
    void ComboBoxChange();
    void SubMenuChange(int number);
    void Mojewszystkieinwestycje1Click();

    // Enabling of the commands by the selected row of the company list / the index list.
    void ListViewSelectItem();
    void ListView1SelectItem();
    void ListViewDblClick();
    void ListView1DblClick();

    // Commands.
    void ToolButton2Click();   // buy
    void ToolButton3Click();   // sell
    void ToolButton4Click();   // edit purchase
    void SpeedButton18Click(); // profit calculator
    void SpeedButton7Click();  // new portfolio
    void SpeedButton19Click(); // edit portfolio
    void SpeedButton8Click();  // delete portfolio
    void ToolButton9Click();   // help page
    void Stronawww1Click();
    void Zgobd1Click();
    void Zasugerujnowopcj1Click();
    void TrayIconClick();
    void SpeedButton20Click();       // transaction history
    void Pit381Click();              // the yearly PIT-38 summary
    void Wynikiportfela1Click();     // the portfolio's results against an index
    void ZleceniaClick();            // the orders window
    void Ustawienia1Click();         // settings
    void Poradadnia1Click();         // tip of the day
    void L_SesjaClick();             // days without sessions
    void Oprogramie1Click();         // about box
    void ToolButton5Click();         // chart of the selected company or index
    void Przebieginwestycji1Click(); // investment course of the selected lot
    void ToolButton11Click();        // archive quotes
    void KursywalutNBP1Click();      // NBP exchange rates
    void Historiazmian1Click();      // change history page
    // The version check: from the menu it tells the result, from the timer only a newer
    // version; agreeing hands over to the updater and closes the program.
    void UpdateCheck(bool fromMenu);

    // The dialogs the commands open, for whoever watches (tests, the dialogs' owners).
    enum class Dialog { Purchase, Sale, EditPurchase, Calculator, NewWallet, EditWallet };
    Q_ENUM(Dialog)

    ProgramState& State;

    // The answers the lists are built from (normalised, records checked).
    QStringList Data;  // the current view's answer
    QStringList Data1; // the all-companies answer
    // The view shown and its sort; kept in State.Settings at shutdown.
    int Sort = 0, SortIndex = 0, Direction1 = 0, Direction2 = 0;
    int Index = 4;
    int Theme = 0;
    bool Blokada = false; // a refresh is running
    // Whether a refresh or a portfolio deletion is waiting for the server.
    bool Busy() const { return Blokada || FDeleting; }

    // Controls under their designer names.
    TTableView* ListView = nullptr;  // companies
    TTableView* ListView1 = nullptr; // indices
    QStackedWidget* Lists = nullptr;
    QComboBox* ComboBox = nullptr;
    QLabel* L0 = nullptr;
    QLabel* L1 = nullptr;
    QLabel* L2 = nullptr;
    QLabel* L3 = nullptr;
    QString FNotice; // the last notice L3 showed, put back after a refresh
    QLabel* L_Sesja = nullptr;
    QLabel* LOdczyt = nullptr; // shown while the record files are not written (read only)
    QLabel* L_Dane = nullptr;  // where the prices come from
    QLabel* Image = nullptr;
    QLabel* ImageOpen = nullptr;
    QLabel* ImageClose = nullptr;
    QTimer* Timer = nullptr;
    QTimer* TimerAlert = nullptr;
    QTimer* TimerUpDate = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* PortfolioMenu = nullptr; // "Po&rtfele"
    QMenu* Sortowanie1 = nullptr;   // sort menu of the index list
    QMenu* Sortowanie2 = nullptr;   // sort menu of the company list
    QMenu* PopupMenu1 = nullptr;    // company list popup
    QMenu* PopupMenu2 = nullptr;    // index list popup
    QMenu* TrayMenu = nullptr;
    // The selected row of the company list as the trading dialogs take it; nothing when no
    // row is selected.
    std::optional<trade::SelectedQuote> SelectedQuote() const;

    // The dialogs that live for the whole run.
    TFormPurchase* FormPurchase = nullptr;
    TFormSale* FormSale = nullptr;

    // Looks up a control or menu action by its designer name.
    QAction* action(const QString& name) const;
    QToolButton* button(const QString& name) const;

signals:
    // Emitted at the end of every refresh of a list (tests and dialogs wait for it).
    void refreshed();
    // Emitted when a command's checks passed and its dialog opens.
    void dialogOpening(TFormMain::Dialog dialog);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    // Asks the quote server where its prices come from and shows it in L_Dane.
    void askDataSource();
    QWidget* buildChooser(QWidget* parent);
    void buildTray();
    void buildPopups();
    void connectCommands();
    // The command table and the layouts built from it.
    struct CommandRow;
    static const std::vector<CommandRow>& commandTable();
    QAction* requireAction(const char* name) const;
    QAction* makeCommand(QMenu* menu, const char* name, const char* caption, const char* shortcut);
    QAction* addCommand(QMenu* menu, const CommandRow& row);
    // Adds the table's commands of the menu (by its object name) / commands made already.
    void addCommands(QMenu* menu);
    void addShared(QMenu* menu, std::initializer_list<const char*> names);
    QToolButton* addToolButton(QWidget* bar, const QString& name, const QString& caption,
                               const QIcon& icon, const QString& hint = {});
    void readSettings();
    void storeSettings();
    // The window built anew from the state just loaded (start, restore, import).
    void showState();
    // Settings changed by the settings dialog: columns, theme, tray and refresh apply at once.
    void applySettings();
    void rebuildView();
    void onWalletChosen(int number);
    void showCompanies(int TabIndex);
    void showIndices();
    void applyColumnWidths();

    // The dialogs of the commands; the trading and portfolio windows are opened here.
    void openDialog(Dialog dialog);
    void OpenPurchaseDialog();
    void OpenSaleDialog();
    void OpenEditPurchaseDialog();
    void OpenCalculatorDialog();
    void OpenNewWalletDialog();
    void OpenEditWalletDialog();
    // Whether the chosen portfolio can afford one share of the selected company.
    bool CanOpenPurchase();

    // Export, printing and preview of the list shown (the company list while its sort menu
    // is visible, else the index list), titled with the window caption.
    TTableView* ShownList() const;
    QString PrintTitle() const;
    QStringList PrintSums() const; // the status texts, printed under the list
    views::StatusTexts FStatus;    // the status texts shown now
    void EksportujClick();
    void DrukujClick();
    void Podgldwydruku1Click();
    // Commands of the menus that have no button.
    void Ustawalert1Click();
    void Usualert1Click();
    void Zakocz1Click();
    void Zapisdanych1Click();
    void Odczytdanych1Click();
    void Przywrkopi1Click();
    void Strukturaportfela1Click();
    void Aktualizacjaprogramu1Click();

    // Groups of controls that one command enables together.
    enum class Command {
        Buy,
        Sell,
        EditPurchase,
        Calculator,
        Chart,
        Course,
        SetAlert,
        RemoveAlert,
        EditWallet,
        DeleteWallet
    };
    void setCommandEnabled(Command command, bool enabled);
    void setWalletCommands();
    void showList(bool indexList);
    void checkViewButton();
    // The selected row of the company list / the index list, nullptr when none.
    const views::Row* selectedCompany() const;
    const views::Row* selectedIndex() const;
    void applyStatus(const views::StatusTexts& texts);
    void fillCompanyList(const std::vector<views::Row>& rows);
    void fillIndexList(const std::vector<views::Row>& rows);
    void fetchFailed();
    bool startRefresh(bool fetch);
    void finishRefresh();
    void openWeb(const QString& url);

    std::unique_ptr<TFormularzPowitalny> FormularzPowitalny;
    TAlertCenter* FAlertCenter = nullptr;
    bool FActivated = false;
    bool FDestroyed = false;
    platform::HttpCall FCall;             // the refresh's request under way
    platform::HttpCall FUpdateCall;       // the version check under way
    TQuoteModel* FCompanyModel = nullptr; // what the company list shows, row by row
    TQuoteModel* FIndexModel = nullptr;   // what the index list shows, row by row
    QList<QAction*> FPortfolioActions;
    // What Data holds: the answer of a company view, of the index list, or nothing known.
    enum class Held { Unknown, Companies, Indices };
    Held FHeld = Held::Unknown;
    // Refreshes asked for while one ran: done when it ends.
    bool FPendingFetch = false;
    bool FPendingRebuild = false;
    bool FDeleting = false; // a portfolio deletion is under way
    bool FLoading = false;  // FormCreate is loading the state
};
