/*
 * Window tests of the exchange-rate form against a local market server that serves the bank's
 * directory and tables, with the clock fixed through platform::setNow. The fixture points the
 * program at that server through the environment, loads the program state and opens the form for a
 * day written into the configuration. Every load ends with the loadFinished signal, which the
 * tests wait on through a spy. Expected numbers are recomputed from the same server's tables with
 * the TNBP reader. Some tests replace the server with LocalHttp answers for an outage, a large
 * table or a server that never replies.
 */
#include "../feed/LocalHttp.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "rates/FormNBP.h"
#include "rates/NBP.h"
#include "state/ProgramState.h"
#include "ui/ListView.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::ClickAndWait;
using testing_support::ClickHeader;
using testing_support::ColumnTexts;
using testing_support::MarketServer;
using testing_support::MessageRecorder;
using testing_support::OpenRecorder;
using testing_support::TempFolders;
using testing_support::WaitForSignals;

namespace {

const QDate Friday(2024, 3, 15);
const QDate Monday(2024, 3, 18);
// The message every failed load shows in these tests, whether from a holiday, a day with no table
// or a server error.
const QString Failure = QStringLiteral("Nie można pobrać kursów walut NBP dla podanej daty.");

// The bank's table of a day as the server publishes it, read directly.
std::unique_ptr<TNBP> Table(const QString& host, QDate day) {
    // Reads a day's table independently of the form: fetch the directory, find table A's name for
    // the day, then fetch "a" + name + ".xml". Any missing step returns null.
    auto nbp = std::make_unique<TNBP>();
    const platform::HttpReply directory =
        testfetch::HttpGet(QUrl(host + QStringLiteral("/Kursy/xml/dir.txt")));
    const auto name = TNBP::TableName(QString::fromLatin1(directory.body), day);
    if (!name)
        return nullptr;
    const platform::HttpReply table = testfetch::HttpGet(
        QUrl(host + QStringLiteral("/Kursy/xml/a") + *name + QStringLiteral(".xml")));
    if (!table.ok || !nbp->ReadTable(table.body))
        return nullptr;
    return nbp;
}

class NbpWindow : public ::testing::Test {
protected:
    // The server must be up before its address goes into TARVELIO_NBP_HOST. The clock is fixed
    // before the state loads, so later day checks compare with a known moment.
    void SetUp() override {
        ASSERT_TRUE(server.started());
        nbpHost = std::make_unique<EnvScope>("TARVELIO_NBP_HOST", server.address());
        platform::setNow(QDateTime(QDate(2024, 4, 3), QTime(15, 0)));
        state.Load();
    }
    // The form goes first: it was built on the state, and closing it writes the shown day into the
    // state's configuration.
    void TearDown() override {
        form.reset();
        state.Shutdown();
        platform::setNow(std::nullopt);
    }

    // The form takes its day from the NBP/Date entry, so that is written before construction. The
    // spy is attached before show so the first loadFinished cannot be missed.
    void open(QDate day) {
        state.Configuration().WriteString(QStringLiteral("NBP"), QStringLiteral("Date"),
                                          day.toString(QStringLiteral("yyyy-MM-dd")));
        form = std::make_unique<TFormNBP>(state);
        spy = std::make_unique<QSignalSpy>(form.get(), &TFormNBP::loadFinished);
        form->show();
        waitLoads(1);
    }
    void waitLoads(int count) { WaitForSignals(*spy, count); }
    void clickAndWait(QToolButton* button) { ClickAndWait(button, *spy); }
    QStringList column(int c) const { return ColumnTexts(form->ListView, c); }
    // The row of a currency code, shown alone or after its unit ("100 HUF").
    QTreeWidgetItem* row(const QString& code) const {
        for (QTreeWidgetItem* item : form->ListView->findItems(code, Qt::MatchEndsWith, 1))
            if (item->text(1) == code || item->text(1).endsWith(QLatin1Char(' ') + code))
                return item;
        return nullptr;
    }
    void clickHeader(int column) { ClickHeader(form->ListView, column); }
    // Every row's change against the previous table, recomputed from the two tables.
    void expectChanges(const TNBP& current, const TNBP& previous) {
        ASSERT_EQ(form->ListView->topLevelItemCount(), current.Ilosc());
        for (int i = 0; i < current.Ilosc(); ++i) {
            const TWaluta w = current.Waluta(i);
            QTreeWidgetItem* item = row(w.Identyfikator);
            ASSERT_TRUE(item) << w.Identyfikator.toStdString();
            EXPECT_EQ(item->text(0), w.Nazwa.toUpper());
            EXPECT_EQ(item->text(2), QLocale().toString(w.Kurs, 'f', 4));
            const double unit = w.Przelicznik;
            EXPECT_EQ(item->text(1),
                      unit == 1 ? w.Identyfikator : QString::number(unit) + ' ' + w.Identyfikator);
            // Find is dereferenced unchecked, so every current code must also be in the previous
            // table.
            const TWaluta before = *previous.Find(w.Identyfikator);
            const double change = (w.Kurs / unit) * 100 / (before.Kurs / before.Przelicznik) - 100;
            EXPECT_NEAR(QLocale().toDouble(item->text(3)), change, 0.005001)
                << w.Identyfikator.toStdString();
        }
    }

