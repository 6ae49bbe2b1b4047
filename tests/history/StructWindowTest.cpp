// The structure window against a quote endpoint inside the test: the quotes asked for once
// without blocking, the groups of the chosen portfolio, the sort, the chart view, the settings
// and a failed or unanswered request. With TARVELIO_SCREENSHOTS set, a last test grabs the
// window over tarvelio-serwer's market.
#include "../feed/LocalHttp.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "data/DataBase.h"
#include "feed/Feed.h"
#include "feed/Quotes.h"
#include "history/Struct.h"
#include "history/StructChart.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "state/ProgramState.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using testing_support::MessageRecorder;
using testing_support::OpenRecorder;
using testing_support::SaveShot;
using testing_support::TempFolders;

namespace {

// SetUp never adds this portfolio, yet lots are bought into it, so the loaded state must already
// hold a portfolio of this name. Second is added in SetUp with 10000.
const QString First = QStringLiteral("Mój pierwszy portfel");
const QString Second = QStringLiteral("Drugi");

// One company record of the all-companies answer (21 lines), its last price given.
QByteArray Record(const char* name, const char* last) {
    // Thirteen lines are written here, the ninth being the last price, and zeros fill the rest up
    // to CompanyLines. A last of "-" leaves the company without a price.
    QByteArray r = QByteArray(name) + "\nSHR\n12:00\n-\n10.00\n10.00\n9.00\n13.00\n" + last +
                   "\n1.5\n100\n1000\n10000\n";
    for (int k = 13; k < feed::CompanyLines; ++k)
        r += "0\n";
    return r;
}

// DELTA's "-" leaves it unpriced. EPSILON is priced only for the test that buys it.
QByteArray Companies() {
    return Record("ALFA", "12.00") + Record("BETA", "9.00") + Record("DELTA", "-") +
           Record("EPSILON", "40.00");
}

// Answer serves the companies and Fail an HTTP 500. Silent gives an empty reply, after which the
// window is still found waiting.
enum class Mode { Answer, Fail, Silent };

// Members are built in declaration order. host needs http's address and sets TARVELIO_QUOTE_HOST
// before state is constructed. The members are destroyed in reverse order.
class StructWindow : public ::testing::Test {
protected:
    // First holds ALFA, 100 shares at 10.00, and BETA, 50 at 10.00. Second holds ALFA, 10 at
    // 11.00, and DELTA, 20 at 5.00. Each investment is shares × price + 2.50. Choice 0 is all
    // portfolios.
    void SetUp() override {
        state.Load();
        ASSERT_TRUE(state.DataBase().AddWallet(Second, 10000));
        buy("ALFA", First, "WIG20", 10.00, 100, 1002.50);
        buy("BETA", First, "mWIG40", 10.00, 50, 502.50);
        buy("ALFA", Second, "WIG20", 11.00, 10, 112.50);
        buy("DELTA", Second, "WIG20", 5.00, 20, 102.50); // no price in the answer
        state.ChooseWallet(0);
    }
    // The window goes first, so it writes its settings while state still exists; Net is cleared
    // before Shutdown.
    void TearDown() override {
        form.reset();
        state.Net = false;
        state.Shutdown();
    }
    // Buy must return a non-empty string for every lot; the date and the 2.50 fee are the same for
    // all lots.
    void buy(const char* company, const QString& wallet, const char* index, double price, int n,
             double investment) {
        ASSERT_FALSE(state.DataBase()
                         .Buy(QString::fromLatin1(company), wallet, QString::fromLatin1(index),
                              QStringLiteral("2024-03-15 12:00:00"), price, n, investment, 2.50)
                         .isEmpty());
    }
    // The spy is attached before show(), so a load that finishes during showing is still counted.
    // open(false) leaves the pending request to the caller.
    void open(bool wait = true) {
        form = std::make_unique<TFormStruct>(state);
        spy = std::make_unique<QSignalSpy>(form.get(), &TFormStruct::loadFinished);
        form->show();
        if (wait) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return spy->count() == 1; }, 20000));
        }
    }
    // Returns the texts of column c in the order the list shows them, so the result reflects the
    // current sort.
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 0; r < form->ListView->topLevelItemCount(); ++r)
            cells << form->ListView->topLevelItem(r)->text(c);
        return cells;
    }
    // Returns the first row whose name column matches exactly, or null.
    QTreeWidgetItem* row(const QString& name) const {
        const auto found = form->ListView->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Reads the window's Struct section; the default of -1 tells a missing key apart.
    int ini(const char* key, int def = -1) const {
        return state.Configuration().ReadInteger(QStringLiteral("Struct"), QString::fromLatin1(key),
                                                 def);
    }

    TempFolders folders;
    MessageRecorder messages;
    Mode mode = Mode::Answer;
    // Every request gets the same answer, whatever it asked. The mode is read per request, so a
    // test can change it before open().
    LocalHttp http{[this](const QByteArray&) -> QByteArray {
        if (mode == Mode::Silent)
            return {};
        return mode == Mode::Fail ? LocalHttp::Answer("", 500) : LocalHttp::Answer(Companies());
    }};
    EnvScope host{"TARVELIO_QUOTE_HOST", http.address()};
    ProgramState state;
    std::unique_ptr<TFormStruct> form;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

// All portfolios, grouped by company: ALFA merges 100 + 10 = 110 shares from both portfolios.
TEST_F(StructWindow, GroupsTheChosenPortfolioByCompanyOrIndex) {
    open();
    EXPECT_EQ(http.requests.size(), 1);
    // One request for the quotes, carrying these query parameters.
    EXPECT_TRUE(http.requests[0].contains("version=7&index=13")) << http.requests[0].constData();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Struktura portfela"));
    EXPECT_TRUE(form->Status->text().isEmpty());
    EXPECT_EQ(form->ComboBoxPortfel->currentText(), QStringLiteral("Moje wszystkie inwestycje"));
    // By company (the default tab): the two ALFA lots are one group.
    EXPECT_EQ(form->TabSet->currentIndex(), 1);
    EXPECT_EQ(column(0), (QStringList{"ALFA", "BETA", "DELTA"}));
    // ALFA: 110 shares at 12.00 = 1320.00 against 1115.00; total 1320 + 450 + 100 = 1870.
    EXPECT_EQ(form->ListView->topLevelItem(0)->text(1), QStringLiteral("1320,00"));
    // 1320.00 − 1115.00 = 205.00; 205 / 1115 = 18.39 %; 1320 / 1870 = 70.59 %.
    EXPECT_EQ(form->ListView->topLevelItem(0)->text(2), QStringLiteral("205,00"));
    EXPECT_EQ(form->ListView->topLevelItem(0)->text(3), QStringLiteral("18,39"));
    EXPECT_EQ(form->ListView->topLevelItem(0)->text(4), QStringLiteral("70,59"));
    EXPECT_EQ(form->Structure().Pozycje[0].Ilosc, 110);
    EXPECT_EQ(TListView::imageIndex(row("ALFA")), structure::GainIcon);
    EXPECT_EQ(TListView::imageIndex(row("BETA")), structure::LossIcon);
    // DELTA has no price: valued at its purchase price (20 x 5.00 = 100.00), and its hint says so.
    EXPECT_EQ(row("DELTA")->text(1), QStringLiteral("100,00"));
    EXPECT_TRUE(row("DELTA")->toolTip(0).contains(QStringLiteral("DELTA")));
    EXPECT_TRUE(row("ALFA")->toolTip(0).isEmpty());

    // By index, WIG20 joins ALFA and DELTA: 1320 + 100 = 1420. DELTA's missing price also puts a
    // hint on WIG20, in other columns too.
    form->TabSet->setCurrentIndex(0);
    EXPECT_EQ(column(0), (QStringList{"WIG20", "mWIG40"}));
    EXPECT_EQ(column(1), (QStringList{"1420,00", "450,00"}));
    EXPECT_FALSE(row("WIG20")->toolTip(2).isEmpty());

    // Second alone: ALFA's 10 × 12.00 = 120 and DELTA's 100 make WIG20 worth 220, the whole total.
    form->ComboBoxPortfel->setCurrentIndex(form->ComboBoxPortfel->findText(Second));
    EXPECT_EQ(column(0), (QStringList{"WIG20"}));
    EXPECT_EQ(column(1), (QStringList{"220,00"}));
    EXPECT_EQ(column(4), (QStringList{"100,00"}));
    form->TabSet->setCurrentIndex(1);
    EXPECT_EQ(column(0), (QStringList{"ALFA", "DELTA"}));
    EXPECT_TRUE(messages.shown().empty());
}

// A click on the header of column 1 sorts descending. Clicks on columns 2 and 0 then give
// ascending and descending in turn, and the selection stays on BETA wherever it moves.
TEST_F(StructWindow, HeaderClicksSortAndTheSelectionFollowsItsGroup) {
    open();
    row("BETA")->setSelected(true);
    QTest::mouseClick(form->ListView->header()->viewport(), Qt::LeftButton, {},
                      QPoint(form->ListView->header()->sectionViewportPosition(1) + 10, 5));
    EXPECT_EQ(form->Sort, 1);
    EXPECT_EQ(form->Direction, 1); // descending: values 1320, 450, 100
    EXPECT_EQ(column(0), (QStringList{"ALFA", "BETA", "DELTA"}));
    form->ListViewColumnClick(2); // ascending by profit: -52.50, -2.50, 205.00
    EXPECT_EQ(form->Direction, 0);
    EXPECT_EQ(column(0), (QStringList{"BETA", "DELTA", "ALFA"}));
    ASSERT_EQ(form->ListView->selectedItems().size(), 1);
    EXPECT_EQ(form->ListView->selectedItems()[0]->text(0), QStringLiteral("BETA"));
    // BETA is priced, so its selected row carries no hint naming it.
    EXPECT_FALSE(form->ListView->selectedItems()[0]->toolTip(0).contains(QStringLiteral("BETA")));
    EXPECT_FALSE(row("DELTA")->toolTip(0).isEmpty()); // the hint moved with its row
    form->ListViewColumnClick(0);                     // descending by name
    EXPECT_EQ(column(0), (QStringList{"DELTA", "BETA", "ALFA"}));
    // The chart keeps the group order.
    EXPECT_EQ(form->Structure().Pozycje[0].Nazwa, QStringLiteral("ALFA"));
}

// Eight companies, four of them the Z ones missing from the answer, plus the cash make nine bars
// of 90 pixels, 810 in all, which is more than the chart's width.
TEST_F(StructWindow, TheChartScrollsOnlyWhenTheBarsDoNotFit) {
    for (const char* company : {"EPSILON", "Z1", "Z2", "Z3", "Z4"})
        buy(company, First, "sWIG80", 10.00, 10, 102.50);
    open(); // eight companies and the cash left
    form->TabSet1->setCurrentIndex(1);
    EXPECT_EQ(form->Views->currentWidget(), form->Panel);
    form->resize(600, 400);
    QTest::qWait(50);
    const int w = form->I_Chart->width();
    ASSERT_LE(w, 9 * 90);
    ASSERT_TRUE(form->Structure().Gotowka);
    double funds = 0; // all portfolios are chosen: the funds of each
    for (int i = 1; i <= state.DataBase().GetWalletCount(); ++i)
        funds += state.DataBase().GetWallet(i).Capital;
    EXPECT_DOUBLE_EQ(*form->Structure().Gotowka, funds);
    EXPECT_TRUE(form->SB_Chart->isVisible());
    EXPECT_TRUE(form->SB_Chart->isEnabled());
    // Nine bars of 90 pixels, minus the visible width, plus one, as in the layout rule.
    EXPECT_EQ(form->SB_Chart->maximum(), 9 * 90 - w + 1);
    // Scrolled to its end, the last bar, the cash, stands 45 pixels from the right edge.
    form->SB_Chart->setValue(form->SB_Chart->maximum());
    const QImage scrolled = form->I_Chart->grab().toImage();
    // The last centre sits at 45 + 8 × 90 − (810 − w + 1) = w − 46. The cash's centre shade is
    // 183, with green at half of it, 91.
    EXPECT_EQ(scrolled.pixelColor(w - 46, scrolled.height() - 4), QColor(0, 91, 183))
        << "a blue centre";
    // At 1000 pixels each of the nine bars gets more than 90, so they spread and the scroll bar
    // hides.
    form->resize(1000, 400);
    QTest::qWait(50);
    ASSERT_GT(form->I_Chart->width() / 9, 90);
    EXPECT_FALSE(form->SB_Chart->isVisible());
    // A portfolio without lots: the red message and no scroll bar.
    ASSERT_TRUE(state.DataBase().AddWallet(QStringLiteral("Pusty"), 100));
    // The new portfolio is added to the combo by hand, at index 3 with data 3, after all
    // portfolios, First and Second.
    form->ComboBoxPortfel->addItem(QStringLiteral("Pusty"), 3);
    form->ComboBoxPortfel->setCurrentIndex(3);
    EXPECT_EQ(form->ListView->topLevelItemCount(), 0);
    EXPECT_FALSE(form->SB_Chart->isVisible());
    const QImage empty = form->I_Chart->grab().toImage();
    // Counts the strongly red pixels, those of the no-groups message.
    int red = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            red += empty.pixelColor(x, y).red() > 200 && empty.pixelColor(x, y).green() < 120;
    EXPECT_GT(red, 50);
    form->TabSet1->setCurrentIndex(0);
    EXPECT_EQ(form->Views->currentWidget(), form->ListView);
}

// A 500 answer shows no message box. ALFA, BETA and DELTA each count at purchase price, each row's
// hint names its own companies, and the status line is set.
TEST_F(StructWindow, AFailedRequestValuesEveryLotAtItsPurchasePrice) {
    mode = Mode::Fail;
    open();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(column(0), (QStringList{"ALFA", "BETA", "DELTA"}));
    // ALFA: 100 x 10.00 + 10 x 11.00.
    EXPECT_EQ(column(1), (QStringList{"1110,00", "500,00", "100,00"}));
    for (const QString& name : column(0))
        EXPECT_TRUE(row(name)->toolTip(1).contains(name)) << name.toStdString();
    EXPECT_FALSE(form->Status->text().isEmpty());
}

// With Silent, after the request arrives the window is still waiting, shows the wait text and
// paints. Closing it then emits no loadFinished.
TEST_F(StructWindow, TheWindowPaintsWhileItWaitsAndClosesMidRequest) {
    mode = Mode::Silent;
    open(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests.size() == 1; }, 5000));
    QTest::qWait(50);
    EXPECT_FALSE(form->Loaded());
    EXPECT_EQ(form->Status->text(), QStringLiteral("Proszę czekać trwa pobieranie danych..."));
    EXPECT_EQ(form->ListView->topLevelItemCount(), 0);
    EXPECT_FALSE(form->grab().isNull());
    form->TabSet->setCurrentIndex(0); // no groups before the answer
    EXPECT_EQ(form->ListView->topLevelItemCount(), 0);
    // Destroys the window while its request is still open.
    form.reset();
    QTest::qWait(50);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(ini("TabIndex"), 0); // the settings are written all the same
}

