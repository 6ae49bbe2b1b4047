/*
 * Drives the purchase, sale, new-portfolio, edit-portfolio and order dialogs as a user would,
 * typing into fields and pressing buttons, then checks what the dialogs show and what reached the
 * record files. Every test runs once per locale, so each expected number goes through num() to
 * take that locale's decimal separator. The fixture builds a ProgramState over fresh temporary
 * folders with the clock fixed. Message boxes and opened links go to recorders, so tests read back
 * what would have been shown and queue answers to questions. Results are read from the live
 * TDataBase or from a second TDataBase opened on the same folder.
 */
#include "WidgetSupport.h"
#include "data/DataBase.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "state/ProgramState.h"
#include "trade/EditWallet.h"
#include "trade/Orders.h"
#include "trade/OrdersForm.h"
#include "trade/Purchase.h"
#include "trade/Sale.h"
#include "trade/TradeEntry.h"
#include "trade/Trading.h"
#include "trade/Wallet.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testing_support::LocaleScope;
using testing_support::MessageRecorder;
using testing_support::OpenRecorder;
using testing_support::TempFolders;

namespace {

// Expected message texts, compared whole. NoFunds and NoPrice refuse a purchase, Duplicate refuses
// a taken portfolio name, and SaveQuestion comes before an edited portfolio is stored. A change of
// wording in the dialogs must be copied here.
const QString First = QStringLiteral("Mój pierwszy portfel");
const QString NoFunds =
    QStringLiteral("Brak dostępnych środków do dokonania transakcji kupna papierów wartościowych.");
const QString NoPrice =
    QStringLiteral("Nie możesz nabyć w tym momencie tego papieru wartościowego. Spróbuj później.");
const QString Duplicate = QStringLiteral("Portfel o takiej nazwie już istnieje");
const QString SaveQuestion = QStringLiteral("Czy chcesz zapamiętać wprowadzone modyfikacje?");

// A program state over fresh record files, with one portfolio of 50000 zł chosen and the default
// commission and the WIG20 view; runs under the locale given as the parameter.
class TradeDialogs : public ::testing::TestWithParam<const char*> {
protected:
    // The clock is fixed before Load so every record made in a test gets the same time, and an ID
    // built from it, which PurchaseRecordsTheLotAndLowersTheFunds compares exactly.
    void SetUp() override {
        platform::setNow(QDateTime(QDate(2015, 6, 1), QTime(12, 34, 56)));
        // Fresh folders: one portfolio "Mój pierwszy portfel" of 50000 zł, the default
        // commission; the dialogs are built from this state alone, without a main window.
        state.Load();
        // Portfolio 1 is the one in the fresh files, a real portfolio to buy into; 0 stands for
        // all portfolios shown together, as PurchaseIntoAllPortfoliosIsDisabled uses it.
        choose(1);
    }
    // Releases the fixed clock so a later test that does not fix it reads the real time, and
    // clears the state's Net flag.
    void TearDown() override {
        state.Net = false;
        platform::setNow(std::nullopt);
    }

    TDataBase& db() { return state.DataBase(); }

    // A number written with a point, in the user's format.
    QString num(const char* text) const {
        // Every point becomes the state's separator, so "992.50" reads "992,50" when the separator
        // is a comma and one literal serves both locales; no grouping is added.
        return QString::fromLatin1(text).replace(QLatin1Char('.'), state.Separator);
    }

    // The portfolio chosen in the program, with its funds.
    void choose(int wallet) { state.ChooseWallet(wallet); }

    // Rewrites the capital under the portfolio's unchanged name, then reloads it so
    // state.Capital() and the dialogs built afterwards see the new funds.
    void setFunds(int wallet, double capital) {
        db().UpdateWallet(wallet, db().GetWallet(wallet).Name, capital);
        state.ReloadCapital();
    }

    // The count after adding is returned as the new portfolio's number: portfolios are numbered
    // from 1 in the order added, as GetWallet(2) after one addition shows.
    int addWallet(const QString& name, double capital) {
        db().AddWallet(name, capital);
        // Tells the state, and through it walletsChanged, that a portfolio was added.
        state.NotifyWalletsChanged();
        return db().GetWalletCount();
    }

    // A purchase already made: the lot, and the funds lowered.
    QString bought(int wallet, const QString& company, int shares, double price, double amount) {
        // Records a lot straight in the base, past the purchase dialog, at a fixed earlier time
        // with 2.5 as commission. The amount is the full cost with commission, e.g. 100 shares at
        // 10 for 1002.5 leave 48997.5 of 50000.
        const TWallet w = db().GetWallet(wallet);
        const QString id =
            db().Buy(company, w.Name, QStringLiteral("WIG20"),
                     QStringLiteral("2015-05-29 11:00:00"), price, shares, amount, 2.5);
        setFunds(wallet, w.Capital - amount);
        return id;
    }

    // The row of a company not held, selected in a WIG20 view.
    const trade::SelectedQuote& selectQuote(const QString& company, const char* lastPrice) {
        // Reset first so lot, wallet and held left by an earlier selectLot do not carry over and
        // turn a quote into a held lot.
        selected = trade::SelectedQuote{};
        selected.company = company;
        // The text is converted with num so the parser sees the locale's separator; "-" and "abc"
        // pass through unchanged to test an unusable price.
        selected.price = trade::ParsePrice(num(lastPrice));
        selected.index = QStringLiteral("WIG20");
        return selected;
    }

    // The row of a held lot, selected.
    const trade::SelectedQuote& selectLot(const QString& id, const char* lastPrice) {
        // The lot is looked up by ID; held is its share count, which bounds the sale, so 101 of
        // 100 is refused.
        const TRecord lot = db().GetByID(id);
        selected = trade::SelectedQuote{};
        selected.company = lot.Name;
        selected.price = trade::ParsePrice(num(lastPrice));
        selected.index = QStringLiteral("WIG20");
        selected.lot = lot.ID;
        selected.wallet = lot.Wallet;
        selected.held = lot.NumberOf;
        return selected;
    }

    static void type(QLineEdit* edit, const QString& text) {
        testing_support::typeText(edit, text);
    }
    static void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void enter(QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }
    // A field flagged invalid has its text colour set to pure red; any other colour counts as not
    // flagged.
    static bool red(const QLineEdit* edit) {
        return edit->palette().color(QPalette::Text) == QColor(Qt::red);
    }

