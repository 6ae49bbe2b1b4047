// One road through the program against the local market server: a new portfolio, a purchase
// in the WIG20 view, a partial sale and the sale of the rest, checked in the record files.
#include "MarketServer.h"
#include "WidgetSupport.h"
#include "app/FormMain.h"
#include "data/DataBase.h"
#include "feed/Feed.h"
#include "trade/Commission.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Runs the action on the next modal dialog as soon as it is shown.
void onNextDialog(std::function<void(QWidget*)> action) {
    auto* poll = new QTimer; // deletes itself once it has acted
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            action(dialog);
        }
    });
    poll->start(10);
}

void typeInto(QWidget* dialog, const char* field, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_TRUE(edit) << field;
    typeText(edit, text);
}

void press(QWidget* dialog, const char* name) {
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
}

// A history server replaying 15 March 2024 after its close: the program buys at that day's
// real close, and its status bar says where the price came from.
TEST(TradeRoad, BuysAtTheReplayedPriceOfAHistoryServer) {
    TempFolders folders;
    MessageRecorder messages;
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("kgh.txt"));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n"
               "KGH,D,20240314,000000,119.1,121.0,118.5,120.2,650000,0\n"
               "KGH,D,20240315,000000,120.5,122.3,119.8,121.9,834512,0\n");
    file.close();
    const QString store = dir.filePath(QStringLiteral("notowania.sqlite"));
    QProcess import;
    import.start(MarketServer::binaryPath(),
                 {QStringLiteral("--store"), store, QStringLiteral("--import"), data});
    ASSERT_TRUE(import.waitForFinished(10000));
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();

    MarketServer server(QStringLiteral("2024-03-15 17:30:00"), 7,
                        {QStringLiteral("--source"), QStringLiteral("history"),
                         QStringLiteral("--store"), store, QStringLiteral("--replay"),
                         QStringLiteral("2024-03-15")});
    ASSERT_TRUE(server.started());
    ProgramState state;
    TFormMain form(state);
    form.FormCreate(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }, 10000));
    form.ToolButton14Click(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }, 10000));
    const int kghm = FindRow(form.ListView, QStringLiteral("KGHM"));
    ASSERT_GE(kghm, 0);
    EXPECT_DOUBLE_EQ(feed::ToFloat(form.ListView->cell(kghm, 8)), 121.9);
    form.ListView->selectRow(kghm);
    onNextDialog([](QWidget* dialog) {
        typeInto(dialog, "Edit", QStringLiteral("10"));
        press(dialog, "Button1");
    });
    form.ToolButton2Click();
    ASSERT_EQ(form.State.DataBase().GetCount(), 1);
    EXPECT_EQ(form.State.DataBase().Get(0).NumberOf, 10);
    EXPECT_NEAR(form.State.DataBase().Get(0).Investment,
                commission::Purchase(10, 121.9, 0.25, 2.5).amount, 0.006);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form.L_Dane->text() == "Dane: historia, sesja z dnia 15.03.2024"; }, 5000));
}