// The stored settings are the index tab, column widths (0 hides column 3), the size and a sort.
// The size and widths apply but the sort does not. After a click on column 4 and a new width for
// column 0, closing writes them back.
TEST_F(StructWindow, LayoutIsReadAtOpeningAndWrittenAtClosing) {
    platform::IniFile& config = state.Configuration();
    const QString section = QStringLiteral("Struct");
    config.WriteInteger(section, QStringLiteral("TabIndex"), 0);
    config.WriteInteger(section, QStringLiteral("Column1"), 120);
    config.WriteInteger(section, QStringLiteral("Column3"), 0);
    config.WriteInteger(section, QStringLiteral("Width"), 700);
    config.WriteInteger(section, QStringLiteral("Height"), 500);
    config.WriteInteger(section, QStringLiteral("Sort"), 2);
    config.WriteInteger(section, QStringLiteral("Direction"), 1);
    open();
    EXPECT_EQ(form->TabSet->currentIndex(), 0);
    EXPECT_EQ(form->ListView->columnWidthOrZero(1), 120);
    EXPECT_EQ(form->ListView->columnWidthOrZero(3), 0);
    EXPECT_GE(form->ListView->columnWidthOrZero(0), 150); // grown to the font when default
    EXPECT_EQ(form->size(), QSize(700, 500));
    // The stored sort is not applied at opening.
    EXPECT_EQ(column(0), (QStringList{"WIG20", "mWIG40"}));
    form->TabSet->setCurrentIndex(1);
    form->ListViewColumnClick(4);
    form->ListView->setColumnWidthOrHide(0, 180);
    form.reset();
    EXPECT_EQ(ini("TabIndex"), 1);
    EXPECT_EQ(ini("Column0"), 180);
    EXPECT_EQ(ini("Column3"), 0);
    EXPECT_EQ(ini("Sort"), 4);
    EXPECT_EQ(ini("Direction"), 0);
    EXPECT_EQ(ini("Width"), 700);
    EXPECT_EQ(ini("Height"), 500);
}

