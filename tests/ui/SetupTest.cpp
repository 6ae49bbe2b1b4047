/*
 * Exercises the settings dialog end to end. Each test opens TFormSetup on a loaded ProgramState
 * under a Polish locale, changes its controls and presses a button. It then checks the settings,
 * the questions asked, the settingsChanged and reloaded signals, the files on disk and the
 * application-wide theme. MessageRecorder records every message box, and a question with no queued
 * answer counts as yes, so declining must be set up with answerNext. TearDown returns to theme 0
 * because a theme changes the palette and style of the whole application.
 */
#include "ui/Setup.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "platform/Files.h"
#include "state/ProgramState.h"
#include "ui/Themes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <gtest/gtest.h>

using testing_support::LocaleScope;
using testing_support::MessageRecorder;
using testing_support::OpenRecorder;
using testing_support::TempFolders;
using testing_support::typeText;

namespace {

// The question shown before any change is applied; message texts are compared against it.
const QString ApplyQuestion = QStringLiteral("Czy chcesz uwzględnić wprowadzone zmiany?");

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override { state.Load(); }
    // Palette and style belong to QApplication and outlive the dialog, so each test ends back on
    // theme 0.
    void TearDown() override { themes::Apply(0); }

    // The dialog as the main window shows it.
    std::unique_ptr<TFormSetup> open() {
        auto dialog = std::make_unique<TFormSetup>(state);
        dialog->show();
        return dialog;
    }
    // Check boxes are found by the object names the dialog gives them. The EXPECT reports which
    // name was not found.
    QCheckBox* box(TFormSetup& d, const char* name) {
        auto* b = d.findChild<QCheckBox*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    QString recordFile(const char* name) const {
        return QDir(folders.data()).filePath(QString::fromLatin1(name));
    }

    // Declared first, so the Polish locale is in force before the state and dialog format any
    // number. Commissions then show with a decimal comma.
    LocaleScope locale{QStringLiteral("pl_PL")};
    TempFolders folders;
    MessageRecorder messages;
    ProgramState state;
};

TEST_F(SetupTest, ColumnBoxesFollowTheWidthsAndGiveHiddenColumnsTheirWidthBack) {
    MainSettings& s = state.Settings;
    // Three columns start in different states: hidden by setting, narrowed to nothing by hand, and
    // shown at a narrow 33. Each box must reflect its column's state.
    s.ColumnIndex[7] = 0; // "Ilość" hidden
    s.Column[2] = 0;      // narrowed to nothing by hand
    s.Column[12] = 33;
    auto d = open();
    EXPECT_FALSE(box(*d, "CheckBox25")->isChecked());
    EXPECT_FALSE(box(*d, "CheckBox002")->isChecked());
    EXPECT_FALSE(box(*d, "CheckBox001")->isChecked()); // hidden by default
    EXPECT_TRUE(box(*d, "CheckBox000")->isChecked());
    EXPECT_TRUE(box(*d, "CheckBox012")->isChecked());
    EXPECT_TRUE(box(*d, "CheckBox2")->isChecked());
    EXPECT_EQ(box(*d, "CheckBox019")->text(), "Numer transakcji");
    EXPECT_EQ(box(*d, "CheckBox2")->text(), "Wartość obrotów [zł]");

    QSignalSpy changed(&state, &ProgramState::settingsChanged);
    box(*d, "CheckBox25")->click();  // show "Ilość" again
    box(*d, "CheckBox001")->click(); // show "Skrót"
    box(*d, "CheckBox26")->click();  // hide "Wartość [zł]"
    box(*d, "CheckBox013")->click(); // hide "Data i godzina zakupu"
    // Button1 applies. The apply question gets the recorder's default yes.
    d->Button1->click();

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, ApplyQuestion);
    EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Question);
    // Ticking a hidden column gives it a width back: 100 for ColumnIndex[7] and 40 for Column[1].
    // Unticking sets a width to 0, and untouched columns such as Column[0] keep theirs.
    EXPECT_EQ(s.ColumnIndex[7], 100);
    EXPECT_EQ(s.Column[1], 40);
    EXPECT_EQ(s.ColumnIndex[8], 0);
    EXPECT_EQ(s.Column[13], 0);
    EXPECT_EQ(s.Column[12], 33); // shown and still ticked: unchanged
    EXPECT_EQ(s.Column[2], 0);   // still unticked
    EXPECT_EQ(s.Column[0], 120);
    // One apply emits settingsChanged once, not once per box.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(SetupTest, NothingChangedAsksNothingAndChangesNothing) {
    // A copy taken before the dialog opens, to prove nothing was written when nothing changed.
    const MainSettings before = state.Settings;
    QSignalSpy changed(&state, &ProgramState::settingsChanged);
    auto d = open();
    EXPECT_EQ(d->Edit1->text(), "0,25");
    EXPECT_EQ(d->Edit2->text(), "2,50");
    // Change stays false until a control is edited. While it is false, Button1 closes without
    // asking.
    EXPECT_FALSE(d->Change);
    d->Button1->click();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(state.Settings.Column, before.Column);
    EXPECT_EQ(state.Settings.ColumnIndex, before.ColumnIndex);
    EXPECT_EQ(state.Settings.Tax, before.Tax);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(SetupTest, NoToTheQuestionAndCancelApplyNothing) {
    // Both ways out run in turn: declining the question, and Cancel (Button3), which asks nothing.
    // Either way, column, hint and commission must stay as loaded.
    for (const bool cancel : {false, true}) {
        auto d = open();
        box(*d, "CheckBox000")->click();
        box(*d, "CheckBox30")->click();
        typeText(d->Edit1, "1,00");
        if (cancel) {
            d->Button3->click();
            EXPECT_TRUE(messages.shown().empty());
        } else {
            messages.answerNext(platform::Answer::No);
            d->Button1->click();
            EXPECT_EQ(messages.texts(), QStringList{ApplyQuestion});
        }
        EXPECT_FALSE(d->isVisible()) << cancel;
        EXPECT_EQ(state.Settings.Column[0], 120) << cancel;
        EXPECT_TRUE(state.Settings.Hint) << cancel;
        EXPECT_DOUBLE_EQ(state.Settings.Tax, 0.25) << cancel;
        // Cleared so the next iteration's message checks start empty.
        messages.clear();
    }
}

