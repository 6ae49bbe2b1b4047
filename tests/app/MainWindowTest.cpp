/*
 * Drives the main window against FakeQuoteServer and checks lists, captions, status texts, enabled
 * commands, requests sent and records written. The fixture's constructor points the quote and web
 * hosts at the fake server and loads standard answers: three companies for index 3, those plus XYZ
 * for index 13, and six index records. Each test may put portfolios and lots into the data folder
 * with prepare() and settings with setting() before calling open(). open() builds a TFormMain on a
 * ProgramState of its own and closes every dialog as it opens, so tests learn which dialog opened
 * from the dialogOpening signal. settle() waits until the refresh under way has ended.
 */
#include "FakeQuoteServer.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "app/FormMain.h"
#include "app/Views.h"
#include "data/DataBase.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "ui/TableView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Column 0 holds each row's name.
QStringList Names(const TTableView* list) {
    return ColumnTexts(list, 0);
}

// Formats as the program does, so expected texts follow the decimal separator of the locale in
// force.
QString Fixed(double value) {
    return platform::FormatFixed(value);
}

// A status text's amount: "1 200,00 zł" with a non-breaking space between the thousands.
QString Zl(const char* grouped) {
    // "1 200.00" under a Polish number locale becomes "1 200,00 zł", the space turned into U+00A0
    // and the point into the locale's decimal separator.
    return QString::fromUtf8(grouped)
               .replace(QLatin1Char(' '), QChar(0x00A0))
               .replace(QLatin1Char('.'), platform::NumberLocale().decimalPoint()) +
           QStringLiteral(" zł");
}

// What the purchase and then the sale command say for a row without a price to trade at.
const QStringList NoTradeTexts{
    "Nie możesz nabyć w tym momencie tego papieru wartościowego. Spróbuj później.",
    "Nie możesz sprzedać w tym momencie tego papieru wartościowego. Spróbuj później."};

// Members are constructed in declaration order, so the server exists before the constructor body
// calls url(); each test then adds or replaces answers as it needs.
struct MainWindowTest : ::testing::Test {
    MainWindowTest() {
        // The window reads these variables, so the quote requests go to the fake server and the
        // web pages to a host that never answers.
        qputenv("TARVELIO_QUOTE_HOST", server.url().toUtf8());
        qputenv("TARVELIO_WEB_HOST", "http://www.example.test");
        // The tip of the day would take the focus at the first activation.
        setting("Parametrs", "Hint", QStringLiteral("0"));
        // WIG: three companies; all companies: those and one more.
        const QStringList wig = {answers::Company("KGHM", "100.00", "1.5", "KGH"),
                                 answers::Company("ORLEN", "50.00", "-0.5", "PKN"),
                                 answers::Company("PKO BP", "30.00", "0", "PKO")};
        // Index 3 answers view 4 ("WIG"), the view a window opens on by default; index 13 answers
        // view 14 and the second request of the index list.
        server.setCompanies(3, answers::Join(wig));
        server.setCompanies(
            13, answers::Join(QStringList(wig) << answers::Company("XYZ", "7.00", "2", "XYZ")));
        // Six index records, of which WIG-BANKI is never listed: the index list shows the other
        // five.
        server.setIndices(answers::Join({answers::IndexRecord("WIG20", "2400.50", "-1.2"),
                                         answers::IndexRecord("WIG-BANKI", "7000", "0.4"),
                                         answers::IndexRecord("mWIG40", "3800", "0"),
                                         answers::IndexRecord("WIG", "50000", "0.3"),
                                         answers::IndexRecord("sWIG80", "12000", "0.1"),
                                         answers::IndexRecord("WIG30", "2600", "0.2")}));
    }
    // Tests that set the clock leave it set; the destructor returns it to real time.
    ~MainWindowTest() override { platform::setNow(std::nullopt); }

    QString ini() const { return QDir(folders.profile()).filePath(QStringLiteral("tarvset.ini")); }
    // Writes straight into the settings file, so the value takes effect only for windows opened
    // afterwards.
    void setting(const char* section, const char* key, const QString& value) {
        platform::IniFile(ini()).WriteString(QString::fromLatin1(section), QString::fromLatin1(key),
                                             value);
    }
    // Portfolios and lots in the record files before the window reads them.
    template <typename Fill> void prepare(Fill fill) {
        TDataBase db(folders.data());
        fill(db);
    }
    // Every lot is bought at the same moment with 2.5 commission, so the investment passed is
    // price × shares + 2.5, e.g. 90 × 10 + 2.5 = 902.5; the value returned is the lot's identifier
    // shown in column 19.
    static QString buy(TDataBase& db, const char* name, const char* wallet, double price,
                       int shares, double investment, const char* index = "WIG") {
        return db.Buy(QString::fromUtf8(name), QString::fromUtf8(wallet),
                      QString::fromLatin1(index), QStringLiteral("2015-06-01 12:00:00"), price,
                      shares, investment, 2.5);
    }
    std::unique_ptr<TFormMain> open() {
        // Each window gets a new ProgramState kept in the fixture, so the state outlives the
        // window, which ends with the test body.
        states.push_back(std::make_unique<ProgramState>());
        auto form = std::make_unique<TFormMain>(*states.back());
        form->FormCreate(false);
        settle(*form);
        // These tests check which dialog opens, not the dialog: each is closed as it opens.
        QObject::connect(form.get(), &TFormMain::dialogOpening, form.get(), [] {
            QTimer::singleShot(0, [] {
                if (QWidget* dialog = QApplication::activeModalWidget())
                    dialog->close();
            });
        });
        return form;
    }
    // Waits for the refresh under way, if any, to end.
    static void settle(TFormMain& form) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }, 10000));
    }
    // The test calls ComboBoxChange itself after setting the position; position 0 stands for all
    // portfolios and the portfolios follow from 1.
    void choose(TFormMain& form, int position) {
        form.ComboBox->setCurrentIndex(position);
        form.ComboBoxChange();
        settle(form);
    }
    // occurrence picks among rows with the same name, as for a company held in two lots.
    void select(TFormMain& form, const QString& name, int occurrence = 0) {
        const int row = FindRow(form.ListView, name, 0, occurrence);
        if (row < 0)
            ADD_FAILURE() << "no row " << name.toStdString();
        form.ListView->selectRow(row);
    }

    TempFolders folders;
    MessageRecorder messages;
    OpenRecorder opened;
    FakeQuoteServer server;
    std::vector<std::unique_ptr<ProgramState>> states; // one per window opened
};

