#include "SyncFetch.h"
#include "TestSupport.h"
#include "platform/Cp1250.h"
#include "platform/Hosts.h"
#include "platform/Http.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

using testing_support::LocaleScope;

namespace {

TEST(Cp1250, PolishLettersRoundTripAsSingleBytes) {
    const QString text = QStringLiteral("Zażółć gęślą jaźń ŻŹĆŃĄŚŁĘÓ");
    const QByteArray bytes = platform::toCp1250(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes.mid(2, 4), QByteArray("\xBF\xF3\xB3\xE6")); // ż ó ł ć
    EXPECT_EQ(platform::fromCp1250(bytes), text);
    EXPECT_EQ(platform::toCp1250(QStringLiteral("€ 漢")), QByteArray("\x80 ?"));
}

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
        LocaleScope pl("pl_PL");
        EXPECT_EQ(platform::DetectSeparator(), QLatin1Char(','));
        EXPECT_EQ(platform::FormatFixed(1234.5), "1234,50");
    }
    {
        LocaleScope en("en_US");
        EXPECT_EQ(platform::DetectSeparator(), QLatin1Char('.'));
        EXPECT_EQ(platform::FormatFixed(1234.5), "1234.50");
        bool ok = true;
        platform::ParseNumber("1,234", &ok); // a thousands separator is not a number here
        EXPECT_FALSE(ok);
        for (const char* notAmount : {"nan", "inf", "-inf", ""}) {
            ok = true;
            platform::ParseNumber(QString::fromLatin1(notAmount), &ok);
            EXPECT_FALSE(ok) << notAmount;
        }
    }
}

TEST(Hosts, EnvironmentOverridesTheBuildSetting) {
    qputenv("TARVELIO_WEB_HOST", "example.test:81/");
    EXPECT_EQ(platform::WebHost(), "http://example.test:81");
    qunsetenv("TARVELIO_WEB_HOST");
    EXPECT_TRUE(platform::WebHost().startsWith("http"));
}

TEST(Http, AnswerIsDecodedByItsDeclaredCharset) {
    const QByteArray cp = "\xAF\xF3\xB3w"; // "Żółw" in Windows-1250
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
    const platform::HttpReply reply = testfetch::HttpGet(QUrl("http://127.0.0.1:1/x"), 3000);
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.error.isEmpty());
}

} // namespace
