/*
 * Tests the small platform helpers: the single-byte Polish code page, file dialog filters,
 * locale-aware number, amount and date text, the once-per-kind notices about a missing tool, host
 * selection from the environment, the records folder, charset decoding of HTTP answers, and the
 * single-instance lock. Tests that change process-wide state restore it before they end so later
 * tests start clean. That state is the locale, environment variables, responder callbacks and the
 * QStandardPaths test mode.
 */
#include "SyncFetch.h"
#include "TestSupport.h"
#include "platform/Cp1250.h"
#include "platform/Folders.h"
#include "platform/Hosts.h"
#include "platform/Http.h"
#include "platform/Numbers.h"
#include "platform/SingleInstance.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::LocaleScope;

namespace {

TEST(Cp1250, PolishLettersRoundTripAsSingleBytes) {
    const QString text = QStringLiteral("Zażółć gęślą jaźń ŻŹĆŃĄŚŁĘÓ");
    const QByteArray bytes = platform::toCp1250(text);
    // Each character becomes exactly one byte, so the byte count equals the character count.
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes.mid(2, 4), QByteArray("\xBF\xF3\xB3\xE6")); // ż ó ł ć
    EXPECT_EQ(platform::fromCp1250(bytes), text);
    // The euro sign has its own byte in this code page, while the CJK character has none and
    // becomes "?".
    EXPECT_EQ(platform::toCp1250(QStringLiteral("€ 漢")), QByteArray("\x80 ?"));
}

// The extension is the text after "*." inside the parentheses. An empty pattern, a bare "*", or no
// parentheses at all give an empty suffix.
TEST(FileDialog, FilterEntriesGiveTheirExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"Witryna sieci web (*.html)", "html"},
        {"Microsoft Excel (*.xls)", "xls"},
        {"Metastock (*.)", ""},
        {"Wszystkie pliki (*.*)", ""},
        {"Plik portfeli Brenvo Tarvelio (*.bt)", "bt"},
        {"bez wzorca", ""},
    };
    for (const auto& [filter, suffix] : cases)
        EXPECT_EQ(platform::SuffixOfFilter(QString::fromUtf8(filter)), QString::fromUtf8(suffix))
            << filter;
}

TEST(Numbers, SeparatorFollowsTheLocale) {
    {
        // LocaleScope sets the default locale for its block and restores the previous one when
        // destroyed. FormatFixed always shows two decimals and no grouping, so 1234.5 becomes
        // "1234,50" here.
        LocaleScope pl("pl_PL");
        EXPECT_EQ(platform::DetectSeparator(), QLatin1Char(','));
        EXPECT_EQ(platform::FormatFixed(1234.5), "1234,50");
    }
    {
        LocaleScope en("en_US");
        EXPECT_EQ(platform::DetectSeparator(), QLatin1Char('.'));
        EXPECT_EQ(platform::FormatFixed(1234.5), "1234.50");
        bool ok = true;
        // Under a dot locale "1,234" fails to parse, rather than being read as one thousand two
        // hundred thirty-four.
        platform::ParseNumber("1,234", &ok); // a thousands separator is not a number here
        EXPECT_FALSE(ok);
        // NaN, infinities and empty text are rejected, so they never become amounts.
        for (const char* notAmount : {"nan", "inf", "-inf", ""}) {
            ok = true;
            platform::ParseNumber(QString::fromLatin1(notAmount), &ok);
            EXPECT_FALSE(ok) << notAmount;
        }
    }
}