TEST_F(SetupTest, CommissionInTheWrongFormatIsRefusedAndKeepsItsValue) {
    // Server starts at 7 to show it is written together with the commission. It stays 7 when the
    // commission is refused and becomes 0 when it is accepted.
    state.Settings.Server = 7;
    {
        auto d = open();
        typeText(d->Edit1, "0.30"); // a full stop where the user writes a comma
        typeText(d->Edit2, "3,00");
        box(*d, "CheckBox31")->click();
        d->Button1->click();
        // The apply question comes first and the format error second. The commission is refused
        // while the check box part still applies.
        ASSERT_EQ(messages.texts(),
                  (QStringList{ApplyQuestion, "Wprowadzono niepoprawny format liczby!"}));
        EXPECT_EQ(messages.shown()[1].icon, platform::Icon::Error);
        EXPECT_DOUBLE_EQ(state.Settings.Tax, 0.25);
        EXPECT_DOUBLE_EQ(state.Settings.MinTax, 2.5);
        EXPECT_EQ(state.Settings.Server, 7);
        EXPECT_FALSE(state.Settings.Update); // the rest of the dialog was applied
        EXPECT_FALSE(d->isVisible());
    }
    messages.clear();
    auto d = open();
    EXPECT_EQ(d->Edit1->text(), "0,25");
    typeText(d->Edit1, "0,39");
    typeText(d->Edit2, "3,5");
    d->Button1->click();
    EXPECT_EQ(messages.texts(), QStringList{ApplyQuestion});
    EXPECT_DOUBLE_EQ(state.Settings.Tax, 0.39);
    EXPECT_DOUBLE_EQ(state.Settings.MinTax, 3.5);
    EXPECT_EQ(state.Settings.Server, 0);
    // PurchaseCost uses the stored rate as a percentage: 0.39 percent of 100 times 10, which is
    // 1000, gives 3.9, above the 3.5 minimum.
    EXPECT_DOUBLE_EQ(state.PurchaseCost(100, 10).commission, 3.9); // the one commission rule
}

