/*
 * The main window builds its menus, tool bars, status bar, tray menu and list popups from one
 * command table, and shows quotes in two lists (companies and indices) kept in a stacked widget.
 * Answers of feed::GetAsync go into Data and Data1, are merged with the state's open lots, sorted
 * and turned into rows for the two TQuoteModel instances. Blokada marks a refresh under way, and
 * startRefresh with finishRefresh queue at most one follow-up fetch or rebuild. ProgramState
 * signals drive the rebuilds, and storeSettings copies the window's columns, sort, view and
 * geometry back into State.Settings before dialogs and at shutdown. FormCreate loads the state and
 * calls showState, FormActivate runs once at the first activation, and FormDestroy stops the
 * timers and writes the state.
 */
#include "app/FormMain.h"

#include "alerts/AlertCenter.h"
#include "app/QuoteModel.h"
#include "app/Welcome.h"
#include "archive/FormArchive.h"
#include "chart/Chart.h"
#include "feed/Feed.h"
#include "feed/UpdateCheck.h"
#include "history/PerformanceWindow.h"
#include "history/Pit38Window.h"
#include "history/Struct.h"
#include "history/Transactions.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/Http.h"
#include "platform/Numbers.h"
#include "platform/TradingCalendar.h"
#include "platform/Ui.h"
#include "print/ListPrint.h"
#include "print/PrintWindow.h"
#include "print/PrinterObjectsEx.h"
#include "print/Printers.h"
#include "rates/FormNBP.h"
#include "state/DataFile.h"
#include "state/Help.h"
#include "state/Version.h"
#include "trade/Calculator.h"
#include "trade/EditWallet.h"
#include "trade/Information.h"
#include "trade/OrdersForm.h"
#include "trade/Purchase.h"
#include "trade/Sale.h"
#include "trade/TradeEntry.h"
#include "trade/Wallet.h"
#include "ui/About.h"
#include "ui/AmountDelegate.h"
#include "ui/ElidedLabel.h"
#include "ui/FormBackups.h"
#include "ui/FreeDay.h"
#include "ui/Hint.h"
#include "ui/Mnemonics.h"
#include "ui/Pictures.h"
#include "ui/Setup.h"
#include "ui/TableView.h"
#include "ui/Themes.h"
#include "ui/WindowGeometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

// A command of the main window runs only while no modal dialog is open: a key pressed, or a tray
// entry chosen, while a dialog is open never changes what the dialog is working on.
// The sorted column's header shows the arrow of its direction (odd: descending).
void ShowSortArrow(QTreeView* list, int column, int direction) {
    list->header()->setSortIndicatorShown(true);
    // Example: a direction of 3 shows a descending arrow and a direction of 2 an ascending one.
    list->header()->setSortIndicator(column,
                                     direction % 2 != 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The check runs when the command fires, not when it is connected. Shortcuts are given an
// application-wide context in makeCommand, so they fire even while a dialog has focus; this
// wrapper drops them then.
template <typename F> auto WhenNoDialog(F command) {
    return [command] {
        if (!QApplication::activeModalWidget())
            command();
    };
}

// Header captions of the company list, in column order. buildUi passes them to the company model
// together with one alignment per column.
const QStringList CompanyCaptions = {
    QStringLiteral("Nazwa"),           QStringLiteral("Skrót"),
    QStringLiteral("Czas ost.trans."), QStringLiteral("TKO"),
    QStringLiteral("Kurs odn."),       QStringLiteral("Kurs otw."),
    QStringLiteral("Kurs min."),       QStringLiteral("Kurs max."),
    QStringLiteral("Kurs ost."),       QStringLiteral("Zmiana %"),
    QStringLiteral("Wol.ost.trans."),  QStringLiteral("Wol.obr.skum."),
    QStringLiteral("Wart.obr.skum."),  QStringLiteral("Data i godz. zakupu"),
    QStringLiteral("Kurs zak."),       QStringLiteral("Ilość"),
    QStringLiteral("Wartość"),         QStringLiteral("Zysk"),
    QStringLiteral("Zysk %"),          QStringLiteral("Numer transakcji"),
    QStringLiteral("Portfel")};

// Header captions of the index list, in column order, used the same way for the index model.
const QStringList IndexCaptions = {
    QStringLiteral("Nazwa indeksu"), QStringLiteral("Czas ost.publ."),
    QStringLiteral("TWI"),           QStringLiteral("Wart. indeksu"),
    QStringLiteral("Zmiana %"),      QStringLiteral("Otw.portf. %"),
    QStringLiteral("Wart. obrotów"), QStringLiteral("Ilość spółek"),
    QStringLiteral("Wartość"),       QStringLiteral("Zysk"),
    QStringLiteral("Zysk %")};

// Two-line captions of the tool buttons: a line break between the words.
QString twoLines(const char* caption) {
    QString text = QString::fromUtf8(caption);
    // Example: "&Zakup\rakcji" becomes "&Zakup\nakcji", which the tool button shows on two lines.
    // fromUtf8 keeps the Polish letters of the captions.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Runs a list window modally with "Proszę czekać..." in the status bar while it loads.
template <typename Window> void RunDayList(TFormMain& main, ProgramState& state, QLabel* status) {
    // The text is set before the window is built, so it shows while the window loads. loadFinished
    // clears it as soon as the data is in, and the clear after exec covers a window closed before
    // loading finished.
    status->setText(QStringLiteral("Proszę czekać..."));
    // The window lives on the stack and is destroyed when exec returns.
    Window window(state, &main);
    QObject::connect(&window, &Window::loadFinished, status, &QLabel::clear);
    window.exec();
    status->clear();
}
} // namespace

// Three timers: Timer drives the periodic refresh (its interval comes from the settings),
// TimerAlert drives the alert checks every 5 seconds, and TimerUpDate is a single-shot timer for
// one update check 2 seconds after it is started.
TFormMain::TFormMain(ProgramState& state, QWidget* parent) : QMainWindow(parent), State(state) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Brenvo Tarvelio"));
    setWindowIcon(QIcon(pictures::ProgramPicture(64)));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    TimerAlert = new QTimer(this);
    TimerAlert->setObjectName(QStringLiteral("TimerAlert"));
    TimerUpDate = new QTimer(this);
    TimerUpDate->setObjectName(QStringLiteral("TimerUpDate"));
    TimerUpDate->setSingleShot(true);
    TimerUpDate->setInterval(2000);
    TimerAlert->setInterval(5000);
    // buildUi runs first: askDataSource writes its answer into L_Dane, which buildStatusBar
    // creates.
    buildUi();
    askDataSource();
    connect(Timer, &QTimer::timeout, this, &TFormMain::TimerTimer);
    // The purchase and sale dialogs are built once and reused. SetRow fills them with the selected
    // quote before each exec.
    FormPurchase = new TFormPurchase(State, this);
    FormSale = new TFormSale(State, this);
    // The dialogs and the other windows change the state; the lists follow.
    connect(&State, &ProgramState::dataChanged, this, &TFormMain::rebuildView);
    // A changed list of portfolios refills the menu and the chooser, then recomputes which
    // portfolio commands are allowed.
    connect(&State, &ProgramState::walletsChanged, this, [this] {
        RebuildPortfolios();
        setWalletCommands();
    });
    connect(&State, &ProgramState::walletChosen, this, &TFormMain::onWalletChosen);
}

TFormMain::~TFormMain() {
    // The responder captures this, so it is cleared before the window's members go away.
    platform::setNoticeResponder({});
    FormDestroy();
}

QAction* TFormMain::action(const QString& name) const {
    // Looked up by object name among all children; returns null when there is no such action.
    return findChild<QAction*>(name);
}

QToolButton* TFormMain::button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

// The commands of the window, one row each: object name, caption, shortcut and handler. The
// menus, the tool bars, the list popups and the tray menu are laid out from these rows; a
// command is reached by its object name only where a layout names it, and an unknown name
// stops the program at once (every window test builds the window).
struct TFormMain::CommandRow {
    const char* menu; // object name of the menu it appears in; nullptr: a popup's own entry
    const char* name; // nullptr: a separator
    const char* caption;
    // An empty string means no shortcut.
    const char* shortcut;
    // Null for separator rows. addCommand disables a named row that has no handler.
    void (TFormMain::*handler)();
};

const std::vector<TFormMain::CommandRow>& TFormMain::commandTable() {
    using F = TFormMain;
    // Built on the first call and kept. Each menu gets its rows in table order, so moving a row
    // moves its entry.
    static const std::vector<CommandRow> rows = {
        {"Plik1", "Zapisdanych1", "&Zapis danych do pliku...", "", &F::Zapisdanych1Click},
        {"Plik1", "Odczytdanych1", "&Odczyt danych z pliku...", "", &F::Odczytdanych1Click},
        {"Plik1", "Przywrkopi1", "Przywróć &kopię...", "", &F::Przywrkopi1Click},
        {"Plik1", nullptr, nullptr, nullptr, nullptr},
        // Ctrl+P belongs to "&Ustawienia...", which comes first in this menu.
        {"Plik1", "Ustawienia1", "&Ustawienia...", "Ctrl+P", &F::Ustawienia1Click},
        {"Plik1", nullptr, nullptr, nullptr, nullptr},
        {"Plik1", "Eksportuj", "&Eksportuj...", "Ctrl+E", &F::EksportujClick},
        {"Plik1", "Drukuj", "&Drukuj...", "", &F::DrukujClick},
        {"Plik1", "Podgldwydruku1", "&Podgląd wydruku...", "", &F::Podgldwydruku1Click},
        {"Plik1", nullptr, nullptr, nullptr, nullptr},
        {"Plik1", "Zakocz1", "&Zakończ", "Alt+F4", &F::Zakocz1Click},

        {"Dane1", "Odwie1", "&Odśwież", "F5", &F::TimerTimer},

        {"Transakcje1", "Kupudziay1", "&Kup udziały zaznaczonej spółki...", "",
         &F::ToolButton2Click},
        {"Transakcje1", "Sprzedajudziay1", "&Sprzedaj udziały zaznaczonej spółki...", "Del",
         &F::ToolButton3Click},
        {"Transakcje1", "Edycjatransakcjizakupu1", "&Edycja transakcji zakupu...", "F2",
         &F::ToolButton4Click},
        {"Transakcje1", nullptr, nullptr, nullptr, nullptr},
        {"Transakcje1", "Zlecenia1", "&Zlecenia...", "", &F::ZleceniaClick},
        {"Transakcje1", "Historiatransakcji1", "&Historia transakcji...", "",
         &F::SpeedButton20Click},
        {"Transakcje1", "Pit381", "&Rozliczenie roczne PIT-38 (symulacja)...", "", &F::Pit381Click},
        {"Transakcje1", "Wynikiportfela1", "&Wyniki portfela...", "", &F::Wynikiportfela1Click},
        {"Transakcje1", "Kalkulatorpotencjalnychzyskw1", "&Kalkulator potencjalnych zysków...",
         "Ctrl+K", &F::SpeedButton18Click},
        {"Transakcje1", nullptr, nullptr, nullptr, nullptr},
        // Ctrl+W belongs to "&Pokaż wykres...", which comes first in the menu bar.
        {"Transakcje1", "Pokawykres1", "&Pokaż wykres...", "Ctrl+W", &F::ToolButton5Click},
        {"Transakcje1", "Przebieginwestycji1", "Przebie&g inwestycji...", "Ctrl+G",
         &F::Przebieginwestycji1Click},
        {"Transakcje1", nullptr, nullptr, nullptr, nullptr},
        {"Transakcje1", "Ustawalert1", "Ustaw &alert dla zaznaczonej spółki...", "Ctrl+L",
         &F::Ustawalert1Click},
        {"Transakcje1", "Usualert1", "&Usuń alert...", "Ctrl+U", &F::Usualert1Click},

        {"Portfele1", "Utwrznowyportfel1", "&Utwórz nowy portfel...", "", &F::SpeedButton7Click},
        {"Portfele1", "Edytujbiecyportfel1", "&Edytuj bieżący portfel...", "",
         &F::SpeedButton19Click},
        {"Portfele1", "Zlikwidujbiecyportfel1", "&Zlikwiduj bieżący portfel...", "",
         &F::SpeedButton8Click},
        {"Portfele1", nullptr, nullptr, nullptr, nullptr},

        {"Narzdzia1", "Notowaniaarchiwalne1", "&Notowania archiwalne...", "",
         &F::ToolButton11Click},
        {"Narzdzia1", "KursywalutNBP1", "Kursy &walut NBP...", "", &F::KursywalutNBP1Click},
        {"Narzdzia1", "Strukturaportfela1", "&Struktura portfela...", "Ctrl+S",
         &F::Strukturaportfela1Click},

        {"Pomoc1", "Spistreci1", "&Spis treści...", "F1", &F::ToolButton9Click},
        {"Pomoc1", "Poradadnia1", "Po&rada dnia...", "", &F::Poradadnia1Click},
        {"Pomoc1", "Dnibezsesji1", "Dni &bez sesji giełdowych...", "", &F::L_SesjaClick},
        {"Pomoc1", nullptr, nullptr, nullptr, nullptr},
        {"Pomoc1", "Aktualizacjaprogramu1", "&Aktualizacja programu...", "",
         &F::Aktualizacjaprogramu1Click},
        {"Pomoc1", "Historiazmian1", "Historia zmian w programie...", "", &F::Historiazmian1Click},
        {"Pomoc1", nullptr, nullptr, nullptr, nullptr},
        {"Pomoc1", "Stronawww1", "Strona &www producenta programu...", "", &F::Stronawww1Click},
        {"Pomoc1", "Zgobd1", "Zgłoś błąd...", "", &F::Zgobd1Click},
        {"Pomoc1", "Zasugerujnowopcj1", "Zasugeruj nową opcję...", "", &F::Zasugerujnowopcj1Click},
        {"Pomoc1", nullptr, nullptr, nullptr, nullptr},
        {"Pomoc1", "Oprogramie1", "&O programie...", "Ctrl+A", &F::Oprogramie1Click},

        // The popups' and the tray's own entries.
        {"PopupMenu1", "Kalklulatorpotencjalnychzyskw1", "Kalklulator potencjalnych &zysków...", "",
         &F::SpeedButton18Click},
        {"PopupMenu1", "Pokawykreszaznaczonejspki1", "Pokaż &wykres zaznaczonej spółki...", "",
         &F::ToolButton5Click},
        {"PopupMenu2", "Iddonotowania1", "Idź do &notowania zaznaczonego indeksu...", "",
         &F::ListView1DblClick},
        {"PopupMenu2", "Pokawykreszaznaczonegoindeksu1", "Pokaż &wykres zaznaczonego indeksu...",
         "", &F::ToolButton5Click},
        {"PopupMenuTray", "Pokaokno1", "Pokaż okno aplikacji Brenvo Tarvelio", "",
         &F::TrayIconClick},
        {"PopupMenuTray", nullptr, nullptr, nullptr, nullptr},
        {"PopupMenuTray", "TrayHistoria", "Historia transakcji", "", &F::SpeedButton20Click},
        {"PopupMenuTray", "TrayArchiwum", "Notowania archiwalne", "", &F::ToolButton11Click},
        {"PopupMenuTray", nullptr, nullptr, nullptr, nullptr},
        {"PopupMenuTray", "TrayPomoc", "Pomoc", "", &F::ToolButton9Click},
        {"PopupMenuTray", nullptr, nullptr, nullptr, nullptr},
        {"PopupMenuTray", "TrayZakoncz", "Zakończ działanie aplikacji", "", &F::Zakocz1Click},
    };
    return rows;
}

QAction* TFormMain::requireAction(const char* name) const {
    // qFatal aborts: an unknown name given to addShared stops the program while buildUi runs.
    QAction* a = action(QString::fromLatin1(name));
    if (!a)
        qFatal("No command named %s", name);
    return a;
}

QAction* TFormMain::makeCommand(QMenu* menu, const char* name, const char* caption,
                                const char* shortcut) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    // ApplicationShortcut makes the key work while any window of the program has focus.
    // WhenNoDialog then drops it while a modal dialog is open.
    if (shortcut && *shortcut) {
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    // The action is parented to the window, not the menu, so it lives as long as the window and
    // addShared can place it in other menus too.
    menu->addAction(a);
    return a;
}

QAction* TFormMain::addCommand(QMenu* menu, const CommandRow& row) {
    QAction* a = makeCommand(menu, row.name, row.caption, row.shortcut);
    // A command without its handler is shown disabled, never as a silent no-op.
    if (row.handler)
        connect(a, &QAction::triggered, this,
                WhenNoDialog([this, h = row.handler] { (this->*h)(); }));
    else
        a->setEnabled(false);
    return a;
}

void TFormMain::addCommands(QMenu* menu) {
    for (const CommandRow& row : commandTable()) {
        // A menu takes only the rows whose menu field equals its object name, so the name must be
        // set before this call.
        if (menu->objectName() != QLatin1String(row.menu))
            continue;
        if (row.name)
            addCommand(menu, row);
        else
            menu->addSeparator();
    }
}

// Adds actions that addCommands already made for other menus. The same QAction then appears in
// both places, so enabling or disabling it changes every place at once. A nullptr entry adds a
// separator.
void TFormMain::addShared(QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (name)
            menu->addAction(requireAction(name));
        else
            menu->addSeparator();
    }
}