TEST(Notices, AFailedOpenIsSaidOncePerKind) {
    QStringList notices;
    // ResetNotices forgets which kinds were already reported. The two responders replace the real
    // notice display and the real browser launch.
    platform::ResetNotices();
    platform::setNoticeResponder([&](const QString& text) { notices << text; });
    bool opens = false;
    // opens is captured by reference, so setting it to true later changes what ShellOpen sees.
    platform::setOpenResponder([&](const QString&, const QStringList&) { return opens; });

    // Both failed opens are the same kind of lack, so only the first produces a notice. That
    // notice contains the path of the failing address.
    EXPECT_FALSE(platform::ShellOpen(QStringLiteral("http://127.0.0.1:1/pomoc.php")));
    EXPECT_FALSE(platform::ShellOpen(QStringLiteral("http://127.0.0.1:1/inna")));
    ASSERT_EQ(notices.size(), 1); // once, not at every command
    EXPECT_TRUE(notices[0].contains(QStringLiteral("brak przeglądarki")));
    EXPECT_TRUE(notices[0].contains(QStringLiteral("/pomoc.php")));

    // Another kind of lack is said too; a working open says nothing.
    platform::NoticeMissing(QStringLiteral("printer"), QStringLiteral("Brak drukarki"));
    platform::NoticeMissing(QStringLiteral("printer"), QStringLiteral("Brak drukarki"));
    EXPECT_EQ(notices.size(), 2);
    opens = true;
    // After a reset, a successful open adds no notice.
    platform::ResetNotices();
    EXPECT_TRUE(platform::ShellOpen(QStringLiteral("http://127.0.0.1:1/")));
    EXPECT_EQ(notices.size(), 2);

    // Empty responders hand control back to the real display and launcher for later tests.
    platform::setOpenResponder({});
    platform::setNoticeResponder({});
    platform::ResetNotices();
}

TEST(Hosts, UnnamedLoopbackHostIsTheBuiltInLocalServer) {
    // Both host variables are saved and then cleared so the build setting applies; they are
    // restored at the end of the test.
    const QByteArray old = qgetenv("TARVELIO_WEB_HOST");
    const QByteArray oldQuote = qgetenv("TARVELIO_QUOTE_HOST");
    qunsetenv("TARVELIO_QUOTE_HOST");
    qunsetenv("TARVELIO_WEB_HOST");
    EXPECT_TRUE(platform::IsUnnamedLocalHost(QStringLiteral("http://127.0.0.1:8710")));
    EXPECT_TRUE(platform::IsUnnamedLocalHost(QStringLiteral("http://localhost:8710")));
    EXPECT_FALSE(platform::IsUnnamedLocalHost(QStringLiteral("https://www.example.org")));
    // Once the environment names this exact host and port it counts as named, while another port
    // on the same machine still counts as unnamed.
    qputenv("TARVELIO_WEB_HOST", "127.0.0.1:8710");
    EXPECT_FALSE(platform::IsUnnamedLocalHost(QStringLiteral("http://127.0.0.1:8710")));
    // Another port on the same machine is still the unnamed one.
    EXPECT_TRUE(platform::IsUnnamedLocalHost(QStringLiteral("http://127.0.0.1:8711")));
    // qgetenv returns a null array for an unset variable, which decides whether to unset the
    // variable or restore its old value.
    if (old.isNull())
        qunsetenv("TARVELIO_WEB_HOST");
    else
        qputenv("TARVELIO_WEB_HOST", old);
    if (!oldQuote.isNull())
        qputenv("TARVELIO_QUOTE_HOST", oldQuote);
}