TEST_F(MainWindowTest, EveryViewAsksForItsListAndNamesItselfInTheCaption) {
    // View N asks for index N − 1; views 4 and 14 use the fixture's answers for 3 and 13, the
    // others get a single company named after the view.
    const struct {
        int view;
        const char* caption;
    } cases[] = {{1, "WIG20"},  {2, "mWIG40"},           {3, "sWIG80"},     {4, "WIG"},
                 {24, "WIG30"}, {14, "Moje inwestycje"}, {51, "NewConnect"}};
    for (const auto& c : cases)
        if (c.view != 4 && c.view != 14)
            server.setCompanies(
                c.view - 1,
                answers::Join({answers::Company(QStringLiteral("C%1").arg(c.view), "10.00", "1")}));
    // Alfa holds XYZ, so view 14, which lists only the holdings, shows XYZ out of the four
    // companies that index 13 answers.
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        buy(db, "XYZ", "Alfa", 5, 10, 52.5);
    });
    auto form = open();
    for (const auto& c : cases) {
        form->WIG20Click(c.view);
        settle(*form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Brenvo Tarvelio - ") + c.caption);
        EXPECT_EQ(server.requests.last(), QString::number(c.view - 1)) << c.view;
        EXPECT_EQ(form->Lists->currentWidget(), form->ListView);
        EXPECT_TRUE(form->Sortowanie2->menuAction()->isVisible());
        EXPECT_FALSE(form->Sortowanie1->menuAction()->isVisible());
        // View 4 shows the three fixture companies, the list showing "PKOBP" for the record named
        // "PKO BP".
        const QStringList expected = c.view == 4 ? QStringList{"KGHM", "ORLEN", "PKOBP"}
                                     : c.view == 14
                                         ? QStringList{"XYZ"}
                                         : QStringList{QStringLiteral("C%1").arg(c.view)};
        EXPECT_EQ(Names(form->ListView), expected) << c.view;
        EXPECT_EQ(form->Index, c.view);
    }
    form->WIG20Click(0);
    settle(*form);
    EXPECT_EQ(form->windowTitle(), "Brenvo Tarvelio - indeksy GPW");
    // The index list takes two requests: the index records ("-1") and then index 13's companies.
    EXPECT_EQ(server.requests.mid(server.requests.size() - 2), (QStringList{"-1", "13"}));
    EXPECT_EQ(form->Lists->currentWidget(), form->ListView1);
    EXPECT_TRUE(form->Sortowanie1->menuAction()->isVisible());
    EXPECT_FALSE(form->Sortowanie2->menuAction()->isVisible());
    // ToolButton5's caption follows the list shown: an index chart over the index list, a company
    // chart over a company list.
    EXPECT_EQ(form->button("ToolButton5")->text(), "&Wykres\nindeksu");
    form->WIG20Click(1);
    settle(*form);
    EXPECT_EQ(form->button("ToolButton5")->text(), "&Wykres\nspółki");
}

TEST_F(MainWindowTest, RespectOnlyThroughTheSavedSetting) {
    server.setCompanies(22, answers::Join({answers::Company("RESP", "10.00", "1")}));
    // TabSet 23 opens view 23, which asks for index 22 and is captioned "RESPECT".
    setting("Interface", "TabSet", "23");
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Brenvo Tarvelio - RESPECT");
    EXPECT_EQ(server.requests, QStringList{"22"});
    EXPECT_EQ(Names(form->ListView), QStringList{"RESP"});
    // No tool button carrying a "tag" property is checked for view 23.
    for (QToolButton* b : form->findChildren<QToolButton*>()) {
        if (b->property("tag").isValid()) {
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, ALotHeldTwiceShowsTwoRows) {
    QString first, second;
    prepare([&](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        db.AddWallet(QStringLiteral("Beta"), 2000);
        // Two Alfa lots of KGHM and one Beta lot; the identifiers of the Alfa lots are kept to
        // match against column 19.
        first = buy(db, "KGHM", "Alfa", 90, 10, 902.5);
        buy(db, "KGHM", "Beta", 80, 1, 82.5);
        second = buy(db, "KGHM", "Alfa", 95, 2, 192.5);
    });
    auto form = open(); // the first portfolio is chosen

    ASSERT_EQ(form->ComboBox->currentText(), "Alfa");
    // The two KGHM rows come first, one per lot, then the companies not held.
    EXPECT_EQ(Names(form->ListView), (QStringList{"KGHM", "KGHM", "ORLEN", "PKOBP"}));
    EXPECT_EQ(ColumnTexts(form->ListView, 19), (QStringList{first, second, "", ""}));
    // Each lot is valued at the last price of 100.00: 10 × 100 = 1000 and 2 × 100 = 200, which
    // adds up to the 1200 in L1, while L0 shows Alfa's 1000 of funds.
    EXPECT_EQ(ColumnTexts(form->ListView, 16), (QStringList{Fixed(1000), Fixed(200), "", ""}));
    EXPECT_EQ(form->L1->text(), "Wartość portfela w tym indeksie: " + Zl("1 200.00"));
    EXPECT_EQ(form->L0->text(), "Środki dostępne na zakup akcji: " + Zl("1 000.00"));

    // With all portfolios, Beta's lot adds a third KGHM row, the value becomes 1000 + 200 + 100 =
    // 1300, and L0, which shows one portfolio's funds, goes empty.
    form->Mojewszystkieinwestycje1Click();
    EXPECT_EQ(form->ComboBox->currentIndex(), 0);
    EXPECT_EQ(Names(form->ListView), (QStringList{"KGHM", "KGHM", "KGHM", "ORLEN", "PKOBP"}));
    EXPECT_EQ(form->L0->text(), "");
    EXPECT_EQ(form->L1->text(), "Wartość portfeli w tym indeksie: " + Zl("1 300.00"));
    EXPECT_DOUBLE_EQ(form->State.Capital(), 1000); // kept from the portfolio chosen before

    // The portfolio menu's action carries the portfolio's number, 2 for Beta, which is also its
    // position in the chooser.
    form->action("Portfel2")->trigger(); // Beta from the menu "Po&rtfele"
    settle(*form);
    EXPECT_EQ(form->ComboBox->currentIndex(), 2);
    EXPECT_EQ(ColumnTexts(form->ListView, 20), (QStringList{"Beta", "", ""}));
    EXPECT_DOUBLE_EQ(form->State.Capital(), 2000);
}

TEST_F(MainWindowTest, MyInvestmentsWithAndWithoutLots) {
    auto form = open();
    form->WIG20Click(14);
    settle(*form);
    EXPECT_EQ(server.requests.last(), "13");
    EXPECT_EQ(form->ListView->rowCount(), 0);
    // With no lots the value is 0, there is no profit or loss text and no picture.
    EXPECT_EQ(form->L1->text(), "Wartość portfela: " + Fixed(0) + " zł");
    EXPECT_EQ(form->L2->text(), "");
    EXPECT_TRUE(form->Image->pixmap().isNull());

    form->State.DataBase().Buy("ORLEN", "Mój pierwszy portfel", "WIG", "2015-06-01 12:00:00", 60,
                               10, 602.5, 2.5);
    form->State.DataBase().Buy("XYZ", "Mój pierwszy portfel", "WIG", "2015-06-01 12:00:00", 5, 10,
                               52.5, 2.5);
    // The lots are written directly and the list is rebuilt without asking the server.
    form->GetData(-1);
    EXPECT_EQ(Names(form->ListView), (QStringList{"ORLEN", "XYZ"}));
    // A rebuild (after a trade or a portfolio switch) keeps the wording of the view shown.
    EXPECT_EQ(form->L1->text(), "Wartość portfela: " + Fixed(570) + " zł");
    EXPECT_EQ(form->L2->text(), "Strata: " + Fixed(85) + " zł");
    EXPECT_EQ(form->L2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(form->Image->pixmap().isNull());
}

TEST_F(MainWindowTest, DeletedLotsCountNowhere) {
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        // Lots recorded in "Usunięte" must count nowhere: neither in the lists, nor in the totals,
        // nor in the index list's counts.
        buy(db, "ORLEN", "Usunięte", 40, 10, 402.5);
        buy(db, "KGHM", "Alfa", 90, 1, 92.5, "WIG20");
        buy(db, "KGHM", "Usunięte", 90, 100, 9002.5, "WIG20");
    });
    // Wallet 0 opens the window on all portfolios, hence the plural wording in L1.
    setting("Parametrs", "Wallet", "0");
    auto form = open();
    EXPECT_EQ(ColumnTexts(form->ListView, 20), (QStringList{"Alfa", "", ""}));
    // Only Alfa's single KGHM share counts: 1 × 100 = 100.
    EXPECT_EQ(form->L1->text(), "Wartość portfeli w tym indeksie: " + Fixed(100) + " zł");
    form->WIG20Click(0);
    settle(*form);
    // The index list still counts one WIG20 lot, Alfa's, in column 7.
    EXPECT_EQ(Names(form->ListView1).count("WIG20"), 1);
    EXPECT_EQ(form->ListView1->cell(FindRow(form->ListView1, "WIG20"), 7), "1");
    EXPECT_EQ(form->L1->text(), "Wartość wszystkich portfeli: " + Fixed(100) + " zł");
}

// 100 shares bought for 1002.50 in total, last price 11.00.
TEST_F(MainWindowTest, ProfitOfALotUnderBothDecimalSeparators) {
    server.setCompanies(3, answers::Join({answers::Company("ABC", "11.00", "0.92")}));
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 50000);
        buy(db, "ABC", "Alfa", 10, 100, 1002.5);
    });
    // Each locale gets a window of its own, so the separator read at start-up is the one the cells
    // use.
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        auto form = open();
        const QString sep = QString(form->State.Separator);
        EXPECT_EQ(sep, QString::fromLatin1(QByteArray(locale) == "pl_PL" ? "," : "."));
        ASSERT_EQ(form->ListView->rowCount(), 1) << locale;
        const auto cell = [&](int column) { return form->ListView->cell(0, column); };
        // Last price 11.00 in column 8, purchase price 10.00 in 14 and 100 shares in 15; the value
        // 100 × 11 = 1100.00 in 16.
        EXPECT_EQ(cell(8), "11" + sep + "00");
        EXPECT_EQ(cell(14), "10" + sep + "00");
        EXPECT_EQ(cell(15), "100");
        EXPECT_EQ(cell(16), "1100" + sep + "00");
        // Profit 1100 − 1002.50 = 97.50, and 97.50 / 1002.50 × 100 = 9.7257…, shown rounded to
        // 9,73 or 9.73.
        EXPECT_EQ(cell(17), "97" + sep + "50");
        EXPECT_EQ(cell(18), "9" + sep + "73");
        // The expected icon number is computed from the test's own formula, with the rising change
        // taken as 1.
        EXPECT_EQ(form->ListView->imageIndex(0), 3 * 1 + 1 + 4);
        EXPECT_EQ(form->L2->text(), "Zysk: 97" + sep + "50 zł");
        // A profit is shown in green, a loss in red, as the loss test checks.
        EXPECT_EQ(form->L2->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        EXPECT_FALSE(form->Image->pixmap().isNull());
        EXPECT_EQ(form->L0->text(), "Środki dostępne na zakup akcji: " + Zl("50 000.00"));
        EXPECT_EQ(form->L3->text(), "");
        EXPECT_EQ(form->windowTitle(), "Brenvo Tarvelio - WIG");
    }
}

