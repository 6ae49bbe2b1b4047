// The alert rules over plain values: thresholds, the price already reported, the storage in the
// "Alerts" section, the typed thresholds, and the fetch thread against a real and a local server.
#include "../feed/LocalHttp.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "alerts/AlertRules.h"
#include "alerts/AlertThread.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using testing_support::LocaleScope;
using testing_support::MarketServer;

namespace {

// Section of the settings file that holds every key the fixture writes and the checks read.
const QString Alerts = QStringLiteral("Alerts");

// The fixture gives each test a fresh temporary folder. The member file is created after dir
// because members initialise in declaration order, so path() already points into the created
// folder; swapping the two declarations would break every test.
class AlertRules : public ::testing::Test {
protected:
    QString path() const { return QDir(dir.path()).filePath(QStringLiteral("tarvset.ini")); }
    platform::IniFile& ini() { return *file; }
    // Replaces the IniFile object with a new one on the same path. The checks that follow
    // therefore see the stored state as a new run of the program would read it.
    void reopen() { file = std::make_unique<platform::IniFile>(path()); }
    // Writes all four keys of one company, with "Company.<name>" set to "1" to make it active. An
    // empty min, max or last is written as an empty value rather than left out.
    void alert(const QString& company, const QString& min, const QString& max,
               const QString& last) {
        ini().WriteString(Alerts, "Company." + company, "1");
        ini().WriteString(Alerts, "Min." + company, min);
        ini().WriteString(Alerts, "Max." + company, max);
        ini().WriteString(Alerts, "Last." + company, last);
    }
    // Takes the flat list name, price, name, price and returns only the notice texts. A check may
    // store the last price, so calls made one after another depend on each other.
    QStringList notices(const QStringList& pairs) {
        QStringList texts;
        for (const alerts::Notice& n : alerts::CheckAlerts(ini(), pairs).notices)
            texts << alerts::NoticeText(n);
        return texts;
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::IniFile> file = std::make_unique<platform::IniFile>(path());
};

TEST_F(AlertRules, ThresholdsDecideTheNoticeUnderEitherLocale) {
    struct Case {
        const char* min;
        const char* max;
        const char* last;
        const char* price;  // as the normalised answer carries it, with the user's separator
        const char* notice; // empty: none
    };
    const Case cases[] = {
        // Only an upper threshold: a price below any level never notifies.
        {"", "60", "", "1,00", ""},
        {"", "60", "", "59,99", ""},
        {"", "60", "", "60,01", "Kurs spółki KGHM wzrósł powyżej ustalonego poziomu 60,00 zł."},
        // Lower 50, upper 60.
        {"50", "60", "", "55,00", ""},
        {"50", "60", "", "49,00", "Kurs spółki KGHM spadł poniżej ustalonego poziomu 50,00 zł."},
        {"50", "60", "", "61,00", "Kurs spółki KGHM wzrósł powyżej ustalonego poziomu 60,00 zł."},
        {"50", "60", "", "50,00", ""}, // on the level is not beyond it
        // A threshold that is no number is no threshold.
        {"abc", "10", "", "5,00", ""},
        {"abc", "10", "", "11,00", "Kurs spółki KGHM wzrósł powyżej ustalonego poziomu 10,00 zł."},
        {"10", "abc", "", "9,00", "Kurs spółki KGHM spadł poniżej ustalonego poziomu 10,00 zł."},
        // Thresholds typed with either decimal mark.
        {"50,5", "", "", "50,25", "Kurs spółki KGHM spadł poniżej ustalonego poziomu 50,50 zł."},
        {"50.5", "", "", "50,25", "Kurs spółki KGHM spadł poniżej ustalonego poziomu 50,50 zł."},
        {"", "0", "", "99,00", ""}, // 0 is no threshold
        // The price already reported is not reported again; another one beyond is.
        {"50", "60", "49", "49,00", ""},
        {"50", "60", "49", "48,00", "Kurs spółki KGHM spadł poniżej ustalonego poziomu 50,00 zł."},
        {"50", "60", "49.5", "49,50", ""},
        // No trade yet, or a broken cell: nothing to compare.
        {"50", "60", "", "-", ""},
        {"50", "60", "", "x1", ""},
    };
    // Every case runs under both locales. Under en_US the comma in the price and in the expected
    // text becomes a point, while the thresholds stay as typed, so one table covers both
    // separators.
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        const bool point = QLatin1String(locale) == QLatin1String("en_US");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " min=" + c.min + " max=" + c.max +
                         " last=" + c.last + " price=" + c.price);
            // alert rewrites all four keys before each case, so a last price stored by the
            // previous case cannot leak into this one.
            alert("KGHM", QString::fromUtf8(c.min), QString::fromUtf8(c.max),
                  QString::fromUtf8(c.last));
            QString price = QString::fromUtf8(c.price);
            QString expected = QString::fromUtf8(c.notice);
            if (point) {
                price.replace(',', '.');
                expected.replace(',', '.');
            }
            EXPECT_EQ(notices({"KGHM", price}),
                      expected.isEmpty() ? QStringList() : QStringList{expected});
        }
    }
}

