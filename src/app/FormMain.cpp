#include "app/FormMain.h"

#include "app/Pictures.h"
#include "app/Themes.h"
#include "app/Version.h"
#include "app/Welcome.h"
#include "feed/Feed.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Http.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "ui/ListView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

const QStringList CompanyCaptions = {
    QStringLiteral("Nazwa"),          QStringLiteral("Skrót"),
    QStringLiteral("Czas ost.trans."), QStringLiteral("TKO"),
    QStringLiteral("Kurs odn."),      QStringLiteral("Kurs otw."),
    QStringLiteral("Kurs min."),      QStringLiteral("Kurs max."),
    QStringLiteral("Kurs ost."),      QStringLiteral("Zmiana %"),
    QStringLiteral("Wol.ost.trans."), QStringLiteral("Wol.obr.skum."),
    QStringLiteral("Wart.obr.skum."), QStringLiteral("Data i godz. zakupu"),
    QStringLiteral("Kurs zak."),      QStringLiteral("Ilość"),
    QStringLiteral("Wartość"),        QStringLiteral("Zysk"),
    QStringLiteral("Zysk %"),         QStringLiteral("Numer transakcji"),
    QStringLiteral("Portfel")};

const QStringList IndexCaptions = {
    QStringLiteral("Nazwa indeksu"), QStringLiteral("Czas ost.publ."), QStringLiteral("TWI"),
    QStringLiteral("Wart. indeksu"), QStringLiteral("Zmiana %"),       QStringLiteral("Otw.portf. %"),
    QStringLiteral("Wart. obrotów"), QStringLiteral("Ilość spółek"),   QStringLiteral("Wartość"),
    QStringLiteral("Zysk"),          QStringLiteral("Zysk %")};

// Two-line captions of the tool buttons: a line break between the words.
QString twoLines(const char* caption) {
    QString text = QString::fromUtf8(caption);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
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
    buildUi();
    connect(Timer, &QTimer::timeout, this, &TFormMain::TimerTimer);
}

TFormMain::~TFormMain() { FormDestroy(); }

QAction* TFormMain::action(const QString& name) const { return findChild<QAction*>(name); }

QToolButton* TFormMain::button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

QAction* TFormMain::addAction(QMenu* menu, const QString& name, const QString& caption,
                              const QKeySequence& shortcut) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    menu->addAction(a);
    return a;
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
    if (auto* tb = qobject_cast<QToolBar*>(bar))
        tb->addWidget(b);
    return b;
}

void TFormMain::buildUi() {
    buildMenus();
    buildToolBars();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);

    ListView = new TListView(central);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumns(CompanyCaptions);
    ListView->setImages(pictures::RowIcons());
    ListView1 = new TListView(central);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumns(IndexCaptions);
    ListView1->setImages(pictures::RowIcons());
    // Alignment of the columns: names left, short name centred, numbers right.
    for (int c = 0; c < CompanyCaptions.size(); ++c) {
        const Qt::Alignment a = (c == 0 || c >= 19) ? Qt::AlignLeft
                                : c == 1             ? Qt::AlignHCenter
                                                     : Qt::AlignRight;
        ListView->headerItem()->setTextAlignment(c, a | Qt::AlignVCenter);
    }
    for (int c = 1; c < IndexCaptions.size(); ++c)
        ListView1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    for (TListView* list : {ListView, ListView1}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid "
                                           "palette(midlight); border-bottom: 1px solid "
                                           "palette(midlight); padding: 1px 3px; }"));
    }
    layout->addWidget(buildChooser(central));
    Lists = new QStackedWidget(central);
    Lists->addWidget(ListView);
    Lists->addWidget(ListView1);
    layout->addWidget(Lists);
    setCentralWidget(central);

    buildStatusBar();
    buildTray();
}