    TempFolders folders;
    MarketServer server{QStringLiteral("2024-04-03 15:00:00")};
    std::unique_ptr<EnvScope> nbpHost;
    MessageRecorder messages;
    ProgramState state;
    std::unique_ptr<TFormNBP> form;
    std::unique_ptr<QSignalSpy> spy;
};

// A Monday is compared with the Friday before it, and the server's Monday table holds 35
// currencies.
TEST_F(NbpWindow, AMondayIsComparedWithFridayAndTheCaptionNamesTheTable) {
    open(Monday);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kursy walut NBP - tabela kursowa NBP numer : "
                                                  "055/A/NBP/2024 z dnia 18.03.2024"));
    EXPECT_TRUE(form->Status->text().isEmpty());
    // Opened without a stored size: every column whole ("10000 IDR" among the codes).
    EXPECT_LE(form->ListView->header()->length(), form->ListView->viewport()->width());
    const int codeWidth = form->ListView->columnWidth(1);
    EXPECT_GE(codeWidth,
              form->ListView->fontMetrics().horizontalAdvance(QStringLiteral("100 HUF")));
    EXPECT_EQ(form->ListView->topLevelItemCount(), 35);
    const auto monday = Table(server.address(), Monday);
    const auto friday = Table(server.address(), Friday);
    ASSERT_TRUE(monday && friday);
    expectChanges(*monday, *friday);
    QTreeWidgetItem* euro = row(QStringLiteral("EUR"));
    ASSERT_TRUE(euro);
    EXPECT_EQ(euro->text(0), QStringLiteral("EURO"));
    EXPECT_EQ(row(QStringLiteral("HUF"))->text(0), QStringLiteral("FORINT (WĘGRY)"));

    // Closing the form stores the shown day in the configuration.
    form.reset();
    EXPECT_EQ(state.Configuration().ReadString(QStringLiteral("NBP"), QStringLiteral("Date"), {}),
              QStringLiteral("2024-03-18"));
}

// A holiday has no directory line, so the failure is shown as an error, the title loses its table
// part and LastGood stays invalid, while the picker keeps the day that was asked for.
TEST_F(NbpWindow, HolidaysHaveNoTableAndTheDayAfterComparesWithTheLastTable) {
    open(QDate(2024, 4, 1)); // Easter Monday
    EXPECT_EQ(messages.texts(), QStringList{Failure});
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Error);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kursy walut NBP"));
    EXPECT_EQ(form->Status->text(), Failure);
    EXPECT_EQ(form->DateTimePicker->date(), QDate(2024, 4, 1)); // not reset
    EXPECT_FALSE(form->LastGood.isValid());

    messages.clear();
    // SpeedButton2 moves one day on. That Tuesday is compared with the table of the Friday before
    // Easter, the last earlier day that has one.
    clickAndWait(form->SpeedButton2); // Tuesday after Easter, against Good Friday's table
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(form->LastGood, QDate(2024, 4, 2));
    const auto tuesday = Table(server.address(), QDate(2024, 4, 2));
    const auto friday = Table(server.address(), QDate(2024, 3, 29));
    ASSERT_TRUE(tuesday && friday);
    expectChanges(*tuesday, *friday);
}