TEST_F(SetupTest, CommissionShowsAndReadsThePointWhereTheUserWritesOne) {
    // Nested over the fixture's Polish scope for this test only, so the dialog shows and reads a
    // full stop.
    LocaleScope en("en_US");
    auto d = open();
    EXPECT_EQ(d->Edit1->text(), "0.25");
    EXPECT_EQ(d->Edit2->text(), "2.50");
    typeText(d->Edit2, "4.75");
    d->Button1->click();
    EXPECT_DOUBLE_EQ(state.Settings.MinTax, 4.75);
}

TEST_F(SetupTest, OtherChoicesAreStoredAndTheThemeAppliesToTheWholeProgram) {
    state.Settings.ToTrayIcon = false;
    auto d = open();
    // Nine themes, with index 0 the one TearDown returns to.
    ASSERT_EQ(d->CB_Theme->count(), 9);
    EXPECT_EQ(d->CB_Theme->currentIndex(), 0);
    EXPECT_EQ(d->CB_Theme->itemText(3), "Szaro-szmaragdowy");
    EXPECT_TRUE(d->CheckBox32->isChecked());
    d->CB_Theme->setCurrentIndex(2);
    // The flag turns on as soon as the combo changes, before anything is applied.
    EXPECT_TRUE(d->theme);
    // Each click flips one setting: Hint, Update and AutoRefresh turn off, and ToTrayIcon, set off
    // above, turns on.
    for (const char* name : {"CheckBox30", "CheckBox31", "CheckBox32", "CheckBox1"})
        box(*d, name)->click();
    d->Button1->click();
    const MainSettings& s = state.Settings;
    EXPECT_EQ(s.Theme, 2);
    EXPECT_FALSE(s.Hint);
    EXPECT_FALSE(s.Update);
    EXPECT_FALSE(s.AutoRefresh);
    EXPECT_TRUE(s.ToTrayIcon);
    // "Grafitowo-błękitny" is the Aqua Light Slate scheme: its highlight is on every window now.
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0x2f9bb5));
    EXPECT_EQ(QApplication::style()->name(), "fusion");

    // The key of the automatic refresh is written with the others.
    state.Shutdown();
    platform::IniFile ini(QDir(folders.profile()).filePath("tarvset.ini"));
    EXPECT_FALSE(ini.ReadBool("Parametrs", "AutoRefresh", true));
    EXPECT_EQ(ini.ReadInteger("Interface", "Theme", 0), 2);
}

