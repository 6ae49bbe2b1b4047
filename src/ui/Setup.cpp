/*
 * Provides the settings dialog, which edits FState.Settings through check boxes for the company
 * and index columns, two commission fields, a theme combo box and four option boxes. Every time
 * the program opens the dialog, LoadControls copies the settings into the controls with FLoading
 * set, so the change handlers ignore those updates. After that, any edit sets Change, and a theme
 * change also sets theme. Closing asks whether to apply when Change is set. Cancel rejects without
 * writing anything. The restore link resets the whole program state and reloads the controls.
 */
#include "ui/Setup.h"

#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "ui/Dialogs.h"
#include "ui/Help.h"
#include "ui/SetupRules.h"
#include "ui/Themes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The index columns' check boxes; their captions are the columns' full names.
constexpr const char* IndexBoxNames[MainSettings::IndexColumns] = {
    "CheckBox19", "CheckBox20", "CheckBox21", "CheckBox22", "CheckBox23", "CheckBox24",
    "CheckBox2",  "CheckBox25", "CheckBox26", "CheckBox27", "CheckBox28"};

// The check box is owned by parent through Qt's object tree, so it needs no explicit delete.
QCheckBox* box(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Not auto-default, so pressing Enter in a commission field does not click a button.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

TFormSetup::TFormSetup(ProgramState& state, QWidget* parent) : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormSetup"));
    setWindowTitle(QStringLiteral("Ustawienia"));

    auto* companies = new QGroupBox(QStringLiteral(" Kolumny w notowaniach akcji "), this);
    companies->setObjectName(QStringLiteral("GroupBox1"));
    auto* companyLayout = new QVBoxLayout(companies);
    companyLayout->setSpacing(3);
    for (int c = 0; c < MainSettings::CompanyColumns; ++c) {
        // Company boxes get three-digit zero-padded names: column 7 becomes "CheckBox007". This
        // keeps them apart from the unpadded names used for the index boxes.
        CompanyBoxes[c] =
            box(companies, QStringLiteral("CheckBox%1").arg(c, 3, 10, QLatin1Char('0')),
                MainSettings::CompanyColumnNames()[c]);
        companyLayout->addWidget(CompanyBoxes[c]);
    }
    companyLayout->addStretch(1);

    auto* indices = new QGroupBox(QStringLiteral(" Kolumny w notowaniach indeksów "), this);
    indices->setObjectName(QStringLiteral("GroupBox2"));
    auto* indexLayout = new QVBoxLayout(indices);
    indexLayout->setSpacing(3);
    for (int c = 0; c < MainSettings::IndexColumns; ++c) {
        IndexBoxes[c] = box(indices, QString::fromLatin1(IndexBoxNames[c]),
                            MainSettings::IndexColumnNames()[c]);
        indexLayout->addWidget(IndexBoxes[c]);
    }

    auto* commission = new QGroupBox(QStringLiteral(" Prowizje maklerskie "), this);
    commission->setObjectName(QStringLiteral("GroupBox3"));
    auto* commissionLayout = new QFormLayout(commission);
    Edit1 = new QLineEdit(commission);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(20);
    Edit2 = new QLineEdit(commission);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(20);
    for (QLineEdit* e : {Edit1, Edit2})
        e->setFixedWidth(80);
    commissionLayout->addRow(QStringLiteral("Wysokość prowizji [%]"), Edit1);
    commissionLayout->addRow(QStringLiteral("Minimalna wartość prowizji [zł]"), Edit2);

    auto* other = new QGroupBox(QStringLiteral(" Inne "), this);
    other->setObjectName(QStringLiteral("GroupBox4"));
    auto* otherLayout = new QVBoxLayout(other);
    auto* themeRow = new QHBoxLayout;
    auto* themeLabel = new QLabel(QStringLiteral("Schemat wyglądu"), other);
    CB_Theme = new QComboBox(other);
    CB_Theme->setObjectName(QStringLiteral("CB_Theme"));
    CB_Theme->addItems(setup::ThemeNames());
    themeLabel->setBuddy(CB_Theme);
    themeRow->addWidget(themeLabel);
    themeRow->addWidget(CB_Theme, 1);
    otherLayout->addLayout(themeRow);
    CheckBox30 = box(other, QStringLiteral("CheckBox30"),
                     QStringLiteral("Pokazuj porady dnia zawsze po uruchomieniu"));
    CheckBox31 = box(other, QStringLiteral("CheckBox31"),
                     QStringLiteral("Informuj o pojawieniu się nowej wersji programu"));
    CheckBox32 = box(other, QStringLiteral("CheckBox32"),
                     QStringLiteral("Automatycznie pobieraj aktualne notowania"));
    CheckBox1 = box(other, QStringLiteral("CheckBox1"),
                    QStringLiteral("Minimalizuj do ikony w obszarze powiadomień"));
    for (QCheckBox* b : {CheckBox30, CheckBox31, CheckBox32, CheckBox1})
        otherLayout->addWidget(b);
    SpeedButton1 = button(other, QStringLiteral("SpeedButton1"),
                          QStringLiteral("Przywróc domyślne ustawienia programu"));
    SpeedButton1->setFlat(true);
    // A flat button that reads as a link: it starts something drastic, not a setting.
    SpeedButton1->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 2px; color: palette(link); border: none; "
        "text-decoration: underline; }"));
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    otherLayout->addWidget(SpeedButton1);

    auto* left = new QVBoxLayout;
    left->addWidget(indices);
    left->addWidget(commission);
    left->addWidget(other);
    left->addStretch(1);
    auto* groups = new QHBoxLayout;
    groups->addLayout(left, 1);
    groups->addWidget(companies, 1);

    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("&Zamknij"));
    Button3 = button(this, QStringLiteral("Button3"), QStringLiteral("&Anuluj"));
    Button4 = button(this, QStringLiteral("Button4"), QStringLiteral("&Pomoc"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Button1, Button3, Button4})
        buttons->addWidget(b);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(groups, 1);
    outer->addLayout(buttons);
    // The window size is fixed at the layout's preferred size, but never smaller than 545 x 622.
    setFixedSize(sizeHint().expandedTo(QSize(545, 622)));

    for (QCheckBox* b : CompanyBoxes)
        connect(b, &QCheckBox::toggled, this, &TFormSetup::changed);
    for (QCheckBox* b : IndexBoxes)
        connect(b, &QCheckBox::toggled, this, &TFormSetup::changed);
    for (QCheckBox* b : {CheckBox30, CheckBox31, CheckBox32, CheckBox1})
        connect(b, &QCheckBox::toggled, this, &TFormSetup::changed);
    for (QLineEdit* e : {Edit1, Edit2})
        connect(e, &QLineEdit::textChanged, this, &TFormSetup::changed);
    // Besides marking a change, this sets theme so that Apply re-themes the program only when the
    // combo box was actually changed.
    connect(CB_Theme, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        theme = true;
        Change = true;
    });
    connect(Button1, &QPushButton::clicked, this, &TFormSetup::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button4, &QPushButton::clicked, this,
            [] { ui::OpenHelp(QStringLiteral("Ustawienia")); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TFormSetup::SpeedButton1Click);
}