// KGHM at 49 is below 50 and PKOBP at 31 is above 30, so the first check reports both and stores
// both prices. The same prices checked again report nothing.
TEST_F(AlertRules, TheSamePriceTwiceNotifiesOnceAndIsStored) {
    alert("KGHM", "50", "60", "");
    alert("PKOBP", "", "30", "");
    const QStringList first{"KGHM", "49,00", "PKOBP", "31,00"};
    EXPECT_EQ(notices(first).size(), 2);
    EXPECT_TRUE(notices(first).isEmpty());
    // Stored for the next run of the program too.
    reopen();
    EXPECT_TRUE(notices(first).isEmpty());
    EXPECT_DOUBLE_EQ(alerts::Read(ini(), "KGHM").last, 49.0);
    EXPECT_EQ(notices({"KGHM", "48,50", "PKOBP", "31,00"}),
              QStringList{"Kurs spółki KGHM spadł poniżej ustalonego poziomu 50,00 zł."});
    // Back inside the thresholds, then beyond at the old price: reported again.
    EXPECT_TRUE(notices({"KGHM", "55,00"}).isEmpty());
    // 55,00 inside the thresholds cleared what had been reported, so 49,00 counts as new.
    EXPECT_EQ(notices({"KGHM", "49,00"}).size(), 1);
}

TEST_F(AlertRules, OnlyActiveAlertsAreCheckedAndABadPairDoesNotStopTheRest) {
    alert("KGHM", "50", "60", "");
    alert("CCC", "50", "60", "");
    alert("ORLEN", "50", "60", "");
    ini().WriteBool(Alerts, "Company.ORLEN", false); // removed: the other keys stay
    // The pairs mix a "-" price for CCC, PZU with no alert, the inactive ORLEN, a lower-case kghm
    // that matches the KGHM keys, and a trailing LPP with no price. Only kghm at 70, above 60,
    // must be reported, named as the pairs spell it.
    const QStringList pairs{"CCC", "-", "PZU", "1,00", "ORLEN", "10,00", "kghm", "70,00", "LPP"};
    const alerts::CheckResult result = alerts::CheckAlerts(ini(), pairs);
    ASSERT_EQ(result.notices.size(), 1u); // settings keys compare without regard to case
    EXPECT_EQ(result.notices[0].company, "kghm");
    EXPECT_DOUBLE_EQ(result.notices[0].price, 70.0);
    EXPECT_DOUBLE_EQ(result.notices[0].max, 60.0);
    EXPECT_DOUBLE_EQ(result.notices[0].min, 50.0);
    // saved reports that the check wrote to the settings, here the last price of kghm.
    EXPECT_TRUE(result.saved);
}