TEST_F(NbpWindow, TodayBeforeElevenShowsYesterdayAndOnAMondayFails) {
    // At 10:30 today's table is not asked for: a Tuesday shows the Monday, both in the picker and
    // in the title.
    platform::setNow(QDateTime(QDate(2024, 3, 19), QTime(10, 30)));
    open(QDate(2024, 3, 19));
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(form->DateTimePicker->date(), Monday);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("z dnia 18.03.2024")));
    form.reset();

    // On a Monday at 10:30 the previous day is Sunday, which has no table, so the load fails
    // instead of falling back to Friday.
    platform::setNow(QDateTime(Monday, QTime(10, 30)));
    open(Monday); // looks for Sunday's table
    EXPECT_EQ(messages.texts(), QStringList{Failure});
}

TEST_F(NbpWindow, WeekendsAndFutureDaysAreRefusedWithoutARequest) {
    open(Monday);
    messages.clear();
    // Alt+P: "&Poprzedni" keeps the letter it would share with "Pomoc".
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Had Alt+P reached the help instead, the recorder would hold an opened target.
    OpenRecorder opened;
    // The count is taken before the key, because a refused day still ends with loadFinished.
    const int before = int(spy->count());
    QTest::keyClick(form.get(), Qt::Key_P, Qt::AltModifier);
    waitLoads(before + 1);
    EXPECT_TRUE(opened.targets.isEmpty());
    // Going back from the Monday gives Sunday: refused with the Sunday message, with the list
    // emptied and the title reset.
    EXPECT_EQ(messages.texts(), QStringList{rates::DayMessage(rates::DayCheck::Sunday)});
    EXPECT_EQ(form->ListView->topLevelItemCount(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kursy walut NBP"));
    // SpeedButton1 moves back once more, to Saturday.
    clickAndWait(form->SpeedButton1);
    EXPECT_EQ(messages.texts().last(), rates::DayMessage(rates::DayCheck::Saturday));
    // A day after the fixed now is refused as Future; setting the picker alone starts a load.
    form->DateTimePicker->setDate(QDate(2024, 4, 4));
    waitLoads(int(spy->count()) + 1);
    EXPECT_EQ(messages.texts().last(), rates::DayMessage(rates::DayCheck::Future));
    // LastGood keeps the last day that loaded, not the refused ones.
    EXPECT_EQ(form->LastGood, Monday);
}

TEST_F(NbpWindow, SortingByRateTogglesAndTheCodeColumnKeepsTheOrder) {
    open(Monday);
    // CHF is made current so the test can later check that the selection follows its row through
    // sorting.
    form->ListView->setCurrentItem(row(QStringLiteral("CHF")));
    const QStringList loaded = column(1);
    // Rates per unit: "100 HUF" with 1,0954 is 0,010954 zł a forint.
    const auto rates = [&] {
        std::vector<double> values;
        const QStringList codes = column(1);
        const QStringList cells = column(2);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QStringList parts = codes[i].split(' ');
            const double unit = parts.size() == 2 ? parts[0].toDouble() : 1;
            values.push_back(QLocale().toDouble(cells[i]) / unit);
        }
        return values;
    };
    EXPECT_TRUE(row(QStringLiteral("HUF")) && row(QStringLiteral("HUF"))->text(1) != "HUF")
        << "the table lists a currency of many units";
    clickHeader(2);
    auto values = rates();
    // The first click's direction is read from Direction rather than assumed; the second click
    // must reverse it.
    const bool descending = form->Direction == 1;
    EXPECT_TRUE(descending ? std::is_sorted(values.rbegin(), values.rend())
                           : std::is_sorted(values.begin(), values.end()));
    clickHeader(2);
    values = rates();
    EXPECT_TRUE(descending ? std::is_sorted(values.begin(), values.end())
                           : std::is_sorted(values.rbegin(), values.rend()));
    const QStringList byRate = column(1);
    EXPECT_NE(byRate, loaded);
    // Clicking the code column after a rate sort leaves the rows in place, and the CHF row stays
    // the only selected one.
    clickHeader(1);
    EXPECT_EQ(column(1), byRate);
    ASSERT_EQ(form->ListView->selectedItems().size(), 1);
    EXPECT_EQ(form->ListView->selectedItems().first()->text(1), QStringLiteral("CHF"));
}

TEST_F(NbpWindow, TheBankDownIsAFailure) {
    // Every request gets status 503 with an empty body.
    LocalHttp down([](const QByteArray&) { return LocalHttp::Answer("", 503); });
    // This scope overrides the fixture's host for this test only and restores it when the test
    // body ends.
    EnvScope host("TARVELIO_NBP_HOST", down.address());
    open(Monday);
    EXPECT_EQ(messages.texts(), QStringList{Failure});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kursy walut NBP"));
    EXPECT_EQ(form->ListView->topLevelItemCount(), 0);
}

// Seventy currencies with no unit. Every table request gets this same table, so each change is
// 0,00.
TEST_F(NbpWindow, ATableOfManyCurrenciesIsShownWhole) {
    QByteArray positions;
    for (int i = 0; i < 70; ++i)
        positions += "<pozycja><nazwa_waluty>waluta " + QByteArray::number(i) +
                     "</nazwa_waluty><kod_waluty>K" + QByteArray::number(i) +
                     "</kod_waluty><kurs_sredni>" + QByteArray::number(i + 1) +
                     ",0</kurs_sredni></pozycja>";
    const QByteArray table = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><tabela_kursow>"
                             "<numer_tabeli>001/A/NBP/2024</numer_tabeli>" +
                             positions + "</tabela_kursow>";
    // The directory lists tables for the Friday and the Monday; any other request gets the table.
    LocalHttp bank([&](const QByteArray& head) {
        if (head.startsWith("GET /Kursy/xml/dir.txt"))
            return LocalHttp::Answer("a054z240315\r\na055z240318\r\n");
        return LocalHttp::Answer(table, 200, "text/xml");
    });
    EnvScope host("TARVELIO_NBP_HOST", bank.address());
    open(Monday);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(form->ListView->topLevelItemCount(), 70);
    EXPECT_EQ(row(QStringLiteral("K69"))->text(3), QStringLiteral("0,00"));
    // Both the day's table and the previous one were requested by the names the directory gave.
    EXPECT_TRUE(bank.requests.contains("GET /Kursy/xml/a055z240318.xml HTTP/1.1"));
    EXPECT_TRUE(bank.requests.contains("GET /Kursy/xml/a054z240315.xml HTTP/1.1"));
}

TEST_F(NbpWindow, ClosingDuringTheDownloadIsSafe) {
    // Never answers, so the load is still running when the form is destroyed.
    LocalHttp silent([](const QByteArray&) { return QByteArray(); });
    EnvScope host("TARVELIO_NBP_HOST", silent.address());
    state.Configuration().WriteString(QStringLiteral("NBP"), QStringLiteral("Date"),
                                      QStringLiteral("2024-03-18"));
    // No spy here: this load never finishes.
    form = std::make_unique<TFormNBP>(state);
    form->show();
    // Waits up to five seconds for the request to arrive, so the form is surely mid-download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !silent.requests.isEmpty(); }, 5000));
    EXPECT_EQ(form->Status->text(),
              QStringLiteral("Proszę czekać trwa pobieranie i przetwarzanie danych..."));
    // The form is destroyed mid-request, then events run for 100 ms; no message may appear.
    form.reset();
    QTest::qWait(100);
    EXPECT_TRUE(messages.texts().isEmpty());
    // No load succeeded: the stored day stays.
    EXPECT_EQ(state.Configuration().ReadString(QStringLiteral("NBP"), QStringLiteral("Date"), {}),
              QStringLiteral("2024-03-18"));
}

} // namespace
