#pragma once

#include "app/MainSettings.h"
#include "data/DataBase.h"
#include "platform/IniFile.h"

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

class TListView;
class TFormularzPowitalny;

// The main window: owner of the program's run-time state (settings, database, quote answers,
// current view, timers) and of the two lists of quotes.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Creation (withSender) and re-initialisation (no sender: no welcome window; the timers keep
    // running) of the window's state from the record files and tarvset.ini.
    void FormCreate(bool withSender);
    // First activation: session indicator, welcome window closed, tray icon, tip of the day,
    // alert and update timers.
    void FormActivate();
    // Shutdown: settings written (while Net is set), record files written. Runs once.
    void FormDestroy();

    void SetTheme(int AIndex);

    // Views (company list / index list) and their refresh.
    void GetData(int TabIndex);
    void GetData1(bool refresh);
    void TimerTimer();
    void SprawdzSesje();

    // Rebuilds the portfolio entries of "Po&rtfele" and the chooser from the database.
    void RebuildPortfolios();

    // State shared with the dialogs.
    std::unique_ptr<platform::IniFile> Configuration;
    std::unique_ptr<TDataBase> DataBase;
    QStringList Data;  // normalised answer of the current view
    QStringList Data1; // normalised all-companies answer
    QStringList Alerty;
    MainSettings Settings; // as read at start-up and written at shutdown
    double Capital = 0;
    double Tax = 0.25;
    double MinTax = 2.5;
    int Server = 0;
    int Sort = 0, SortIndex = 0, Direction1 = 0, Direction2 = 0;
    int Index = 4;
    bool Hint = true;
    bool Update = true;
    bool Net = false;
    bool Blokada = false;
    int Theme = 0;
    QChar Separator = QLatin1Char(',');

    // Controls under their designer names.
    TListView* ListView = nullptr;  // companies
    TListView* ListView1 = nullptr; // indices
    QStackedWidget* Lists = nullptr;
    QComboBox* ComboBox = nullptr;
    QLabel* L0 = nullptr;
    QLabel* L1 = nullptr;
    QLabel* L2 = nullptr;
    QLabel* L3 = nullptr;
    QLabel* L_Sesja = nullptr;
    QLabel* Image = nullptr;
    QLabel* ImageOpen = nullptr;
    QLabel* ImageClose = nullptr;
    QWidget* TopBand = nullptr;
    QTimer* Timer = nullptr;
    QTimer* TimerAlert = nullptr;
    QTimer* TimerUpDate = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* PortfolioMenu = nullptr;   // "Po&rtfele"
    QMenu* Sortowanie1 = nullptr;     // sort menu of the index list
    QMenu* Sortowanie2 = nullptr;     // sort menu of the company list
    QMenu* PopupMenu1 = nullptr;      // company list popup
    QMenu* PopupMenu2 = nullptr;      // index list popup
    QMenu* TrayMenu = nullptr;

    // Looks up a control or menu action by its designer name.
    QAction* action(const QString& name) const;
    QToolButton* button(const QString& name) const;

signals:
    // Emitted at the end of every refresh of a list (tests and dialogs wait for it).
    void refreshed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildUi();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    QWidget* buildChooser(QWidget* parent);
    void buildTray();
    QAction* addAction(QMenu* menu, const QString& name, const QString& caption,
                       const QKeySequence& shortcut = {});
    QToolButton* addToolButton(QWidget* bar, const QString& name, const QString& caption,
                               const QIcon& icon, const QString& hint = {});
    void readSettings();
    void writeSettings();
    void applyColumnWidths();

    std::unique_ptr<TFormularzPowitalny> FormularzPowitalny;
    bool FActivated = false;
    bool FDestroyed = false;
    bool FCloseRequested = false; // a close asked for while a refresh ran
    QList<QAction*> FPortfolioActions;
};