QToolButton* TFormMain::addToolButton(QWidget* bar, const QString& name, const QString& caption,
                                      const QIcon& icon, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(28, 28));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(74);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    // Only a tool bar gets the button added. Any other parent just owns it, and the caller places
    // it.
    if (auto* tb = qobject_cast<QToolBar*>(bar))
        tb->addWidget(b);
    return b;
}

void TFormMain::buildUi() {
    // Menus and tool bars come first: the later steps look their actions and buttons up by object
    // name.
    buildMenus();
    buildToolBars();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);

    // Alignment of the columns: names left, short name centred, numbers right.
    QList<Qt::Alignment> companyAlignment, indexAlignment;
    // Example: the name column and every column from the lot id onwards are left-aligned, the
    // short name is centred, and prices, volumes and percentages are right-aligned.
    for (int c = 0; c < views::CompanyColumnCount; ++c)
        companyAlignment.push_back(((c == views::CName || c >= views::CId) ? Qt::AlignLeft
                                    : c == views::CShort                   ? Qt::AlignHCenter
                                                                           : Qt::AlignRight) |
                                   Qt::AlignVCenter);
    for (int c = 0; c < views::IndexColumnCount; ++c)
        indexAlignment.push_back((c == views::IName ? Qt::AlignLeft : Qt::AlignRight) |
                                 Qt::AlignVCenter);
    FCompanyModel = new TQuoteModel(CompanyCaptions, companyAlignment, this);
    FIndexModel = new TQuoteModel(IndexCaptions, indexAlignment, this);
    // The full column names serve as header tool tips for the short captions.
    FCompanyModel->setToolTips(MainSettings::CompanyColumnNames());
    FIndexModel->setToolTips(MainSettings::IndexColumnNames());
    ListView = new TTableView(central);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(FCompanyModel);
    // The default widths are converted from the settings' array into a QList. The sample texts
    // give the widths a column's content needs.
    ListView->setColumnDefaults(QList<int>(MainSettings::DefaultCompanyWidths.begin(),
                                           MainSettings::DefaultCompanyWidths.end()),
                                MainSettings::CompanyColumnSamples());
    ui::SetGainColumns(ListView, {views::CChange, views::CProfit, views::CProfitPercent});
    ListView1 = new TTableView(central);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(FIndexModel);
    ui::SetGainColumns(
        ListView1, {views::IChange, views::IOpenPortfolio, views::IProfit, views::IProfitPercent});
    ListView1->setColumnDefaults(QList<int>(MainSettings::DefaultIndexWidths.begin(),
                                            MainSettings::DefaultIndexWidths.end()),
                                 MainSettings::IndexColumnSamples());
    // Both models share the same set of row icons.
    for (TQuoteModel* model : {FCompanyModel, FIndexModel})
        model->setImages(pictures::RowIcons());
    for (TTableView* list : {ListView, ListView1}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // Draws grid lines between cells and keeps the selection in the palette's highlight
        // colours.
        list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid "
                                           "palette(midlight); border-bottom: 1px solid "
                                           "palette(midlight); padding: 1px 0px; }"
                                           "QTreeView::item:selected { background: "
                                           "palette(highlight); color: "
                                           "palette(highlighted-text); }"));
        // The stored column widths were made for an 8-point list font: the quotes fit them.
        QFont font = list->font();
        // min keeps a smaller font as it is and caps a larger one at 8 points.
        font.setPointSizeF(std::min(font.pointSizeF(), 8.0));
        list->setFont(font);
        list->header()->setFont(font);
    }
    layout->addWidget(buildChooser(central));
    Lists = new QStackedWidget(central);
    // ListView (companies) and ListView1 (indices) share one place. showList switches between them
    // by widget.
    Lists->addWidget(ListView);
    Lists->addWidget(ListView1);
    layout->addWidget(Lists);
    setCentralWidget(central);

    // connectCommands needs the status labels, the chooser and the models built by the earlier
    // steps. DropRepeatedMnemonics runs last, so it sees every menu entry and button.
    buildStatusBar();
    buildTray();
    buildPopups();
    connectCommands();
    ui::DropRepeatedMnemonics(this);
}