void TFormMain::buildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&Plik"));
    file->setObjectName(QStringLiteral("Plik1"));
    addAction(file, QStringLiteral("Zapisdanych1"), QStringLiteral("&Zapis danych do pliku..."));
    addAction(file, QStringLiteral("Odczytdanych1"), QStringLiteral("&Odczyt danych z pliku..."));
    file->addSeparator();
    addAction(file, QStringLiteral("Ustawienia1"), QStringLiteral("&Ustawienia..."),
              QKeySequence(QStringLiteral("Ctrl+P")));
    file->addSeparator();
    addAction(file, QStringLiteral("Eksportuj"), QStringLiteral("&Eksportuj..."),
              QKeySequence(QStringLiteral("Ctrl+E")));
    // Ctrl+P belongs to "&Ustawienia...", which comes first in this menu.
    addAction(file, QStringLiteral("Drukuj"), QStringLiteral("&Drukuj..."));
    addAction(file, QStringLiteral("Podgldwydruku1"), QStringLiteral("&Podgląd wydruku..."));
    file->addSeparator();
    addAction(file, QStringLiteral("Zakocz1"), QStringLiteral("&Zakończ"),
              QKeySequence(QStringLiteral("Alt+F4")));

    QMenu* data = bar->addMenu(QStringLiteral("&Dane"));
    data->setObjectName(QStringLiteral("Dane1"));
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
    for (const auto& v : views) {
        QAction* a = addAction(data, QString::fromLatin1(v.name), QString::fromUtf8(v.caption),
                               QKeySequence(QString::fromLatin1(v.key)));
        a->setData(v.tag);
    }
    data->addSeparator();
    Sortowanie1 = data->addMenu(QStringLiteral("Sort&owanie"));
    Sortowanie1->setObjectName(QStringLiteral("Sortowanie1"));
    const char* indexSorts[] = {"Nazwa indeksu", "Czas ost.publ.", "TWI",  "Wartość", "Zmiana %",
                                "Otw.portf. %",  "Ilość",          "Wartość", "Zysk", "Zysk %"};
    for (int k = 0; k < 10; ++k) {
        QAction* a = addAction(Sortowanie1, QStringLiteral("SortIndex%1").arg(k),
                               QString::fromUtf8(indexSorts[k]));
        a->setData(k);
    }
    Sortowanie1->menuAction()->setObjectName(QStringLiteral("Sortowanie1Item"));
    Sortowanie2 = data->addMenu(QStringLiteral("Sort&owanie"));
    Sortowanie2->setObjectName(QStringLiteral("Sortowanie2"));
    Sortowanie2->menuAction()->setObjectName(QStringLiteral("Sortowanie2Item"));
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
    for (int k = 0; k < 19; ++k) {
        QAction* a = addAction(Sortowanie2, QStringLiteral("Sort%1").arg(k),
                               QString::fromUtf8(companySorts[k]));
        a->setData(k);
    }
    data->addSeparator();
    addAction(data, QStringLiteral("Odwie1"), QStringLiteral("&Odśwież"),
              QKeySequence(Qt::Key_F5));

    QMenu* trade = bar->addMenu(QStringLiteral("&Transakcje"));
    trade->setObjectName(QStringLiteral("Transakcje1"));
    addAction(trade, QStringLiteral("Kupudziay1"),
              QStringLiteral("&Kup udziały zaznaczonej spółki..."));
    addAction(trade, QStringLiteral("Sprzedajudziay1"),
              QStringLiteral("&Sprzedaj udziały zaznaczonej spółki..."),
              QKeySequence(Qt::Key_Delete));
    addAction(trade, QStringLiteral("Edycjatransakcjizakupu1"),
              QStringLiteral("&Edycja transakcji zakupu..."), QKeySequence(Qt::Key_F2));
    trade->addSeparator();
    addAction(trade, QStringLiteral("Historiatransakcji1"),
              QStringLiteral("&Historia transakcji..."));
    addAction(trade, QStringLiteral("Kalkulatorpotencjalnychzyskw1"),
              QStringLiteral("&Kalkulator potencjalnych zysków..."),
              QKeySequence(QStringLiteral("Ctrl+K")));
    trade->addSeparator();
    addAction(trade, QStringLiteral("Pokawykres1"), QStringLiteral("&Pokaż wykres..."),
              QKeySequence(QStringLiteral("Ctrl+W")));
    addAction(trade, QStringLiteral("Przebieginwestycji1"), QStringLiteral("Przebie&g inwestycji..."),
              QKeySequence(QStringLiteral("Ctrl+G")));
    trade->addSeparator();
    addAction(trade, QStringLiteral("Ustawalert1"),
              QStringLiteral("Ustaw &alert dla zaznaczonej spółki..."),
              QKeySequence(QStringLiteral("Ctrl+L")));
    addAction(trade, QStringLiteral("Usualert1"), QStringLiteral("&Usuń alert..."),
              QKeySequence(QStringLiteral("Ctrl+U")));

    PortfolioMenu = bar->addMenu(QStringLiteral("Po&rtfele"));
    PortfolioMenu->setObjectName(QStringLiteral("Portfele1"));
    addAction(PortfolioMenu, QStringLiteral("Utwrznowyportfel1"),
              QStringLiteral("&Utwórz nowy portfel..."));
    addAction(PortfolioMenu, QStringLiteral("Edytujbiecyportfel1"),
              QStringLiteral("&Edytuj bieżący portfel..."));
    addAction(PortfolioMenu, QStringLiteral("Zlikwidujbiecyportfel1"),
              QStringLiteral("&Zlikwiduj bieżący portfel..."));
    PortfolioMenu->addSeparator();

    QMenu* tools = bar->addMenu(QStringLiteral("&Narzędzia"));
    tools->setObjectName(QStringLiteral("Narzdzia1"));
    addAction(tools, QStringLiteral("Notowaniaarchiwalne1"),
              QStringLiteral("&Notowania archiwalne..."));
    // Ctrl+W belongs to "&Pokaż wykres...", which comes first in the menu bar.
    addAction(tools, QStringLiteral("KursywalutNBP1"), QStringLiteral("Kursy &walut NBP..."));
    addAction(tools, QStringLiteral("Strukturaportfela1"), QStringLiteral("&Struktura portfela..."),
              QKeySequence(QStringLiteral("Ctrl+S")));

    QMenu* help = bar->addMenu(QStringLiteral("Pomo&c"));
    help->setObjectName(QStringLiteral("Pomoc1"));
    addAction(help, QStringLiteral("Spistreci1"), QStringLiteral("&Spis treści..."),
              QKeySequence(Qt::Key_F1));
    addAction(help, QStringLiteral("Poradadnia1"), QStringLiteral("Po&rada dnia..."));
    addAction(help, QStringLiteral("Dnibezsesji1"), QStringLiteral("Dni &bez sesji giełdowych..."));
    help->addSeparator();
    addAction(help, QStringLiteral("Aktualizacjaprogramu1"),
              QStringLiteral("&Aktualizacja programu..."));
    addAction(help, QStringLiteral("Historiazmian1"), QStringLiteral("Historia zmian w programie..."));
    help->addSeparator();
    addAction(help, QStringLiteral("Stronawww1"),
              QStringLiteral("Strona &www producenta programu..."));
    addAction(help, QStringLiteral("Zgobd1"), QStringLiteral("Zgłoś błąd..."));
    addAction(help, QStringLiteral("Zasugerujnowopcj1"), QStringLiteral("Zasugeruj nową opcję..."));
    help->addSeparator();
    addAction(help, QStringLiteral("Oprogramie1"), QStringLiteral("&O programie..."),
              QKeySequence(QStringLiteral("Ctrl+A")));

    connect(action(QStringLiteral("Zakocz1")), &QAction::triggered, this, &QWidget::close);
}

