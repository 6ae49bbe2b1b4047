/*
 * Tests of editing a recorded purchase or sale. They cover the commission arithmetic in whole
 * grosze and the OpenEdit/ApplyEdit pair, which checks funds and rewrites the lot, its history
 * entry and the portfolio capital. They also cover the information dialog that drives that pair
 * and fetching a day's closing price from a local market server. The Editing fixture pins the
 * clock, loads the program state over temporary folders and runs each test under a decimal-comma
 * and a decimal-point locale. num() writes a number with the state's separator so one expectation
 * serves both. OpenEdit must come first: its opening carries the old figures, such as the funds
 * before the edit, and ApplyEdit reuses them on every retry.
 */
#include "trade/Editing.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "data/DataBase.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "state/ProgramState.h"
#include "trade/Commission.h"
#include "trade/Information.h"
#include "trade/Trading.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::LocaleScope;
using testing_support::MessageRecorder;
using testing_support::TempFolders;

namespace {

// Name of portfolio 1 in the loaded state, used when booking and when checking the dialog's
// choice.
const QString First = QStringLiteral("Mój pierwszy portfel");

TEST(CommissionGrosze, RoundedOnceHalvesAwayFromZero) {
    struct Case {
        long long shares;
        double price;
        bool sale;
        commission::Grosze value, commission, amount;
    };
    // value is shares x price in grosze. The commission is 0.25 % of it, rounded once and at least
    // 250. A purchase adds it to the amount and a sale deducts it. For example, 100200 x 0.25 % =
    // 250.5 rounds to 251, while 100020 gives 250.05 and so 250. With zero shares a sale still
    // pays 250, so its amount is -250.
    const Case cases[] = {
        {1, 7802.00, false, 780200, 1951, 782151}, // 19.505 -> 19.51
        {100, 10.50, false, 105000, 263, 105263},  // 2.625 -> 2.63
        {100, 10.50, true, 105000, 263, 104737},   // the sale deducts it
        {1, 1000.20, false, 100020, 250, 100270},  // 2.5005 -> 2.50
        {1, 1002.00, false, 100200, 251, 100451},  // 2.505 -> 2.51
        {1, 1001.80, false, 100180, 250, 100430},  // 2.5045 -> 2.50
        {100, 10.00, false, 100000, 250, 100250},  // percentage equal to the minimum
        {10, 10.00, false, 10000, 250, 10250},     // the minimum
        {10, 10.00, true, 10000, 250, 9750},
        {3, 0.335, false, 101, 250, 351}, // value 1.005 -> 1.01
        {0, 10.00, true, 0, 250, -250},
    };
    // A refused input converts to false, as the three checks below show: a negative count, a NaN
    // price and a 1e300 price.
    for (const Case& c : cases) {
        const auto cost = c.sale ? commission::SaleGrosze(c.shares, c.price, 0.25, 2.5)
                                 : commission::PurchaseGrosze(c.shares, c.price, 0.25, 2.5);
        ASSERT_TRUE(cost) << c.shares << " x " << c.price;
        EXPECT_EQ(cost->value, c.value) << c.shares << " x " << c.price;
        EXPECT_EQ(cost->commission, c.commission) << c.shares << " x " << c.price;
        EXPECT_EQ(cost->amount, c.amount) << c.shares << " x " << c.price;
    }
    EXPECT_FALSE(commission::PurchaseGrosze(-1, 10, 0.25, 2.5));
    EXPECT_FALSE(commission::PurchaseGrosze(1, std::nan(""), 0.25, 2.5));
    EXPECT_FALSE(commission::PurchaseGrosze(1, 1e300, 0.25, 2.5));
    // Each amount is rounded once to grosze. 449.875 -> 44988 and -0.005 -> -1 show halves going
    // away from zero. 0.0049 -> 0 and 1052.6299999999 -> 105263 show values just off a half going
    // to the nearest grosz.
    const std::pair<double, commission::Grosze> amounts[] = {
        {1052.625, 105263}, {-1052.625, -105263},      {449.875, 44988}, {0.005, 1},
        {-0.005, -1},       {1052.6299999999, 105263}, {0.0049, 0},      {19.505, 1951}};
    for (const auto& [amount, grosze] : amounts)
        EXPECT_EQ(commission::ToGrosze(amount), grosze) << amount;
}

// The program state over fresh folders: "Mój pierwszy portfel" with 50000 zł, the default
// commission (0.25 %, at least 2.50 zł); runs under the locale given as the parameter.
class Editing : public ::testing::TestWithParam<const char*> {
protected:
    // The clock is pinned before loading, so record dates and the picker's latest allowed day are
    // fixed.
    void SetUp() override {
        platform::setNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0)));
        state.Load();
        state.Net = false;
    }
    // Unpins the clock so later tests see the real time.
    void TearDown() override { platform::setNow(std::nullopt); }
    TDataBase& db() { return state.DataBase(); }
    // For example, "10.50" becomes "10,50" when the state's separator is a comma.
    QString num(const char* text) const {
        return QString::fromLatin1(text).replace(QLatin1Char('.'), state.Separator);
    }
    // 100 shares at 10.00 for 1002.50 into the first portfolio, which keeps 500.00.
    QString buy() {
        trade::PurchaseOrder order;
        order.wallet = 1;
        order.company = QStringLiteral("KGHM");
        order.index = QStringLiteral("WIG20");
        order.dateTime = QStringLiteral("2024-03-14 09:15:00");
        order.price = 10.00;
        order.shares = 100;
        order.amount = 1002.50;
        order.commission = 2.50;
        // The purchase is checked against 50000 of funds. The capital is then set to 500.00 so the
        // edits below work against a small balance.
        EXPECT_TRUE(trade::RecordPurchase(db(), order, 50000));
        db().UpdateWallet(1, First, 500.00);
        // The new lot is the last record.
        return db().Get(db().GetCount() - 1).ID;
    }
    // The date is the purchase's own day, so only the price, the count and the portfolio vary.
    trade::EditInput input(const char* price, const char* shares, int wallet = 1) {
        trade::EditInput in;
        in.date = QDate(2024, 3, 14);
        in.priceText = num(price);
        in.sharesText = QString::fromLatin1(shares);
        in.wallet = wallet;
        return in;
    }
    trade::EditOutcome apply(const trade::EditOpening& opening, const trade::EditInput& in) {
        return trade::ApplyEdit(db(), opening, in, state.Tax(), state.MinTax());
    }

    // The locale scope is a member before folders and state, so it is entered before they are
    // built and left after they are destroyed.
    LocaleScope locale{QString::fromLatin1(GetParam())};
    TempFolders folders;
    ProgramState state;
};