TEST_F(MainWindowTest, IndexListShowsTheHoldingsOfTheFiveMainIndices) {
    // Alfa holds two WIG20 lots and an ORLEN lot under WIG-banki; the ORLEN lot in "Mój pierwszy
    // portfel" is another portfolio's and does not count.
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        buy(db, "KGHM", "Alfa", 90, 10, 902.5, "WIG20");
        buy(db, "XYZ", "Alfa", 5, 10, 52.5, "WIG20");
        buy(db, "ORLEN", "Alfa", 60, 10, 602.5, "WIG-banki");
        buy(db, "ORLEN", "Mój pierwszy portfel", 60, 10, 602.5, "WIG20");
    });
    setting("Interface", "TabSet", "0");
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Brenvo Tarvelio - indeksy GPW");
    // Sorted by name, by character code.
    EXPECT_EQ(Names(form->ListView1), (QStringList{"WIG", "WIG20", "WIG30", "mWIG40", "sWIG80"}));
    // Row 1 is WIG20 in the name order above.
    const auto wig20 = [&](int column) { return form->ListView1->cell(1, column); };
    // Two lots under WIG20: KGHM 10 × 100 = 1000 plus XYZ 10 × 7 = 70 makes 1070, against 902.5 +
    // 52.5 = 955 paid, a gain of 115 and 115 / 955 × 100 ≈ 12.04 %.
    EXPECT_EQ(wig20(7), "2");
    EXPECT_EQ(wig20(8), Fixed(1070));
    EXPECT_EQ(wig20(9), Fixed(1070 - 955));
    EXPECT_EQ(wig20(10), Fixed(1070 * 100 / 955.0 - 100));
    // Column 6 shows the turnover, here the IndexRecord default of 1000.50.
    EXPECT_EQ(wig20(6), Fixed(1000.5));
    // The expected icon number is computed from the test's own formula, with WIG20's falling
    // change taken as −1.
    EXPECT_EQ(form->ListView1->imageIndex(1), 3 * -1 + 4 + 1);
    EXPECT_EQ(form->ListView1->cell(0, 7), "");
    // The sector index is not shown, yet its holding counts in the totals.
    EXPECT_EQ(form->L1->text(), "Wartość portfela: " + Zl("1 570.00"));
    EXPECT_EQ(form->L2->text(), "Zysk: " + Fixed(1570 - 1557.5) + " zł");
    // Alerts and purchases belong to companies, so both commands are off over the index list.
    EXPECT_FALSE(form->action("Usualert1")->isEnabled());
    EXPECT_FALSE(form->action("Kupudziay1")->isEnabled());

    // A double click on an index opens its company view.
    server.setCompanies(0, answers::Join({answers::Company("KGHM", "100.00", "1.5")}));
    form->ListView1->selectRow(1);
    EXPECT_TRUE(form->button("ToolButton5")->isEnabled());
    // A double click on WIG20 switches to view 1 and its company list, checking that view's index
    // button.
    form->ListView1DblClick();
    settle(*form);
    EXPECT_EQ(form->Index, 1);
    EXPECT_EQ(form->windowTitle(), "Brenvo Tarvelio - WIG20");
    EXPECT_EQ(form->Lists->currentWidget(), form->ListView);
    EXPECT_TRUE(form->findChild<QToolButton*>("SB_WIG20")->isChecked());
}

// The selection stays on the company (and lot) it was on through sorts and refreshes, and goes
// when the company goes; the commands follow.
TEST_F(MainWindowTest, TheSelectionFollowsTheCompanyThroughSortsAndRefreshes) {
    // The ORLEN lot gives that company a row with a lot, used below to check that the lot's row is
    // the one kept.
    prepare([](TDataBase& db) { buy(db, "ORLEN", "Mój pierwszy portfel", 40, 10, 402.5); });
    auto form = open();
    const auto selectedName = [&] {
        return form->ListView->cell(form->ListView->selectedRow(), 0);
    };
    select(*form, "KGHM");
    // Clicking column 0 twice sorts by name both ways, then by price (8) and change (9); the
    // selection and the purchase button follow KGHM each time.
    for (int column : {0, 0, 8, 9, 8}) { // name both ways, prices, changes
        emit form->ListView->header()->sectionClicked(column);
        EXPECT_EQ(selectedName(), "KGHM") << column;
        EXPECT_TRUE(form->button("ToolButton2")->isEnabled()) << column;
    }
    EXPECT_EQ(form->SelectedQuote()->company, "KGHM");

    // The lot's row stays the lot's row.
    select(*form, "ORLEN");
    ASSERT_FALSE(form->ListView->cell(form->ListView->selectedRow(), 19).isEmpty());
    emit form->ListView->header()->sectionClicked(0);
    EXPECT_EQ(selectedName(), "ORLEN");
    EXPECT_FALSE(form->SelectedQuote()->lot.isEmpty());

    // A refresh that no longer lists the company leaves nothing selected and nothing to buy.
    select(*form, "KGHM");
    // The new answer for index 3 drops KGHM, so after the refresh nothing is selected,
    // SelectedQuote is empty and buying is off.
    server.setCompanies(3, answers::Join({answers::Company("ORLEN", "50.00", "-0.5", "PKN"),
                                          answers::Company("PKO BP", "30.00", "0", "PKO")}));
    form->TimerTimer();
    settle(*form);
    EXPECT_EQ(selectedName(), QString());
    EXPECT_FALSE(form->SelectedQuote().has_value());
    EXPECT_FALSE(form->button("ToolButton2")->isEnabled());

    // The index list keeps its index too.
    form->WIG20Click(0);
    settle(*form);
    const auto index = [&] { return form->ListView1->cell(form->ListView1->selectedRow(), 0); };
    form->ListView1->selectRow(FindRow(form->ListView1, "mWIG40"));
    // Two clicks on column 3 sort the index list both ways; the selection stays on mWIG40.
    emit form->ListView1->header()->sectionClicked(3);
    emit form->ListView1->header()->sectionClicked(3);
    EXPECT_EQ(index(), "mWIG40");
}

