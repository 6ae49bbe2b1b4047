// The profit calculator window: the lot's figures recomputed as the price is typed.
#include "trade/Calculator.h"
#include "WidgetSupport.h"
#include "data/DataBase.h"
#include "feed/Quotes.h"
#include "platform/Numbers.h"
#include "state/ProgramState.h"
#include "trade/Trading.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::LocaleScope;
using testing_support::OpenRecorder;
using testing_support::TempFolders;
using testing_support::typeText;

namespace {

// Profit is shown in this green. The steps below check red for a loss and black for zero.
const QColor Green(0, 128, 0);

// Reads the palette's Text role, which is where the form is expected to put the profit colour.
QColor TextColour(const QLineEdit* field) {
    return field->palette().color(QPalette::Text);
}

// 100 shares bought at 10.00 for 1002.50, which is 1000.00 plus the 2.50 minimum. Every figure the
// tests expect derives from this cost.
TRecord Lot() {
    TRecord lot;
    lot.ID = QStringLiteral("2024031512000001");
    lot.Name = QStringLiteral("KGHM");
    lot.Wallet = QStringLiteral("Mój pierwszy portfel");
    lot.Price = 10.00;
    lot.NumberOf = 100;
    lot.Investment = 1002.50;
    return lot;
}

class Calculator : public ::testing::Test {
protected:
    void SetUp() override { state.Load(); } // Tax 0.25 %, MinTax 2.50
    void TearDown() override {
        state.Net = false;
        state.Shutdown();
    }
    // The derived fields in order: commission, payout, profit, percentage.
    QStringList results(const TFormCalculator& form) const {
        return {form.Edit2->text(), form.Edit3->text(), form.Edit4->text(), form.Edit5->text()};
    }
    // folders is declared before state, so the temporary folders and their environment exist
    // before the state is built and outlive it.
    TempFolders folders;
    ProgramState state;
};

} // namespace

TEST_F(Calculator, OpensWithTheLastPriceAndRecomputesAsThePriceIsTyped) {
    // A given price of 12.00 fills the price field and computes at once: 1200.00 x 0.25 % = 3.00,
    // payout 1197.00, profit 194.50, 19.40 %.
    TFormCalculator form(state, Lot(), 12.00, nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("KGHM"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("12,00"));
    EXPECT_EQ(results(form), (QStringList{"3,00", "1197,00", "194,50", "19,40"}));
    EXPECT_EQ(TextColour(form.Edit4), Green);
    EXPECT_EQ(TextColour(form.Edit5), Green);
    for (QLineEdit* derived : {form.Edit2, form.Edit3, form.Edit4, form.Edit5})
        EXPECT_TRUE(derived->isReadOnly());
    EXPECT_TRUE(form.Edit4->font().bold());
    EXPECT_TRUE(form.Edit5->font().bold());

    struct Step {
        const char* typed;
        QStringList shown;
        QColor colour;
    };
    const Step steps[] = {
        {"9", {"2,50", "897,50", "-105,00", "-10,47"}, Qt::red},
        // 1005.01253 x 0.9975 = 1002.4999987: even to the grosz, neither profit nor loss.
        {"10,0501253", {"2,51", "1002,50", "0,00", "0,00"}, Qt::black},
        {"", {"", "", "", ""}, Qt::black},
        {"12.00", {"3,00", "1197,00", "194,50", "19,40"}, Green},
        {"12,0x", {"", "", "", ""}, Green},
    };
    // Each step replaces the whole price, so each expectation follows from that price alone and
    // not from the step before.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        typeText(form.Edit1, QString::fromLatin1(step.typed));
        EXPECT_EQ(results(form), step.shown);
        // Colours are checked only while figures are shown. The cleared steps keep whatever colour
        // was last set, which is not asserted.
        if (!step.shown[0].isEmpty()) {
            EXPECT_EQ(TextColour(form.Edit4), step.colour);
            EXPECT_EQ(TextColour(form.Edit5), step.colour);
        }
    }
}