void TFormSetup::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // Only shows started by the program reload the controls, so each opening discards edits left
    // from a cancelled one. Shows the window system sends on its own, such as restoring the
    // window, keep them.
    if (!event->spontaneous()) {
        ui::CentreOverOwner(this);
        LoadControls();
    }
}

// Shared by every check box and line edit; ignored while LoadControls is filling them.
void TFormSetup::changed() {
    if (!FLoading)
        Change = true;
}

void TFormSetup::LoadControls() {
    // FLoading must be set before any setChecked or setText, because those emit the signals
    // connected in the constructor.
    FLoading = true;
    const MainSettings& s = FState.Settings;
    theme = false;
    for (int c = 0; c < MainSettings::CompanyColumns; ++c)
        CompanyBoxes[c]->setChecked(setup::Shown(s.Column[c]));
    for (int c = 0; c < MainSettings::IndexColumns; ++c)
        IndexBoxes[c]->setChecked(setup::Shown(s.ColumnIndex[c]));
    // A stored theme index outside the combo box's range falls back to the first entry.
    CB_Theme->setCurrentIndex(s.Theme >= 0 && s.Theme < CB_Theme->count() ? s.Theme : 0);
    CheckBox30->setChecked(s.Hint);
    CheckBox31->setChecked(s.Update);
    CheckBox32->setChecked(s.AutoRefresh);
    CheckBox1->setChecked(s.ToTrayIcon);
    Edit1->setText(setup::FormatCommission(s.Tax));
    Edit2->setText(setup::FormatCommission(s.MinTax));
    Button1->setFocus();
    // Cleared last, so the dialog opens as unchanged even if a signal slipped through.
    Change = false;
    FLoading = false;
}