    // The portfolios the choosers offer, once the state has told them of a change.
    QStringList portfolioMenu() const {
        // Fails the test unless walletsChanged fired at least once since the fixture was built, so
        // a list read without any notice is not taken as updated.
        EXPECT_GT(walletsChanged.count(), 0);
        QStringList texts;
        for (const ProgramState::WalletEntry& wallet : state.Wallets())
            texts << wallet.name;
        return texts;
    }

    // Members are built in declaration order, so the folders, locale and recorders exist before
    // ProgramState loads, and the spy, which needs the state, comes after it. They are destroyed
    // in reverse, the state before its folders.
    TempFolders folders;
    // The locale named by the test parameter, "pl_PL" or "en_US", held for the whole test.
    LocaleScope locale{QString::fromLatin1(GetParam())};
    MessageRecorder messages;
    OpenRecorder opens;
    ProgramState state;
    // Counts walletsChanged emissions from the state since it was built.
    QSignalSpy walletsChanged{&state, &ProgramState::walletsChanged};
    // Filled by selectQuote or selectLot and handed to SetRow; a test may change quoteTime or
    // sessionOpen on it before SetRow.
    trade::SelectedQuote selected;
};

// Checks that the object names survive. Each edit in a dialog's space-separated list must be found
// by findChild, and Button1 carries the dialog's own confirm text while Button2 and Button3 are
// cancel and help in all four.
TEST_P(TradeDialogs, ControlsCarryTheirDesignerNames) {
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase purchase(state, nullptr);
    purchase.SetRow(selected);
    TFormSale sale(state, nullptr);
    sale.SetRow(selected);
    TFormWallet wallet(state, nullptr);
    TFormEditWallet editWallet(state, nullptr);
    const struct {
        QWidget* dialog;
        const char* edits;
        const char* confirm;
    } dialogs[] = {{&purchase, "EditKwotaInw Edit Edit1 Edit2", "&Kupuj"},
                   {&sale, "Edit Edit1 Edit2", "&Sprzedaj"},
                   {&wallet, "Edit Edit1", "&Dodaj"},
                   {&editWallet, "Edit Edit1", "&Zmień"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.confirm);
        for (const QString& name : QString::fromLatin1(d.edits).split(QLatin1Char(' ')))
            EXPECT_NE(d.dialog->findChild<QLineEdit*>(name), nullptr) << name.toStdString();
        const QPushButton* b1 = d.dialog->findChild<QPushButton*>(QStringLiteral("Button1"));
        const QPushButton* b2 = d.dialog->findChild<QPushButton*>(QStringLiteral("Button2"));
        const QPushButton* b3 = d.dialog->findChild<QPushButton*>(QStringLiteral("Button3"));
        ASSERT_TRUE(b1 && b2 && b3);
        EXPECT_EQ(b1->text(), QString::fromUtf8(d.confirm));
        EXPECT_EQ(b2->text(), "&Anuluj");
        EXPECT_EQ(b3->text(), "&Pomoc");
    }
    // The ComboBox member must be the very child named "ComboBox", not another widget.
    EXPECT_EQ(purchase.findChild<QComboBox*>(QStringLiteral("ComboBox")), purchase.ComboBox);
}

// ---- purchase ---------------------------------------------------------------------------

TEST_P(TradeDialogs, PurchaseOpensWithTheLargestAffordableCount) {
    // With 1002.49, 100 shares cost 1000 plus the 2.50 minimum commission, 1002.50, one hundredth
    // too much. So 99 are proposed, at 990 + 2.50 = 992.50.
    setFunds(1, 1002.49);
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase dlg(state, nullptr);
    dlg.SetRow(selected);
    // The check must agree before showing; when it does not, it raises NoFunds or NoPrice, as
    // PurchaseCheckRefusesWhatCannotBeBought shows.
    ASSERT_TRUE(dlg.SprawdzCzyMoznaKupic());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "KGHM");
    EXPECT_EQ(dlg.Edit->text(), "99"); // 100 would cost 1002.50
    EXPECT_EQ(dlg.Edit1->text(), num("992.50"));
    EXPECT_EQ(dlg.Edit2->text(), num("2.50"));
    // The amount field starts equal to the cost of the proposed count, commission included.
    EXPECT_EQ(dlg.EditKwotaInw->text(), num("992.50"));
    EXPECT_TRUE(dlg.Button1->isEnabled());
    EXPECT_FALSE(red(dlg.Edit1));
    // Only real portfolios: "Moje wszystkie inwestycje" is no place to buy into.
    ASSERT_EQ(dlg.ComboBox->count(), 1);
    EXPECT_EQ(dlg.ComboBox->itemText(0), First);
    EXPECT_EQ(dlg.ComboBox->currentIndex(), 0);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_P(TradeDialogs, PurchaseCountIsCheckedAgainstTheFunds) {
    // The expected numbers follow a commission of 0.25 % with 2.50 as the least. 1000 shares at
    // 10,00 cost 10000 + 25.00, while 100 or 10 shares pay the 2.50 floor. Covered flips exactly
    // where the funds equal the cost: 1002.49 against 1002.50.
    const struct {
        double funds;
        const char* count;
        const char* amount;
        const char* commission;
        bool covered;
    } cases[] = {
        {1002.49, "100", "1002.50", "2.50", false},
        {1002.50, "100", "1002.50", "2.50", true},
        {1002.49, "10", "102.50", "2.50", true},
        {50000, "1000", "10025.00", "25.00", true},
    };
    selectQuote(QStringLiteral("KGHM"), "10.00");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " with " << c.funds);
        setFunds(1, c.funds);
        // Each case gets its own dialog, built after the case's funds are set.
        TFormPurchase dlg(state, nullptr);
        dlg.SetRow(selected);
        dlg.show();
        type(dlg.Edit, QString::fromLatin1(c.count));
        EXPECT_EQ(dlg.Edit1->text(), num(c.amount));
        EXPECT_EQ(dlg.Edit2->text(), num(c.commission));
        EXPECT_EQ(dlg.EditKwotaInw->text(), num(c.amount)); // follows the count
        EXPECT_EQ(dlg.Button1->isEnabled(), c.covered);
        // When the cost is not covered, both the cost and the commission turn red and buying is
        // disabled.
        EXPECT_EQ(red(dlg.Edit1), !c.covered);
        EXPECT_EQ(red(dlg.Edit2), !c.covered);
    }
    EXPECT_TRUE(messages.shown().empty());
}