TEST_F(MainWindowTest, HeaderClicksAndSortMenusSortTheHeldAnswer) {
    // ALFA has no price ("-"), BETA and DELTA share 30.00, so the sorts show how a missing price
    // and a tie are ordered.
    server.setCompanies(3, answers::Join({answers::Company("BETA", "30.00", "1"),
                                          answers::Company("ALFA", "-", "1"),
                                          answers::Company("GAMMA", "10.00", "1"),
                                          answers::Company("DELTA", "30.00", "1")}));
    auto form = open();
    EXPECT_EQ(Names(form->ListView), (QStringList{"ALFA", "BETA", "DELTA", "GAMMA"}));
    const int requests = int(server.requests.size());

    // A new column is sorted ascending (Direction2 0); a second click on the same column turns it
    // descending.
    emit form->ListView->header()->sectionClicked(8);
    EXPECT_EQ(form->Sort, 8);
    EXPECT_EQ(form->Direction2, 0);
    // "-" counts as 0.
    EXPECT_EQ(Names(form->ListView), (QStringList{"ALFA", "GAMMA", "BETA", "DELTA"}));
    emit form->ListView->header()->sectionClicked(8);
    EXPECT_EQ(form->Direction2, 1);
    EXPECT_EQ(Names(form->ListView), (QStringList{"BETA", "DELTA", "GAMMA", "ALFA"}));
    emit form->ListView->header()->sectionClicked(0);
    EXPECT_EQ(form->Sort, 0);
    EXPECT_EQ(form->Direction2, 0);
    EXPECT_EQ(Names(form->ListView), (QStringList{"ALFA", "BETA", "DELTA", "GAMMA"}));
    EXPECT_EQ(server.requests.size(), requests); // sorting asks the server nothing

    // The company sort menu's entries carry their own numbers.
    const struct {
        const char* action;
        int column;
    } entries[] = {{"Sort0", 0},   {"Sort8", 8},   {"Sort13", 13}, {"Sort14", 14},
                   {"Sort15", 15}, {"Sort16", 16}, {"Sort17", 17}, {"Sort18", 18}};
    for (const auto& e : entries) {
        form->action(e.action)->trigger();
        EXPECT_EQ(form->Sort, e.column) << e.action;
    }
    // The first trigger of Sort8 after Sort18 sorts ascending, the second descending, as with
    // header clicks.
    form->action("Sort8")->trigger();
    form->action("Sort8")->trigger();
    EXPECT_EQ(form->Direction2, 1);
    EXPECT_EQ(Names(form->ListView), (QStringList{"BETA", "DELTA", "GAMMA", "ALFA"}));

    form->WIG20Click(0);
    settle(*form);
    // Each of the ten index sort entries sets SortIndex to its own number.
    for (int k = 0; k < 10; ++k) {
        form->action(QStringLiteral("SortIndex%1").arg(k))->trigger();
        EXPECT_EQ(form->SortIndex, k);
    }
    // The first trigger after SortIndex9 sorts ascending by value, the second descending: 50000,
    // 12000, 3800, 2600, 2400.50.
    form->action("SortIndex3")->trigger(); // "Wartość": the index value, descending after two
    form->action("SortIndex3")->trigger();
    EXPECT_EQ(Names(form->ListView1), (QStringList{"WIG", "sWIG80", "mWIG40", "WIG30", "WIG20"}));
    // A header click on the same column turns the order back to ascending.
    emit form->ListView1->header()->sectionClicked(3);
    EXPECT_EQ(Names(form->ListView1), (QStringList{"WIG20", "WIG30", "mWIG40", "sWIG80", "WIG"}));
}