// A price no market can have raises no alert: beyond the sane bound, off the tick grid, or far
// from the reference price of the quotes held; the held quotes give "-" for such a last price.
TEST_F(AlertRules, AnImpossiblePriceRaisesNoAlert) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    alert("ALIOR", "100", "110", "");
    feed::CompanyQuote alior;
    alior.cells[feed::QName] = QStringLiteral("ALIOR");
    // Reference price 107 with thresholds 100 and 110: 115,00 lies above the upper level and is
    // expected to notify, while the other cases must not.
    alior.numbers[feed::QReference] = 107;
    const std::vector<feed::CompanyQuote> held{alior};
    const struct {
        const char* price;
        bool noticed;
    } cases[] = {
        {"999999999,99", false}, {"106,8712345", false}, {"0,01", false},
        {"170,00", false},       {"-", false},           {"115,00", true},
    };
    for (const auto& c : cases) {
        const QStringList pairs{"ALIOR", QString::fromLatin1(c.price)};
        EXPECT_EQ(alerts::CheckAlerts(ini(), pairs, held).notices.size(), c.noticed ? 1u : 0u)
            << c.price;
    }
    // Without held quotes only the bound and the grid hold a price.
    EXPECT_TRUE(alerts::CheckAlerts(ini(), {"ALIOR", "106,8712345"}).notices.empty());
    // With no held quotes there is no reference price, so 99,00 below the lower level 100
    // notifies, while the off-grid price still does not.
    EXPECT_EQ(alerts::CheckAlerts(ini(), {"ALIOR", "99,00"}).notices.size(), 1u);

    alior.cells[feed::QLast] = QStringLiteral("999999999,99");
    alior.numbers[feed::QLast] = 999999999.99;
    EXPECT_EQ(alerts::LastPrices(std::vector<feed::CompanyQuote>{alior}),
              (QStringList{"ALIOR", "-"}));
    alior.cells[feed::QLast] = QStringLiteral("108,00");
    alior.numbers[feed::QLast] = 108;
    EXPECT_EQ(alerts::LastPrices(std::vector<feed::CompanyQuote>{alior}),
              (QStringList{"ALIOR", "108,00"}));
}

TEST_F(AlertRules, DefiningStoresTheCurrentPriceSoALevelAlreadyCrossedWaits) {
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        SCOPED_TRACE(locale);
        const QChar sep = QLocale().decimalPoint().front();
        // The thresholds are trimmed (" 50 " is stored as "50"). The current price 45.17 is stored
        // with the locale's decimal mark, so the same price later raises nothing, while 45,16 is a
        // new price below 50 and raises one notice.
        ASSERT_TRUE(alerts::Define(ini(), "KGHM", " 50 ", "60", 45.17, "uwaga"));
        reopen();
        EXPECT_TRUE(ini().ReadBool(Alerts, "Company.KGHM", false));
        EXPECT_EQ(ini().ReadString(Alerts, "Min.KGHM", "?"), "50");
        EXPECT_EQ(ini().ReadString(Alerts, "Max.KGHM", "?"), "60");
        EXPECT_EQ(ini().ReadString(Alerts, "Last.KGHM", "?"),
                  (QStringLiteral("45") + sep + QStringLiteral("17")));
        EXPECT_TRUE(
            notices({"KGHM", (QStringLiteral("45") + sep + QStringLiteral("17"))}).isEmpty());
        EXPECT_EQ(notices({"KGHM", (QStringLiteral("45") + sep + QStringLiteral("16"))}).size(), 1);
        // Removing keeps the other keys; defining again overwrites them.
        ASSERT_TRUE(alerts::Remove(ini(), "KGHM"));
        EXPECT_FALSE(alerts::IsActive(ini(), "KGHM"));
        EXPECT_EQ(ini().ReadString(Alerts, "Min.KGHM", "?"), "50");
        EXPECT_TRUE(notices({"KGHM", "1"}).isEmpty());
    }
}