TEST(TradeRoad, CreateBuySellPartThenTheRestAgainstTheMarketServer) {
    TempFolders folders;
    MessageRecorder messages;
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"));
    ASSERT_TRUE(server.started());

    ProgramState state;
    TFormMain form(state);
    // Refreshes run in the background: each step waits for the one it started.
    const auto settle = [&form] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }, 10000));
    };
    form.FormCreate(false);
    settle();
    form.show();

    // A new portfolio of 20000 zł.
    onNextDialog([](QWidget* dialog) {
        typeInto(dialog, "Edit", QStringLiteral("Długoterminowy"));
        typeInto(dialog, "Edit1", QStringLiteral("20000"));
        press(dialog, "Button1");
    });
    form.SpeedButton7Click();
    ASSERT_EQ(form.State.DataBase().GetWalletCount(), 2);
    EXPECT_EQ(form.State.DataBase().GetWallet(2).Name, QStringLiteral("Długoterminowy"));
    EXPECT_DOUBLE_EQ(form.State.DataBase().GetWallet(2).Capital, 20000);
    form.ComboBox->setCurrentIndex(2);
    form.ComboBoxChange();
    settle();

    // Buy 100 shares of KGHM in the WIG20 view.
    form.ToolButton14Click(1);
    settle();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Brenvo Tarvelio - WIG20"));
    int kghm = FindRow(form.ListView, QStringLiteral("KGHM"));
    ASSERT_GE(kghm, 0);
    const double price = feed::ToFloat(form.ListView->cell(kghm, 8));
    ASSERT_GT(price, 0);
    form.ListView->selectRow(kghm);
    onNextDialog([](QWidget* dialog) {
        typeInto(dialog, "Edit", QStringLiteral("100"));
        press(dialog, "Button1");
    });
    form.ToolButton2Click();
    ASSERT_EQ(form.State.DataBase().GetCount(), 1);
    const TRecord lot = form.State.DataBase().Get(0);
    const auto cost = commission::Purchase(100, price, 0.25, 2.5);
    EXPECT_EQ(lot.Name, QStringLiteral("KGHM"));
    EXPECT_EQ(lot.Wallet, QStringLiteral("Długoterminowy"));
    EXPECT_EQ(lot.Index, QStringLiteral("WIG20"));
    EXPECT_EQ(lot.NumberOf, 100);
    EXPECT_NEAR(lot.Investment, cost.amount, 0.006);
    EXPECT_NEAR(form.State.DataBase().GetWallet(2).Capital, 20000 - lot.Investment, 1e-6);

    // Sell 40 of them: the lot keeps 60, a sale transaction points at it.
    kghm = FindRow(form.ListView, lot.ID, 19);
    ASSERT_GE(kghm, 0);
    form.ListView->selectRow(kghm);
    onNextDialog([](QWidget* dialog) {
        typeInto(dialog, "Edit", QStringLiteral("40"));
        press(dialog, "Button1");
    });
    form.ToolButton3Click();
    ASSERT_EQ(form.State.DataBase().GetCount(), 1);
    EXPECT_EQ(form.State.DataBase().Get(0).NumberOf, 60);
    ASSERT_EQ(form.State.DataBase().GetTransactionCount(), 2);
    const TRecord partial = form.State.DataBase().GetTransaction(1);
    EXPECT_EQ(partial.CONSTRAINT, lot.ID);
    EXPECT_EQ(partial.NumberOf, -40);
    const auto payout = commission::Sale(40, price, 0.25, 2.5);
    EXPECT_NEAR(-partial.Investment, payout.amount, 0.006);

    // Sell the rest: the lot is gone, its portfolio holds the funds it began with less costs.
    form.ListView->selectRow(FindRow(form.ListView, lot.ID, 19));
    onNextDialog([](QWidget* dialog) {
        typeInto(dialog, "Edit", QStringLiteral("60"));
        press(dialog, "Button1");
    });
    form.ToolButton3Click();
    EXPECT_EQ(form.State.DataBase().GetCount(), 0);
    ASSERT_EQ(form.State.DataBase().GetTransactionCount(), 3);
    const TRecord rest = form.State.DataBase().GetTransaction(2);
    EXPECT_EQ(rest.NumberOf, -60);
    EXPECT_EQ(rest.CONSTRAINT, lot.ID);
    // The purchase transaction now describes the part of the lot sold last (the partial sale
    // lowered it), so the funds are counted from the amounts paid and received.
    const double expected = 20000 - lot.Investment - partial.Investment - rest.Investment;
    EXPECT_NEAR(-rest.Investment, commission::Sale(60, price, 0.25, 2.5).amount, 0.006);
    EXPECT_NEAR(form.State.DataBase().GetWallet(2).Capital, expected, 1e-6);
    EXPECT_DOUBLE_EQ(form.State.DataBase().GetWallet(1).Capital, 50000); // the other is untouched

    // The files on disk say the same.
    TDataBase onDisk(folders.data());
    onDisk.Abandon();
    EXPECT_EQ(onDisk.GetCount(), 0);
    EXPECT_EQ(onDisk.GetTransactionCount(), 3);
    EXPECT_NEAR(onDisk.GetWallet(2).Capital, expected, 1e-6);
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().join(" | ").toStdString();
}

} // namespace