void TFormMain::buildMenus() {
    QMenuBar* bar = menuBar();
    auto addMenu = [&](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // addMenu sets the object name that addCommands filters the table by.
    addCommands(addMenu("Plik1", "&Plik"));

    // "&Dane": the views (each entry carries its view number), the two sort menus (each entry
    // its column), refresh.
    QMenu* data = addMenu("Dane1", "&Dane");
    const struct {
        const char* name;
        const char* caption;
        int tag;
        const char* key;
    } views[] = {
        {"IndeksyGPW1", "&Indeksy GPW", 0, ""}, {"WIG20", "WIG&20", 1, ""},
        {"WIG301", "WIG&30", 24, ""},           {"mWIG401", "mWIG&40", 2, ""},
        {"sWIG801", "sWIG&80", 3, ""},          {"WIG1", "&WIG", 4, ""},
        {"NewConnect1", "&NewConnect", 51, ""}, {"Mojeinwestycje1", "M&oje inwestycje", 14, "F11"},
    };
    // Each entry carries its view number in its data. Of these entries, only M&oje inwestycje has
    // a key (F11).
    for (const auto& v : views) {
        QAction* a = makeCommand(data, v.name, v.caption, v.key);
        a->setData(v.tag);
        connect(a, &QAction::triggered, this,
                WhenNoDialog([this, view = v.tag] { WIG20Click(view); }));
    }
    data->addSeparator();
    // Two sort menus share one caption. showList keeps only the one of the shown list visible, and
    // ShownList tells the lists apart by that visibility.
    Sortowanie1 = data->addMenu(QStringLiteral("Sort&owanie"));
    Sortowanie1->setObjectName(QStringLiteral("Sortowanie1"));
    // The menu actions get object names, so they can be found like the other commands.
    Sortowanie1->menuAction()->setObjectName(QStringLiteral("Sortowanie1Item"));
    // The position of a caption is the column passed to ListView1ColumnClick.
    const char* indexSorts[] = {"Nazwa indeksu", "Czas ost.publ.", "TWI",     "Wartość", "Zmiana %",
                                "Otw.portf. %",  "Ilość",          "Wartość", "Zysk",    "Zysk %"};
    Sortowanie2 = data->addMenu(QStringLiteral("Sort&owanie"));
    Sortowanie2->setObjectName(QStringLiteral("Sortowanie2"));
    Sortowanie2->menuAction()->setObjectName(QStringLiteral("Sortowanie2Item"));
    // The position of a caption is the column passed to ListViewColumnClick.
    const char* companySorts[] = {"&Nazwa",
                                  "&Skrót",
                                  "&Czas ostatniej transakcji",
                                  "&TKO",
                                  "Kurs o&dniesienia",
                                  "Kurs &otwarcia",
                                  "Kurs &minimalny",
                                  "Kurs &maksymalny",
                                  "&Kurs ostatni",
                                  "&Zmiana procentowa",
                                  "&Wolumen ostatniej transakcji",
                                  "Wo&lumen obrotów skumulowany",
                                  "Wartość ob&rotów skumulowana",
                                  "C&zas transakcji",
                                  "&Ilość papierów wartościowych",
                                  "Wartość &papierów wartościowych",
                                  "Z&ysk nominalny",
                                  "Zysk proc&entowy",
                                  "&Portfel"};
    auto addSorts = [this](QMenu* menu, const char* prefix, const auto& captions,
                           void (TFormMain::*sort)(int)) {
        int column = 0;
        for (const char* caption : captions) {
            // Example: the index entries are named SortIndex0 to SortIndex9 and the company
            // entries Sort0 to Sort18, one per caption.
            const QByteArray name = prefix + QByteArray::number(column);
            QAction* a = makeCommand(menu, name.constData(), caption, "");
            a->setData(column);
            connect(a, &QAction::triggered, this,
                    WhenNoDialog([this, sort, column] { (this->*sort)(column); }));
            ++column;
        }
    };
    addSorts(Sortowanie1, "SortIndex", indexSorts, &TFormMain::ListView1ColumnClick);
    addSorts(Sortowanie2, "Sort", companySorts, &TFormMain::ListViewColumnClick);
    data->addSeparator();
    // After the sort menus come the table's own Dane1 rows, which hold the refresh command.
    addCommands(data);

    addCommands(addMenu("Transakcje1", "&Transakcje"));
    // The menu is kept: RebuildPortfolios appends one entry per portfolio after its table rows and
    // removes them again.
    PortfolioMenu = addMenu("Portfele1", "Po&rtfele");
    addCommands(PortfolioMenu);
    addCommands(addMenu("Narzdzia1", "&Narzędzia"));
    addCommands(addMenu("Pomoc1", "Pomo&c"));
}

void TFormMain::buildToolBars() {
    QToolBar* tools = addToolBar(QStringLiteral("Polecenia"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setIconSize(QSize(28, 28));
    using pictures::Tool;
    const struct {
        const char* name;
        const char* caption;
        Tool tool;
        void (TFormMain::*handler)();
        bool separatorAfter;
    } buttons[] = {
        {"ToolButton2", "&Zakup\rakcji", Tool::Buy, &TFormMain::ToolButton2Click, false},
        {"ToolButton3", "&Sprzedaż\rakcji", Tool::Sell, &TFormMain::ToolButton3Click, false},
        {"ToolButton4", "&Edycja\rtransakcji", Tool::EditTransaction, &TFormMain::ToolButton4Click,
         false},
        {"SpeedButton18", "Ka&lkulator\rzysków", Tool::Calculator, &TFormMain::SpeedButton18Click,
         false},
        {"ToolButton5", "&Wykres\rspółki", Tool::Chart, &TFormMain::ToolButton5Click, true},
        {"ToolButtonZlecenia", "Zle&cenia", Tool::EditTransaction, &TFormMain::ZleceniaClick,
         false},
        {"SpeedButton20", "&Historia\rtransakcji", Tool::History, &TFormMain::SpeedButton20Click,
         false},
        {"ToolButton11", "Notowania\r&archiwalne", Tool::Archive, &TFormMain::ToolButton11Click,
         true},
        {"SpeedButton7", "&Utwórz\rportfel", Tool::NewWallet, &TFormMain::SpeedButton7Click, false},
        {"SpeedButton19", "&Edytuj\rportfel", Tool::EditWallet, &TFormMain::SpeedButton19Click,
         false},
        {"SpeedButton8", "&Zlikwiduj\rportfel", Tool::DeleteWallet, &TFormMain::SpeedButton8Click,
         true},
        {"ToolButton8", "&Ustawienia\rprogramu", Tool::Settings, &TFormMain::Ustawienia1Click,
         false},
        {"ToolButton9", "System\r&pomocy", Tool::Help, &TFormMain::ToolButton9Click, false},
    };
    for (const auto& b : buttons) {
        QToolButton* button = addToolButton(tools, QString::fromLatin1(b.name), twoLines(b.caption),
                                            pictures::ToolIcon(b.tool));
        // Like the menu commands, a tool button does nothing while a modal dialog is open.
        connect(button, &QToolButton::clicked, this,
                WhenNoDialog([this, h = b.handler] { (this->*h)(); }));
        if (b.separatorAfter)
            tools->addSeparator();
    }
    // The break puts the view bar on its own row below the command bar.
    addToolBarBreak();

    // The view buttons carry their view number.
    QToolBar* views = addToolBar(QStringLiteral("Widoki"));
    views->setObjectName(QStringLiteral("ToolBar2"));
    views->setMovable(false);
    const struct {
        const char* name;
        const char* caption;
        Tool tool;
        int tag;
        const char* hint;
    } indexButtons[] = {
        {"SB_Indeksy", "Indeksy GPW", Tool::Indices, 0, "Spis wszystkich indeksów giełdowych GPW"},
        {"SB_WIG20", "WIG20", Tool::Wig20, 1,
         "Indeks 20 największych i najpłynniejszych spółek giełdowych"},
        {"SB_WIG30", "WIG30", Tool::Wig30, 24,
         "Indeks 30 największych i najpłynniejszych spółek giełdowych"},
        {"SB_MWIG40", "mWIG40", Tool::MWig40, 2, "Indeks 40 średnich spółek giełdowych "},
        {"SB_SWIG80", "sWIG80", Tool::SWig80, 3, "Indeks 80 małych spółek giełdowych"},
        {"SB_WIG", "WIG", Tool::Wig, 4, "Indeks spółek giełdowych "},
        {"SB_NewConnect", "NewConnect", Tool::NewConnect, 51, "Alternatywny rynek akcji GPW"},
        {"SB_MojeInwestycje", "Moje inwestycje", Tool::MyInvestments, 14,
         "Lista wszystkich inwestycji dla wybranego portfela"},
    };
    for (const auto& b : indexButtons) {
        QToolButton* tb =
            addToolButton(views, QString::fromLatin1(b.name), QString::fromUtf8(b.caption),
                          pictures::ToolIcon(b.tool), QString::fromUtf8(b.hint));
        tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tb->setIconSize(QSize(20, 20));
        tb->setMinimumWidth(0);
        // Checkable and auto-exclusive: one view button is checked at a time. The "tag" property
        // holding the view number is what checkViewButton and connectCommands use to find the view
        // buttons.
        tb->setCheckable(true);
        tb->setAutoExclusive(true);
        tb->setProperty("tag", b.tag);
        // ToolButton14Click, not WIG20Click: a switch by a button also restarts the alert check.
        connect(tb, &QToolButton::clicked, this,
                WhenNoDialog([this, view = b.tag] { ToolButton14Click(view); }));
    }
}

QWidget* TFormMain::buildChooser(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QStringLiteral("Wybierz portfel:"), row);
    label->setObjectName(QStringLiteral("Label1"));
    ComboBox = new QComboBox(row);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    ComboBox->setToolTip(QStringLiteral("Kliknij aby rozwinąć listę i przejść do innego portfela"));
    ComboBox->setMinimumWidth(260);
    // The chooser grows with the longest portfolio name but stays at least 260 wide.
    ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(ComboBox);
    layout->addWidget(label);
    layout->addWidget(ComboBox);
    layout->addStretch(1);
    return row;
}

void TFormMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    auto makeLabel = [&](const char* name, int minWidth) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumWidth(minWidth);
        return label;
    };
    // The funds, value and profit give way on a narrow window, the profit last: each shows
    // its whole text as a tooltip while it is cut.
    auto makeStatusText = [&](const char* name) {
        auto* label = new TElidedLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    // L0, L1 and L2 receive the funds, value and profit texts from applyStatus.
    L0 = makeStatusText("L0");
    L1 = makeStatusText("L1");
    Image = makeLabel("Image", 16);
    L2 = makeStatusText("L2");
    ImageOpen = makeLabel("ImageOpen", 16);
    ImageOpen->setPixmap(pictures::SessionPicture(true));
    ImageClose = makeLabel("ImageClose", 16);
    ImageClose->setPixmap(pictures::SessionPicture(false));
    L_Sesja = makeLabel("L_Sesja", 0);
    L_Dane = makeLabel("L_Dane", 0);
    // The notices (a missing browser, printer...) give way to the funds and values too.
    L3 = makeStatusText("L3");
    // Hidden until the state's data is read-only. showState and rebuildView set its visibility.
    LOdczyt = makeLabel("LOdczyt", 0);
    LOdczyt->setText(QStringLiteral("Tylko do odczytu: zmiany nie są zapisywane"));
    LOdczyt->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    LOdczyt->hide();
    for (QLabel* l : {L0, L1, Image, L2, ImageOpen, ImageClose, L_Sesja, L_Dane, L3, LOdczyt})
        l->setContentsMargins(4, 0, 4, 0);
    // What the desktop lacks for a command (browser, tray, printer) is said once in L3.
    platform::ResetNotices();
    // What a command did (a trade, where an export went) stays there after the refresh it
    // causes, until another notice replaces it.
    platform::setNoticeResponder([this](const QString& text) {
        // The notice is also kept in FNotice, so showCompanies and showIndices can put it back
        // over "Proszę czekać..." once a refresh ends.
        FNotice = text;
        L3->setText(text);
        L3->setToolTip(text);
    });
    // The stretch factors 3, 3 and 2 share the left part among funds, value and profit. Permanent
    // widgets stay on the right.
    bar->addWidget(L0, 3);
    bar->addWidget(L1, 3);
    bar->addWidget(Image);
    bar->addWidget(L2, 2);
    bar->addPermanentWidget(ImageOpen);
    bar->addPermanentWidget(ImageClose);
    bar->addPermanentWidget(L_Sesja);
    bar->addPermanentWidget(L_Dane);
    bar->addPermanentWidget(L3);
    bar->addPermanentWidget(LOdczyt);
}

void TFormMain::buildTray() {
    TrayMenu = new QMenu(this);
    // The object name is set before addCommands, which picks the PopupMenuTray rows of the table.
    TrayMenu->setObjectName(QStringLiteral("PopupMenuTray"));
    addCommands(TrayMenu);
    TrayIcon = new QSystemTrayIcon(QIcon(pictures::ProgramPicture(32)), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Brenvo Tarvelio"));
    TrayIcon->setContextMenu(TrayMenu);
    connect(
        TrayIcon, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a click or double click shows the window; the context menu handles the right
            // button. As in WhenNoDialog, nothing happens while a modal dialog is open.
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                !QApplication::activeModalWidget())
                TrayIconClick();
        });
}