// Both lists are table models that stay consistent (checked by Qt's model tester) while views
// switch, sort and refresh; a refresh of the same companies changes cells in place.
TEST_F(MainWindowTest, TheListModelsStayConsistentThroughSwitchesSortsAndRefreshes) {
    prepare([](TDataBase& db) { buy(db, "BETA", "Mój pierwszy portfel", 10, 10, 102.5); });
    server.setCompanies(3, answers::Join({answers::Company("ALFA", "10.00", "1"),
                                          answers::Company("BETA", "20.00", "-1")}));
    auto form = open();
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    // The testers check the models on every change until the test ends, and Fatal stops the test
    // at the first inconsistency.
    QAbstractItemModelTester companies(form->ListView->model(), Mode::Fatal);
    QAbstractItemModelTester indices(form->ListView1->model(), Mode::Fatal);
    EXPECT_EQ(form->ListView->model()->columnCount(), views::CompanyColumnCount);
    EXPECT_EQ(form->ListView1->model()->columnCount(), views::IndexColumnCount);

    select(*form, "BETA");
    // The spies are attached after BETA is selected, so they see only what the refresh emits.
    QSignalSpy resets(form->ListView->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(form->ListView->model(), &QAbstractItemModel::dataChanged);
    server.setCompanies(3, answers::Join({answers::Company("ALFA", "11.00", "2"),
                                          answers::Company("BETA", "21.00", "-2")}));
    form->TimerTimer();
    settle(*form);
    // The same two companies come back with new prices: the cells change in place, with no model
    // reset, and the selection stays on BETA.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(form->ListView->cell(form->ListView->selectedRow(), 0), "BETA");

    // Sorting by price both ways, then by name and by column 17, before a refresh that adds GAMMA
    // and changes the companies' order.
    for (int column : {8, 8, 0, 17})
        emit form->ListView->header()->sectionClicked(column);
    server.setCompanies(3, answers::Join({answers::Company("GAMMA", "5.00", "0"),
                                          answers::Company("BETA", "21.00", "-2"),
                                          answers::Company("ALFA", "11.00", "2")}));
    form->TimerTimer();
    settle(*form);
    EXPECT_EQ(form->ListView->rowCount(), 3);
    EXPECT_EQ(form->ListView->cell(form->ListView->selectedRow(), 0), "BETA");
    // The views switch between the index list and three company views, each sorted once while the
    // testers watch.
    for (int view : {0, 1, 14, 0, 4}) {
        form->WIG20Click(view);
        settle(*form);
        emit(view == 0 ? form->ListView1 : form->ListView)->header()->sectionClicked(0);
    }
    select(*form, "BETA");
    // The answer now lists only ALFA, so the selected BETA row goes, leaving no selection and
    // buying off.
    server.setCompanies(3, answers::Join({answers::Company("ALFA", "11.00", "2")}));
    form->TimerTimer();
    settle(*form);
    EXPECT_EQ(Names(form->ListView), QStringList{"ALFA"});
    EXPECT_EQ(form->ListView->selectedRow(), -1);
    EXPECT_FALSE(form->button("ToolButton2")->isEnabled());
}

TEST_F(MainWindowTest, SessionIndicator) {
    auto form = open();
    // 3 April 2026 is Good Friday: closed, unlike the Thursday before it.
    const struct {
        const char* moment;
        bool open;
    } cases[] = {{"2015-06-06 12:00", false}, {"2015-06-08 08:59", false},
                 {"2015-06-08 17:00", false}, {"2015-05-03 12:00", false},
                 {"2015-06-08 09:00", true},  {"2015-06-08 16:59", true},
                 {"2026-04-03 12:00", false}, {"2026-04-02 12:00", true}};
    for (const auto& c : cases) {
        // The clock is set before each refresh, since every refresh ends by updating the indicator
        // from the current time.
        platform::setNow(QDateTime::fromString(c.moment, "yyyy-MM-dd hh:mm"));
        form->TimerTimer(); // every refresh ends by updating the indicator
        settle(*form);
        EXPECT_EQ(form->L_Sesja->text(), c.open ? "Sesja otwarta" : "Sesja zamknięta") << c.moment;
        EXPECT_EQ(form->ImageOpen->isHidden(), !c.open) << c.moment;
        EXPECT_EQ(form->ImageClose->isHidden(), c.open) << c.moment;
    }
}

TEST_F(MainWindowTest, DeletingAPortfolioSellsEachLotOnceAndRenumbers) {
    QStringList betaLots;
    prepare([&](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        db.AddWallet(QStringLiteral("Beta"), 2000);
        db.AddWallet(QStringLiteral("Gamma"), 3000);
        betaLots << buy(db, "KGHM", "Beta", 90, 10, 902.5);
        buy(db, "KGHM", "Alfa", 90, 1, 92.5);
        betaLots << buy(db, "ORLEN", "Beta", 40, 100, 4012.5);
        betaLots << buy(db, "KGHM", "Beta", 95, 2, 192.5);
    });
    auto form = open();
    // Position 2 of the chooser is Beta; its deletion button must be enabled there.
    choose(*form, 2); // Beta
    ASSERT_EQ(form->ComboBox->currentText(), "Beta");
    ASSERT_TRUE(form->button("SpeedButton8")->isEnabled());
    const int transactions = form->State.DataBase().GetTransactionCount();

    // The first deletion is refused: no portfolio and no transaction goes.
    messages.answerNext(platform::Answer::No);
    form->button("SpeedButton8")->click();
    settle(*form);
    EXPECT_EQ(form->State.DataBase().GetWalletCount(), 3);
    EXPECT_EQ(form->State.DataBase().GetTransactionCount(), transactions);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Question);
    EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::YesNo);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(
        "Czy jesteś pewien, że chcesz zlikwidować zaznaczony portfel? Pamiętaj"));
    // The question defaults to "No", so a plain Enter keeps the portfolio.
    EXPECT_EQ(messages.shown()[0].defaultButton, platform::Answer::No); // Enter alone: "Nie"

    // With no answer queued, the question gets the recorder's default answer, which this test
    // relies on to agree; the deletion asks index 13 for the last prices.
    form->action("Zlikwidujbiecyportfel1")->trigger(); // answered Yes
    settle(*form);
    EXPECT_EQ(server.requests.last(), "13");
    EXPECT_EQ(messages.shown().size(), 2u);
    // Each lot of Beta sold once, at the last price, with the commission rule.
    ASSERT_EQ(form->State.DataBase().GetTransactionCount(), transactions + 3);
    QStringList sold;
    for (int i = transactions; i < transactions + 3; ++i) {
        const TRecord sale = form->State.DataBase().GetTransaction(i);
        sold << sale.CONSTRAINT;
        EXPECT_EQ(sale.Wallet, "Beta");
        const double price = sale.Name == "ORLEN" ? 50 : 100;
        EXPECT_DOUBLE_EQ(sale.Price, price);
        // Sales have a negative NumberOf. The commission is 0.25 % with a 2.5 minimum: ORLEN 100 ×
        // 50 = 5000 gives 12.5, KGHM 10 × 100 = 1000 gives 2.5, and KGHM 2 × 100 = 200 gives 0.5,
        // raised to 2.5.
        const double value = price * -sale.NumberOf;
        EXPECT_DOUBLE_EQ(sale.Tax, value * 0.25 / 100 >= 2.5 ? value * 0.25 / 100 : 2.5);
    }
    sold.sort();
    betaLots.sort();
    EXPECT_EQ(sold, betaLots);
    // Only Alfa's KGHM lot remains among the lots.
    ASSERT_EQ(form->State.DataBase().GetCount(), 1);
    EXPECT_EQ(form->State.DataBase().Get(0).Wallet, "Alfa");

    // Gamma took Beta's number; chooser and menu follow the database.
    ASSERT_EQ(form->State.DataBase().GetWalletCount(), 2);
    // After the deletion the chooser goes to all portfolios, where the deletion and edit buttons
    // are off and L3 is empty.
    EXPECT_EQ(form->ComboBox->currentIndex(), 0);
    ASSERT_EQ(form->ComboBox->count(), 3);
    for (int position = 1; position < form->ComboBox->count(); ++position) {
        const int number = form->ComboBox->itemData(position).toInt();
        EXPECT_EQ(form->ComboBox->itemText(position),
                  form->State.DataBase().GetWallet(number).Name);
        EXPECT_EQ(form->action(QStringLiteral("Portfel%1").arg(number))->text(),
                  form->State.DataBase().GetWallet(number).Name);
    }
    EXPECT_EQ(form->ComboBox->itemText(2), "Gamma");
    EXPECT_EQ(form->action("Portfel3"), nullptr);
    EXPECT_FALSE(form->button("SpeedButton8")->isEnabled());
    EXPECT_FALSE(form->button("SpeedButton19")->isEnabled());
    EXPECT_EQ(form->L3->text(), "");
    EXPECT_EQ(ColumnTexts(form->ListView, 20), (QStringList{"Alfa", "", ""}));

    // Gamma, now at position 2, still has its own 3000 of capital.
    choose(*form, 2);
    EXPECT_DOUBLE_EQ(form->State.Capital(), 3000);
}

TEST_F(MainWindowTest, ThePortfolioIsNotDeletedWithoutPrices) {
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        db.AddWallet(QStringLiteral("Beta"), 1000);
        buy(db, "KGHM", "Alfa", 90, 10, 902.5);
    });
    auto form = open();
    // With the server down no last prices can be had, so nothing is sold or deleted and the
    // connection error is shown.
    server.setDown(true);
    form->SpeedButton8Click();
    settle(*form);
    EXPECT_EQ(form->State.DataBase().GetWalletCount(), 2);
    EXPECT_EQ(form->State.DataBase().GetCount(), 1);
    EXPECT_EQ(form->State.DataBase().GetTransactionCount(), 1);
    EXPECT_EQ(messages.texts().last(), "Nie można nawiązać połączenia z serwerem danych!");
    EXPECT_EQ(form->L3->text(), "Błąd!");
}

TEST_F(MainWindowTest, AFailedRefreshLeavesTheListsAndSaysSoOnce) {
    auto form = open();
    const QStringList before = Names(form->ListView);
    ASSERT_EQ(before.size(), 3);
    // A failed refresh keeps the rows, shows the error once, sets L3 to "Błąd!" and releases
    // Blokada.
    server.setDown(true);
    form->TimerTimer();
    settle(*form);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Nie można nawiązać połączenia z serwerem danych!");
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Error);
    EXPECT_EQ(messages.shown()[0].title, "Brenvo Tarvelio");
    EXPECT_EQ(form->L3->text(), "Błąd!");
    EXPECT_EQ(Names(form->ListView), before);
    EXPECT_FALSE(form->Blokada);
    // The held answer is kept: a rebuild still shows it.
    form->GetData(-1);
    EXPECT_EQ(Names(form->ListView), before);

    // A failed switch to the index list drops the view's caption and leaves the index list empty.
    form->WIG20Click(0);
    settle(*form);
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(form->windowTitle(), "Brenvo Tarvelio");
    EXPECT_EQ(form->ListView1->rowCount(), 0);

    // The first refresh that works clears L3 and fills the index list without showing any message.
    server.setDown(false);
    form->TimerTimer();
    settle(*form);
    EXPECT_EQ(form->L3->text(), "");
    EXPECT_EQ(form->ListView1->rowCount(), 5);
    EXPECT_EQ(messages.shown().size(), 2u);
}