TEST(AlertDialogRule, LowerThenUpperEditDecidesTheButton) {
    struct Case {
        const char* min;
        const char* max;
        bool before;
        bool after;
    };
    // Both fields empty keep the state passed in as before, as the two empty cases show. A sign,
    // an overflow, "nan" and digit grouping are refused, while surrounding spaces are accepted.
    const Case cases[] = {
        {"abc", "10", false, true}, {"10", "abc", false, false}, {"10", "", false, true},
        {"abc", "", true, false},   {"", "", true, true},        {"", "", false, false},
        {"10,5", "", false, true},  {"10.5", "", false, true},   {"", "1,5", false, true},
        {"-5", "", true, false},    {"1e999", "", true, false},  {"nan", "", true, false},
        {"1 000", "", true, false}, {" 7 ", "", false, true},
    };
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        for (const Case& c : cases)
            EXPECT_EQ(alerts::ConfirmEnabled(c.min, c.max, c.before), c.after)
                << locale << " min=" << c.min << " max=" << c.max;
        // Either decimal mark is read under either locale. Anything unreadable, including two
        // marks or an exponent, gives 0.
        EXPECT_DOUBLE_EQ(alerts::ThresholdValue("12,25"), 12.25);
        EXPECT_DOUBLE_EQ(alerts::ThresholdValue("12.25"), 12.25);
        EXPECT_DOUBLE_EQ(alerts::ThresholdValue("abc"), 0);
        // Prices of a few grosze keep their decimals; two marks are no number.
        EXPECT_DOUBLE_EQ(alerts::ThresholdValue("0,085"), 0.085);
        EXPECT_DOUBLE_EQ(alerts::ThresholdValue("0.0850"), 0.085);
        EXPECT_DOUBLE_EQ(alerts::ThresholdValue("15.000,50"), 0);
        EXPECT_DOUBLE_EQ(alerts::ThresholdValue("1e12"), 0);
    }
}

TEST_F(AlertRules, ANoteOfSeveralLinesIsStoredWholeInOneLine) {
    const QString note = QStringLiteral("Pierwsza linia\nDruga: C:\\new\\n\r\nTrzecia ż\\\n");
    const QString expected = QStringLiteral("Pierwsza linia\nDruga: C:\\new\\n\nTrzecia ż\\\n");
    // The note holds a real newline next to a literal backslash and "n", so escaping must keep the
    // two apart. Only CR LF is changed, into LF.
    EXPECT_EQ(alerts::UnescapeNote(alerts::EscapeNote(note)), expected);
    ASSERT_TRUE(alerts::Define(ini(), "KGHM", "1", "", 2, note));
    const QByteArray bytes = testing_support::readFile(path());
    const QList<QByteArray> lines = bytes.split('\n');
    const auto info = std::find_if(lines.begin(), lines.end(),
                                   [](const QByteArray& l) { return l.startsWith("Info.KGHM="); });
    ASSERT_NE(info, lines.end());
    // The stored line ends with the last letter, a doubled backslash and an escaped newline, so
    // the whole note sits on one line of the file.
    EXPECT_TRUE(info->endsWith("Trzecia \xc5\xbc\\\\\\n")) << info->constData();
    reopen();
    EXPECT_EQ(alerts::Read(ini(), "KGHM").info, expected);
    ini().WriteBool(Alerts, "Company.KGHM", true);
    // 0,5 lies below the lower level 1, so one notice is expected, carrying the note unchanged.
    const alerts::CheckResult result = alerts::CheckAlerts(ini(), {"KGHM", "0,5"});
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_EQ(result.notices[0].info, expected);
}