bool TFormSetup::Apply() {
    // Repaints are held back while many controls and settings change, and re-enabled before the
    // change notification.
    setUpdatesEnabled(false);
    MainSettings& s = FState.Settings;
    // Each column's new width comes from setup::WidthFor, given its current width, whether its box
    // is checked and the width to use when shown. Company columns each have their own shown width;
    // index columns share one.
    for (int c = 0; c < MainSettings::CompanyColumns; ++c)
        s.Column[c] = setup::WidthFor(s.Column[c], CompanyBoxes[c]->isChecked(),
                                      setup::CompanyWidthsWhenShown[c]);
    for (int c = 0; c < MainSettings::IndexColumns; ++c)
        s.ColumnIndex[c] = setup::WidthFor(s.ColumnIndex[c], IndexBoxes[c]->isChecked(),
                                           setup::IndexWidthWhenShown);
    s.Theme = CB_Theme->currentIndex();
    s.Hint = CheckBox30->isChecked();
    s.Update = CheckBox31->isChecked();
    s.AutoRefresh = CheckBox32->isChecked();
    s.ToTrayIcon = CheckBox1->isChecked();
    const std::optional<setup::Commission> commission =
        setup::ParseCommission(Edit1->text(), Edit2->text());
    // Tax, MinTax and Server are written, and Change cleared, only when both commission fields
    // parse. The other settings above are stored and announced either way.
    if (commission) {
        s.Tax = commission->tax;
        s.MinTax = commission->minTax;
        s.Server = 0;
        Change = false;
    }
    if (theme)
        themes::Apply(s.Theme);
    setUpdatesEnabled(true);
    FState.NotifySettingsChanged();
    // The error box comes after the notification, so the rest of the settings are already in
    // effect when it appears.
    if (!commission)
        platform::MessageBox(QStringLiteral("Wprowadzono niepoprawny format liczby!"),
                             platform::Icon::Error);
    return commission.has_value();
}

void TFormSetup::Button1Click() {
    // The user is asked only when something was edited. Answering No closes without writing
    // anything.
    if (Change && platform::MessageBox(QStringLiteral("Czy chcesz uwzględnić wprowadzone zmiany?"),
                                       platform::Icon::Question,
                                       platform::Buttons::YesNo) == platform::Answer::Yes)
        Apply();
    // The dialog closes with accept() whatever Apply returns.
    accept();
}

void TFormSetup::SpeedButton1Click() {
    if (!platform::ConfirmDestructive(
            QStringLiteral("Czy jesteś pewien, że chcesz przywrócić początkowe ustawienia "
                           "programu? Usunięte zostaną wszystkie informację o posiadanych "
                           "udziałach, portfelach oraz historia transakcji."),
            platform::Icon::Warning))
        return;
    // Resets the program state, then re-themes with the restored theme. LoadControls then shows
    // the restored values and clears Change, so closing afterwards does not offer to apply the old
    // control values.
    setup::RestoreInitialState(FState);
    themes::Apply(FState.Settings.Theme);
    LoadControls();
    platform::MessageBox(QStringLiteral("Przywrócono początkowe ustawienia programu."),
                         platform::Icon::Information);
}