void TFormMain::buildToolBars() {
    TopBand = new QWidget(this);
    TopBand->setObjectName(QStringLiteral("TopBand"));
    TopBand->setFixedHeight(19);
    TopBand->hide();
    QToolBar* band = addToolBar(QStringLiteral("Pasek"));
    band->setObjectName(QStringLiteral("TopBandBar"));
    band->setMovable(false);
    band->addWidget(TopBand);
    band->setVisible(false);
    addToolBarBreak();

    QToolBar* tools = addToolBar(QStringLiteral("Polecenia"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setIconSize(QSize(28, 28));
    using pictures::Tool;
    const struct {
        const char* name;
        const char* caption;
        Tool tool;
        bool separatorAfter;
    } buttons[] = {
        {"ToolButton2", "&Zakup\rakcji", Tool::Buy, false},
        {"ToolButton3", "&Sprzedaż\rakcji", Tool::Sell, false},
        {"ToolButton4", "&Edycja\rtransakcji", Tool::EditTransaction, false},
        {"SpeedButton18", "Ka&lkulator\rzysków", Tool::Calculator, false},
        {"ToolButton5", "&Wykres\rspółki", Tool::Chart, true},
        {"SpeedButton20", "&Historia\rtransakcji", Tool::History, false},
        {"ToolButton11", "Notowania\r&archiwalne", Tool::Archive, true},
        {"SpeedButton7", "&Utwórz\rportfel", Tool::NewWallet, false},
        {"SpeedButton19", "&Edytuj\rportfel", Tool::EditWallet, false},
        {"SpeedButton8", "&Zlikwiduj\rportfel", Tool::DeleteWallet, true},
        {"ToolButton8", "&Ustawienia\rprogramu", Tool::Settings, false},
        {"ToolButton9", "System\r&pomocy", Tool::Help, false},
    };
    for (const auto& b : buttons) {
        addToolButton(tools, QString::fromLatin1(b.name), twoLines(b.caption),
                      pictures::ToolIcon(b.tool));
        if (b.separatorAfter)
            tools->addSeparator();
    }
    addToolBarBreak();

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
        QToolButton* tb = addToolButton(views, QString::fromLatin1(b.name),
                                        QString::fromUtf8(b.caption), pictures::ToolIcon(b.tool),
                                        QString::fromUtf8(b.hint));
        tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tb->setIconSize(QSize(20, 20));
        tb->setMinimumWidth(0);
        tb->setCheckable(true);
        tb->setAutoExclusive(true);
        tb->setProperty("tag", b.tag);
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
    L0 = makeLabel("L0", 260);
    L1 = makeLabel("L1", 260);
    Image = makeLabel("Image", 16);
    L2 = makeLabel("L2", 150);
    ImageOpen = makeLabel("ImageOpen", 16);
    ImageOpen->setPixmap(pictures::SessionPicture(true));
    ImageClose = makeLabel("ImageClose", 16);
    ImageClose->setPixmap(pictures::SessionPicture(false));
    L_Sesja = makeLabel("L_Sesja", 110);
    L3 = makeLabel("L3", 110);
    for (QLabel* l : {L0, L1, Image, L2, ImageOpen, ImageClose, L_Sesja, L3})
        l->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(L0);
    bar->addWidget(L1);
    bar->addWidget(Image);
    bar->addWidget(L2, 1);
    bar->addPermanentWidget(ImageOpen);
    bar->addPermanentWidget(ImageClose);
    bar->addPermanentWidget(L_Sesja);
    bar->addPermanentWidget(L3);
}

void TFormMain::buildTray() {
    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName(QStringLiteral("PopupMenuTray"));
    QAction* show = addAction(TrayMenu, QStringLiteral("Pokaokno1"),
                              QStringLiteral("Pokaż okno aplikacji Brenvo Tarvelio"));
    TrayMenu->addSeparator();
    addAction(TrayMenu, QStringLiteral("TrayHistoria"), QStringLiteral("Historia transakcji"));
    addAction(TrayMenu, QStringLiteral("TrayArchiwum"), QStringLiteral("Notowania archiwalne"));
    TrayMenu->addSeparator();
    addAction(TrayMenu, QStringLiteral("TrayPomoc"), QStringLiteral("Pomoc"));
    TrayMenu->addSeparator();
    QAction* quit = addAction(TrayMenu, QStringLiteral("TrayZakoncz"),
                              QStringLiteral("Zakończ działanie aplikacji"));
    TrayIcon = new QSystemTrayIcon(QIcon(pictures::ProgramPicture(32)), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Brenvo Tarvelio"));
    TrayIcon->setContextMenu(TrayMenu);
    auto restore = [this] {
        showNormal();
        raise();
        activateWindow();
    };
    connect(show, &QAction::triggered, this, restore);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [restore](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    restore();
            });
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void TFormMain::FormCreate(bool withSender) {
    Alerty.clear();
    Blokada = true;
    Separator = platform::DetectSeparator();
    DataBase.reset(); // the previous instance writes its files before the new one reads them
    DataBase = std::make_unique<TDataBase>();
    Data.clear();
    Data1.clear();
    Configuration = std::make_unique<platform::IniFile>(
        QDir(platform::ProfileDir()).filePath(QStringLiteral("tarvset.ini")));
    if (withSender) {
        if (!FormularzPowitalny)
            FormularzPowitalny = std::make_unique<TFormularzPowitalny>();
        FormularzPowitalny->show();
        QCoreApplication::processEvents();
    }
    readSettings();
    QCoreApplication::processEvents();
    if (DataBase->GetWalletCount() == 0)
        DataBase->AddWallet(QStringLiteral("Mój pierwszy portfel"), 50000);
    RebuildPortfolios();
    ComboBox->setCurrentIndex(Settings.Wallet < ComboBox->count() ? Settings.Wallet : -1);
    if (ComboBox->currentIndex() > 0)
        Capital = DataBase->GetWallet(ComboBox->currentIndex()).Capital;
    L0->setText(QStringLiteral("Środki dostępne na zakup akcji: ") +
                platform::FormatFixed(Capital) + QStringLiteral(" zł"));
    Net = true;
    Blokada = false;
    TimerTimer();
    SetTheme(Theme);
}

void TFormMain::readSettings() {
    Settings.Read(*Configuration);
    applyColumnWidths();
    if (!FActivated || !isVisible()) {
        move(Settings.Left, Settings.Top);
        resize(Settings.Width, Settings.Height);
    }
    Tax = Settings.Tax;
    MinTax = Settings.MinTax;
    Index = Settings.TabSet;
    Sort = Settings.Sort;
    SortIndex = Settings.SortIndex;
    Direction1 = Settings.Direction1;
    Direction2 = Settings.Direction2;
    Theme = Settings.Theme;
    Timer->setInterval(Settings.Frequency > 0 ? Settings.Frequency : 300000);
    Timer->start();
    Server = Settings.Server;
    Hint = Settings.Hint;
    Update = Settings.Update;
    platform::setDefaultHttpTimeout(Settings.Timeout);
}

void TFormMain::applyColumnWidths() {
    for (int c = 0; c < MainSettings::CompanyColumns; ++c)
        ListView->setColumnWidthOrHide(c, Settings.Column[c]);
    for (int c = 0; c < MainSettings::IndexColumns; ++c)
        ListView1->setColumnWidthOrHide(c, Settings.ColumnIndex[c]);
}

void TFormMain::RebuildPortfolios() {
    for (QAction* a : FPortfolioActions) {
        PortfolioMenu->removeAction(a);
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
    const QSignalBlocker block(ComboBox);
    ComboBox->clear();
    addEntry(QStringLiteral("Moje wszystkie inwestycje"), 0)
        ->setObjectName(QStringLiteral("Mojewszystkieinwestycje1"));
    ComboBox->addItem(QStringLiteral("Moje wszystkie inwestycje"));
    for (int n = 1; n <= DataBase->GetWalletCount(); ++n) {
        const QString name = DataBase->GetWallet(n).Name;
        if (name.isEmpty())
            continue;
        addEntry(name, n);
        ComboBox->addItem(name);
    }
}

void TFormMain::FormActivate() {
    if (FActivated)
        return;
    FActivated = true;
    SprawdzSesje();
    FormularzPowitalny.reset();
    if (Settings.ToTrayIcon && QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
    TimerAlert->start();
    TimerUpDate->start();
}

void TFormMain::writeSettings() {
    for (int c = 0; c < MainSettings::CompanyColumns; ++c)
        Settings.Column[c] = ListView->columnWidthOrZero(c);
    for (int c = 0; c < MainSettings::IndexColumns; ++c)
        Settings.ColumnIndex[c] = ListView1->columnWidthOrZero(c);
    Settings.Tax = Tax;
    Settings.MinTax = MinTax;
    Settings.Frequency = Timer->interval();
    Settings.Server = Server;
    Settings.Hint = Hint;
    Settings.Update = Update;
    Settings.Version = GetMinorVersion();
    Settings.TabSet = Index;
    Settings.Sort = Sort;
    Settings.SortIndex = SortIndex;
    Settings.Direction1 = Direction1;
    Settings.Direction2 = Direction2;
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    Settings.Left = g.x();
    Settings.Top = g.y();
    Settings.Width = g.width();
    Settings.Height = g.height();
    Settings.Wallet = ComboBox->currentIndex();
    Settings.ToTrayIcon = TrayIcon->isVisible();
    Settings.Theme = Theme;
    Settings.Orientation = 1;
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter printer(QPrinterInfo::defaultPrinter());
        Settings.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 0 : 1;
    }
    Settings.Write(*Configuration);
}

void TFormMain::FormDestroy() {
    if (FDestroyed)
        return;
    FDestroyed = true;
    Timer->stop();
    TimerAlert->stop();
    TimerUpDate->stop();
    if (Net && Configuration)
        writeSettings();
    Configuration.reset();
    Data.clear();
    Data1.clear();
    DataBase.reset(); // writes the three record files
    Alerty.clear();
    TrayIcon->hide();
}

void TFormMain::SetTheme(int AIndex) {
    Theme = AIndex;
    const bool named = AIndex >= 1 && AIndex <= 8;
    if (auto* band = findChild<QToolBar*>(QStringLiteral("TopBandBar")))
        band->setVisible(named);
    TopBand->setVisible(named);
    themes::Apply(AIndex);
}

void TFormMain::TimerTimer() {
    if (Blokada)
        return;
    if (Index <= 0) {
        GetData1(true);
        Lists->setCurrentWidget(ListView1);
        Sortowanie1->menuAction()->setVisible(true);
        Sortowanie2->menuAction()->setVisible(false);
    } else {
        GetData(Index);
        Lists->setCurrentWidget(ListView);
        Sortowanie2->menuAction()->setVisible(true);
        Sortowanie1->menuAction()->setVisible(false);
    }
}

void TFormMain::SprawdzSesje() {
    // Filled in with the session rules of the indicator.
}

void TFormMain::GetData(int TabIndex) {
    Q_UNUSED(TabIndex);
    emit refreshed();
}

void TFormMain::GetData1(bool refresh) {
    Q_UNUSED(refresh);
    emit refreshed();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (Blokada) {
        // A refresh is waiting for the server; close as soon as it returns.
        FCloseRequested = true;
        event->ignore();
        return;
    }
    FormDestroy();
    event->accept();
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon->isVisible())
        QTimer::singleShot(0, this, &QWidget::hide);
}

bool TFormMain::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !FActivated)
        FormActivate();
    return result;
}