// Typing an amount derives the count but leaves the typed text alone. 1000 buys 99 shares at
// 992.50, since 100 would need 1002.50.
TEST_P(TradeDialogs, PurchaseAmountBeingTypedIsKept) {
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    type(dlg.EditKwotaInw, QStringLiteral("1000"));
    EXPECT_EQ(dlg.Edit->text(), "99");
    EXPECT_EQ(dlg.Edit1->text(), num("992.50"));
    EXPECT_EQ(dlg.Edit2->text(), num("2.50"));
    EXPECT_EQ(dlg.EditKwotaInw->text(), "1000");
    EXPECT_TRUE(dlg.Button1->isEnabled());

    // An amount that does not parse clears the count and the cost and disables buying, still
    // without rewriting the amount field.
    type(dlg.EditKwotaInw, QStringLiteral("abc"));
    EXPECT_EQ(dlg.Edit->text(), "");
    EXPECT_EQ(dlg.Edit1->text(), "");
    EXPECT_EQ(dlg.EditKwotaInw->text(), "abc");
    EXPECT_FALSE(dlg.Button1->isEnabled());

    // Typing the count again writes the amount again.
    type(dlg.Edit, QStringLiteral("5"));
    // 5 shares at 10,00 plus the 2.50 minimum give 52.50, which replaces "abc".
    EXPECT_EQ(dlg.EditKwotaInw->text(), num("52.50"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_P(TradeDialogs, PurchaseBadCountsDisableBuyingSilently) {
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    // Empty, zero, negative and non-numeric counts each clear the derived fields, mark the cost
    // red and disable buying. Enter in either field must neither buy nor close the dialog, and no
    // message is raised.
    for (const char* text : {"", "0", "-5", "abc"}) {
        SCOPED_TRACE(text);
        type(dlg.Edit, QString::fromLatin1(text));
        EXPECT_FALSE(dlg.Button1->isEnabled());
        EXPECT_EQ(dlg.Edit1->text(), "");
        EXPECT_EQ(dlg.Edit2->text(), "");
        EXPECT_TRUE(red(dlg.Edit1));
        EXPECT_EQ(dlg.EditKwotaInw->text(), "");
        enter(dlg.Edit);
        enter(dlg.EditKwotaInw);
        EXPECT_TRUE(dlg.isVisible());
    }
    // Nothing reached the base, and the funds stay at the 50000 from SetUp.
    EXPECT_EQ(db().GetCount(), 0);
    EXPECT_EQ(db().GetTransactionCount(), 0);
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, 50000);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_P(TradeDialogs, PurchaseRecordsTheLotAndLowersTheFunds) {
    setFunds(1, 1002.49);
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    enter(dlg.EditKwotaInw); // Enter buys while buying is enabled
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // 1002.49 - 992.50 leaves 9.99, compared with a tolerance because the funds are doubles.
    EXPECT_NEAR(state.Capital(), 9.99, 1e-9);
    EXPECT_EQ(state.Wallet(), 1);

    // What the next start reads from the record files.
    TDataBase saved(folders.data());
    ASSERT_EQ(saved.GetCount(), 1);
    ASSERT_EQ(saved.GetTransactionCount(), 1);
    // The holding and its purchase transaction are two records with the same fields; both carry
    // the ID and time taken from the clock fixed in SetUp.
    for (const TRecord& r : {saved.Get(0), saved.GetTransaction(0)}) {
        EXPECT_EQ(r.ID, "2015060112345601");
        EXPECT_EQ(r.Name, "KGHM");
        EXPECT_EQ(r.Wallet, First);
        EXPECT_EQ(r.Index, "WIG20");
        EXPECT_EQ(r.DateTime, "2015-06-01 12:34:56");
        EXPECT_DOUBLE_EQ(r.Price, 10.0);
        EXPECT_EQ(r.NumberOf, 99);
        EXPECT_DOUBLE_EQ(r.Investment, 992.5);
        EXPECT_DOUBLE_EQ(r.Tax, 2.5);
    }
    EXPECT_NEAR(saved.GetWallet(1).Capital, 9.99, 1e-9);
    // Start keeps the portfolio's first funds while Capital is lowered.
    EXPECT_DOUBLE_EQ(saved.GetWallet(1).Start, 50000);
}

// With all portfolios shown the purchase opens with none chosen, and buys nothing until one is.
TEST_P(TradeDialogs, PurchaseIntoAllPortfoliosIsDisabled) {
    choose(0);
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    // -1 means no portfolio is chosen in the chooser; the all-portfolios entry is not offered at
    // all.
    EXPECT_EQ(dlg.ComboBox->currentIndex(), -1);
    EXPECT_EQ(dlg.ComboBox->findText(QStringLiteral("Moje wszystkie inwestycje")), -1);
    EXPECT_FALSE(dlg.Edit1->text().isEmpty()); // affordable, but into no portfolio yet
    EXPECT_FALSE(dlg.Button1->isEnabled());
    // Neither a click nor Enter buys while the button is disabled.
    press(dlg.Button1);
    enter(dlg.Edit);
    EXPECT_EQ(db().GetCount(), 0);

    // Choosing the first entry also makes portfolio 1 the program's choice, which enables buying.
    dlg.ComboBox->setCurrentIndex(0);
    EXPECT_EQ(state.Wallet(), 1);
    EXPECT_TRUE(dlg.Button1->isEnabled());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_P(TradeDialogs, PurchasePortfolioChoiceSwitchesTheMainWindow) {
    const int small = addWallet(QStringLiteral("Mały"), 100);
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    EXPECT_TRUE(dlg.Button1->isEnabled());

    dlg.ComboBox->setCurrentIndex(dlg.ComboBox->findData(small));
    // Choosing a portfolio in the dialog switches the program's chosen portfolio too, and Capital
    // follows it.
    EXPECT_EQ(state.Wallet(), small);
    EXPECT_DOUBLE_EQ(state.Capital(), 100);
    EXPECT_FALSE(dlg.Button1->isEnabled()); // the count proposed for 50000 zł
    EXPECT_TRUE(red(dlg.Edit1));

    type(dlg.Edit, QStringLiteral("5"));
    // 5 shares cost 50 + 2.50 = 52.50, which the 100 zł cover, leaving 47.5.
    EXPECT_EQ(dlg.Edit1->text(), num("52.50"));
    ASSERT_TRUE(dlg.Button1->isEnabled());
    press(dlg.Button1);
    ASSERT_EQ(db().GetCount(), 1);
    EXPECT_EQ(db().Get(0).Wallet, "Mały");
    EXPECT_DOUBLE_EQ(db().GetWallet(small).Capital, 47.5);
    // The first portfolio is untouched; only the one chosen in the dialog pays.
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, 50000);
    EXPECT_DOUBLE_EQ(state.Capital(), 47.5);
}

TEST_P(TradeDialogs, PurchaseCheckRefusesWhatCannotBeBought) {
    // One share at 10,00 costs 12.50 with the minimum commission, so 12.49 is refused with NoFunds
    // and 12.50 passes. A zero price, "-" and "abc" are each refused with NoPrice even with 50000
    // of funds.
    const struct {
        double funds;
        const char* price;
        bool agrees;
        const QString* message;
    } cases[] = {
        {12.49, "10.00", false, &NoFunds}, // one share costs 12.50
        {12.50, "10.00", true, nullptr},   {50000, "0.00", false, &NoPrice},
        {50000, "-", false, &NoPrice},     {50000, "abc", false, &NoPrice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.funds << " at " << c.price);
        // Cleared per case so the size check counts only this case's message.
        messages.clear();
        setFunds(1, c.funds);
        selectQuote(QStringLiteral("KGHM"), c.price);
        TFormPurchase dlg(state, nullptr);
        dlg.SetRow(selected);
        // The check alone, without show(), raises the message.
        EXPECT_EQ(dlg.SprawdzCzyMoznaKupic(), c.agrees);
        if (!c.message) {
            EXPECT_TRUE(messages.shown().empty());
            continue;
        }
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, *c.message);
        // Refusals carry the program's title and an information icon.
        EXPECT_EQ(messages.shown()[0].title, "Brenvo Tarvelio");
        EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Information);
    }
}

TEST_P(TradeDialogs, PurchaseWithoutAPriceRecordsNothing) {
    selectQuote(QStringLiteral("KGHM"), "0.00");
    TFormPurchase dlg(state, nullptr);
    dlg.SetRow(selected);
    // Showing the dialog with a zero price raises NoPrice by itself.
    dlg.show();
    EXPECT_EQ(messages.texts(), QStringList{NoPrice});
    EXPECT_FALSE(dlg.Button1->isEnabled());
    // No count is derived from an amount while there is no price.
    type(dlg.EditKwotaInw, QStringLiteral("1000"));
    EXPECT_EQ(dlg.Edit->text(), "");
    type(dlg.Edit, QStringLiteral("5"));
    EXPECT_FALSE(dlg.Button1->isEnabled());
    // Calling the click handler directly, past the disabled button, still records nothing and
    // leaves the funds as they were.
    dlg.Button1Click();
    EXPECT_EQ(db().GetCount(), 0);
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, 50000);
}