TEST_F(MainWindowTest, TheStatusBarSaysWhereThePricesComeFrom) {
    // The source answer's lines are the name of the source and the session's day; the status shows
    // the day as 15.03.2024.
    server.setSource(QStringLiteral("historia\n2024-03-15\n"));
    auto form = open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->L_Dane->text().isEmpty(); }, 5000));
    EXPECT_EQ(form->L_Dane->text(), "Dane: historia, sesja z dnia 15.03.2024");
    EXPECT_TRUE(form->L_Dane->toolTip().contains("15.03.2024"));
    // The source is asked once at start-up, and a refresh that works does not ask again.
    EXPECT_EQ(server.sourceRequests, 1);
    form->TimerTimer(); // a refresh that works does not ask again
    settle(*form);
    EXPECT_EQ(server.sourceRequests, 1);

    // After a failed refresh the server is asked again: it may have been restarted.
    server.setFailing(true);
    server.setSource(QStringLiteral("stooq\n"));
    form->TimerTimer();
    settle(*form);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.sourceRequests == 2; }, 5000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->L_Dane->text() == "Dane: Stooq (opóźnione)"; }, 5000));
    // A server that cannot say leaves the last answer.
    server.setDown(true);
    form->TimerTimer();
    settle(*form);
    QTest::qWait(50);
    EXPECT_EQ(form->L_Dane->text(), "Dane: Stooq (opóźnione)");
}

// After a failed switch between the two lists the answer held belongs to the other list: a
// rebuild asks for the right one instead of reading the held answer as the wrong kind.
TEST_F(MainWindowTest, ARebuildAfterAFailedSwitchFetchesItsOwnList) {
    // The window opens on the index list; the switch to view 4 then fails, so the answer held is
    // still the index list's.
    setting("Interface", "TabSet", "0");
    auto form = open();
    ASSERT_EQ(form->ListView1->rowCount(), 5);
    server.setDown(true);
    form->WIG20Click(4);
    settle(*form);
    server.setDown(false);
    const qsizetype requests = server.requests.size();
    // The rebuild asks for index 3, the list view 4 needs, instead of reading the index list
    // answer as company records.
    form->ComboBoxChange();
    settle(*form);
    EXPECT_EQ(server.requests.mid(requests), QStringList{"3"});
    EXPECT_EQ(Names(form->ListView), (QStringList{"KGHM", "ORLEN", "PKOBP"}));

    // The other way round: after a failed switch to the index list, the rebuild asks for "-1" and
    // "13" and shows the five indices.
    server.setDown(true);
    form->WIG20Click(0);
    settle(*form);
    server.setDown(false);
    form->ComboBoxChange();
    settle(*form);
    EXPECT_EQ(server.requests.mid(requests + 1), (QStringList{"-1", "13"}));
    EXPECT_EQ(Names(form->ListView1), (QStringList{"WIG", "WIG20", "WIG30", "mWIG40", "sWIG80"}));
}

TEST_F(MainWindowTest, WhileARefreshRunsTheWindowAnswersAndDefersWhatWouldInterfere) {
    auto form = open();
    form->show();
    select(*form, "KGHM");
    // Each answer now takes 300 ms, and the single shot at 100 ms runs while the refresh is still
    // under way.
    server.setDelay(300);
    const qsizetype before = server.requests.size();
    QString during;
    bool busy = false;
    qsizetype requestsDuring = 0;
    QSignalSpy dialogs(form.get(), &TFormMain::dialogOpening);
    QTimer::singleShot(100, form.get(), [&] {
        during = form->L3->text();
        busy = form->Blokada;
        // During the refresh: the tick sends no request of its own, the trading commands open no
        // dialog and show no message, and the view switch waits.
        form->TimerTimer();       // a tick during a refresh is skipped
        form->ToolButton2Click(); // the trading commands do nothing
        form->ToolButton4Click();
        form->WIG20Click(1); // a view switch waits for the refresh to end
        requestsDuring = server.requests.size();
    });
    form->TimerTimer(); // returns at once: the window keeps working while the server answers
    EXPECT_TRUE(form->Blokada);
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy; }, 5000));
    EXPECT_EQ(during, "Proszę czekać...");
    // Only the refresh's own request has been sent by the middle of the refresh.
    EXPECT_EQ(requestsDuring, before + 1);
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(messages.shown().empty());
    // The switch runs once the refresh has ended.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->windowTitle() == QStringLiteral("Brenvo Tarvelio - WIG20"); }, 5000));
    EXPECT_EQ(server.requests.last(), "0");
}

TEST_F(MainWindowTest, ClosingDuringARefreshClosesAtOnceAndDropsTheAnswer) {
    auto form = open();
    form->show();
    // The answer is delayed, so the window closes while its request is still open.
    server.setDelay(300);
    form->TimerTimer();
    ASSERT_TRUE(form->Blokada);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    // Closing wrote the settings; the answer arriving later changes nothing and shows nothing.
    EXPECT_EQ(platform::IniFile(ini()).ReadInteger("Interface", "TabSet", -1), 4);
    QTest::qWait(500);
    EXPECT_TRUE(messages.shown().empty());
    // The window is destroyed while its request may still be open; the short wait lets any late
    // event arrive after it.
    form.reset(); // the window may go while its request is still open
    QTest::qWait(50);
}

// A quote server's price no market can have is no price to trade at: the list shows "-", buying
// and selling tell the user so, and nothing is recorded.
TEST_F(MainWindowTest, AnImpossiblePriceIsNoTradePrice) {
    const struct {
        const char* what;
        const char* last;
        answers::Session session;
    } cases[] = {
        {"far above any sane bound", "999999999.99", {"107.00", "105.10", "108.90"}},
        {"outside the session's lowest and highest", "120.00", {"107.00", "105.10", "108.90"}},
        {"beyond half the reference price", "170.00", {"107.00", "-", "-"}},
        {"seven decimals", "106.8712345", {"107.00", "105.10", "108.90"}},
        {"one grosz for a 100 zł share", "0.01", {"100.00", "-", "-"}},
        {"a session lower than its lowest", "100.00", {"100.00", "101.00", "99.00"}},
    };
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000000);
        // The one purchase gives one transaction, one lot and Alfa's unchanged 1000000 of capital,
        // which must all be the same after each case.
        buy(db, "ALIOR", "Alfa", 100, 10, 1002.5);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.setCompanies(3, answers::Join({answers::CompanyInSession("ALIOR", c.last, c.session),
                                              answers::Company("ORLEN", "50.00", "-0.5")}));
        // Each case opens a new window on a new state, so nothing held from the case before is
        // used.
        auto form = open();
        choose(*form, 1);
        QSignalSpy dialogs(form.get(), &TFormMain::dialogOpening);
        messages.clear();
        select(*form, "ALIOR");
        EXPECT_EQ(form->ListView->cell(form->ListView->selectedRow(), views::CLastPrice), "-");
        form->ToolButton2Click();
        form->ToolButton3Click();
        EXPECT_EQ(messages.texts(), NoTradeTexts);
        EXPECT_EQ(dialogs.count(), 0);
        // The window is destroyed before the data folder is read in read-only mode.
        form.reset();
        const TDataBase db(folders.data(), TDataBase::Mode::ReadOnly);
        EXPECT_EQ(db.GetTransactionCount(), 1);
        EXPECT_EQ(db.GetCount(), 1);
        EXPECT_DOUBLE_EQ(db.GetWallet(1).Capital, 1000000);
    }
}