void TFormMain::buildPopups() {
    // Company list: the commands on the selected company, the portfolio commands, refresh.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Order of the company popup: the shared buy, sell and edit commands, then the popup's own
    // calculator and chart entries, then the shared course, alert, portfolio and refresh commands.
    addShared(PopupMenu1, {"Kupudziay1", "Sprzedajudziay1", "Edycjatransakcjizakupu1", nullptr});
    addCommands(PopupMenu1);
    addShared(PopupMenu1, {"Przebieginwestycji1", nullptr, "Ustawalert1", "Usualert1", nullptr,
                           "Utwrznowyportfel1", "Edytujbiecyportfel1", "Zlikwidujbiecyportfel1",
                           nullptr, "Odwie1"});

    // Index list: the index's own view, its chart, refresh.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    addCommands(PopupMenu2);
    addShared(PopupMenu2, {nullptr, "Odwie1"});

    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView->viewport()->mapToGlobal(at)); });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu2->popup(ListView1->viewport()->mapToGlobal(at));
    });
}

void TFormMain::connectCommands() {
    // Sorting by a click on a header.
    connect(ListView, &TTableView::headerClicked, this, &TFormMain::ListViewColumnClick);
    connect(ListView1, &TTableView::headerClicked, this, &TFormMain::ListView1ColumnClick);

    // The chooser and the lists.
    connect(ComboBox, &QComboBox::activated, this, &TFormMain::ComboBoxChange);
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMain::ListViewSelectItem);
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMain::ListView1SelectItem);
    // Resetting a model drops the selection without a selectionChanged.
    connect(FCompanyModel, &QAbstractItemModel::modelReset, this, &TFormMain::ListViewSelectItem);
    connect(FIndexModel, &QAbstractItemModel::modelReset, this, &TFormMain::ListView1SelectItem);
    connect(ListView, &QAbstractItemView::doubleClicked, this, &TFormMain::ListViewDblClick);
    connect(ListView1, &QAbstractItemView::doubleClicked, this, &TFormMain::ListView1DblClick);
    // The filter turns Enter on a list into its double-click command, and a click on a status
    // label into its dialog.
    ListView->installEventFilter(this);
    ListView1->installEventFilter(this);
    for (QLabel* label : {L0, L1, L2, Image, L_Sesja, ImageOpen, ImageClose})
        label->installEventFilter(this);

    connect(&State, &ProgramState::settingsChanged, this, &TFormMain::applySettings);
    connect(&State, &ProgramState::reloaded, this, [this] {
        // During FormCreate the state's reload is ignored, because FormCreate calls showState
        // itself once Load returns.
        if (!FLoading)
            showState();
    });
    // An installed copy is updated by the package manager, and a build without the publisher's
    // key cannot verify an update: no command, no timed check.
    const feed::UpdateOffer offer =
        feed::SelfUpdateOffer(QCoreApplication::applicationDirPath(), feed::BuildUpdateKey());
    // Without self-update, the menu entry stays visible but disabled, and its status tip says why.
    const bool selfUpdate = offer.offered;
    if (!selfUpdate) {
        QAction* update = action(QStringLiteral("Aktualizacjaprogramu1"));
        update->setEnabled(false);
        update->setStatusTip(offer.statusTip);
    }
    connect(TimerUpDate, &QTimer::timeout, this, [this, selfUpdate] {
        TimerUpDate->stop();
        // FDestroyed is checked so that no update check starts after the window has shut down.
        if (!FDestroyed && feed::AutomaticCheckRuns(State.Settings.Update, selfUpdate))
            UpdateCheck(false);
    });

    // Price alerts: the engine drives TimerAlert; a defined or removed alert rebuilds the rows
    // (their alert mark), and a view switch by the buttons restarts the check.
    FAlertCenter = new TAlertCenter(State, this, TimerAlert);
    FAlertCenter->setViewSource([this] { return Index; });
    connect(FAlertCenter, &TAlertCenter::alertsChanged, this, &TFormMain::rebuildView);
    // Only buttons carrying a "tag", which are the view buttons, restart the alert check. This
    // loop needs buildToolBars to have run.
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->property("tag").isValid())
            connect(b, &QToolButton::clicked, FAlertCenter, &TAlertCenter::restartSoon);
}

void TFormMain::Ustawalert1Click() {
    // Only in a company view with a selected row. A row without a readable last price passes 0 as
    // the price.
    if (const auto row = SelectedQuote(); row && Index > 0)
        FAlertCenter->setAlert(row->company, row->price.value_or(0));
}

void TFormMain::Usualert1Click() {
    if (const auto row = SelectedQuote(); row && Index > 0)
        FAlertCenter->removeAlert(row->company);
}

void TFormMain::Zakocz1Click() {
    // close leads to closeEvent, which calls FormDestroy.
    close();
}

void TFormMain::Zapisdanych1Click() {
    // State.Settings is brought up to date with the window's columns, view, sort and geometry
    // before the state is written.
    storeSettings();
    datafile::ExportCommand(State);
}

void TFormMain::Odczytdanych1Click() {
    // The settings are updated first here as well, so the import starts from the window as it is
    // now.
    storeSettings();
    datafile::ImportCommand(State);
}

void TFormMain::Przywrkopi1Click() {
    storeSettings();
    TFormBackups form(State, this);
    form.exec();
}

void TFormMain::Strukturaportfela1Click() {
    RunDayList<TFormStruct>(*this, State, L3);
}

void TFormMain::Aktualizacjaprogramu1Click() {
    UpdateCheck(true);
}

void TFormMain::FormCreate(bool withSender) {
    // FLoading stays set while Load runs, so the reloaded handler does not call showState a second
    // time.
    FLoading = true;
    State.Load();
    FLoading = false;
    if (withSender) {
        // The welcome window is created only once. FormActivate releases it at the first
        // activation.
        if (!FormularzPowitalny)
            FormularzPowitalny = std::make_unique<TFormularzPowitalny>();
        FormularzPowitalny->show();
    }
    showState();
}

void TFormMain::showState() {
    // A request still running for the old state is cancelled.
    FCall.cancel(); // a refresh of the previous state is of no use now
    // Blokada is set while the state is rebuilt. Refreshes asked for by signals during these
    // steps, such as the one from ChooseWallet, only set pending flags, which are dropped later in
    // this method.
    Blokada = true;
    Data.clear();
    Data1.clear();
    FCompanyModel->setRows({});
    FIndexModel->setRows({});
    // After the clear, neither list's answer is held.
    FHeld = Held::Unknown;
    readSettings();
    RebuildPortfolios();
    const int position = State.Settings.Wallet;
    // A stored position past the end of the list gives -1: no item is chosen, and WalletNumber
    // then yields 0.
    ComboBox->setCurrentIndex(position < ComboBox->count() ? position : -1);
    State.ChooseWallet(WalletNumber());
    // The pending requests from the steps above are dropped: the single TimerTimer call below
    // fetches the current view.
    FPendingFetch = FPendingRebuild = false;
    L0->setText(QStringLiteral("Środki dostępne na zakup akcji: ") +
                views::Amount(State.Available()));
    LOdczyt->setVisible(State.DataBase().readOnly());
    Blokada = false;
    // The checked view button is made to match Index before the first fetch.
    checkViewButton();
    TimerTimer();
    SetTheme(Theme);
}