TEST_F(Calculator, ExactBreakEvenIsBlack) {
    TRecord lot = Lot();
    lot.NumberOf = 10;
    lot.Investment = 97.50;
    TFormCalculator form(state, lot, 10.00, nullptr); // 100.00 less the minimum 2.50
    EXPECT_EQ(results(form), (QStringList{"2,50", "97,50", "0,00", "0,00"}));
    EXPECT_EQ(TextColour(form.Edit4), QColor(Qt::black));
    EXPECT_EQ(TextColour(form.Edit5), QColor(Qt::black));
}

TEST_F(Calculator, DecimalPointLocaleAcceptsBothSeparators) {
    // Under en_US the form formats with a point, and a typed comma still parses to the same 12.00.
    const LocaleScope english(QStringLiteral("en_US"));
    TFormCalculator form(state, Lot(), 12.00, nullptr);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("12.00"));
    EXPECT_EQ(results(form), (QStringList{"3.00", "1197.00", "194.50", "19.40"}));
    typeText(form.Edit1, QStringLiteral("12,00"));
    EXPECT_EQ(results(form), (QStringList{"3.00", "1197.00", "194.50", "19.40"}));
}

TEST_F(Calculator, WithoutAGivenPriceTheLastQuotesOrNothingAreProposed) {
    {
        // With no given price and no quotes, the price field is left empty and nothing is
        // computed.
        TFormCalculator form(state, Lot(), nullptr);
        EXPECT_TRUE(form.Edit1->text().isEmpty());
        EXPECT_EQ(results(form), (QStringList{"", "", "", ""}));
    }
    // A quote whose name matches the lot's company supplies its last price, 12.00. This gives the
    // same 194.50 profit as typing it.
    feed::CompanyQuote quote;
    quote.cells[feed::QName] = QStringLiteral("KGHM");
    quote.numbers[feed::QLast] = 12.00;
    state.SetCompanies({quote});
    TFormCalculator form(state, Lot(), nullptr);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("12,00"));
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("194,50"));
}

TEST_F(Calculator, CloseAndHelp) {
    // The recorder catches the help page instead of starting a browser.
    OpenRecorder opened;
    TFormCalculator form(state, Lot(), 12.00, nullptr);
    form.show();
    // Button3 is help: exactly one target must be opened, ending in the help address for this
    // window.
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    ASSERT_EQ(opened.targets.size(), 1);
    EXPECT_TRUE(opened.targets[0].endsWith(QStringLiteral("/pomoc.php?v=5.8.2015&t=Kalkulator")));
    // Button2 closes the window.
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // Pictures of a loss and a profit are saved only when TARVELIO_SCREENSHOTS names a folder.
    if (const QString shots = qEnvironmentVariable("TARVELIO_SCREENSHOTS"); !shots.isEmpty()) {
        form.show();
        typeText(form.Edit1, QStringLiteral("9,50"));
        form.grab().save(shots + QStringLiteral("/kalkulator_strata.png"));
        typeText(form.Edit1, QStringLiteral("12,40"));
        form.grab().save(shots + QStringLiteral("/kalkulator_zysk.png"));
    }
}

// A lot sold from is valued at what its remaining shares cost, with their share of the purchase
// commission in grosze as the history and the tax summary count it.
TEST_F(Calculator, APartlySoldLotCountsWhatItsRemainingSharesCost) {
    // 6 shares at 10.00 cost 62.50 with a 2.50 commission. Selling one below leaves 5.
    TDataBase& db = state.DataBase();
    const QString id = db.Buy(QStringLiteral("KGHM"), QStringLiteral("Mój pierwszy portfel"),
                              QStringLiteral("WIG20"), QStringLiteral("2024-03-15 10:00:00"), 10.00,
                              6, 62.50, 2.50);
    trade::SaleOrder sale;
    sale.lot = id;
    sale.company = QStringLiteral("KGHM");
    sale.price = 10.00;
    sale.shares = 1;
    sale.commission = 2.50;
    sale.payout = 7.50;
    ASSERT_TRUE(trade::RecordSale(db, sale).recorded);
    // The form gets the record as read back after the sale, so it sees the reduced lot. 2.50 x 5 /
    // 6 = 2.083 gives 2.08, and 50.00 + 2.08 = 52.08.
    TFormCalculator form(state, db.GetByID(id), 10.00, nullptr);
    EXPECT_DOUBLE_EQ(form.Inwestycja, 52.08); // 5 x 10,00 and 2,08 of the 2,50
}