// ---- sale -------------------------------------------------------------------------------

TEST_P(TradeDialogs, SaleOfFortyOfAHundredKeepsSixty) {
    // The lot is 100 KGHM bought at 10 for 1002.5, leaving 48997.5 of funds.
    const QString id = bought(1, QStringLiteral("KGHM"), 100, 10, 1002.5);
    selectLot(id, "12.00");
    TFormSale dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "KGHM");
    // The whole lot is proposed: 100 × 12,00 = 1200, with a 0.25 % commission of 3.00, so 1197.00
    // is paid out.
    EXPECT_EQ(dlg.Edit->text(), "100"); // the whole lot proposed
    EXPECT_EQ(dlg.Edit1->text(), num("3.00"));
    EXPECT_EQ(dlg.Edit2->text(), num("1197.00"));
    EXPECT_TRUE(dlg.Button1->isEnabled());

    type(dlg.Edit, QStringLiteral("40"));
    // 40 × 12,00 = 480; 0.25 % is 1.20, under the 2.50 floor, so 2.50 is taken and 477.50 paid.
    EXPECT_EQ(dlg.Edit1->text(), num("2.50"));
    EXPECT_EQ(dlg.Edit2->text(), num("477.50"));
    ASSERT_TRUE(dlg.Button1->isEnabled());
    press(dlg.Button1);
    EXPECT_FALSE(dlg.isVisible());
    // The payout goes straight into the chosen portfolio's funds.
    EXPECT_DOUBLE_EQ(state.Capital(), 48997.5 + 477.5);

    TDataBase saved(folders.data());
    ASSERT_EQ(saved.GetCount(), 1);
    EXPECT_EQ(saved.Get(0).NumberOf, 60);
    // The remaining lot's investment drops by the payout, 1002.5 - 477.5 = 525, not in proportion
    // to the shares sold.
    EXPECT_DOUBLE_EQ(saved.Get(0).Investment, 525.0);
    ASSERT_EQ(saved.GetTransactionCount(), 2);
    const TRecord sold = saved.GetTransaction(1);
    // The sale transaction points back to its lot through CONSTRAINT and stores shares and money
    // as negatives.
    EXPECT_EQ(sold.CONSTRAINT, id);
    EXPECT_EQ(sold.Name, "KGHM");
    EXPECT_EQ(sold.Wallet, First);
    EXPECT_EQ(sold.Index, "WIG20");
    EXPECT_DOUBLE_EQ(sold.Price, 12.0);
    EXPECT_EQ(sold.NumberOf, -40);
    EXPECT_DOUBLE_EQ(sold.Investment, -477.5);
    EXPECT_DOUBLE_EQ(sold.Tax, 2.5);
    EXPECT_DOUBLE_EQ(saved.GetWallet(1).Capital, 49475.0);
}

TEST_P(TradeDialogs, SaleOfTheWholeLotClosesIt) {
    const QString id = bought(1, QStringLiteral("KGHM"), 100, 10, 1002.5);
    selectLot(id, "10.00");
    TFormSale dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    const struct {
        const char* count;
        const char* commission;
        const char* payout;
    } cases[] = {{"10", "2.50", "97.50"}, {"100", "2.50", "997.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        type(dlg.Edit, QString::fromLatin1(c.count));
        EXPECT_EQ(dlg.Edit1->text(), num(c.commission));
        EXPECT_EQ(dlg.Edit2->text(), num(c.payout));
        EXPECT_TRUE(dlg.Button1->isEnabled());
    }
    // Enter with the whole lot typed sells it; the lot leaves the holdings while both transactions
    // stay.
    enter(dlg.Edit);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(db().GetCount(), 0);
    ASSERT_EQ(db().GetTransactionCount(), 2);
    EXPECT_EQ(db().GetTransaction(1).NumberOf, -100);
    // The transaction's investment is commission minus value, the negative of the payout.
    EXPECT_DOUBLE_EQ(db().GetTransaction(1).Investment, 2.5 - 1000.0);
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, 48997.5 + 997.5);
}

