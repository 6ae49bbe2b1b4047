/*
 * Drives the small auxiliary windows through their public widgets and checks each one against the
 * helper it is built from. The tip window is checked against tips::Tip and the state's Hint
 * setting. The free-day window is checked against freedays::Lines with the clock pinned. The about
 * window is checked against the targets OpenRecorder collects. Each test shows a real window,
 * clicks its buttons and then checks what is visible, what was stored and what was opened.
 */
#include "TestSupport.h"
#include "platform/Clock.h"
#include "state/ProgramState.h"
#include "ui/About.h"
#include "ui/FreeDay.h"
#include "ui/FreeDays.h"
#include "ui/Hint.h"
#include "ui/Tips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testing_support::OpenRecorder;
using testing_support::TempFolders;

namespace {

// Members are built in declaration order, so the temporary folders exist before ProgramState is
// constructed, and SetUp then loads the state into them.
class HintTest : public ::testing::Test {
protected:
    void SetUp() override { state.Load(); }
    TempFolders folders;
    ProgramState state;
};

TEST_F(HintTest, ShowsRandomTipsAndStoresTheCheckBoxInHint) {
    state.Settings.Hint = true;
    {
        TFormHint hint(state);
        hint.show();
        EXPECT_EQ(hint.windowTitle(), "Brenvo Tarvelio");
        EXPECT_TRUE(hint.CheckBox->isChecked());
        EXPECT_EQ(hint.CheckBox->text(), "Pokaż poradę dnia przy następnym uruchomieniu programu");
        EXPECT_EQ(hint.Memo1->toPlainText(), tips::Tip(hint.CurrentTip()));
        // "&Następna porada" draws again; within a few presses another tip comes.
        const int first = hint.CurrentTip();
        bool other = false;
        // Draws are random, so the cap of 50 presses keeps the loop finite. Each press must also
        // show the text of whichever tip is current at that moment.
        for (int i = 0; i < 50 && !other; ++i) {
            hint.Button2->click();
            EXPECT_EQ(hint.Memo1->toPlainText(), tips::Tip(hint.CurrentTip()));
            other = hint.CurrentTip() != first;
        }
        EXPECT_TRUE(other);
        // Unticking the box and pressing Button1 hides the window. The scope then ends, and the
        // check after it expects Hint stored as false.
        hint.CheckBox->click();
        hint.Button1->click();
        EXPECT_FALSE(hint.isVisible());
    }
    EXPECT_FALSE(state.Settings.Hint);

    // Opened from the menu it still shows a tip, with the box unticked; closing by the title
    // bar stores the box as well.
    TFormHint again(state);
    again.show();
    EXPECT_FALSE(again.CheckBox->isChecked());
    EXPECT_FALSE(again.Memo1->toPlainText().isEmpty());
    again.CheckBox->click();
    // Closing through close() rather than Button1 must still write the ticked box back to Hint.
    again.close();
    EXPECT_TRUE(state.Settings.Hint);
}

TEST_F(HintTest, ActivationResetsTheBoxFromHint) {
    state.Settings.Hint = true;
    TFormHint hint(state);
    hint.show();
    hint.CheckBox->click();
    // FormActivate is called directly to stand in for reactivation. It must re-tick the box from
    // Hint, undoing the click, and keep the memo on the current tip.
    hint.FormActivate(); // back from another application
    EXPECT_TRUE(hint.CheckBox->isChecked());
    EXPECT_EQ(hint.Memo1->toPlainText(), tips::Tip(hint.CurrentTip()));
}

TEST(FreeDayWindow, ListsThisYearsClosedWeekdays) {
    const struct {
        QDate today;
        int lines;
        const char* first;
        const char* last;
    } cases[] = {
        {{2026, 3, 1}, 10, "1. stycznia (czwartek)", "31. grudnia (czwartek)"},
        {{2024, 12, 31}, 13, "1. stycznia (poniedziałek)", "31. grudnia (wtorek)"},
    };
    for (const auto& c : cases) {
        // The pinned clock is released right after show(), so the later checks prove the year was
        // taken while the window was built or shown.
        platform::setNow(QDateTime(c.today, QTime(12, 0)));
        TFormFreeDay window;
        window.show();
        platform::setNow(std::nullopt);
        EXPECT_EQ(window.windowTitle(), "Informacja");
        EXPECT_EQ(window.GroupBox1->title(),
                  QStringLiteral(" Dni bez sesji giełdowych w %1 roku ").arg(c.today.year()));
        QStringList texts;
        for (const QLabel* line : window.Lines) {
            texts << line->text();
            EXPECT_TRUE(line->font().bold());
            EXPECT_TRUE(line->isVisible());
        }
        // ASSERT returns from the whole test on a wrong count, skipping any later case, so first()
        // and last() below never run on an empty list.
        ASSERT_EQ(texts.size(), c.lines) << c.today.year();
        EXPECT_EQ(texts, freedays::Lines(c.today.year()));
        EXPECT_EQ(texts.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(texts.last(), QString::fromUtf8(c.last));
        EXPECT_EQ(window.Button1->text(), "&Zamknij");
        window.Button1->click();
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(AboutWindow, VersionLineHelpAndOk) {
    // Targets the window asks to open are read back from OpenRecorder. Help must add exactly one
    // and leave the window shown.
    OpenRecorder opened;
    TFormAbout about;
    about.show();
    EXPECT_EQ(about.windowTitle(), "Brenvo Tarvelio");
    EXPECT_EQ(about.Label1->text(), "Wersja 5.8.2015");
    about.Button1->click();
    ASSERT_EQ(opened.targets.size(), 1);
    EXPECT_TRUE(opened.targets[0].endsWith("/pomoc.php?v=5.8.2015&t=Pomoc"));
    EXPECT_TRUE(about.isVisible());
    about.Button->click();
    EXPECT_FALSE(about.isVisible());
}

} // namespace