TEST_P(Editing, NewPriceRecomputedInGroszeAndRefusedCountRetriedFromTheSameFunds) {
    const QString id = buy();
    const trade::EditOpening opening = trade::OpenEdit(db(), {trade::EditTarget::Kind::Lot, id});
    ASSERT_TRUE(opening.ok);
    EXPECT_FALSE(opening.countLocked);
    EXPECT_EQ(opening.capitalOld, 500.00);

    // 200 shares: F0 = 1502.50 does not cover 2105.25; nothing is written.
    const QByteArray files = testing_support::readFile(db().path(TDataBase::TransactionsFile));
    trade::EditOutcome outcome = apply(opening, input("10.50", "200"));
    EXPECT_EQ(outcome.status, trade::EditOutcome::Status::NoFunds);
    // F0 is the capital plus what the lot cost: 500.00 + 1002.50 = 150250 grosze.
    EXPECT_EQ(outcome.f0, 150250);
    EXPECT_EQ(db().GetWallet(1).Capital, 500.00);
    EXPECT_EQ(testing_support::readFile(db().path(TDataBase::TransactionsFile)), files);

    // Back to 100 shares: computed again from the same F0.
    outcome = apply(opening, input("10.50", "100"));
    ASSERT_EQ(outcome.status, trade::EditOutcome::Status::Applied);
    EXPECT_EQ(outcome.f0, 150250);
    EXPECT_EQ(outcome.commission, 263);
    EXPECT_EQ(outcome.amount, 105263);
    // f1 = F0 - amount: 150250 - 105263 = 44987, which is the new capital of 449.87.
    EXPECT_EQ(outcome.f1, 44987);
    // A fresh TDataBase on the data folder reads what was written to disk, not what is held in
    // memory.
    const TDataBase disk(folders.data());
    EXPECT_EQ(disk.GetWallet(1).Capital, 449.87);
    // Both the lot and its history entry must carry the new figures.
    for (const TRecord& r : {disk.Get(0), disk.GetTransaction(0)}) {
        EXPECT_EQ(r.Price, 10.50);
        EXPECT_EQ(r.NumberOf, 100);
        EXPECT_EQ(r.Investment, 1052.63);
        EXPECT_EQ(r.Tax, 2.63);
        EXPECT_EQ(r.DateTime, QStringLiteral("2024-03-14 09:15:00")); // date not edited
    }
}