TEST_P(TradeDialogs, SaleBadCountsDisableSellingSilently) {
    const QString id = bought(1, QStringLiteral("KGHM"), 100, 10, 1002.5);
    selectLot(id, "12.00");
    TFormSale dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    // As for purchases, bad counts clear and redden both fields, and Enter sells nothing.
    for (const char* text : {"", "0", "-1", "abc"}) {
        SCOPED_TRACE(text);
        type(dlg.Edit, QString::fromLatin1(text));
        EXPECT_FALSE(dlg.Button1->isEnabled());
        EXPECT_EQ(dlg.Edit1->text(), "");
        EXPECT_EQ(dlg.Edit2->text(), "");
        EXPECT_TRUE(red(dlg.Edit1));
        EXPECT_TRUE(red(dlg.Edit2));
        enter(dlg.Edit);
    }
    type(dlg.Edit, QStringLiteral("101")); // more than the lot holds
    // 101 × 12,00 = 1212 with a 3.03 commission, so a payout of 1208.97 is still shown. The count
    // exceeds held, though, so both fields are red.
    EXPECT_EQ(dlg.Edit2->text(), num("1208.97"));
    EXPECT_TRUE(red(dlg.Edit1));
    EXPECT_TRUE(red(dlg.Edit2));
    EXPECT_FALSE(dlg.Button1->isEnabled());
    enter(dlg.Edit);
    // Neither Enter nor the handler called directly sells.
    dlg.Button1Click();

    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(db().Get(0).NumberOf, 100);
    EXPECT_EQ(db().GetTransactionCount(), 1);
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, 48997.5);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_P(TradeDialogs, SalePaysIntoTheLotsPortfolioWhileAllAreShown) {
    const int second = addWallet(QStringLiteral("Drugi"), 1000);
    const QString id = bought(second, QStringLiteral("PKN"), 10, 10, 102.5);
    choose(0); // the funds of "Mój pierwszy portfel" stay in Capital
    selectLot(id, "10.00");
    TFormSale dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    // 10 × 10,00 - 2.50 = 97.50.
    EXPECT_EQ(dlg.Edit2->text(), num("97.50"));
    press(dlg.Button1);
    EXPECT_EQ(db().GetCount(), 0);
    // The payout goes to the lot's own portfolio, 897.5 + 97.5, although all portfolios are shown;
    // the program keeps 0 as its choice.
    EXPECT_DOUBLE_EQ(db().GetWallet(second).Capital, 897.5 + 97.5);
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, 50000);
    EXPECT_EQ(state.Wallet(), 0);
}

TEST_P(TradeDialogs, SaleOfACompanyNotHeldIsDisabled) {
    selectQuote(QStringLiteral("KGHM"), "12.00");
    TFormSale dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    // Without lot or held in the selection, no count is proposed and any typed count stays
    // disabled.
    EXPECT_EQ(dlg.Edit->text(), "");
    EXPECT_FALSE(dlg.Button1->isEnabled());
    type(dlg.Edit, QStringLiteral("5"));
    EXPECT_FALSE(dlg.Button1->isEnabled());
    enter(dlg.Edit);
    EXPECT_EQ(db().GetTransactionCount(), 0);
}

// ---- portfolios -------------------------------------------------------------------------

TEST_P(TradeDialogs, NewPortfolioProposesFiftyThousand) {
    TFormWallet dlg(state, nullptr);
    dlg.show();
    // A new portfolio has no name yet, so the window carries the program's title.
    EXPECT_EQ(dlg.windowTitle(), "Brenvo Tarvelio");
    EXPECT_EQ(dlg.Edit->text(), "");
    // The proposed 50000 is written out here for each locale's separator rather than through num.
    EXPECT_EQ(dlg.Edit1->text(),
              QString::fromLatin1(GetParam()) == "pl_PL" ? "50000,00" : "50000.00");
    // Adding stays disabled until a name is typed.
    EXPECT_FALSE(dlg.Button1->isEnabled());
    type(dlg.Edit, QStringLiteral("Nowy"));
    EXPECT_TRUE(dlg.Button1->isEnabled());
}