TEST(Folders, AnInstallationKeepsRecordsInTheUsersDataFolder) {
    // Test mode points QStandardPaths at locations meant only for tests, so the user's real data
    // folder is never touched.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("portable")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/share/brenvo-tarvelio/pomoc")));
    const QString portable = root.filePath(QStringLiteral("portable"));
    const QString installed = root.filePath(QStringLiteral("usr/bin"));
    // A folder that does not look like an installation is used as it is.
    EXPECT_EQ(platform::RecordFolderFor(portable), portable);
    // Writable here (as for root), yet an installation: never beside the system's programs.
    const QString data = platform::RecordFolderFor(installed);
    EXPECT_NE(data, installed);
    EXPECT_EQ(data, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_TRUE(QFileInfo(data).isDir());
    QStandardPaths::setTestModeEnabled(false);
}

TEST(Hosts, EnvironmentOverridesTheBuildSetting) {
    qputenv("TARVELIO_WEB_HOST", "example.test:81/");
    EXPECT_EQ(platform::WebHost(), "http://example.test:81");
    qunsetenv("TARVELIO_WEB_HOST");
    EXPECT_TRUE(platform::WebHost().startsWith("http"));
}

TEST(Http, AnswerIsDecodedByItsDeclaredCharset) {
    const QByteArray cp = "\xAF\xF3\xB3w"; // "Żółw" in Windows-1250
    // The charset parameter chooses the decoder, whether it is quoted and whether there are
    // spaces. The same byte decodes differently under two charsets, and with no charset the body
    // is read as UTF-8.
    EXPECT_EQ(platform::decodeByCharset(cp, "text/plain; charset=windows-1250"),
              QStringLiteral("Żółw"));
    // 0xB6 is "ś" in ISO-8859-2 but "¶" in Windows-1250.
    EXPECT_EQ(platform::decodeByCharset("\xB6", "text/plain;charset=\"ISO-8859-2\""),
              QStringLiteral("ś"));
    EXPECT_EQ(platform::decodeByCharset("\xB6", "text/plain; charset=windows-1250"),
              QStringLiteral("¶"));
    EXPECT_EQ(platform::decodeByCharset(QStringLiteral("Żółw").toUtf8(), "text/plain"),
              QStringLiteral("Żółw"));
}

TEST(Http, NothingListeningFailsWithoutHanging) {
    // Nothing is expected to listen on port 1 of the loopback address, and the 3000 ms limit
    // bounds the wait. The failure must still carry an error text.
    const platform::HttpReply reply = testfetch::HttpGet(QUrl("http://127.0.0.1:1/x"), 3000);
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.error.isEmpty());
}

} // namespace