// The third tool button opens one target, the help page with the structure topic.
TEST_F(StructWindow, HelpOpensTheStructurePage) {
    OpenRecorder opened;
    open();
    QTest::mouseClick(form->ToolButton3, Qt::LeftButton);
    ASSERT_EQ(opened.targets.size(), 1);
    EXPECT_TRUE(opened.targets[0].endsWith(QStringLiteral("/pomoc.php?v=5.8.2015&t=Struktura")))
        << opened.targets[0].toStdString();
}

// Grabs the window over the market server's quotes: TARVELIO_SCREENSHOTS=<folder>.
TEST(StructScreenshots, TableAndChartOverTheMarket) {
    // Runs only when a screenshot folder is given.
    const QString shots = qEnvironmentVariable("TARVELIO_SCREENSHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "TARVELIO_SCREENSHOTS not set";
    TempFolders folders;
    testing_support::MarketServer server;
    ASSERT_TRUE(server.started());
    ProgramState state;
    state.Load();
    // Fetches the all-companies answer from the market server and parses it with the state's
    // separator. The 12 lots are then picked from more than 20 quotes.
    const QString answer = testfetch::GetDataP2P(feed::AllCompanies);
    const auto quotes = feed::ParseCompanies(feed::Normalise(answer, state.Separator));
    ASSERT_GT(quotes.size(), 20u);
    state.DataBase().AddWallet(QStringLiteral("Emerytura"), 20000);
    const char* indices[] = {"WIG20", "WIG20", "mWIG40", "sWIG80", "WIG20", "NewConnect"};
    // Lot k takes quote 3k modulo the count. It is bought at 1.08 × the last price when k is a
    // multiple of 3 and at 0.93 × otherwise, so some groups lose and the rest gain. n runs 10, 17,
    // … up to 87, and odd k go to Emerytura.
    for (int k = 0; k < 12; ++k) {
        const feed::CompanyQuote& q = quotes[std::size_t(k * 3 % quotes.size())];
        const double bought = q.last() * (k % 3 == 0 ? 1.08 : 0.93);
        const int n = 10 + 7 * k;
        state.DataBase().Buy(
            q.name(), k % 2 ? QStringLiteral("Emerytura") : QStringLiteral("Mój pierwszy portfel"),
            QString::fromLatin1(indices[k % 6]), QStringLiteral("2024-03-15 12:00:00"), bought, n,
            n * bought * 1.0025 + 0.5, 2.5);
    }
    // With all portfolios chosen, the table, the company chart and the index chart are grabbed in
    // turn.
    state.ChooseWallet(0);
    TFormStruct form(state);
    QSignalSpy spy(&form, &TFormStruct::loadFinished);
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 20000));
    form.resize(760, 480);
    QTest::qWait(100);
    SaveShot(form, shots + QStringLiteral("/struktura_tabela.png"));
    form.TabSet1->setCurrentIndex(1);
    QTest::qWait(100);
    SaveShot(form, shots + QStringLiteral("/struktura_wykres_akcje.png"));
    form.TabSet->setCurrentIndex(0);
    QTest::qWait(100);
    SaveShot(form, shots + QStringLiteral("/struktura_wykres_indeksy.png"));
    // Turns the network off before shutting the state down, as the fixture's TearDown does.
    state.Net = false;
    state.Shutdown();
}
