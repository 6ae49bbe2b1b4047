/*
 * Drives the transaction history window in two locales with a fixed clock and four records made by
 * the trading code. It checks the listed rows, the status-bar sums and tax, tab switching,
 * keyboard delete and edit, the layout saved on close and the HTML export. SetUp fixes the time
 * before any record is made, so the window's default range and the boundary records come out the
 * same in every run. Modal dialogs opened by a click or key are read and closed from zero-delay
 * timers queued before the action that opens them.
 */
#include "TestSupport.h"
#include "data/DataBase.h"
#include "history/PerformanceWindow.h"
#include "history/Transactions.h"
#include "platform/Clock.h"
#include "platform/Cp1250.h"
#include "state/ProgramState.h"
#include "trade/Trading.h"
#include "ui/ListView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::LocaleScope;
using testing_support::MessageRecorder;
using testing_support::TempFolders;

namespace {

// Portfolio name given to the sale order.
const QString First = QStringLiteral("Mój pierwszy portfel");
// Exact text the confirmation box must show before a delete.
const QString DeleteQuestion =
    QStringLiteral("Czy jesteś pewien, że chcesz usunąć zaznaczoną transakcję z listy?");

// Records made as the trading dialogs make them: KGHM bought on 1 March and sold whole on the
// 15th at a profit, PGE bought on the 15th at 23:59:59 and not sold, ORLEN dated the 16th.
class HistoryWindow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The default range ends on this day, so the PGE purchase at 23:59:59 falls inside it and
        // the ORLEN purchase at midnight of the 16th falls outside it.
        platform::setNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0)));
        state.Load();
        state.Net = false;
        // Costs 100 × 10.00 + 2.50 = 1 002.50; the sale at 13.00 less a 3.25 fee brings 1 296.75,
        // a profit of 294.25.
        kghm = buy(QStringLiteral("KGHM"), QStringLiteral("2024-03-01 10:00:00"), 100, 10.00, 2.50);
        trade::SaleOrder sale{kghm, QStringLiteral("KGHM"), First, 13.00, 100, 3.25, 1296.75};
        EXPECT_TRUE(trade::RecordSale(db(), sale).recorded);
        // Costs 10 × 8.00 + 2.50 = 82.50, the amount the wallet gets back when this lot is
        // deleted.
        pge = buy(QStringLiteral("PGE"), QStringLiteral("2024-03-15 23:59:59"), 10, 8.00, 2.50);
        buy(QStringLiteral("ORLEN"), QStringLiteral("2024-03-16 00:00:00"), 1, 60.00, 2.50);
    }
    void TearDown() override { platform::setNow(std::nullopt); }
    TDataBase& db() { return state.DataBase(); }
    QString num(const char* text) const {
        // "_" stands for the non-breaking space that groups thousands.
        return QString::fromLatin1(text)
            .replace(QLatin1Char('.'), state.Separator)
            .replace(QLatin1Char('_'), QChar(0x00A0));
    }
    // Charges wallet 1 n × price plus the fee against its current capital, then returns the ID of
    // the record last in the database, taken to be the one just added.
    QString buy(const QString& name, const QString& when, int n, double price, double fee) {
        trade::PurchaseOrder order{1,     name, QStringLiteral("WIG20"), when,
                                   price, n,    n * price + fee,         fee};
        EXPECT_TRUE(trade::RecordPurchase(db(), order, db().GetWallet(1).Capital));
        return db().Get(db().GetCount() - 1).ID;
    }
    // Collects the column's texts in display order, so comparing them also checks the sort order.
    QStringList column(const TListView* list, int c) const {
        QStringList texts;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            texts << list->topLevelItem(r)->text(c);
        return texts;
    }
    // Waits until the window is exposed so visibility and focus checks hold.
    std::unique_ptr<TFormTransactions> open() {
        auto form = std::make_unique<TFormTransactions>(state);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // Declared first so the locale is in force before the folders and program state are built, and
    // is restored only after they are destroyed.
    LocaleScope locale{QString::fromLatin1(GetParam())};
    TempFolders folders;
    ProgramState state;
    QString kghm, pge;
};