TEST_P(TradeDialogs, NewPortfolioFieldChecks) {
    TFormWallet dlg(state, nullptr);
    dlg.show();
    const struct {
        const char* name;
        const char* amount;
        bool enabled;
    } cases[] = {{"Nowy", "0", true},    {"Nowy", "-1", false}, {"", "100", false},
                 {"Nowy", "abc", false}, {"Nowy", "", false},   {"Nowy", "12.50", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " / " << c.amount);
        type(dlg.Edit, QString::fromLatin1(c.name));
        type(dlg.Edit1, num(c.amount));
        EXPECT_EQ(dlg.Button1->isEnabled(), c.enabled);
        // For a refused case, Enter in either field must not add a portfolio; the count stays at
        // the one from SetUp.
        if (!c.enabled) {
            enter(dlg.Edit1);
            enter(dlg.Edit);
            EXPECT_EQ(db().GetWalletCount(), 1);
        }
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_P(TradeDialogs, NewPortfolioIsAddedAndChosen) {
    TFormWallet dlg(state, nullptr);
    dlg.show();
    type(dlg.Edit, QStringLiteral("Emerytura"));
    type(dlg.Edit1, QStringLiteral("0")); // a portfolio without money
    press(dlg.Button1);
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(db().GetWalletCount(), 2);
    EXPECT_EQ(db().GetWallet(2).Name, "Emerytura");
    EXPECT_DOUBLE_EQ(db().GetWallet(2).Start, 0);
    EXPECT_DOUBLE_EQ(db().GetWallet(2).Capital, 0);
    // The state now lists two portfolios.
    ASSERT_EQ(int(state.Wallets().size()) + 1, 3);
    // The new portfolio becomes the chosen one, with its zero funds as Capital.
    EXPECT_EQ(state.Wallet(), 2);
    EXPECT_EQ(db().GetWallet(state.Wallet()).Name, "Emerytura");
    EXPECT_TRUE(portfolioMenu().contains("Emerytura"));
    EXPECT_DOUBLE_EQ(state.Capital(), 0);
    // The name field is emptied after adding.
    EXPECT_EQ(dlg.Edit->text(), "");
}

TEST_P(TradeDialogs, NewPortfolioNamesMustDifferExactly) {
    TFormWallet dlg(state, nullptr);
    dlg.show();
    // setText alone enables adding; the amount field keeps the proposed 50000.
    dlg.Edit->setText(First);
    press(dlg.Button1);
    // A taken name raises Duplicate with an error icon and keeps the dialog open with nothing
    // added.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, Duplicate);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Error);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(db().GetWalletCount(), 1);
    EXPECT_EQ(int(state.Wallets().size()) + 1, 2);

    dlg.Edit->setText(QStringLiteral("mój pierwszy portfel")); // letter case makes it another name
    press(dlg.Button1);
    // Still one message: the second name raised none.
    EXPECT_EQ(messages.shown().size(), 1u);
    ASSERT_EQ(db().GetWalletCount(), 2);
    EXPECT_EQ(db().GetWallet(2).Name, QStringLiteral("mój pierwszy portfel"));
    EXPECT_DOUBLE_EQ(db().GetWallet(2).Capital, 50000);
}

TEST_P(TradeDialogs, EditPortfolioOpensWithItsNameAndFunds) {
    setFunds(1, 1234.5);
    TFormEditWallet dlg(state, nullptr);
    dlg.show();
    EXPECT_EQ(dlg.Edit->text(), First);
    // 1234.5 is shown with two decimals.
    EXPECT_EQ(dlg.Edit1->text(), num("1234.50"));
    EXPECT_EQ(dlg.windowTitle(), First);
    EXPECT_TRUE(dlg.Button1->isEnabled());
    // Both change flags start false; with neither set, confirming closes without the save
    // question.
    EXPECT_FALSE(dlg.change);
    EXPECT_FALSE(dlg.changeName);
    // Nothing edited: closes without asking.
    press(dlg.Button1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(messages.shown().empty());
}

// Portfolio 1 gets two lots, one partly sold through trade::RecordSale, and another portfolio gets
// one lot. This shows that renaming touches only portfolio 1's holdings, transactions and sale
// records.
TEST_P(TradeDialogs, RenamingMovesEveryRecordOfThePortfolio) {
    const QString kept = bought(1, QStringLiteral("KGHM"), 100, 10, 1002.5);
    const QString partly = bought(1, QStringLiteral("PKN"), 100, 10, 1002.5);
    const int second = addWallet(QStringLiteral("Drugi"), 1000);
    const QString other = bought(second, QStringLiteral("PKO"), 10, 10, 102.5);
    trade::SaleOrder sale;
    sale.lot = partly;
    sale.company = QStringLiteral("PKN");
    sale.wallet = First;
    sale.price = 12;
    sale.shares = 40;
    sale.commission = 2.5;
    sale.payout = 477.5;
    // RecordSale writes the 40-share sale of the PKN lot as the sale dialog would: 480 less a 2.50
    // commission.
    ASSERT_TRUE(trade::RecordSale(db(), sale).recorded);
    // Portfolio 1 is chosen again before the editor opens, since the editor works on the chosen
    // portfolio.
    choose(1);

    TFormEditWallet dlg(state, nullptr);
    dlg.show();
    type(dlg.Edit, QStringLiteral("Emerytura"));
    type(dlg.Edit1, num("1234.56"));
    press(dlg.Button1);
    // With changes made, confirming asks SaveQuestion under the old name. No answer is queued, so
    // the recorder answers Yes, as EditPortfolioAmountOnlyAsksAndObeysTheAnswer also relies on.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, SaveQuestion);
    EXPECT_EQ(messages.shown()[0].title, First);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Question);
    EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::YesNo);
    EXPECT_FALSE(dlg.isVisible());

    TDataBase saved(folders.data());
    EXPECT_EQ(saved.GetWallet(1).Name, "Emerytura");
    EXPECT_DOUBLE_EQ(saved.GetWallet(1).Capital, 1234.56);
    // Editing the amount sets Capital only; Start stays at the first funds.
    EXPECT_DOUBLE_EQ(saved.GetWallet(1).Start, 50000);
    for (const QString& id : {kept, partly}) {
        EXPECT_EQ(saved.GetByID(id).Wallet, "Emerytura");
        EXPECT_EQ(saved.GetTransactionByID(id).Wallet, "Emerytura");
    }
    // The other portfolio's lot keeps its own name.
    EXPECT_EQ(saved.GetByID(other).Wallet, "Drugi");
    // The last transaction is the partial sale.
    const TRecord sold = saved.GetTransaction(saved.GetTransactionCount() - 1);
    EXPECT_EQ(sold.CONSTRAINT, partly);
    EXPECT_EQ(sold.Wallet, "Emerytura"); // the portfolio keeps its history

    EXPECT_EQ(state.Wallet(), 1);
    EXPECT_EQ(db().GetWallet(1).Name, "Emerytura");
    EXPECT_EQ(db().GetWallet(2).Name, "Drugi");
    EXPECT_TRUE(portfolioMenu().contains("Emerytura"));
    EXPECT_FALSE(portfolioMenu().contains(First));
    EXPECT_DOUBLE_EQ(state.Capital(), 1234.56);
}

TEST_P(TradeDialogs, EditPortfolioRefusesTakenNames) {
    addWallet(QStringLiteral("Drugi"), 1000);
    TFormEditWallet dlg(state, nullptr);
    dlg.show();
    // Its own name typed again counts as taken once the name field was edited.
    type(dlg.Edit, QStringLiteral("X"));
    // The field was edited once, so the own name set back is now checked like any other and
    // refused.
    dlg.Edit->setText(First);
    press(dlg.Button1);
    dlg.Edit->setText(QStringLiteral("Drugi"));
    press(dlg.Button1);
    // The own name and Drugi are both refused with Duplicate, and nothing is renamed.
    EXPECT_EQ(messages.texts(), (QStringList{Duplicate, Duplicate}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(db().GetWallet(1).Name, First);

    // A name differing only in letter case counts as new, so "drugi" passes, asks SaveQuestion and
    // is stored.
    dlg.Edit->setText(QStringLiteral("drugi"));
    press(dlg.Button1);
    EXPECT_EQ(messages.texts(), (QStringList{Duplicate, Duplicate, SaveQuestion}));
    EXPECT_EQ(db().GetWallet(1).Name, "drugi");
}

TEST_P(TradeDialogs, EditPortfolioAmountOnlyAsksAndObeysTheAnswer) {
    TFormEditWallet dlg(state, nullptr);
    dlg.show();
    type(dlg.Edit1, num("100.00"));
    // A queued No still closes the dialog but stores nothing: the funds stay 50000 in the base and
    // in the state.
    messages.answerNext(platform::Answer::No);
    press(dlg.Button1);
    EXPECT_EQ(messages.texts(), QStringList{SaveQuestion});
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, 50000);
    EXPECT_DOUBLE_EQ(state.Capital(), 50000);

    // The same dialog is shown again; this time the question gets the recorder's default Yes.
    dlg.show();
    type(dlg.Edit1, num("100.00"));
    press(dlg.Button1); // answered Yes
    EXPECT_EQ(messages.texts(), (QStringList{SaveQuestion, SaveQuestion}));
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, 100);
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Start, 50000);
    EXPECT_EQ(db().GetWallet(1).Name, First);
    EXPECT_DOUBLE_EQ(state.Capital(), 100);
}