TEST_P(Editing, MovingToAnotherPortfolioAndKeepingTheTimeOfDay) {
    const QString id = buy();
    db().AddWallet(QStringLiteral("Drugi"), 3000.00);
    const trade::EditOpening opening =
        trade::OpenEdit(db(), {trade::EditTarget::Kind::Transaction, id});
    ASSERT_TRUE(opening.ok);
    trade::EditInput in = input("10.00", "100", 2);
    // Only the day changes; the time of day of the original record is kept.
    in.date = QDate(2024, 3, 11);
    in.dateChanged = true;
    ASSERT_EQ(apply(opening, in).status, trade::EditOutcome::Status::Applied);
    // The old portfolio gets back the 1002.50 the lot cost. The new one pays 1000.00 + 2.50 out of
    // its 3000.00.
    EXPECT_EQ(db().GetWallet(1).Capital, 1502.50); // the old amount back
    EXPECT_EQ(db().GetWallet(2).Capital, 1997.50); // the new amount charged
    for (const TRecord& r : {db().Get(0), db().GetTransaction(0)}) {
        EXPECT_EQ(r.Wallet, QStringLiteral("Drugi"));
        EXPECT_EQ(r.DateTime, QStringLiteral("2024-03-11 09:15:00"));
    }
}

TEST_P(Editing, ASaleKeepsItsCountAndGetsANewPayout) {
    const QString id = buy();
    // The sale: 100 shares at 12.00, commission 3.00, payout 1197.00.
    trade::SaleOrder order{id, QStringLiteral("KGHM"), First, 12.00, 100, 3.00, 1197.00};
    ASSERT_TRUE(trade::RecordSale(db(), order).recorded);
    const double before = db().GetWallet(1).Capital; // 500 + 1197
    const QString saleId = db().GetTransaction(1).ID;
    const trade::EditOpening opening =
        trade::OpenEdit(db(), {trade::EditTarget::Kind::Transaction, saleId});
    ASSERT_TRUE(opening.ok);
    EXPECT_TRUE(opening.sale);
    EXPECT_TRUE(opening.countLocked);
    // The purchase now has a sale: its count is locked in the history.
    EXPECT_TRUE(trade::OpenEdit(db(), {trade::EditTarget::Kind::Transaction, id}).countLocked);
    // 100 x 13.00 = 1300.00, commission 3.25, payout 1296.75 instead of 1197.00.
    ASSERT_EQ(apply(opening, input("13.00", "5")).status, trade::EditOutcome::Status::Applied);
    const TRecord sale = db().GetTransaction(1);
    // A sale is stored with a negative count and a negative investment.
    EXPECT_EQ(sale.NumberOf, -100);
    EXPECT_EQ(sale.Investment, -1296.75);
    EXPECT_EQ(sale.Tax, 3.25);
    // The capital moves by the difference between the two payouts.
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, before - 1197.00 + 1296.75);
}