// One running copy per data folder: the second is refused and can wake the first; a copy
// killed without cleaning up leaves no stuck lock.
TEST(SingleInstance, OneCopyPerDataFolderAndNoStuckLockAfterACrash) {
    QTemporaryDir folder;
    {
        // Inside this block the first instance holds the folder and the second is refused. The
        // second can still signal the first, which emits woken.
        platform::SingleInstance first(folder.path());
        ASSERT_TRUE(first.acquire());
        QSignalSpy woken(&first, &platform::SingleInstance::woken);
        platform::SingleInstance second(folder.path());
        EXPECT_FALSE(second.acquire());
        EXPECT_TRUE(second.wakeOther());
        // The signal may already have arrived before the check, so the count is tested first and
        // the wait of up to 2 s happens only if it has not.
        EXPECT_TRUE(woken.count() == 1 || woken.wait(2000));
        QTemporaryDir other; // another data folder is another program
        platform::SingleInstance elsewhere(other.path());
        EXPECT_TRUE(elsewhere.acquire());
    }
    // The first instance's destructor released the folder at the end of the block, so a new
    // instance can take it.
    platform::SingleInstance again(folder.path());
    EXPECT_TRUE(again.acquire()); // released with its owner

    // A process that holds the folder and is killed with SIGKILL.
    QTemporaryDir crashed;
    // The pipe makes the parent wait until the child actually holds the lock, which avoids a race
    // with the check that follows.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child locks a lock file inside the folder, reports the result as one byte, and sleeps
    // until it is killed. While it lives, SingleInstance is refused.
    if (child == 0) {
        QLockFile lock(QDir(crashed.path()).filePath(QStringLiteral(".tarvelio.lock")));
        const char byte = lock.tryLock(0) ? 1 : 0;
        [[maybe_unused]] const auto written = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    platform::SingleInstance blocked(crashed.path());
    EXPECT_FALSE(blocked.acquire()) << "a live holder keeps the folder";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The lock left by the dead process is treated as stale and taken over.
    platform::SingleInstance after(crashed.path());
    EXPECT_TRUE(after.acquire());
}

// Amounts read like a Polish bank statement under either decimal mark: whole złoty grouped by
// threes with a non-breaking space, "zł" after a space.
TEST(Amounts, GroupedAsABankStatementShowsThem) {
    const QChar nb(0x00A0);
    const struct {
        double value;
        const char* text; // with "." for the decimal mark and "_" for the group space
    } cases[] = {{0, "0.00"},
                 {999.99, "999.99"},
                 {1000, "1_000.00"},
                 {10772.55, "10_772.55"},
                 {135534220.14, "135_534_220.14"},
                 {-1234.5, "-1_234.50"},
                 {-999, "-999.00"}};
    // One table serves both locales: the expected text is built by putting a non-breaking space in
    // place of "_" and the locale's decimal mark in place of ".".
    for (const char* locale : {"pl_PL", "en_US"}) {
        testing_support::LocaleScope scope{QString::fromLatin1(locale)};
        const QChar mark = platform::DetectSeparator();
        for (const auto& c : cases) {
            const QString expected =
                QString::fromLatin1(c.text).replace('_', nb).replace('.', mark);
            // Only the whole part is grouped, so 10772.55 becomes "10 772.55" and -999 stays
            // ungrouped. FormatZloty is the same text followed by a space and the currency word.
            EXPECT_EQ(platform::FormatAmount(c.value), expected) << locale << " " << c.text;
            EXPECT_EQ(platform::FormatZloty(c.value), expected + QStringLiteral(" zł")) << locale;
        }
    }
}

// A list cell is grouped only when it is an amount: counts, identifiers and times stay whole.
TEST(Amounts, ListCellsGroupOnlyAmounts) {
    const QString nb(QChar(0x00A0));
    // Only a signed number with two decimals after a comma or dot is grouped. Values under 1000,
    // long digit runs, times, "1000" without decimals, "12,5" and text with letters come back
    // unchanged.
    const std::pair<const char*, QString> cases[] = {
        {"1234567,89", "1" + nb + "234" + nb + "567,89"},
        {"-1234.50", "-1" + nb + "234.50"},
        {"999,99", "999,99"},
        {"-999,99", "-999,99"},
        {"2024031512000001", "2024031512000001"},
        {"12:30:00", "12:30:00"},
        {"1000", "1000"},
        {"12,5", "12,5"},
        {"ab12,34", "ab12,34"},
        {"-", "-"},
        {"", ""}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(platform::GroupAmountText(QString::fromLatin1(text)), expected) << text;
}

// One date format in the whole program: stored dates show in the user's short format.
TEST(Dates, StoredDatesShowInTheUsersFormat) {
    {
        LocaleScope pl("pl_PL");
        // The stored form is ISO with an optional time. Under the Polish locale the day shows
        // without a leading zero and the month with one, and the time is kept. ShowCell applies
        // the same conversion to a list cell.
        EXPECT_EQ(platform::ShowStoredDate("2026-12-11"), "11.12.2026");
        EXPECT_EQ(platform::ShowStoredDate("2024-03-01 10:00:05"), "1.03.2024 10:00:05");
        EXPECT_EQ(platform::ShowCell("2024-03-01 10:00:05"), "1.03.2024 10:00:05");
    }
    {
        LocaleScope en("en_US");
        // The expected text is whatever QLocale's short format gives, so the test does not depend
        // on the exact pattern of the dot locale.
        EXPECT_EQ(platform::ShowStoredDate("2026-12-11"),
                  QLocale().toString(QDate(2026, 12, 11), QLocale::ShortFormat));
    }
    // Text that is not a valid stored date or date-time passes through unchanged. That covers a
    // bad month or hour, a T separator, compact digits, a time alone, empty text and a long
    // identifier.
    for (const char* other : {"2024-13-01", "2024-03-01 25:00:00", "2024-03-01T10:00:00",
                              "20240301", "12:30:00", "", "2024031512000001"})
        EXPECT_EQ(platform::ShowStoredDate(QString::fromLatin1(other)), QString::fromLatin1(other))
            << other;
}