TEST(AlertNames, OnlyNamesThatFormAKeyCarryAnAlert) {
    EXPECT_TRUE(alerts::ValidCompanyName("KGHM"));
    EXPECT_TRUE(alerts::ValidCompanyName("11BIT"));
    EXPECT_TRUE(alerts::ValidCompanyName("ŻYWIEC"));
    // Rejected names are empty, hold "=", brackets, a space or a tab, or begin with ";". A
    // 200-letter name is too long.
    for (const char* bad : {"", "A=B", "[X]", "A B", "A\tB", ";X"})
        EXPECT_FALSE(alerts::ValidCompanyName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(alerts::ValidCompanyName(QString(200, 'A')));
}

// The fetch thread: the answer arrives on the calling thread through a queued connection.
struct FetchOutcome {
    // Filled by the queued slots. done() turns true once either the pairs or an error has arrived.
    std::optional<QStringList> pairs;
    std::optional<QString> error;
    bool done() const { return pairs || error; }
};

// Both connections are queued and bound to receiver, so the slots run on the receiver's thread,
// here the test's, and only while QTest::qWaitFor spins the event loop. outcome is captured by
// reference, so it must outlive the thread; each test declares it before watek.
void Watch(TAlertWatek& watek, QObject* receiver, FetchOutcome& outcome) {
    QObject::connect(
        &watek, &TAlertWatek::fetched, receiver,
        [&outcome, receiver](const QStringList& pairs) {
            EXPECT_EQ(QThread::currentThread(), receiver->thread());
            outcome.pairs = pairs;
        },
        Qt::QueuedConnection);
    QObject::connect(
        &watek, &TAlertWatek::failed, receiver,
        [&outcome](const QString& error) { outcome.error = error; }, Qt::QueuedConnection);
}

TEST(AlertThread, FetchesTheLastPricesOfTheServerAsPairs) {
    MarketServer server;
    ASSERT_TRUE(server.started());
    const QString url = TAlertWatek::LastPricesUrl();
    EXPECT_TRUE(url.endsWith("/notowania/notowania.php?version=7&index=-2")) << url.toStdString();
    // The same companies as the all-companies list, each with its last price.
    const QStringList all = feed::Normalise(testfetch::GetDataP2P(feed::AllCompanies), ',');
    const auto companies = feed::ParseCompanies(all);
    ASSERT_GT(companies.size(), 100u);

    QObject receiver;
    FetchOutcome outcome;
    TAlertWatek watek(url, QLatin1Char(','));
    Watch(watek, &receiver, outcome);
    watek.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.done(); }, 20000));
    ASSERT_TRUE(outcome.pairs) << outcome.error->toStdString();
    // Waiting for the thread to end keeps the thread object from being destroyed while it still
    // runs.
    EXPECT_TRUE(watek.wait(5000));
    EXPECT_EQ(*outcome.pairs, alerts::LastPrices(companies));
}

TEST(AlertThread, AFailedRequestReportsFailureAndCancelEndsAtOnce) {
    // The inner block destroys its receiver, outcome and thread before the second part declares
    // new ones with the same names.
    LocalHttp failing([](const QByteArray&) { return LocalHttp::Answer("boom", 500); });
    {
        QObject receiver;
        FetchOutcome outcome;
        TAlertWatek watek(failing.address() + "/notowania/notowania.php?version=7&index=-2", ',');
        Watch(watek, &receiver, outcome);
        watek.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.done(); }, 20000));
        EXPECT_FALSE(outcome.pairs);
        EXPECT_TRUE(watek.wait(5000));
    }
    // A server that never answers: cancelling ends the thread quickly and nothing is reported.
    LocalHttp silent([](const QByteArray&) { return QByteArray(); });
    QObject receiver;
    FetchOutcome outcome;
    TAlertWatek watek(silent.address() + "/notowania/notowania.php?version=7&index=-2", ',');
    Watch(watek, &receiver, outcome);
    watek.start();
    // Cancelling only after the silent server has seen the request makes cancel interrupt a
    // request in flight, not one yet to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !silent.requests.isEmpty(); }, 10000));
    QElapsedTimer clock;
    clock.start();
    watek.cancel();
    EXPECT_TRUE(watek.wait(2000));
    EXPECT_LT(clock.elapsed(), 1000);
    // The short wait lets any queued signal arrive; none may, because a cancelled fetch reports
    // neither pairs nor an error.
    QTest::qWait(50);
    EXPECT_FALSE(outcome.done());
}

} // namespace