TEST_P(Editing, BadEntriesAndAGonePortfolioAreRefused) {
    const QString id = buy();
    const trade::EditOpening opening = trade::OpenEdit(db(), {trade::EditTarget::Kind::Lot, id});
    // Each pair is refused: a non-numeric price, a zero, fractional or negative count, and a zero
    // price.
    for (const auto& [price, shares] :
         {std::pair{"abc", "100"}, std::pair{"10.50", "0"}, std::pair{"10.50", "1,5"},
          std::pair{"0", "100"}, std::pair{"10.50", "-3"}})
        EXPECT_EQ(apply(opening, input(price, shares)).status,
                  trade::EditOutcome::Status::FormatError)
            << price << " " << shares;
    // No refused edit moved money.
    EXPECT_EQ(db().GetWallet(1).Capital, 500.00);

    // This leaves the lot pointing at a portfolio that is not in the list. The opening then fails
    // with a message that names it.
    db().Update(id, {}, QStringLiteral("Skasowany"), {}, {}, 0, 0, 0, 0);
    const trade::EditOpening gone = trade::OpenEdit(db(), {trade::EditTarget::Kind::Lot, id});
    EXPECT_FALSE(gone.ok);
    EXPECT_TRUE(gone.message.contains(QStringLiteral("Skasowany")));
    // A failed opening cannot be applied.
    EXPECT_EQ(apply(gone, input("10.50", "100")).status, trade::EditOutcome::Status::FormatError);

    // The window tells the user and does not open.
    MessageRecorder messages;
    // The dialog opens the edit itself. When that fails, it shows the same message and exec
    // returns Rejected without any user action.
    TFormInformation dialog(state, {trade::EditTarget::Kind::Lot, id});
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(messages.texts(), QStringList{gone.message});
}

TEST_P(Editing, DialogShowsTheRecordAndWritesWhatWasTyped) {
    const QString id = buy();
    // Counts dataChanged so the test can check that exactly one follows the accepted save.
    QSignalSpy changed(&state, &ProgramState::dataChanged);
    TFormInformation dialog(state, {trade::EditTarget::Kind::Lot, id});
    ASSERT_TRUE(dialog.ready());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("KGHM"));
    EXPECT_EQ(dialog.Edit1->text(), num("10.00"));
    EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("100"));
    EXPECT_TRUE(dialog.Edit2->isEnabled());
    EXPECT_EQ(dialog.ComboBox->currentText(), First);
    EXPECT_EQ(dialog.DateTimePicker->date(), QDate(2024, 3, 14));
    // The save button stays disabled until something is typed.
    EXPECT_FALSE(dialog.Button->isEnabled());

    MessageRecorder messages;
    testing_support::typeText(dialog.Edit2, QStringLiteral("200"));
    testing_support::typeText(dialog.Edit1, num("10.50"));
    ASSERT_TRUE(dialog.Button->isEnabled());
    // The recorder's default Yes confirms the question. The 200-share edit then fails for funds,
    // so a second message follows and the dialog stays open.
    dialog.Button->click(); // asked, then refused
    EXPECT_EQ(messages.texts(), (QStringList{trade::SaveQuestionText, trade::NoFundsText}));
    testing_support::typeText(dialog.Edit2, QStringLiteral("100"));
    messages.clear();
    // The retry uses the same opening funds with 100 shares, so it succeeds with the same 449.87
    // as the first test.
    dialog.Button->click();
    EXPECT_EQ(messages.texts(), QStringList{trade::SaveQuestionText});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db().GetWallet(1).Capital, 449.87);
    EXPECT_EQ(db().Get(0).Investment, 1052.63);
    EXPECT_EQ(changed.count(), 1);

    // "Moje wszystkie inwestycje" is no portfolio to book into; no date after today.
    TFormInformation again(state, {trade::EditTarget::Kind::Lot, id});
    EXPECT_EQ(again.ComboBox->findText(QStringLiteral("Moje wszystkie inwestycje")), -1);
    EXPECT_EQ(again.DateTimePicker->maximumDate(), platform::Now().date());

    // The field check and the confirmation read a price alike, "10.5" and "10,5" under
    // either locale.
    for (const char* typed : {"10.5", "10,5"}) {
        TFormInformation edit(state, {trade::EditTarget::Kind::Lot, id});
        testing_support::typeText(edit.Edit1, QString::fromLatin1(typed));
        ASSERT_TRUE(edit.Button->isEnabled()) << typed;
        messages.clear();
        edit.Button->click();
        EXPECT_EQ(messages.texts(), QStringList{trade::SaveQuestionText}) << typed;
        EXPECT_EQ(edit.result(), QDialog::Accepted) << typed;
        EXPECT_EQ(db().Get(0).Price, 10.5) << typed;
    }
}