void TFormMain::readSettings() {
    const MainSettings& settings = State.Settings;
    // The widths are applied first, so the header length used for a new window's width is the sum
    // of the stored widths.
    applyColumnWidths();
    // Also on a re-initialisation: the window goes where the settings now say. At the first
    // start it opens wide enough for every column of the lists, in the middle of the screen.
    if (settings.Placed)
        ui::RestoreGeometry(this,
                            QRect(settings.Left, settings.Top, settings.Width, settings.Height));
    else
        ui::PlaceNewWindow(this, QSize(ListView->header()->length() +
                                           ListView->verticalScrollBar()->sizeHint().width() +
                                           2 * ListView->frameWidth() + 16,
                                       settings.Height));
    if (settings.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Only before the first show, so an open window is never moved by a re-initialisation.
    if (!isVisible())
        ui::KeepFrameOnScreen(this);
    // A view or sort column that no list has (a damaged file) gives the default.
    Index = views::IsView(settings.TabSet) ? settings.TabSet : views::DefaultView;
    // Example: a stored sort of -1, or one equal to CompanyColumnCount, falls back to column 0.
    Sort = settings.Sort >= 0 && settings.Sort < views::CompanyColumnCount ? settings.Sort : 0;
    SortIndex = settings.SortIndex >= 0 && settings.SortIndex < views::IndexColumnCount
                    ? settings.SortIndex
                    : 0;
    Direction1 = settings.Direction1;
    Direction2 = settings.Direction2;
    Theme = settings.Theme;
    // A frequency of 0 or less gives 300000 ms, five minutes.
    Timer->setInterval(settings.Frequency > 0 ? settings.Frequency : 300000);
    if (settings.AutoRefresh)
        Timer->start();
    else
        Timer->stop();
    // Before the first activation the tray is left to FormActivate, which also reports a desktop
    // without a tray.
    if (FActivated)
        TrayIcon->setVisible(settings.ToTrayIcon && QSystemTrayIcon::isSystemTrayAvailable());
}

// Unlike readSettings, this keeps the window's geometry, view and sort. It applies only the
// columns, theme, tray and automatic refresh, then rebuilds the shown list.
void TFormMain::applySettings() {
    applyColumnWidths();
    SetTheme(State.Settings.Theme);
    TrayIcon->setVisible(State.Settings.ToTrayIcon && QSystemTrayIcon::isSystemTrayAvailable());
    if (State.Settings.AutoRefresh)
        Timer->start();
    else
        Timer->stop();
    rebuildView();
}

void TFormMain::applyColumnWidths() {
    for (int c = 0; c < MainSettings::CompanyColumns; ++c)
        ListView->setColumnWidthOrHide(c, State.Settings.Column[c]);
    for (int c = 0; c < MainSettings::IndexColumns; ++c)
        ListView1->setColumnWidthOrHide(c, State.Settings.ColumnIndex[c]);
}

void TFormMain::RebuildPortfolios() {
    for (QAction* a : FPortfolioActions) {
        PortfolioMenu->removeAction(a);
        // The name is cleared, so action() and findChild no longer find the action before
        // deleteLater removes it.
        a->setObjectName(QString()); // gone from the menu now, deleted once control returns
        a->deleteLater();
    }
    FPortfolioActions.clear();
    auto addEntry = [this](const QString& caption, int number) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QStringLiteral("Portfel%1").arg(number));
        a->setData(number);
        PortfolioMenu->addAction(a);
        FPortfolioActions << a;
        return a;
    };
    // The blocker keeps the clear and the refill from emitting the chooser's signals.
    const QSignalBlocker block(ComboBox);
    ComboBox->clear();
    // "All portfolios" takes position 0 with number 0. WalletNumber treats position 0 as number 0.
    QAction* all = addEntry(views::AllWallets(), 0);
    all->setObjectName(QStringLiteral("Mojewszystkieinwestycje1"));
    connect(all, &QAction::triggered, this,
            WhenNoDialog([this] { Mojewszystkieinwestycje1Click(); }));
    ComboBox->addItem(views::AllWallets(), 0);
    // Each item carries its portfolio's number: a portfolio without a name is not offered, so
    // positions and numbers may differ.
    for (const ProgramState::WalletEntry& wallet : State.Wallets()) {
        connect(addEntry(wallet.name, wallet.number), &QAction::triggered, this,
                WhenNoDialog([this, n = wallet.number] { SubMenuChange(n); }));
        ComboBox->addItem(wallet.name, wallet.number);
    }
    // The chosen portfolio stays chosen when the list changes around it.
    if (State.Wallet() > 0)
        ComboBox->setCurrentIndex(ComboBox->findData(State.Wallet()));
}