TEST_P(HistoryWindow, ListsSumsAndTabs) {
    auto form = open();
    EXPECT_EQ(form->tab(), 0);
    // Sorted by date, descending (the stored defaults); the 16th is past the end date.
    EXPECT_EQ(column(form->ListView, history::TName),
              (QStringList{QStringLiteral("PGE"), QStringLiteral("KGHM"), QStringLiteral("KGHM")}));
    EXPECT_EQ(column(form->ListView, history::TKind),
              (QStringList{QStringLiteral("Zakup"), QStringLiteral("Sprzedaż"),
                           QStringLiteral("Zakup")}));
    // 1 002.50 + 82.50 = 1 085.00; ORLEN's 62.50 lies outside the range and is not counted.
    EXPECT_EQ(form->StatusPanels[1]->text(),
              QStringLiteral("Suma zakupu: ") + num("1_085.00") + QStringLiteral(" zł"));
    EXPECT_EQ(form->StatusPanels[2]->text(),
              QStringLiteral("Suma sprzedaży: ") + num("1_296.75") + QStringLiteral(" zł"));
    EXPECT_TRUE(form->ListView->isColumnHidden(history::TId));
    for (int c : {history::IBuyValue, history::ISellValue, history::IId})
        EXPECT_TRUE(form->ListView1->isColumnHidden(c)) << c;
    // Default range: two years before the fixed day, up to that day.
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Historia zawartych transakcji - Transakcje zakupu i sprzedaży od ") +
                  QLocale().toString(QDate(2022, 3, 15), QLocale::ShortFormat) +
                  QStringLiteral(" do ") +
                  QLocale().toString(QDate(2024, 3, 15), QLocale::ShortFormat));
    EXPECT_FALSE(form->ToolButton4->isEnabled());

    form->TabSet->setCurrentIndex(history::CompletedTab);
    EXPECT_EQ(form->ShownList(), form->ListView1);
    EXPECT_TRUE(form->ListView1->isVisible());
    EXPECT_EQ(column(form->ListView1, history::IProfit), QStringList{num("294.25")});
    EXPECT_EQ(form->StatusPanels[1]->text(),
              QStringLiteral("Zysk: ") + num("294.25") + QStringLiteral(" zł"));
    // 19 % of the 294.25 profit is 55.9075, shown rounded to 55.91.
    EXPECT_EQ(form->StatusPanels[3]->text(),
              QStringLiteral("Podatek Belki: ") + num("55.91") + QStringLiteral(" zł"));
    form->ListView1->setCurrentItem(form->ListView1->topLevelItem(0));
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
    EXPECT_FALSE(form->ToolButton4->isEnabled()); // no editing of a completed investment
}

TEST_P(HistoryWindow, WynikiOpensThePortfolioResults) {
    auto form = open();
    QString shown;
    // Queued before the click because the results dialog runs its own modal loop; that loop fires
    // this timer, which reads the title and closes the dialog so the click can return.
    QTimer::singleShot(0, [&] {
        if (auto* results = qobject_cast<TFormPerformance*>(QApplication::activeModalWidget())) {
            shown = results->windowTitle();
            results->close();
        }
    });
    form->ToolButton7->click();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Wyniki portfela"))) << shown.toStdString();
}

TEST_P(HistoryWindow, DeleteKeyDeletesCharacterKeysDoNothing) {
    auto form = open();
    QSignalSpy changed(&state, &ProgramState::dataChanged);
    form->TabSet->setCurrentIndex(1); // purchases: PGE, KGHM
    TListView* list = form->ListView;
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    ASSERT_EQ(list->currentItem()->text(history::TName), QStringLiteral("PGE"));
    MessageRecorder messages;
    // Letters and digits must neither prompt nor delete, so no message appears and the count stays
    // at 2.
    for (char key : {'1', 'F', 'f'})
        QTest::keyClick(list, key);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(db().GetCount(), 2);

    const double before = db().GetWallet(1).Capital;
    // Only the first question is answered No, and it must leave the record in place.
    messages.answerNext(platform::Answer::No);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(messages.texts(), QStringList{DeleteQuestion});
    EXPECT_EQ(messages.shown().front().defaultButton, platform::Answer::No);
    EXPECT_EQ(db().GetCount(), 2); // "Nie" deletes nothing

    // With no answer queued, the second question goes ahead: the lot's 82.50 returns to the wallet
    // and dataChanged fires once.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_DOUBLE_EQ(db().GetWallet(1).Capital, before + 82.50);
    EXPECT_EQ(db().GetCount(), 1); // the PGE lot is gone
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(column(list, history::TName), QStringList{QStringLiteral("KGHM")});
    // The row now at the deleted row's position is selected.
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(list->currentItem()->text(history::TName), QStringLiteral("KGHM"));

    // Deleted records are listed under "Usunięte" only, with nothing to edit or delete.
    form->ComboBox2->setCurrentIndex(form->ComboBox2->count() - 1);
    // The last entry of the portfolio box is the list of deleted records.
    EXPECT_EQ(form->ComboBox2->currentText(), history::Deleted);
    form->TabSet->setCurrentIndex(0);
    EXPECT_EQ(column(form->ListView, history::TName), QStringList{QStringLiteral("PGE")});
    form->ListView->setCurrentItem(form->ListView->topLevelItem(0));
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    EXPECT_FALSE(form->ToolButton4->isEnabled());
    EXPECT_FALSE(form->DeleteItem->isEnabled());
}