TEST_F(MainWindowTest, TradingChecksAndRowActions) {
    server.setCompanies(3, answers::Join({answers::Company("KGHM", "100.00", "1.5"),
                                          answers::Company("NOPRICE", "-", "-"),
                                          answers::Company("ORLEN", "50.00", "-0.5")}));
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        buy(db, "KGHM", "Alfa", 90, 10, 902.5);
        // NOPRICE has no last price ("-"), so trading it is refused even though Alfa holds it.
        buy(db, "NOPRICE", "Alfa", 9, 10, 92.5);
    });
    auto form = open();
    QSignalSpy dialogs(form.get(), &TFormMain::dialogOpening);
    // Takes the last dialog signalled out of the spy, so each check sees the dialog opened by the
    // command just before it.
    auto last = [&] { return dialogs.takeLast().at(0).value<TFormMain::Dialog>(); };

    select(*form, "NOPRICE");
    form->ToolButton2Click();
    form->ToolButton3Click();
    EXPECT_EQ(messages.texts(), NoTradeTexts);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Information);
    EXPECT_EQ(dialogs.count(), 0);

    // ORLEN is not held: buying is on, selling and the investment course are off, and the chart is
    // on.
    select(*form, "ORLEN"); // not held, a portfolio chosen
    EXPECT_TRUE(form->button("ToolButton2")->isEnabled());
    EXPECT_FALSE(form->button("ToolButton3")->isEnabled());
    EXPECT_FALSE(form->action("Przebieginwestycji1")->isEnabled());
    EXPECT_TRUE(form->action("Pokawykreszaznaczonejspki1")->isEnabled());
    form->button("ToolButton2")->click();
    EXPECT_EQ(last(), TFormMain::Dialog::Purchase);
    // ToolButton4 on a company not held says there are no shares of it, and opens no dialog.
    form->ToolButton4Click();
    EXPECT_EQ(messages.texts().last(), "Nie posiadasz na swoim rachunku papierów ORLEN!");
    // A double click and the Return key open the purchase for a company not held, and the sale for
    // one held.
    form->ListViewDblClick();
    EXPECT_EQ(last(), TFormMain::Dialog::Purchase);
    QTest::keyClick(form->ListView, Qt::Key_Return);
    EXPECT_EQ(last(), TFormMain::Dialog::Purchase);

    select(*form, "KGHM"); // held
    EXPECT_TRUE(form->button("ToolButton3")->isEnabled());
    EXPECT_TRUE(form->action("Kalklulatorpotencjalnychzyskw1")->isEnabled());
    form->ListViewDblClick();
    EXPECT_EQ(last(), TFormMain::Dialog::Sale);
    form->action("Edycjatransakcjizakupu1")->trigger();
    EXPECT_EQ(last(), TFormMain::Dialog::EditPurchase);
    form->button("SpeedButton18")->click();
    EXPECT_EQ(last(), TFormMain::Dialog::Calculator);

    // With Blokada set, as during a refresh, none of the four commands opens a dialog.
    form->Blokada = true; // as while a refresh runs
    for (auto command : {&TFormMain::ToolButton2Click, &TFormMain::ToolButton3Click,
                         &TFormMain::ToolButton4Click, &TFormMain::SpeedButton18Click})
        (form.get()->*command)();
    EXPECT_EQ(dialogs.count(), 0);
    form->Blokada = false;

    const qsizetype shown = messages.shown().size();
    // With all portfolios chosen there is no portfolio to buy into: buying is off, and a double
    // click on a company not held says a portfolio must be chosen, while a held company still
    // opens the sale.
    form->Mojewszystkieinwestycje1Click();
    select(*form, "ORLEN");
    EXPECT_FALSE(form->button("ToolButton2")->isEnabled());
    EXPECT_FALSE(form->action("Kupudziay1")->isEnabled());
    form->ListViewDblClick();
    EXPECT_EQ(messages.texts().last(), "Aby dokonać zakupu musisz wybrać portfel.");
    EXPECT_EQ(messages.shown().size(), shown + 1);
    EXPECT_EQ(dialogs.count(), 0);
    select(*form, "KGHM");
    form->ListViewDblClick();
    EXPECT_EQ(last(), TFormMain::Dialog::Sale);
}

TEST_F(MainWindowTest, AnAlertRowEnablesItsRemoval) {
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        buy(db, "ORLEN", "Alfa", 60, 10, 602.5);
    });
    // An alert for ORLEN is saved before the window opens, so the window reads it at start-up.
    setting("Alerts", "Company.ORLEN", "1");
    auto form = open();
    select(*form, "ORLEN"); // falling price, a loss and an alert
    // ORLEN's row shows icon 9 with its alert; KGHM's shows 7; only a row with an alert enables
    // removing one.
    EXPECT_EQ(form->ListView->imageIndex(form->ListView->selectedRow()), 9);
    EXPECT_TRUE(form->action("Usualert1")->isEnabled());
    EXPECT_TRUE(form->action("Ustawalert1")->isEnabled());
    select(*form, "KGHM");
    EXPECT_EQ(form->ListView->imageIndex(form->ListView->selectedRow()), 7);
    EXPECT_FALSE(form->action("Usualert1")->isEnabled());
    EXPECT_TRUE(form->action("Ustawalert1")->isEnabled());
    EXPECT_TRUE(form->PopupMenu1->actions().contains(form->action("Usualert1")));
}

TEST_F(MainWindowTest, PopupMenusHoldTheirEntries) {
    auto form = open();
    QStringList first, second;
    // Separators are skipped; the texts give the entries' order.
    for (QAction* a : form->PopupMenu1->actions())
        if (!a->isSeparator())
            first << a->text();
    for (QAction* a : form->PopupMenu2->actions())
        if (!a->isSeparator())
            second << a->text();
    EXPECT_EQ(
        first,
        (QStringList{"&Kup udziały zaznaczonej spółki...",
                     "&Sprzedaj udziały zaznaczonej spółki...", "&Edycja transakcji zakupu...",
                     "Kalklulator potencjalnych &zysków...", "Pokaż &wykres zaznaczonej spółki...",
                     "Przebie&g inwestycji...", "Ustaw &alert dla zaznaczonej spółki...",
                     "&Usuń alert...", "&Utwórz nowy portfel...", "&Edytuj bieżący portfel...",
                     "&Zlikwiduj bieżący portfel...", "&Odśwież"}));
    EXPECT_EQ(second, (QStringList{"Idź do &notowania zaznaczonego indeksu...",
                                   "Pokaż &wykres zaznaczonego indeksu...", "&Odśwież"}));
    const qsizetype requests = server.requests.size();
    // The refresh entry sends exactly one request.
    form->action("Odwie1")->trigger();
    settle(*form);
    EXPECT_EQ(server.requests.size(), requests + 1);
}

TEST_F(MainWindowTest, WebPagesAndHelpOpenInTheBrowser) {
    auto form = open();
    form->action("Spistreci1")->trigger();
    form->button("ToolButton9")->click();
    form->action("TrayPomoc")->trigger();
    form->action("Stronawww1")->trigger();
    form->action("Zgobd1")->trigger();
    form->action("Zasugerujnowopcj1")->trigger();
    // Help is served from the quote host, with the version and topic in the query; the three help
    // commands open the same address.
    const QString help = server.url() + "/pomoc.php?v=5.8.2015&t=SpisTresci";
    // Each web page is opened on TARVELIO_WEB_HOST as the constructor set it.
    EXPECT_EQ(opened.targets,
              (QStringList{help, help, help, "http://www.example.test/",
                           "http://www.example.test/kontakt-5-brenvo-tarvelio-5.8.2015-",
                           "http://www.example.test/kontakt-4-brenvo-tarvelio-5.8.2015-"}));
}