void TFormMain::FormActivate() {
    // Runs once, at the first activation. event() queues the call.
    if (FActivated)
        return;
    FActivated = true;
    // Sets the session indicator at the start. Afterwards finishRefresh updates it after each
    // refresh.
    SprawdzSesje();
    FormularzPowitalny.reset();
    if (State.Settings.ToTrayIcon && QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
    else if (State.Settings.ToTrayIcon)
        platform::NoticeMissing(QStringLiteral("tray"),
                                QStringLiteral("Pulpit nie ma obszaru powiadomień: ikona programu "
                                               "i dymki alertów nie będą widoczne."));
    // The alert checks start only once the window has been activated.
    TimerAlert->start();
    // The tip of the day does not hold the program up: it stays open beside the window. The
    // timed update question waits until it has closed, so that it never lands on it.
    if (State.Settings.Hint) {
        auto* hint = new TFormHint(State, this);
        hint->setAttribute(Qt::WA_DeleteOnClose);
        // WA_DeleteOnClose makes closing the tip destroy it, and its destroyed signal starts
        // TimerUpDate, so the update question comes 2 seconds after the tip has gone.
        connect(hint, &QObject::destroyed, TimerUpDate, qOverload<>(&QTimer::start));
        hint->show();
    } else {
        TimerUpDate->start();
    }
}

void TFormMain::storeSettings() {
    MainSettings& settings = State.Settings;
    // The widths are read back in the form applyColumnWidths applies them.
    for (int c = 0; c < MainSettings::CompanyColumns; ++c)
        settings.Column[c] = ListView->columnWidthOrZero(c);
    for (int c = 0; c < MainSettings::IndexColumns; ++c)
        settings.ColumnIndex[c] = ListView1->columnWidthOrZero(c);
    settings.Frequency = Timer->interval();
    settings.TabSet = Index;
    settings.Sort = Sort;
    settings.SortIndex = SortIndex;
    settings.Direction1 = Direction1;
    settings.Direction2 = Direction2;
    const QRect g = ui::StoredGeometry(this);
    settings.Left = g.x();
    settings.Top = g.y();
    settings.Width = g.width();
    settings.Height = g.height();
    settings.Maximized = isMaximized();
    // The chooser's position, not the portfolio number, is stored. showState restores that
    // position.
    settings.Wallet = ComboBox->currentIndex();
    // A desktop without a tray keeps the option as it was chosen.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        settings.ToTrayIcon = TrayIcon->isVisible();
    settings.Theme = Theme;
    // Landscape is stored as 0, any other orientation as 1.
    settings.Orientation = CurrentPrinterOrientation() == QPageLayout::Landscape ? 0 : 1;
}

void TFormMain::FormDestroy() {
    // closeEvent and the destructor both call this method; the second call returns at once.
    if (FDestroyed)
        return;
    FDestroyed = true;
    FCall.cancel();
    Timer->stop();
    TimerAlert->stop();
    TimerUpDate->stop();
    // Net is cleared by UpdateCheck before the updater starts, and then the window's settings are
    // not copied. Nothing is copied before the state has been loaded either.
    if (State.Net && State.loaded())
        storeSettings();
    State.Shutdown(); // writes the settings (while Net is set) and the record files
    Data.clear();
    Data1.clear();
    // The tray icon is hidden so that it does not outlive the window.
    TrayIcon->hide();
}

void TFormMain::SetTheme(int AIndex) {
    Theme = AIndex;
    themes::Apply(AIndex);
}

void TFormMain::TimerTimer() {
    // Both the timer and the F5 command land here, so a tick during a refresh is simply skipped.
    if (Blokada)
        return; // a refresh is running; the next tick tries again
    // A view of 0 or less shows the index list and fetches it. A positive view shows the company
    // list and fetches that view.
    if (Index <= 0) {
        showList(true);
        GetData1(true);
    } else {
        showList(false);
        GetData(Index);
    }
}

void TFormMain::showList(bool indexList) {
    // The cast gives both operands of the conditional the same type.
    Lists->setCurrentWidget(indexList ? static_cast<QWidget*>(ListView1) : ListView);
    // Only the sort menu of the shown list is visible, and ShownList relies on that.
    Sortowanie1->menuAction()->setVisible(indexList);
    Sortowanie2->menuAction()->setVisible(!indexList);
}

void TFormMain::SprawdzSesje() {
    const bool open = platform::SessionOpen(platform::Now());
    L_Sesja->setText(views::SessionText(open));
    ImageOpen->setVisible(open);
    ImageClose->setVisible(!open);
}

views::WalletChoice TFormMain::Choice() const {
    return {ComboBox->currentIndex(), ComboBox->currentText()};
}

int TFormMain::WalletNumber() const {
    // Position 0 ("All portfolios") and -1 (nothing chosen) both give 0. Any other position gives
    // the number stored in its item.
    return ComboBox->currentIndex() > 0 ? ComboBox->currentData().toInt() : 0;
}

void TFormMain::applyStatus(const views::StatusTexts& texts) {
    FStatus = texts;
    L0->setText(texts.funds);
    L1->setText(texts.value);
    L2->setText(texts.profit);
    QPalette palette = L2->palette();
    // Negative profit is red, zero or positive is green. With zero profit the picture is removed
    // instead of being chosen.
    palette.setColor(QPalette::WindowText,
                     texts.profitSign < 0 ? QColor(255, 0, 0) : QColor(0, 128, 0));
    L2->setPalette(palette);
    if (texts.profitSign == 0)
        Image->clear();
    else
        Image->setPixmap(pictures::ProfitPicture(texts.profitSign > 0));
}

// A refresh starts unless one runs already; then it is done once the running one ends.
bool TFormMain::startRefresh(bool fetch) {
    if (Blokada) {
        (fetch ? FPendingFetch : FPendingRebuild) = true;
        return false;
    }
    Blokada = true;
    // The wait text replaces the notice. showCompanies and showIndices put FNotice back.
    L3->setText(QStringLiteral("Proszę czekać..."));
    return true;
}

void TFormMain::finishRefresh() {
    // Blokada is cleared before the queued follow-up, so that follow-up can start.
    Blokada = false;
    SprawdzSesje();
    emit refreshed();
    if (FPendingFetch || FPendingRebuild) {
        const bool fetch = FPendingFetch;
        FPendingFetch = FPendingRebuild = false;
        // A zero-time single shot runs the follow-up after the current answer handler has
        // returned, not inside it. FDestroyed covers a window closed in the meantime.
        QTimer::singleShot(0, this, [this, fetch] {
            if (FDestroyed)
                return;
            if (fetch)
                TimerTimer();
            else
                rebuildView();
        });
    }
}

void TFormMain::rebuildView() {
    // A save may have found the files changed by another program: no more writing from now.
    LOdczyt->setVisible(State.loaded() && State.DataBase().readOnly());
    // GetData1(false) and GetData(-1) rebuild from the answer already held, without a request,
    // unless that answer is of the other kind.
    if (Index <= 0)
        GetData1(false);
    else
        GetData(-1);
}

void TFormMain::fetchFailed() {
    platform::MessageBox(QStringLiteral("Nie można nawiązać połączenia z serwerem danych!"),
                         platform::Icon::Error);
    L3->setText(QStringLiteral("Błąd!"));
    // The label is asked again, so it follows a server that has been restarted with another
    // source.
    askDataSource(); // the server may have been started again with another source
}

void TFormMain::askDataSource() {
    feed::AskDataSource(this, [this](const feed::DataSourceLabel& label) {
        L_Dane->setText(label.text);
        L_Dane->setToolTip(label.toolTip);
    });
}

// Example: with the index answer held and a company view in Index, GetData(-1) becomes
// GetData(Index), which is a fetch instead of a rebuild.
void TFormMain::GetData(int TabIndex) {
    // Rebuilding from an index answer would read it as companies: fetch the view instead.
    if (TabIndex <= 0 && FHeld == Held::Indices && views::IsView(Index) && Index > 0)
        TabIndex = Index;
    // A positive TabIndex means a fetch. A refresh under way records the request and returns.
    if (!startRefresh(TabIndex > 0))
        return;
    if (TabIndex <= 0) {
        showCompanies(TabIndex);
        return;
    }
    // The query number is the view number minus one. The answer is handled in the callback and
    // cancelled through FCall.
    FCall = feed::GetAsync(feed::QuoteUrl(feed::CompanyListQuery(TabIndex - 1)), this,
                           [this, TabIndex](const feed::FetchResult& result) {
                               // A failed request shows the error and ends the refresh. The list
                               // keeps its rows.
                               if (!result.ok) {
                                   fetchFailed();
                                   finishRefresh();
                                   return;
                               }
                               const auto quotes = feed::ParseCompanies(
                                   feed::Normalise(result.text, State.Separator));
                               Data = views::CheckedCompanies(quotes);
                               FHeld = Held::Companies;
                               // Only the answer listing all companies replaces the state's
                               // company list.
                               if (TabIndex - 1 == feed::AllCompanies)
                                   State.SetCompanies(quotes);
                               showCompanies(TabIndex);
                           });
}

void TFormMain::showCompanies(int TabIndex) {
    const views::WalletChoice choice = Choice();
    // A rebuild from the answer held (after a trade or a portfolio switch) shows the current view.
    const int view = TabIndex > 0 ? TabIndex : Index;
    // "Moje inwestycje", whether fetched or current, limits the list to rows of held lots.
    const bool onlyHeld = view == views::MyInvestmentsView || Index == views::MyInvestmentsView;
    views::CompanyMerge merged = views::MergeLots(Data, State.OpenLots(), choice, onlyHeld);
    bool failed = false;
    // If sorting throws, the list keeps its previous rows, and L3 and the title show the error.
    try {
        views::SortRecords(merged.lines, views::CompanyColumnCount, Sort, Direction2,
                           views::IsCompanyTextColumn(Sort));
    } catch (const std::exception&) {
        failed = true;
    }
    if (!failed) {
        const auto rows = views::CompanyRows(
            merged.lines, choice, [this](const QString& name) { return State.HasAlert(name); });
        fillCompanyList(rows);
        // With a single portfolio chosen, its capital is reloaded before the funds text is built.
        if (choice.single())
            State.ReloadCapital();
        applyStatus(
            views::CompanyStatus(view, choice, State.Available(), merged.value, merged.profit));
        L3->setText(FNotice);
    } else {
        L3->setText(QStringLiteral("Błąd!"));
        setWindowTitle(views::Caption(-1));
    }
    // The title names the view only after a fetch. A rebuild keeps the title it has.
    if (TabIndex > 0)
        setWindowTitle(views::Caption(TabIndex));
    // The chart button's caption switches between company and index.
    button(QStringLiteral("ToolButton5"))->setText(QStringLiteral("&Wykres\nspółki"));
    setWalletCommands();
    ListViewSelectItem();
    // finishRefresh comes last, so a follow-up it starts sees the finished list.
    finishRefresh();
}

namespace {
// What identifies a row across a sort or a refresh: the company (or index) and the lot.
using RowKey = std::pair<QString, QString>;
RowKey KeyOf(const views::Row& row, int idColumn) {
    // The first cell (the name) and the lot id cell. With idColumn -1, as for the index list, only
    // the name counts.
    return {row.cells.value(0), idColumn >= 0 ? row.cells.value(idColumn) : QString()};
}
// Shows the rows; the selection follows what it selected: the row of the same company and
// lot, or nothing.
void FillList(TTableView* list, TQuoteModel* model, std::vector<views::Row> rows, int idColumn) {
    // The selected row is read before setRows replaces the rows.
    const views::Row* before = model->row(list->selectedRow());
    // The key is copied out while the old row can still be read.
    const std::optional<RowKey> key =
        before ? std::optional<RowKey>(KeyOf(*before, idColumn)) : std::nullopt;
    model->setRows(std::move(rows));
    int found = -1;
    // The first row with the same key wins. If no row matches, found stays -1.
    for (int k = 0; key && k < model->rowCount() && found < 0; ++k)
        if (KeyOf(*model->row(k), idColumn) == *key)
            found = k;
    list->selectRow(found);
}
} // namespace

void TFormMain::fillCompanyList(const std::vector<views::Row>& rows) {
    FillList(ListView, FCompanyModel, rows, views::CId);
    ShowSortArrow(ListView, Sort, Direction2);
}

void TFormMain::GetData1(bool refresh) {
    // Rebuilding from a company answer would read it as indices: fetch the indices instead.
    if (!refresh && FHeld == Held::Companies)
        refresh = true;
    if (!startRefresh(refresh))
        return;
    if (!refresh) {
        showIndices();
        return;
    }
    // A single failure handler is shared by both requests: error box, error title, end of refresh.
    auto failed = [this] {
        fetchFailed();
        setWindowTitle(views::Caption(-1));
        finishRefresh();
    };
    // The indices first, then every company for the holdings; a list whose request failed
    // keeps its previous content.
    FCall = feed::GetAsync(
        feed::QuoteUrl(feed::IndexListQuery()), this,
        [this, failed](const feed::FetchResult& indices) {
            if (!indices.ok)
                return failed();
            // Data holds the index answer and Data1 the list of all companies. Both go into the
            // holdings per index.
            Data = views::CheckedIndices(
                feed::ParseIndices(feed::Normalise(indices.text, State.Separator)));
            FHeld = Held::Indices;
            // The second request starts only after the first succeeds. FCall is replaced, so a
            // cancel reaches the request that is actually running.
            FCall = feed::GetAsync(feed::QuoteUrl(feed::CompanyListQuery(feed::AllCompanies)), this,
                                   [this, failed](const feed::FetchResult& companies) {
                                       if (!companies.ok)
                                           return failed();
                                       auto quotes = feed::ParseCompanies(
                                           feed::Normalise(companies.text, State.Separator));
                                       Data1 = views::CheckedCompanies(quotes);
                                       // The state's company list is updated with this answer too.
                                       State.SetCompanies(std::move(quotes));
                                       showIndices();
                                   });
        });
}

void TFormMain::showIndices() {
    const views::WalletChoice choice = Choice();
    views::IndexHoldings holdings;
    try {
        holdings = views::ComputeIndexHoldings(Data, Data1, State.OpenLots(), choice);
        views::SortRecords(holdings.lines, views::IndexColumnCount, SortIndex, Direction1,
                           views::IsIndexTextColumn(SortIndex));
    } catch (const std::exception&) {
        L3->setText(QStringLiteral("Błąd!"));
        setWindowTitle(views::Caption(-1));
        finishRefresh();
        return;
    }
    // The index list keeps its answer as processed and sorted: the next sort starts from it.
    Data = holdings.lines;
    fillIndexList(views::ShownIndexRows(holdings.lines));
    if (choice.single())
        State.ReloadCapital();
    applyStatus(views::IndexStatus(choice, State.Available(), holdings.value, holdings.profit));
    L3->setText(FNotice);
    setWindowTitle(views::Caption(views::IndexView));
    button(QStringLiteral("ToolButton5"))->setText(QStringLiteral("&Wykres\nindeksu"));
    // The company commands have no row to act on while the index list is shown.
    for (Command c : {Command::Buy, Command::Sell, Command::EditPurchase, Command::Calculator,
                      Command::Course, Command::SetAlert, Command::RemoveAlert})
        setCommandEnabled(c, false);
    setWalletCommands();
    ListView1SelectItem();
    finishRefresh();
}

void TFormMain::fillIndexList(const std::vector<views::Row>& rows) {
    FillList(ListView1, FIndexModel, rows, -1);
    ShowSortArrow(ListView1, SortIndex, Direction1);
}

const views::Row* TFormMain::selectedCompany() const {
    // Returns the model's row at the selected position, or null when no row is selected.
    return FCompanyModel->row(ListView->selectedRow());
}

const views::Row* TFormMain::selectedIndex() const {
    return FIndexModel->row(ListView1->selectedRow());
}

void TFormMain::setCommandEnabled(Command command, bool enabled) {
    auto set = [enabled](std::initializer_list<QObject*> controls) {
        for (QObject* control : controls) {
            // qobject_cast of a null pointer gives null, so a control that was not found is
            // skipped.
            if (auto* a = qobject_cast<QAction*>(control))
                a->setEnabled(enabled);
            else if (auto* w = qobject_cast<QWidget*>(control))
                w->setEnabled(enabled);
        }
    };
    switch (command) {
    case Command::Buy:
        set({button(QStringLiteral("ToolButton2")), action(QStringLiteral("Kupudziay1"))});
        break;
    case Command::Sell:
        set({button(QStringLiteral("ToolButton3")), action(QStringLiteral("Sprzedajudziay1"))});
        break;
    case Command::EditPurchase:
        set({button(QStringLiteral("ToolButton4")),
             action(QStringLiteral("Edycjatransakcjizakupu1"))});
        break;
    case Command::Calculator:
        set({button(QStringLiteral("SpeedButton18")),
             action(QStringLiteral("Kalkulatorpotencjalnychzyskw1")),
             action(QStringLiteral("Kalklulatorpotencjalnychzyskw1"))});
        break;
    case Command::Chart:
        set({button(QStringLiteral("ToolButton5")), action(QStringLiteral("Pokawykres1")),
             action(QStringLiteral("Pokawykreszaznaczonejspki1"))});
        break;
    case Command::Course:
        set({action(QStringLiteral("Przebieginwestycji1"))});
        break;
    case Command::SetAlert:
        set({action(QStringLiteral("Ustawalert1"))});
        break;
    case Command::RemoveAlert:
        set({action(QStringLiteral("Usualert1"))});
        break;
    case Command::EditWallet:
        set({button(QStringLiteral("SpeedButton19")),
             action(QStringLiteral("Edytujbiecyportfel1"))});
        break;
    case Command::DeleteWallet:
        set({button(QStringLiteral("SpeedButton8")),
             action(QStringLiteral("Zlikwidujbiecyportfel1"))});
        break;
    }
}

void TFormMain::setWalletCommands() {
    const views::WalletChoice choice = Choice();
    // Whether a portfolio can be deleted depends on how many entries the chooser holds and which
    // one is chosen.
    setCommandEnabled(Command::DeleteWallet, views::CanDeleteWallet(ComboBox->count(), choice));
    setCommandEnabled(Command::EditWallet, views::CanEditWallet(choice));
}

void TFormMain::ListViewSelectItem() {
    const views::Row* row = selectedCompany();
    // The commands follow the selected row, the chosen portfolio, the view, the row's value cell
    // and its icon.
    const views::CommandStates states = views::SelectionCommands(
        row != nullptr, Choice(), Index, row ? row->cells.value(views::CValue) : QString(),
        row ? row->icon : -1);
    setCommandEnabled(Command::Buy, states.buy);
    // Selling, editing, the calculator and the investment course all need a held lot, so they
    // share one flag.
    setCommandEnabled(Command::Sell, states.holding);
    setCommandEnabled(Command::EditPurchase, states.holding);
    setCommandEnabled(Command::Calculator, states.holding);
    setCommandEnabled(Command::Course, states.holding);
    setCommandEnabled(Command::Chart, states.chart);
    setCommandEnabled(Command::SetAlert, states.setAlert);
    setCommandEnabled(Command::RemoveAlert, states.removeAlert);
}

void TFormMain::ListView1SelectItem() {
    const bool selected = selectedIndex() != nullptr;
    setCommandEnabled(Command::Chart, selected);
    // The index popup's own chart entry is set here alone; setCommandEnabled covers only the
    // company entries.
    action(QStringLiteral("Pokawykreszaznaczonegoindeksu1"))->setEnabled(selected);
}

void TFormMain::checkViewButton() {
    for (QToolButton* b : findChildren<QToolButton*>()) {
        const QVariant tag = b->property("tag");
        if (!tag.isValid())
            continue;
        // An auto-exclusive button that is checked cannot be unchecked. Switching exclusivity off
        // for the change lets every button be set, including none when Index matches no button.
        b->setAutoExclusive(false);
        b->setChecked(tag.toInt() == Index);
        b->setAutoExclusive(true);
    }
}

void TFormMain::WIG20Click(int view) {
    Index = view;
    checkViewButton();
    // The index view disables the company commands before its fetch. The chart stays enabled only
    // with an index row selected.
    if (view == views::IndexView) {
        showList(true);
        for (Command c : {Command::Buy, Command::Sell, Command::EditPurchase, Command::Calculator,
                          Command::Course, Command::SetAlert, Command::RemoveAlert})
            setCommandEnabled(c, false);
        setCommandEnabled(Command::Chart, selectedIndex() != nullptr);
        GetData1(true);
    } else {
        showList(false);
        GetData(view);
        // The company commands are recomputed at once. The fetch updates them again when its
        // answer arrives.
        ListViewSelectItem();
    }
}

void TFormMain::ToolButton14Click(int view) {
    WIG20Click(view);
    // The alert check follows five seconds after a switch by the buttons; a check under way
    // (the timer is off meanwhile) or one not yet started is left alone.
    if (TimerAlert->isActive())
        TimerAlert->start(5000);
}

void TFormMain::ListViewColumnClick(int column) {
    // The column and direction are updated first, then the held answer is sorted and shown again
    // without a fetch.
    views::ApplySortCommand(Sort, Direction2, column);
    GetData(-1);
}

void TFormMain::ListView1ColumnClick(int column) {
    views::ApplySortCommand(SortIndex, Direction1, column);
    GetData1(false);
}

void TFormMain::ComboBoxChange() {
    State.ChooseWallet(WalletNumber());
}

// The state's chosen portfolio changed (here or in a dialog): the chooser and the list follow.
void TFormMain::onWalletChosen(int number) {
    // The chooser changes only when it disagrees with the state. Number 0 with nothing chosen
    // (position -1) counts as agreement and leaves it empty.
    if (WalletNumber() != number && (number > 0 || ComboBox->currentIndex() > 0)) {
        const QSignalBlocker block(ComboBox);
        // A number not in the list gives -1 from findData, which max turns into 0, "All
        // portfolios".
        ComboBox->setCurrentIndex(std::max(0, ComboBox->findData(number)));
    }
    setWalletCommands();
    rebuildView();
}

void TFormMain::SubMenuChange(int number) {
    // An unknown number does nothing.
    const int position = ComboBox->findData(number);
    if (position < 0)
        return;
    ComboBox->setCurrentIndex(position);
    ComboBoxChange();
}

void TFormMain::Mojewszystkieinwestycje1Click() {
    ComboBox->setCurrentIndex(0);
    ComboBoxChange();
}

std::optional<trade::SelectedQuote> TFormMain::SelectedQuote() const {
    const views::Row* selected = selectedCompany();
    if (!selected)
        return std::nullopt;
    const QStringList& cells = selected->cells;
    trade::SelectedQuote row;
    row.company = cells[views::CName];
    // The last price is parsed from its cell and may be empty. Callers such as Ustawalert1Click
    // supply their own default.
    row.price = trade::ParsePrice(cells[views::CLastPrice]);
    row.index = trade::ViewName(views::Caption(Index));
    row.quoteTime = cells[feed::QTime];
    row.sessionOpen = platform::SessionOpen(platform::Now());
    // Lot, portfolio and share count are filled in only for rows with a lot id, which are held
    // lots.
    if (!cells[views::CId].isEmpty()) {
        row.lot = cells[views::CId];
        row.wallet = cells[views::CWallet];
        row.held = trade::ParseShares(cells[views::CShares]);
    }
    return row;
}

bool TFormMain::CanOpenPurchase() {
    const std::optional<trade::SelectedQuote> row = SelectedQuote();
    if (!row)
        return false;
    // SetRow comes before the check, because SprawdzCzyMoznaKupic works on that row.
    FormPurchase->SetRow(*row);
    return FormPurchase->SprawdzCzyMoznaKupic();
}

void TFormMain::OpenPurchaseDialog() {
    FormPurchase->exec();
}

void TFormMain::OpenSaleDialog() {
    const std::optional<trade::SelectedQuote> row = SelectedQuote();
    if (!row)
        return;
    FormSale->SetRow(*row);
    FormSale->exec();
}

void TFormMain::OpenNewWalletDialog() {
    TFormWallet dialog(State, this);
    dialog.exec();
}

void TFormMain::OpenEditWalletDialog() {
    TFormEditWallet dialog(State, this);
    dialog.exec();
}

TTableView* TFormMain::ShownList() const {
    // The visible sort menu tells which list is shown, as set by showList.
    return Sortowanie2->menuAction()->isVisible() ? ListView : ListView1;
}

void TFormMain::EksportujClick() {
    Eksport(ShownList(), windowTitle());
}

QString TFormMain::PrintTitle() const {
    // A printout says when and of which portfolio it was made.
    return views::PrintTitle(windowTitle(), ComboBox->currentText(), platform::Now().date());
}

void TFormMain::DrukujClick() {
    // The list is chosen again each time the document is built, as the view may change.
    ShowPrintWindow(this, PrintTitle(), [this](TPrinterManager& manager) {
        PrepareListViewPrint(DescribeListView(*ShownList()), PrintTitle(), manager, PrintSums());
    });
}

QStringList TFormMain::PrintSums() const {
    QStringList sums{FStatus.funds, FStatus.value, FStatus.profit};
    // Empty status texts are left out of the printed sums.
    sums.removeAll(QString());
    return sums;
}

void TFormMain::Podgldwydruku1Click() {
    ShowPrintPreview(this, PrintTitle(), [this](TPrinterManager& manager) {
        PrepareListViewPrint(DescribeListView(*ShownList()), PrintTitle(), manager, PrintSums());
    });
}

void TFormMain::openDialog(Dialog dialog) {
    // The signal goes out before the dialog opens, while the window still holds the row the dialog
    // will use.
    emit dialogOpening(dialog);
    switch (dialog) {
    case Dialog::Purchase:
        OpenPurchaseDialog();
        break;
    case Dialog::Sale:
        OpenSaleDialog();
        break;
    case Dialog::EditPurchase:
        OpenEditPurchaseDialog();
        break;
    case Dialog::Calculator:
        OpenCalculatorDialog();
        break;
    case Dialog::NewWallet:
        OpenNewWalletDialog();
        break;
    case Dialog::EditWallet:
        OpenEditWalletDialog();
        break;
    }
}

void TFormMain::ToolButton2Click() {
    // While a refresh runs, the rows may be replaced at any moment, so the command is ignored.
    if (Blokada)
        return;
    const views::Row* row = selectedCompany();
    if (!row)
        return;
    if (!views::HasLastPrice(row->cells.value(views::CLastPrice)))
        platform::MessageBox(QStringLiteral("Nie możesz nabyć w tym momencie tego papieru "
                                            "wartościowego. Spróbuj później."));
    else if (CanOpenPurchase())
        openDialog(Dialog::Purchase);
    // After the dialog, the commands are recomputed for the current selection.
    ListViewSelectItem();
}

void TFormMain::ToolButton3Click() {
    if (Blokada)
        return;
    const views::Row* row = selectedCompany();
    if (!row)
        return;
    if (!views::HasLastPrice(row->cells.value(views::CLastPrice))) {
        platform::MessageBox(QStringLiteral("Nie możesz sprzedać w tym momencie tego papieru "
                                            "wartościowego. Spróbuj później."));
        return;
    }
    // The position is remembered before the dialog, which may cause the sold row to vanish.
    const int position = ListView->selectedRow();
    openDialog(Dialog::Sale);
    ListViewSelectItem();
    // In "Moje inwestycje" the sold row may be gone: select the one now in its place.
    if (Index == views::MyInvestmentsView && ListView->rowCount() > 0) {
        // Example: with 5 rows and the last one (position 4) sold, 4 rows remain and position 3 is
        // selected.
        ListView->selectRow(std::min(position, ListView->rowCount() - 1));
        ListViewSelectItem();
    }
}

void TFormMain::ToolButton4Click() {
    if (Blokada)
        return;
    const views::Row* row = selectedCompany();
    if (!row)
        return;
    // An empty profit cell marks a row without a held lot.
    if (row->cells.value(views::CProfit).isEmpty()) {
        platform::MessageBox(QStringLiteral("Nie posiadasz na swoim rachunku papierów ") +
                             row->cells.value(views::CName) + QStringLiteral("!"));
        return;
    }
    openDialog(Dialog::EditPurchase);
    ListViewSelectItem();
}

void TFormMain::SpeedButton18Click() {
    if (Blokada)
        return;
    openDialog(Dialog::Calculator);
}

void TFormMain::SpeedButton7Click() {
    openDialog(Dialog::NewWallet);
}

void TFormMain::SpeedButton19Click() {
    // Editing needs a single portfolio chosen, not "All portfolios".
    if (Choice().single())
        openDialog(Dialog::EditWallet);
}

void TFormMain::ListViewDblClick() {
    const views::Row* row = selectedCompany();
    // The action depends on whether a row is selected, on the chosen portfolio and on the row's
    // purchase price cell.
    switch (views::DoubleClickAction(row != nullptr, Choice(),
                                     row ? row->cells.value(views::CPurchasePrice) : QString())) {
    case views::RowAction::None:
        break;
    case views::RowAction::AskForWallet:
        platform::MessageBox(QStringLiteral("Aby dokonać zakupu musisz wybrać portfel."));
        break;
    case views::RowAction::Buy:
        ToolButton2Click();
        break;
    case views::RowAction::Sell:
        ToolButton3Click();
        break;
    }
}

void TFormMain::ListView1DblClick() {
    const views::Row* row = selectedIndex();
    if (!row)
        return;
    const int view = views::ViewOfIndexName(row->cells.value(views::IName));
    // Only index names that map to a positive view open that view's company list.
    if (view > 0)
        ToolButton14Click(view);
}

void TFormMain::SpeedButton8Click() {
    // FDeleting allows one deletion at a time and is cleared when its answer arrives.
    if (FDeleting || !views::CanDeleteWallet(ComboBox->count(), Choice()))
        return;
    if (!platform::ConfirmDestructive(
            QStringLiteral("Czy jesteś pewien, że chcesz zlikwidować zaznaczony portfel? "
                           "Pamiętaj, że likwidacja wiąże się, ze sprzedażą wszystkich akcji "
                           "zgromadzonych w tym portfelu.")))
        return;
    FDeleting = true;
    L3->setText(QStringLiteral("Proszę czekać..."));
    // Nothing is sold without prices: the lots are valued at the prices of this answer.
    const int number = WalletNumber();
    // The portfolio's name is kept, so the answer can check that the same portfolio is still
    // there.
    const QString wallet = State.DataBase().GetWallet(number).Name;
    feed::GetAsync(feed::QuoteUrl(feed::CompanyListQuery(feed::AllCompanies)), this,
                   [this, number, wallet](const feed::FetchResult& result) {
                       FDeleting = false;
                       if (!result.ok) {
                           fetchFailed();
                           return;
                       }
                       // The portfolio may have gone or changed meanwhile: only the one asked about
                       // goes.
                       if (number > State.DataBase().GetWalletCount() ||
                           State.DataBase().GetWallet(number).Name != wallet)
                           return;
                       const QStringList companies = views::CheckedCompanies(
                           feed::ParseCompanies(feed::Normalise(result.text, State.Separator)));
                       // Every sale and the deletion are one change of the record files:
                       // a failure or a crash half-way leaves the portfolio whole.
                       TDataBase::Transaction change(State.DataBase());
                       for (const views::SaleOrder& order : views::DeletionPlan(
                                companies, State.OpenLots(), wallet, State.Tax(), State.MinTax()))
                           State.DataBase().Sale(order.id, order.numberOf, order.price,
                                                 order.commission);
                       State.DataBase().DeleteWallet(number);
                       if (!change.Commit()) {
                           // A failed commit leaves the portfolio as it was, and the lists are
                           // told to read the data again.
                           State.NotifyDataChanged();
                           return;
                       }
                       // During a refresh L3 shows the wait text, and that refresh restores the
                       // notice when it ends.
                       if (!Blokada)
                           L3->setText(FNotice);
                       // The chooser and the state both go to "All portfolios" before the
                       // portfolio list is rebuilt.
                       ComboBox->setCurrentIndex(0);
                       State.ChooseWallet(0);
                       State.NotifyWalletsChanged();
                   });
}

void TFormMain::openWeb(const QString& url) {
    platform::ShellOpen(url);
}

void TFormMain::ToolButton9Click() {
    openWeb(help::Address(platform::QuoteHost(), QStringLiteral("SpisTresci")));
}

void TFormMain::Stronawww1Click() {
    openWeb(platform::WebHost() + QStringLiteral("/"));
}

void TFormMain::Zgobd1Click() {
    // The program's version is part of the contact page address.
    openWeb(platform::WebHost() + QStringLiteral("/kontakt-5-brenvo-tarvelio-") + GetVersion() +
            QStringLiteral("-"));
}

void TFormMain::Zasugerujnowopcj1Click() {
    openWeb(platform::WebHost() + QStringLiteral("/kontakt-4-brenvo-tarvelio-") + GetVersion() +
            QStringLiteral("-"));
}

namespace {
// The quote of the company row a chart is opened for: the chart falls back on its reference
// price. The row itself, not the state's all-companies list, which only some views refresh.
feed::CompanyQuote RowQuote(const QStringList& cells) {
    feed::CompanyQuote quote;
    // Only the first QuoteColumnCount cells of the row, the quote's own columns, are copied.
    for (int c = 0; c < feed::QuoteColumnCount; ++c)
        quote.cells[std::size_t(c)] = cells[c];
    return quote;
}
} // namespace

void TFormMain::SpeedButton20Click() {
    TFormTransactions form(State, this);
    form.exec();
}

void TFormMain::ZleceniaClick() {
    TFormOrders form(State, this);
    form.exec();
}

void TFormMain::Pit381Click() {
    TFormPit38 form(State, this);
    form.exec();
}

void TFormMain::Wynikiportfela1Click() {
    TFormPerformance form(State, this);
    form.exec();
}

void TFormMain::Ustawienia1Click() {
    storeSettings(); // the dialog starts from the columns and tray as they are now
    TFormSetup dialog(State, this);
    dialog.exec();
}

void TFormMain::Poradadnia1Click() {
    TFormHint dialog(State, this);
    dialog.exec();
}

void TFormMain::L_SesjaClick() {
    TFormFreeDay dialog(this);
    dialog.exec();
}

void TFormMain::Oprogramie1Click() {
    TFormAbout dialog(this);
    dialog.exec();
}

void TFormMain::OpenCalculatorDialog() {
    const std::optional<trade::SelectedQuote> row = SelectedQuote();
    // The calculator needs a held lot; a row without a lot id opens nothing.
    if (!row || row->lot.isEmpty())
        return;
    // The lot is read from the data base by the row's id and passed with the row's price.
    TFormCalculator dialog(State, State.DataBase().GetByID(row->lot), row->price, this);
    dialog.exec();
}

void TFormMain::OpenEditPurchaseDialog() {
    const views::Row* row = selectedCompany();
    if (!row)
        return;
    const QString lot = row->cells.value(views::CId);
    // Only a row with a lot id can be edited.
    if (lot.isEmpty())
        return;
    TFormInformation dialog(State, trade::EditTarget{trade::EditTarget::Kind::Lot, lot}, this);
    dialog.exec();
}

void TFormMain::ToolButton5Click() {
    if (Blokada)
        return;
    chart::ChartSubject subject;
    // A view of 0 or less shows the index list, so the chart is for the selected index.
    if (Index <= 0) {
        const views::Row* row = selectedIndex();
        if (!row)
            return;
        const QStringList& cells = row->cells;
        subject.name = cells[views::IName];
        subject.isIndex = true;
        feed::IndexQuote quote;
        for (int c = 0; c < feed::IndexQuoteColumnCount; ++c)
            quote.cells[std::size_t(c)] = cells[c];
        for (int c : {feed::IQValue, feed::IQChange}) {
            try {
                // The value and change cells are parsed; a cell that is not a number leaves that
                // number unset.
                quote.numbers[std::size_t(c)] = feed::ToFloat(cells[c]);
            } catch (const feed::NumberError&) {
            }
        }
        subject.index = quote;
    } else {
        const views::Row* row = selectedCompany();
        if (!row)
            return;
        const QStringList& cells = row->cells;
        subject.name = cells[views::CName];
        subject.company = RowQuote(cells);
    }
    (new TFormChart(State, subject, this))->show();
}

void TFormMain::Przebieginwestycji1Click() {
    if (Blokada || Index <= 0)
        return;
    const views::Row* row = selectedCompany();
    if (!row)
        return;
    const QStringList& cells = row->cells;
    const TRecord lot = State.DataBase().GetByID(cells[views::CId]);
    // The lot must exist in the data base under the row's id, otherwise no chart opens.
    if (cells[views::CId].isEmpty() || lot.ID != cells[views::CId])
        return;
    chart::ChartSubject subject;
    subject.name = cells[views::CName];
    subject.company = RowQuote(cells);
    subject.lot = lot;
    (new TFormChart(State, subject, this))->show();
}

void TFormMain::ToolButton11Click() {
    // "&Wykres" of the archive opens the chart of its row from the archive's day.
    TFormArchive::setChartOpener([this](QWidget* owner, const TFormArchive::ChartRequest& r) {
        chart::ChartSubject subject;
        subject.name = r.index ? feed::DisplayIndexName(r.name) : r.name;
        subject.isIndex = r.index;
        subject.day = r.day;
        (new TFormChart(State, subject, owner))->show();
    });
    RunDayList<TFormArchive>(*this, State, L3);
    TFormArchive::setChartOpener({});
}

void TFormMain::KursywalutNBP1Click() {
    RunDayList<TFormNBP>(*this, State, L3);
}

void TFormMain::Historiazmian1Click() {
    openWeb(feed::ChangeHistoryUrl());
}

void TFormMain::UpdateCheck(bool fromMenu) {
    const feed::UpdateTrigger trigger =
        fromMenu ? feed::UpdateTrigger::Menu : feed::UpdateTrigger::Timer;
    // A check still running is cancelled and replaced by this one.
    FUpdateCall.cancel(); // a second check replaces the first
    FUpdateCall =
        feed::CheckForUpdate(trigger, GetVersion(), this, [this](feed::UpdateQuestion question) {
            if (question == feed::UpdateQuestion::None)
                return; // failures stay silent
            if (platform::MessageBox(feed::UpdateQuestionText(question),
                                     platform::Icon::Information, platform::Buttons::YesNo,
                                     QString::fromUtf8(feed::UpdateQuestionTitle)) !=
                platform::Answer::Yes)
                return;
            // The updater rewrites the program's files: this shutdown writes no settings.
            State.Net = false;
            if (!platform::ShellOpen(feed::UpdaterProgram(QCoreApplication::applicationDirPath()),
                                     feed::UpdaterArguments())) {
                State.Net = true;
                platform::MessageBox(QStringLiteral("Nie można uruchomić programu aktualizacji."),
                                     platform::Icon::Error);
                return;
            }
            // The window closes only after the updater has started.
            close();
        });
}

void TFormMain::TrayIconClick() {
    // showNormal also brings back a window that was hidden or minimised to the tray.
    showNormal();
    raise();
    activateWindow();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on a list runs that list's double-click command and is consumed, so the list does
        // not handle the key itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ListView) {
                ListViewDblClick();
                return true;
            }
            if (watched == ListView1) {
                ListView1DblClick();
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The status texts and the profit picture open the portfolio's edit dialog.
        if ((watched == L0 || watched == L1 || watched == L2 || watched == Image) &&
            action(QStringLiteral("Edytujbiecyportfel1"))->isEnabled())
            SpeedButton19Click();
        // The session indicator lists the days without sessions.
        if (watched == L_Sesja || watched == ImageOpen || watched == ImageClose)
            L_SesjaClick();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // A request under way is dropped: its answer is of no use to a closed program.
    FormDestroy();
    event->accept();
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimising while the tray icon is visible hides the window. The hide is queued, so it runs
    // after the state change has been handled.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon->isVisible())
        QTimer::singleShot(0, this, &QWidget::hide);
}

bool TFormMain::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    // Queued: the welcome window is destroyed on activation, which must not happen while
    // the application is still delivering the activation to its windows.
    if (event->type() == QEvent::WindowActivate && !FActivated)
        QMetaObject::invokeMethod(this, &TFormMain::FormActivate, Qt::QueuedConnection);
    // A notice takes at most a third of the status bar: the funds and values keep the rest.
    if (event->type() == QEvent::Resize && L3)
        L3->setMaximumWidth(std::max(120, width() / 3));
    return result;
}