TEST_P(HistoryWindow, F2OpensTheEditingOfTheSelectedTransaction) {
    auto form = open();
    form->ListView->setFocus();
    form->ListView->setCurrentItem(form->ListView->topLevelItem(0));
    QString shown;
    // Same timer pattern as above; the modal is expected to be the information form titled with
    // the selected company.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName() + QLatin1Char('/') + modal->windowTitle();
            modal->close();
        }
    });
    QTest::keyClick(form->ListView, Qt::Key_F2);
    EXPECT_EQ(shown, QStringLiteral("FormInformation/PGE"));
}

TEST_P(HistoryWindow, LayoutReadAtCreationWrittenAtClose) {
    {
        auto form = open();
        form->ListViewColumnClick(history::TName); // direction 1 -> 0
        EXPECT_EQ(
            column(form->ListView, history::TName),
            (QStringList{QStringLiteral("KGHM"), QStringLiteral("KGHM"), QStringLiteral("PGE")}));
        form->ListViewColumnClick(history::TName); // and back
        EXPECT_EQ(column(form->ListView, history::TName).first(), QStringLiteral("PGE"));
        form->ListViewColumnClick(history::TCount); // another column toggles too: ascending
        EXPECT_EQ(column(form->ListView, history::TCount).first(), QStringLiteral("10"));
        // Width for the name column, expected back under the key Column4.
        form->ListView->setColumnWidth(history::TName, 133);
        form->TabSet->setCurrentIndex(2);
        form->close();
    }
    // Read after the form is destroyed, so these are the values written on close.
    const platform::IniFile& ini = state.Configuration();
    const QString section = QStringLiteral("Transactions");
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Sort"), -1), history::TCount);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Direction"), -1), 0);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Type"), -1), 2);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Column4"), -1), 133);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Column11"), -1), 0);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Column117"), -1), 0);
    // The start date is stored in ISO form whatever the locale.
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("Date1"), {}), QStringLiteral("2022-03-15"));
    // A new form must take the stored tab, width and sort back at creation.
    auto again = open();
    EXPECT_EQ(again->tab(), 2);
    EXPECT_EQ(again->ListView->columnWidth(history::TName), 133);
    // Reopened on tab 2, which lists only the KGHM row.
    EXPECT_EQ(column(again->ListView, history::TName), QStringList{QStringLiteral("KGHM")});
}

TEST_P(HistoryWindow, ExportsTheShownListWithItsTitle) {
    auto form = open();
    form->TabSet->setCurrentIndex(history::CompletedTab);
    const QString file = QDir(folders.profile()).filePath(QStringLiteral("historia.html"));
    // Answers the save dialog with this path so the click writes the file without user input.
    testing_support::FileAnswerer answer(file);
    form->ToolButton1->click();
    // The page is written in the CP1250 code page and is decoded back before it is searched.
    const QString page = platform::fromCp1250(testing_support::readFile(file));
    // The dates in the user's short format, as everywhere in the program.
    const QString title =
        QStringLiteral("<title>Zakończone inwestycje od ") +
        QLocale().toString(QDate(2022, 3, 15), QLocale::ShortFormat) + QStringLiteral(" do ") +
        QLocale().toString(QDate(2024, 3, 15), QLocale::ShortFormat) + QStringLiteral("</title>");
    EXPECT_TRUE(page.contains(title)) << page.left(300).toStdString();
    EXPECT_TRUE(page.contains(num("294.25")));
    EXPECT_TRUE(page.contains(QStringLiteral("00AA00"))); // a gain is green
}

// Each test runs once per locale, so num() and the short-format dates are checked with both
// decimal separators.
INSTANTIATE_TEST_SUITE_P(Locales, HistoryWindow, ::testing::Values("pl_PL", "en_US"));

} // namespace