TEST_P(TradeDialogs, EditPortfolioFieldChecks) {
    TFormEditWallet dlg(state, nullptr);
    dlg.show();
    // Negative, unparsable and empty amounts disable the button, and Enter does nothing.
    for (const char* amount : {"-1", "abc", ""}) {
        SCOPED_TRACE(amount);
        type(dlg.Edit1, num(amount));
        EXPECT_FALSE(dlg.Button1->isEnabled());
        enter(dlg.Edit1);
    }
    // Zero is a valid amount here, as for a new portfolio.
    type(dlg.Edit1, QStringLiteral("0"));
    EXPECT_TRUE(dlg.Button1->isEnabled());
    // Clearing the name disables confirming again, and Enter neither asks nor closes.
    dlg.Edit->clear();
    EXPECT_FALSE(dlg.Button1->isEnabled());
    enter(dlg.Edit);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(dlg.isVisible());
}

// ---- help -------------------------------------------------------------------------------

TEST_P(TradeDialogs, HelpButtonsOpenTheirTopics) {
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase purchase(state, nullptr);
    purchase.SetRow(selected);
    TFormSale sale(state, nullptr);
    sale.SetRow(selected);
    TFormWallet wallet(state, nullptr);
    TFormEditWallet editWallet(state, nullptr);
    // Each Button3 opens the help page with its dialog's topic; opens are recorded in press order,
    // so the expected list follows this array.
    const std::pair<QWidget*, const char*> dialogs[] = {{&purchase, "Kupno"},
                                                        {&sale, "Sprzedaz"},
                                                        {&wallet, "Portfel"},
                                                        {&editWallet, "EdycjaPortfel"}};
    for (const auto& [dialog, topic] : dialogs) {
        dialog->show();
        press(dialog->findChild<QPushButton*>(QStringLiteral("Button3")));
        dialog->hide();
    }
    // The page address is the platform's web host with a fixed path and query ending in the topic.
    const QString page = platform::WebHost() + QStringLiteral("/pomoc.php?v=5.8.2015&t=");
    EXPECT_EQ(opens.targets, (QStringList{page + "Kupno", page + "Sprzedaz", page + "Portfel",
                                          page + "EdycjaPortfel"}));
}

// ---- orders -------------------------------------------------------------------------------

TEST_P(TradeDialogs, APurchaseSpendsOnlyWhatOrdersDoNotHoldBack) {
    // With 2005 of funds, the order reserves 100 × 10 + 2.50 = 1002.50, leaving 1002.50 available.
    setFunds(1, 2005.0);
    // A limit order holds back 100 x 10,00 + 2,50.
    orders::Request r;
    r.wallet = 1;
    r.company = QStringLiteral("PKOBP");
    r.shares = 100;
    r.limit = 10;
    // The order is placed through the orders logic with the state's commission rate and minimum
    // and the fixed clock, not through a dialog.
    ASSERT_EQ(orders::Place(db(), r, {state.Tax(), state.MinTax()}, platform::Now()).outcome,
              orders::Outcome::Ok);
    EXPECT_DOUBLE_EQ(state.Available(), 1002.50);
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase dlg(state, nullptr);
    dlg.SetRow(selected);
    dlg.show();
    // The market price is the default, and the count is what the funds left buy.
    EXPECT_EQ(dlg.ComboBoxRodzaj->currentText(), QStringLiteral("Po cenie rynkowej"));
    // 100 × 10,00 + 2.50 = 1002.50 fits what is available exactly; 101 shares do not.
    EXPECT_EQ(dlg.Edit->text(), "100");
    type(dlg.Edit, QStringLiteral("101"));
    EXPECT_FALSE(dlg.Button1->isEnabled());
    // The other choices are the purchase orders.
    QStringList kinds;
    for (int i = 0; i < dlg.ComboBoxRodzaj->count(); ++i)
        kinds << dlg.ComboBoxRodzaj->itemText(i);
    EXPECT_EQ(kinds, QStringList({"Po cenie rynkowej", "Limit", "Stop limit"}));
}

TEST_P(TradeDialogs, TheOrdersWindowCancelsAnOrderAndShowsItClosed) {
    orders::Request r;
    r.wallet = 1;
    r.company = QStringLiteral("KGHM");
    r.shares = 10;
    r.limit = 95.5;
    r.validity = orders::Validity::UntilCancelled;
    const orders::Placed placed =
        orders::Place(db(), r, {state.Tax(), state.MinTax()}, platform::Now());
    ASSERT_EQ(placed.outcome, orders::Outcome::Ok);
    TFormOrders window(state, nullptr);
    window.show();
    ASSERT_EQ(window.ListActive->topLevelItemCount(), 1);
    QTreeWidgetItem* row = window.ListActive->topLevelItem(0);
    // Columns checked: the order kind, the company, the limit, the validity and the reserved
    // amount.
    EXPECT_EQ(row->text(1), QStringLiteral("Limit"));
    EXPECT_EQ(row->text(3), QStringLiteral("KGHM"));
    EXPECT_EQ(row->text(5), num("95.50"));
    EXPECT_EQ(row->text(7), QStringLiteral("do odwołania"));
    EXPECT_EQ(row->text(9), num("957.50")); // 955 + 2,50
    // Cancelling needs a selected row.
    EXPECT_FALSE(window.ButtonAnuluj->isEnabled());
    window.ListActive->setCurrentItem(row);
    ASSERT_TRUE(window.ButtonAnuluj->isEnabled());
    // "Nie" keeps it; "Tak" cancels it and releases its funds.
    messages.answerNext(platform::Answer::No);
    window.ButtonAnuluj->click();
    EXPECT_EQ(window.ListActive->topLevelItemCount(), 1);
    ASSERT_EQ(messages.shown().size(), 1u);
    // The question defaults to No.
    EXPECT_EQ(messages.shown()[0].defaultButton, platform::Answer::No);
    // The row is selected again before the second cancel.
    window.ListActive->setCurrentItem(window.ListActive->topLevelItem(0));
    messages.answerNext(platform::Answer::Yes);
    window.ButtonAnuluj->click();
    // Yes moves the order from the active list to the history with a cancelled status, and its
    // reservation is released, so available returns to 50000.
    EXPECT_EQ(window.ListActive->topLevelItemCount(), 0);
    ASSERT_EQ(window.ListHistory->topLevelItemCount(), 1);
    EXPECT_EQ(window.ListHistory->topLevelItem(0)->text(8), QStringLiteral("anulowane"));
    EXPECT_DOUBLE_EQ(state.Available(), 50000);
}

