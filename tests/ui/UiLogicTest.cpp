/*
 * Tests the pure helpers behind the windows without building any window. Covered are the
 * exchange's closing days per year and their Polish wording, the tip table and its random draw,
 * and the rules the settings dialog uses for column widths, commission text and theme names. The
 * last test covers how a stored window rectangle is placed on the screens present. Tests are
 * table-driven where cases vary, and each failure message carries the case's year or description.
 */
#include "TestSupport.h"
#include "ui/FreeDays.h"
#include "ui/ScreenPlace.h"
#include "ui/SetupRules.h"
#include "ui/Tips.h"

#include <QSet>
#include <gtest/gtest.h>

using testing_support::LocaleScope;

namespace {

// Each case lists only closings that fall on weekdays, in date order. Each is written as a day
// number with a full stop, the month name and the weekday in brackets.
TEST(FreeDays, WeekdayClosingsOfEachYearInTheWindowsForm) {
    const struct {
        int year;
        QStringList lines;
    } cases[] = {
        {2015,
         {"1. stycznia (czwartek)", "6. stycznia (wtorek)", "3. kwietnia (piątek)",
          "6. kwietnia (poniedziałek)", "1. maja (piątek)", "4. czerwca (czwartek)",
          "11. listopada (środa)", "24. grudnia (czwartek)", "25. grudnia (piątek)",
          "31. grudnia (czwartek)"}},
        {2024,
         {"1. stycznia (poniedziałek)", "29. marca (piątek)", "1. kwietnia (poniedziałek)",
          "1. maja (środa)", "3. maja (piątek)", "30. maja (czwartek)", "15. sierpnia (czwartek)",
          "1. listopada (piątek)", "11. listopada (poniedziałek)", "24. grudnia (wtorek)",
          "25. grudnia (środa)", "26. grudnia (czwartek)", "31. grudnia (wtorek)"}},
        {2025,
         {"1. stycznia (środa)", "6. stycznia (poniedziałek)", "18. kwietnia (piątek)",
          "21. kwietnia (poniedziałek)", "1. maja (czwartek)", "19. czerwca (czwartek)",
          "15. sierpnia (piątek)", "11. listopada (wtorek)", "24. grudnia (środa)",
          "25. grudnia (czwartek)", "26. grudnia (piątek)", "31. grudnia (środa)"}},
        {2026,
         {"1. stycznia (czwartek)", "6. stycznia (wtorek)", "3. kwietnia (piątek)",
          "6. kwietnia (poniedziałek)", "1. maja (piątek)", "4. czerwca (czwartek)",
          "11. listopada (środa)", "24. grudnia (czwartek)", "25. grudnia (piątek)",
          "31. grudnia (czwartek)"}},
        {2027,
         {"1. stycznia (piątek)", "6. stycznia (środa)", "26. marca (piątek)",
          "29. marca (poniedziałek)", "3. maja (poniedziałek)", "27. maja (czwartek)",
          "1. listopada (poniedziałek)", "11. listopada (czwartek)", "24. grudnia (piątek)",
          "31. grudnia (piątek)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(freedays::Lines(c.year), c.lines) << c.year;
        EXPECT_EQ(freedays::Title(c.year),
                  QStringLiteral(" Dni bez sesji giełdowych w %1 roku ").arg(c.year));
    }
    // The names do not follow the locale the program runs in.
    LocaleScope en("en_US");
    // Line also formats a weekend day, as the second check shows with a Sunday.
    EXPECT_EQ(freedays::Line(QDate(2026, 9, 30)), "30. września (środa)");
    EXPECT_EQ(freedays::Line(QDate(2026, 10, 4)), "4. października (niedziela)");
}

TEST(Tips, FortyNineDistinctTipsAndTheFirstThreeAsWritten) {
    QSet<QString> texts;
    // Every tip must be longer than 40 characters and hold no backslash.
    for (int n = 0; n < tips::Count; ++n) {
        const QString tip = tips::Tip(n);
        EXPECT_GT(tip.size(), 40) << n;
        EXPECT_FALSE(tip.contains(QLatin1String("\\"))) << n;
        texts.insert(tip);
    }
    EXPECT_EQ(tips::Count, 49);
    // The set has as many entries as Count only if no two tips share a text.
    EXPECT_EQ(texts.size(), tips::Count);
    // Indices outside 0 to 48 give an empty string instead of failing.
    EXPECT_TRUE(tips::Tip(-1).isEmpty());
    EXPECT_TRUE(tips::Tip(49).isEmpty());
    EXPECT_EQ(tips::Tip(0), "Możesz dowolnie ustalać wysokość prowizji pobieranej przez dom "
                            "maklerski podczas transakcji kupna/sprzedaży. W tym celu wystarczy "
                            "wybrać z menu plik opcję ustawienia, a następnie zmienić odpowiednie "
                            "pola...");
    EXPECT_EQ(tips::Tip(1), "Aby kupić akcje wystarczy zaznaczyć odpowiednią pozycję w tabeli i "
                            "wcisnąć Enter lub nacisnąć przycisk \"Zakup akcji\" na pasku "
                            "narzędzi..");
    EXPECT_EQ(tips::Tip(2), "Aby sprzedać akcje wystarczy zaznaczyć posiadany walor w tabeli i "
                            "wcisnąć Enter lub nacisnąć przycisk \"Sprzedaj akcje\" na pasku "
                            "narzędzi...");
}

TEST(Tips, DrawingReachesEveryTip) {
    QSet<int> drawn;
    // 5000 draws across 49 tips. If the draws were uniform, missing a tip would be very unlikely,
    // so a miss points to a range that cannot reach some index.
    for (int i = 0; i < 5000; ++i) {
        const int n = tips::Draw();
        // ASSERT stops at the first draw out of range, rather than reporting thousands.
        ASSERT_GE(n, 0);
        ASSERT_LT(n, tips::Count);
        drawn.insert(n);
    }
    EXPECT_EQ(drawn.size(), tips::Count);
}

TEST(SetupRules, ColumnWidthsFromTheBoxes) {
    const struct {
        int current;
        bool ticked;
        int expected;
    } cases[] = {
        {0, true, 100},  // hidden and ticked: the width it gets back
        {-3, true, 100}, // a nonsense width counts as hidden
        {85, true, 85},  // shown and ticked: unchanged
        {85, false, 0},  // unticked: hidden
        {0, false, 0},   {1, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::WidthFor(c.current, c.ticked, 100), c.expected) << c.current;
    EXPECT_TRUE(setup::Shown(1));
    EXPECT_FALSE(setup::Shown(0));
    // Spot-checks three entries of the table.
    EXPECT_EQ(setup::CompanyWidthsWhenShown[0], 100);
    EXPECT_EQ(setup::CompanyWidthsWhenShown[13], 115);
    EXPECT_EQ(setup::CompanyWidthsWhenShown[20], 150);
}

TEST(SetupRules, CommissionInTheUsersFormat) {
    {
        LocaleScope pl("pl_PL");
        EXPECT_EQ(setup::FormatCommission(0.25), "0,25");
        EXPECT_EQ(setup::FormatCommission(2.5), "2,50");
        // Succeeds only when both fields use the current locale's decimal separator. The result
        // holds both values.
        const auto ok = setup::ParseCommission("0,39", "3,00");
        ASSERT_TRUE(ok);
        EXPECT_DOUBLE_EQ(ok->tax, 0.39);
        EXPECT_DOUBLE_EQ(ok->minTax, 3.0);
        // Each pair must be refused. Refused are a full stop in the Polish locale in either field,
        // an empty or non-numeric value, a negative rate or minimum, a rate over 100, and NaN or
        // infinity.
        for (const auto& [tax, min] :
             std::initializer_list<std::pair<const char*, const char*>>{{"0.39", "3,00"},
                                                                        {"0,39", "3.00"},
                                                                        {"", "3"},
                                                                        {"abc", "3"},
                                                                        {"-0,1", "3"},
                                                                        {"0,1", "-1"},
                                                                        {"101", "3"},
                                                                        {"nan", "3"},
                                                                        {"0,1", "inf"}})
            EXPECT_FALSE(setup::ParseCommission(QString::fromUtf8(tax), QString::fromUtf8(min)))
                << tax << " " << min;
    }
    LocaleScope en("en_US");
    EXPECT_EQ(setup::FormatCommission(0.25), "0.25");
    EXPECT_TRUE(setup::ParseCommission("0.39", "3.00"));
    // Under US English the comma becomes the wrong separator.
    EXPECT_FALSE(setup::ParseCommission("0,39", "3.00"));
}

TEST(SetupRules, ThemeNamesInTheirOrder) {
    const QStringList names = setup::ThemeNames();
    ASSERT_EQ(names.size(), 9);
    EXPECT_EQ(names[0], "Domyślny systemowy");
    EXPECT_EQ(names[1], "Ametystowo-karmelowy");
    EXPECT_EQ(names[8], "Kwarcowo-karmelowy");
    // The sections a reset removes; SetupTest checks that three of them are gone from the ini
    // afterwards.
    EXPECT_EQ(setup::RestoredSections(),
              (QStringList{"Transactions", "Archive", "Interface", "Parametrs"}));
}

// A stored window comes back where the user left it, unless it could not be reached there.
TEST(ScreenPlace, OnlyWhatCannotBeReachedIsMoved) {
    const QRect hd(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024); // a second screen to the right, not as high
    const QRect panel(0, 0, 1920, 1040);    // available area above a 40-pixel panel
    const struct {
        const char* what;
        QList<QRect> screens;
        QRect stored;
        QRect placed;
    } cases[] = {
        {"inside a screen", {hd}, {100, 80, 900, 600}, {100, 80, 900, 600}},
        {"the default at the corner", {hd}, {0, 0, 1040, 700}, {0, 0, 1040, 700}},
        {"partly past the right edge, a grip still shown",
         {hd},
         {1700, 100, 900, 600},
         {1700, 100, 900, 600}},
        {"spread over two screens", {hd, right}, {1500, 100, 1000, 600}, {1500, 100, 1000, 600}},
        {"on the second screen", {hd, right}, {2000, 200, 800, 600}, {2000, 200, 800, 600}},
        {"larger than one screen of two", {hd, right}, {0, 0, 2500, 900}, {0, 0, 2500, 900}},
        {"the second screen is gone", {hd}, {2000, 200, 800, 600}, {1120, 200, 800, 600}},
        {"far left and above", {hd}, {-3000, -2000, 800, 600}, {0, 0, 800, 600}},
        {"below the panel's screen", {panel}, {300, 1500, 800, 600}, {300, 440, 800, 600}},
        {"only a sliver shown at the right", {hd}, {1900, 100, 900, 600}, {1020, 100, 900, 600}},
        {"title bar above the top", {hd}, {100, -30, 900, 600}, {100, 0, 900, 600}},
        {"below the shorter second screen",
         {hd, right},
         {2500, 1030, 600, 400},
         {2500, 624, 600, 400}},
        {"larger than the whole desktop", {hd}, {0, 0, 5000, 3000}, {0, 0, 1920, 1080}},
        {"larger and off every screen", {hd}, {70000, 70000, 65536, 65536}, {0, 0, 1920, 1080}},
        {"wider than both screens together",
         {hd, right},
         {100, 100, 4000, 700},
         {100, 100, 3200, 700}},
        {"no screens: kept", {}, {5000, 5000, 800, 600}, {5000, 5000, 800, 600}},
    };
    // Reachable windows stay put; others move just far enough. For example, 1900 left and 900 wide
    // on a 1920 screen shows 20 pixels, so it moves to 1920−900 = 1020. Below the panel, 1040−600
    // = 440; under the shorter screen, 1024−400 = 624. Windows too large shrink to the desktop's
    // span, such as 1920+1280 = 3200 for two screens.
    for (const auto& c : cases)
        EXPECT_EQ(ui::PlaceOnScreens(c.stored, c.screens), c.placed) << c.what;
}

} // namespace