TEST_F(SetupTest, RestoringTheInitialStateKeepsAlertsAndTheUpdateSetting) {
    // A wallet and a purchase give the reset records to remove. The alert, the NBP layout and the
    // in-session Update value must survive it.
    TDataBase& db = state.DataBase();
    db.AddWallet("Alfa", 1000);
    db.Buy("KGHM", "Alfa", "WIG20", "2015-06-01 12:00:00", 90, 10, 902.5, 2.5);
    state.Configuration().WriteBool("Alerts", "Company.KGHM", true);
    state.Configuration().WriteInteger("Transactions", "Left", 5);
    state.Configuration().WriteInteger("NBP", "Left", 6);
    state.Settings.Update = false; // changed in this session, not yet in the file
    state.Settings.Tax = 0.5;
    state.Settings.Column[0] = 33;
    state.Settings.Theme = 3;
    QSignalSpy reloaded(&state, &ProgramState::reloaded);

    auto d = open();
    messages.answerNext(platform::Answer::No);
    // The first click is answered No. The second, after clear, gets the default yes.
    d->SpeedButton1->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    const platform::MessageRequest question = messages.shown()[0];
    EXPECT_EQ(question.text, "Czy jesteś pewien, że chcesz przywrócić początkowe ustawienia "
                             "programu? Usunięte zostaną wszystkie informację o posiadanych "
                             "udziałach, portfelach oraz historia transakcji.");
    EXPECT_EQ(question.icon, platform::Icon::Warning);
    EXPECT_EQ(question.defaultButton, platform::Answer::No);
    // Two wallets: the one the loaded state already has, plus Alfa.
    EXPECT_EQ(state.DataBase().GetWalletCount(), 2); // "Nie": nothing happened
    EXPECT_EQ(reloaded.count(), 0);

    messages.clear();
    d->SpeedButton1->click(); // answered "Tak"
    EXPECT_EQ(messages.texts().last(), "Przywrócono początkowe ustawienia programu.");
    EXPECT_EQ(reloaded.count(), 1);
    const TDataBase& fresh = state.DataBase();
    ASSERT_EQ(fresh.GetWalletCount(), 1);
    EXPECT_EQ(fresh.GetWallet(1).Name, "Mój pierwszy portfel");
    EXPECT_DOUBLE_EQ(fresh.GetWallet(1).Capital, 50000);
    EXPECT_EQ(fresh.GetCount(), 0);
    EXPECT_EQ(fresh.GetTransactionCount(), 0);
    EXPECT_EQ(QFileInfo(recordFile("inwestycje.dat")).size(), 0);
    EXPECT_EQ(QFileInfo(recordFile("transakcje.dat")).size(), 0);
    // Only the wallet file keeps a record: exactly TWallet::Size bytes, for the single restored
    // wallet.
    EXPECT_EQ(QFileInfo(recordFile("portfele.dat")).size(), TWallet::Size);
    EXPECT_TRUE(state.HasAlert("KGHM"));
    EXPECT_FALSE(state.Settings.Update);
    EXPECT_DOUBLE_EQ(state.Settings.Tax, 0.25);
    EXPECT_EQ(state.Settings.Column[0], 120);
    EXPECT_EQ(state.Settings.Theme, 0);
    const platform::IniFile& ini = state.Configuration();
    // The sections named by setup::RestoredSections are removed, while the NBP section and the
    // Program section's Update stay.
    EXPECT_FALSE(ini.SectionExists("Transactions"));
    EXPECT_FALSE(ini.SectionExists("Interface"));
    EXPECT_FALSE(ini.SectionExists("Parametrs"));
    EXPECT_EQ(ini.ReadInteger("NBP", "Left", 0), 6);
    EXPECT_FALSE(ini.ReadBool("Program", "Update", true));
    // The controls show the restored state.
    EXPECT_EQ(d->Edit1->text(), "0,25");
    EXPECT_FALSE(d->CheckBox31->isChecked());
    EXPECT_EQ(d->CB_Theme->currentIndex(), 0);
    // After the reset the dialog stays open showing the restored values. Change is false, so a
    // later OK asks nothing.
    EXPECT_FALSE(d->Change);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(SetupTest, HelpOpensTheSettingsPage) {
    OpenRecorder opened;
    auto d = open();
    // Button4 is help. It opens the settings page and leaves the dialog open.
    d->Button4->click();
    ASSERT_EQ(opened.targets.size(), 1);
    EXPECT_TRUE(opened.targets[0].endsWith("/pomoc.php?v=5.8.2015&t=Ustawienia"))
        << opened.targets[0].toStdString();
    EXPECT_TRUE(d->isVisible());
}

} // namespace