TEST_P(TradeDialogs, TheOrderDialogPlacesAndChangesAnOrderThroughTheLogic) {
    setFunds(1, 1000);
    orders::Request r;
    r.wallet = 1;
    r.company = QStringLiteral("KGHM");
    r.index = QStringLiteral("WIG20");
    r.shares = 5;
    r.limit = 120; // the price of the row, as the purchase dialog proposes it
    // Order number 0 makes the dialog place a new order; a non-zero number, as used for change
    // below, edits that order.
    TFormOrder dlg(state, r, 0, nullptr);
    dlg.show();
    EXPECT_EQ(dlg.ComboBoxRodzaj->currentText(), QStringLiteral("Limit"));
    EXPECT_FALSE(dlg.EditAktywacja->isEnabled()); // a limit order has no trigger
    // 10 x 120,00 + 3,00 is more than the 1000 zł there are: refused with the reason.
    type(dlg.EditIlosc, QStringLiteral("10"));
    press(dlg.Button1);
    ASSERT_EQ(messages.shown().size(), 1u);
    // Refused with a message beginning like NoFunds, and no order stored.
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Brak dostępnych środków")));
    EXPECT_TRUE(orders::All(db()).empty());
    // 8 × 99,50 = 796 plus the 2.50 minimum is 798.50, within the 1000.
    type(dlg.EditIlosc, QStringLiteral("8"));
    type(dlg.EditLimit, num("99.50"));
    press(dlg.Button1);
    ASSERT_EQ(orders::All(db()).size(), 1u);
    const orders::TOrder placed = orders::All(db())[0];
    EXPECT_EQ(placed.shares, 8);
    // Limits are stored in hundredths: 99,50 becomes 9950.
    EXPECT_EQ(placed.limit, 9950);
    // With no choice made, the order is valid for one session.
    EXPECT_EQ(placed.validity, orders::Validity::Session);
    // Changed: its own reservation does not count against it.
    r.shares = 8;
    r.limit = 99.5;
    TFormOrder change(state, r, placed.number, nullptr);
    change.show();
    type(change.EditLimit, num("100.00"));
    // Index 2 of the validity chooser is until cancelled.
    change.ComboBoxWaznosc->setCurrentIndex(2);
    press(change.Button1);
    const orders::TOrder changed = orders::All(db())[0];
    // The change keeps the order's number, and 100,00 is stored as 10000.
    EXPECT_EQ(changed.number, placed.number);
    EXPECT_EQ(changed.limit, 10000);
    EXPECT_EQ(changed.validity, orders::Validity::UntilCancelled);
}

// Each test runs under Polish and under US English; the suffix of the test name is the first two
// letters, "pl" or "en".
INSTANTIATE_TEST_SUITE_P(Locales, TradeDialogs, ::testing::Values("pl_PL", "en_US"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

} // namespace

// Both trading dialogs say which price they use and the time of its quote, and say when the
// session is closed (the trade is still allowed).
TEST_P(TradeDialogs, ThePriceUsedAndItsQuoteTimeAreShown) {
    selectQuote(QStringLiteral("KGHM"), "10.50");
    // A quote time on the selected row is shown beside the price in the purchase label.
    selected.quoteTime = QStringLiteral("11:59:30");
    TFormPurchase purchase(state, nullptr);
    purchase.SetRow(selected);
    purchase.show();
    const QString open = purchase.LabelKurs->text();
    EXPECT_EQ(open, QStringLiteral("Kurs: ") + num("10.50") +
                        QStringLiteral(" zł za akcję (notowanie z 11:59:30)"));
    purchase.close();

    const QString id = bought(1, QStringLiteral("KGHM"), 10, 10, 102.5);
    selectLot(id, "12.00");
    // A closed session adds a notice to the label but leaves selling enabled.
    selected.sessionOpen = false;
    TFormSale sale(state, nullptr);
    sale.SetRow(selected);
    sale.show();
    EXPECT_TRUE(sale.LabelKurs->text().startsWith(QStringLiteral("Kurs: ") + num("12.00")));
    EXPECT_TRUE(sale.LabelKurs->text().contains(QStringLiteral("Sesja jest zamknięta")));
    EXPECT_TRUE(sale.Button1->isEnabled());
    sale.close();
}

// A field that keeps the confirm button disabled is marked and says what it expects.
TEST_P(TradeDialogs, FieldsThatBlockTheConfirmSayWhatTheyExpect) {
    selectQuote(QStringLiteral("KGHM"), "10.00");
    TFormPurchase purchase(state, nullptr);
    purchase.SetRow(selected);
    purchase.show();
    // A count with a decimal part is refused with a tooltip. "1 000", grouped with a space, reads
    // as 1000 in both locales, costs 10025 within 50000 and clears the tooltip.
    type(purchase.Edit, QStringLiteral("1,5"));
    EXPECT_FALSE(purchase.Button1->isEnabled());
    EXPECT_FALSE(purchase.Edit->toolTip().isEmpty());
    type(purchase.Edit, QStringLiteral("1 000"));
    EXPECT_TRUE(purchase.Button1->isEnabled());
    EXPECT_TRUE(purchase.Edit->toolTip().isEmpty());
    type(purchase.EditKwotaInw, QStringLiteral("abc"));
    EXPECT_FALSE(purchase.EditKwotaInw->toolTip().isEmpty());
    // An amount grouped with a space and with a comma for decimals is accepted in both locales,
    // and the count is derived from it.
    type(purchase.EditKwotaInw, QStringLiteral("25 000,50"));
    EXPECT_TRUE(purchase.EditKwotaInw->toolTip().isEmpty());
    EXPECT_EQ(purchase.Edit->text(), QStringLiteral("2493")); // (25000.50 - 62.50) / 10
    purchase.close();

    const QString id = bought(1, QStringLiteral("KGHM"), 10, 10, 102.5);
    selectLot(id, "12.00");
    TFormSale sale(state, nullptr);
    sale.SetRow(selected);
    sale.show();
    // The sale tooltip names the range from 1 to the held count, here 10.
    type(sale.Edit, QStringLiteral("11"));
    EXPECT_FALSE(sale.Button1->isEnabled());
    EXPECT_EQ(sale.Edit->toolTip(), QStringLiteral("Podaj liczbę akcji od 1 do 10."));
    type(sale.Edit, QStringLiteral("10"));
    EXPECT_TRUE(sale.Edit->toolTip().isEmpty());
    sale.close();
}