// One Alt+letter, one control: the menu bar's letters are its own, and of two tool buttons with a
// letter the first keeps it.
TEST_F(MainWindowTest, EachAltLetterBelongsToOneControl) {
    server.setCompanies(3, answers::Join({answers::Company("KGHM", "100.00", "1.5")}));
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        db.AddWallet(QStringLiteral("Beta"), 1000);
    });
    auto form = open();
    form->show();
    QApplication::setActiveWindow(form.get());
    // The keys reach the window only when it is active, so the test waits for that before pressing
    // them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QMap<int, QString> letters;
    // Each tool button with a mnemonic in its text is recorded under its key; a second button with
    // the same key is a failure.
    for (QToolButton* b : form->findChildren<QToolButton*>()) {
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        if (key.isEmpty())
            continue;
        EXPECT_FALSE(letters.contains(key[0].toCombined()))
            << b->objectName().toStdString() << " and "
            << letters[key[0].toCombined()].toStdString();
        letters[key[0].toCombined()] = b->objectName();
    }
    // The deletion and help buttons carry no mnemonic, so neither Alt+Z nor Alt+P can reach them.
    EXPECT_TRUE(QKeySequence::mnemonic(form->button("SpeedButton8")->text()).isEmpty());
    EXPECT_TRUE(QKeySequence::mnemonic(form->button("ToolButton9")->text()).isEmpty());

    QSignalSpy dialogs(form.get(), &TFormMain::dialogOpening);
    select(*form, "KGHM");
    ASSERT_TRUE(form->button("ToolButton2")->isEnabled());  // "&Zakup akcji"
    ASSERT_TRUE(form->button("SpeedButton8")->isEnabled()); // "Zlikwiduj portfel"
    // Alt+Z with buying enabled opens the purchase.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.count() == 1; }, 5000));
    EXPECT_EQ(dialogs[0][0].value<TFormMain::Dialog>(), TFormMain::Dialog::Purchase);

    // With buying disabled the letter does nothing: never the portfolio's deletion.
    form->ListView->clearSelection();
    ASSERT_FALSE(form->button("ToolButton2")->isEnabled());
    // The window is made active again, since the purchase dialog just closed.
    QApplication::setActiveWindow(form.get()); // back from the closed dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::AltModifier);
    QTest::qWait(200);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(dialogs.count(), 1);

    // Alt+P opens "&Plik", not the help pages.
    QTest::keyClick(form.get(), Qt::Key_P, Qt::AltModifier);
    QTest::qWait(200);
    EXPECT_TRUE(opened.targets.isEmpty());
    QMenu* file = form->findChild<QMenu*>(QStringLiteral("Plik1"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000));
    file->close();
}

TEST_F(MainWindowTest, PortfolioButtonsFollowTheChooser) {
    prepare([](TDataBase& db) {
        db.AddWallet(QStringLiteral("Alfa"), 1000);
        db.AddWallet(QStringLiteral("Beta"), 1000);
    });
    auto form = open();
    form->show();
    EXPECT_TRUE(form->button("SpeedButton8")->isEnabled());
    EXPECT_TRUE(form->button("SpeedButton19")->isEnabled());
    // Position 0, all portfolios, disables the deletion and the portfolio's editing.
    choose(*form, 0);
    EXPECT_FALSE(form->button("SpeedButton8")->isEnabled());
    EXPECT_FALSE(form->action("Edytujbiecyportfel1")->isEnabled());
    // In the index view too, one portfolio alone cannot be deleted.
    form->State.DataBase().DeleteWallet(2);
    form->RebuildPortfolios();
    form->WIG20Click(0);
    settle(*form);
    choose(*form, 1);
    EXPECT_FALSE(form->button("SpeedButton8")->isEnabled());
    EXPECT_TRUE(form->button("SpeedButton19")->isEnabled());
    QSignalSpy dialogs(form.get(), &TFormMain::dialogOpening);
    // Clicking L1 opens the portfolio's editing while one portfolio is chosen, and nothing with
    // all portfolios.
    QTest::mouseClick(form->L1, Qt::LeftButton); // the status texts edit the portfolio
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs[0][0].value<TFormMain::Dialog>(), TFormMain::Dialog::EditWallet);
    choose(*form, 0);
    QTest::mouseClick(form->L1, Qt::LeftButton);
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(MainWindowTest, WithoutADesktopTrayTheTrayOptionDoesNothing) {
    setting("Interface", "ToTrayIcon", "1");
    auto form = open();
    form->FormActivate();
    // The icon is shown only where the desktop has a system tray, and in neither case is a message
    // shown.
    EXPECT_EQ(form->TrayIcon->isVisible(), QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(messages.shown().empty());
    form.reset();
    // The option stays saved after the window is destroyed, even where there is no tray.
    EXPECT_TRUE(platform::IniFile(ini()).ReadBool("Interface", "ToTrayIcon", false));
}

TEST_F(MainWindowTest, IndexButtonsRestartTheAlertCheckMenuEntriesDoNot) {
    auto form = open();
    server.setCompanies(0, answers::Join({answers::Company("KGHM", "100.00", "1.5")}));
    // A 300000 ms interval stands for the alert timer after a check; the menu entry leaves it as
    // it is.
    form->TimerAlert->start(300000); // as after a check
    form->action("WIG20")->trigger();
    settle(*form);
    EXPECT_EQ(form->TimerAlert->interval(), 300000);
    // An index button restarts the alert check with 5000 ms.
    form->findChild<QToolButton*>("SB_WIG")->click();
    settle(*form);
    EXPECT_EQ(form->Index, 4);
    EXPECT_EQ(form->TimerAlert->interval(), 5000);
    EXPECT_TRUE(form->TimerAlert->isActive());
    // While a check runs its timer is off: a switch does not start a second one.
    form->TimerAlert->stop();
    form->TimerAlert->setInterval(300000);
    form->findChild<QToolButton*>("SB_WIG20")->click();
    settle(*form);
    EXPECT_EQ(form->Index, 1);
    EXPECT_FALSE(form->TimerAlert->isActive());
}

} // namespace

// Down to 800 pixels the status texts stay apart: each keeps its own place, and a text that
// has to be cut shows itself whole as a tooltip.
TEST_F(MainWindowTest, StatusTextsStayReadableOnANarrowWindow) {
    prepare([](TDataBase& db) {
        // The capital of 123456789.12 and a purchase of 90225 make L0 and L1 long enough to need
        // cutting on a narrow window.
        db.UpdateWallet(1, QStringLiteral("Mój pierwszy portfel"), 123456789.12);
        buy(db, "KGHM", "Mój pierwszy portfel", 90, 1000, 90225);
    });
    auto form = open();
    form->show();
    // At each width the labels, taken in their row order, must not overlap wherever both of a pair
    // are visible.
    for (int width : {1280, 1000, 800}) {
        form->resize(width, 600);
        QTest::qWait(50);
        const QList<QLabel*> texts = {form->L0, form->L1, form->L2, form->L_Sesja};
        for (int k = 0; k + 1 < texts.size(); ++k) {
            const QRect a = texts[k]->geometry(), b = texts[k + 1]->geometry();
            if (texts[k]->isVisible() && texts[k + 1]->isVisible()) {
                EXPECT_LE(a.right(), b.left()) << width << " " << k;
            }
        }
        for (QLabel* label : {form->L0, form->L1, form->L2}) {
            // grab() paints the label; the text fits when its width fits the contents rectangle,
            // and otherwise its tooltip must carry the whole text.
            label->grab(); // paints: a cut text sets its tooltip
            const bool fits = label->fontMetrics().horizontalAdvance(label->text()) <=
                              label->contentsRect().width();
            EXPECT_TRUE(fits || label->toolTip() == label->text())
                << width << " " << label->objectName().toStdString();
        }
    }
    // A long notice (no browser, no printer...) gives way to the funds and the value.
    form->resize(1000, 600);
    // A long text in L3 must leave L0 and L1 at least half their texts' width, and itself show in
    // full as a tooltip.
    form->L3->setText(QStringLiteral("Nie można otworzyć „http://127.0.0.1:8710/pomoc.php?v=5.8."
                                     "2015&t=SpisTresci”: brak przeglądarki lub programu, który "
                                     "to otwiera."));
    QTest::qWait(50);
    for (QLabel* label : {form->L0, form->L1})
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()) / 2)
            << label->objectName().toStdString();
    form->L3->grab();
    EXPECT_EQ(form->L3->toolTip(), form->L3->text());
}