// Each Editing test runs twice, once per locale.
INSTANTIATE_TEST_SUITE_P(Locales, Editing, ::testing::Values("pl_PL", "en_US"));

// The closing price of the chosen day comes from the market server without blocking; with the
// server gone the user is told.
TEST(EditingClosingPrice, FetchedFromTheServerAndFailureReported) {
    TempFolders folders;
    ProgramState state;
    // The clock is pinned as in the Editing fixture and unpinned at the end.
    platform::setNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0)));
    state.Load();
    state.Net = false;
    const QString id =
        state.DataBase().Buy(QStringLiteral("KGHM"), First, QStringLiteral("WIG20"),
                             QStringLiteral("2024-03-13 10:00:00"), 100, 10, 1002.50, 2.50);
    const QDate day(2024, 3, 14);
    QString expected;
    {
        // The server is held in a unique_ptr so reset can stop it partway through the test.
        auto server = std::make_unique<testing_support::MarketServer>();
        ASSERT_TRUE(server->started());
        // The expected price is fetched straight from the server, normalised to the state's
        // separator. Its fifth line is the close.
        const QStringList lines = feed::Normalise(
            testfetch::Get(trade::ClosingPriceUrl(QStringLiteral("KGHM"), day)), state.Separator);
        ASSERT_GE(lines.size(), 5);
        expected = lines[4];

        TFormInformation dialog(state, {trade::EditTarget::Kind::Lot, id});
        dialog.DateTimePicker->setDate(day);
        MessageRecorder messages; // answers Yes
        // Closing the date picker asks whether to fetch the day's close, and the recorder answers
        // Yes.
        dialog.DateTimePickerCloseUp();
        EXPECT_EQ(messages.texts(), QStringList{trade::ClosingQuestionText});
        // The fetch does not block, so the field is polled for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.Edit1->text(), expected, 10000);
        EXPECT_TRUE(dialog.Button->isEnabled());

        server.reset(); // stopped
        messages.clear();
        // With the server stopped, a second fetch reports failure and leaves the price as it was.
        dialog.FetchClosingPrice();
        QTRY_COMPARE_WITH_TIMEOUT(messages.texts(), QStringList{trade::ClosingFailedText}, 10000);
        EXPECT_EQ(dialog.Edit1->text(), expected);
    }
    platform::setNow(std::nullopt);
}

TEST(EditingClosingPrice, AnswerLines) {
    // One value per line: a date, four prices and a volume. The fifth line, 10.75, is the close,
    // returned with the locale's separator.
    const QString answer = QStringLiteral("2024-03-14\n10.5\n10.1\n11.0\n10.75\n12000\n");
    for (const auto& [name, expected] :
         {std::pair{"pl_PL", "10,75"}, std::pair{"en_US", "10.75"}}) {
        LocaleScope locale{QString::fromLatin1(name)};
        const QChar separator = platform::DetectSeparator();
        EXPECT_EQ(trade::ClosingPriceLine(answer, separator), QString::fromLatin1(expected));
        // With fewer than five lines there is no close.
        EXPECT_FALSE(trade::ClosingPriceLine(QStringLiteral("2024-03-14\n1\n2\n3\n"), separator));
        // Non-numeric lines, such as a web page, give none.
        EXPECT_FALSE(trade::ClosingPriceLine(QStringLiteral("a\nb\nc\nd\n<html>\n"), separator));
        // A close no market can have for that day fills nothing.
        for (const char* close : {"999999999.99", "10.7512345", "11.50", "0.01"})
            EXPECT_FALSE(trade::ClosingPriceLine(QStringLiteral("2024-03-14\n10.5\n10.1\n11.0\n") +
                                                     QLatin1String(close) +
                                                     QStringLiteral("\n12000\n"),
                                                 separator))
                << close;
        // A non-numeric price among the others also refuses the answer.
        EXPECT_FALSE(trade::ClosingPriceLine(
            QStringLiteral("2024-03-14\n10.5\nlow\n11.0\n10.75\n12000\n"), separator));
    }
}

} // namespace
