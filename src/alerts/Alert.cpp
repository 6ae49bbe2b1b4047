/*
 * Builds the alert dialog inside the frame from trade::DialogFrame. It reads the company's stored
 * alert to decide between adding and changing one, and runs alerts::ConfirmEnabled after every
 * edit to decide whether the confirm button is enabled. Enter in a threshold edit moves the focus
 * to the confirm button instead of confirming. Button1Click passes both threshold texts, the note
 * and the price given at construction to alerts::Define, and the dialog is accepted only when that
 * write succeeds. It is centred over its owner on the first show only.
 */
#include "alerts/Alert.h"

#include "alerts/AlertRules.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "trade/TradeUi.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TFormAlert::TFormAlert(ProgramState& state, const QString& company, double currentPrice,
                       QWidget* parent)
    : TFormBase(parent), FState(state), FCompany(company), FPrice(currentPrice) {
    setObjectName(QStringLiteral("FormAlert"));
    setWindowTitle(company);

    Button1 = trade::DialogButton(this, QStringLiteral("Button1"), QStringLiteral("&Dodaj"));
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Anuluj"));
    Button3 = trade::DialogButton(this, QStringLiteral("Button3"), QStringLiteral("&Pomoc"));
    // Enter on the focused confirm button presses it; Enter in an edit only moves the focus.
    Button1->setAutoDefault(true);
    // The button stays disabled until Change finds thresholds that ConfirmEnabled accepts.
    Button1->setEnabled(false);
    QGridLayout* grid =
        trade::DialogFrame(this, QStringLiteral(" Dodawanie alertu "),
                           pictures::ToolIcon(pictures::Tool::Alert), Button1, Button2, Button3);
    // The group box is found by name in the frame DialogFrame built; its title changes when an
    // existing alert is edited.
    GroupBox1 = findChild<QGroupBox*>(QStringLiteral("GroupBox1"));

    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setWordWrap(false);
        return l;
    };
    E_Min = new QLineEdit(this);
    E_Min->setObjectName(QStringLiteral("E_Min"));
    // Stored thresholds are cut with left() to this same length before setText, so a longer stored
    // value loads as its first MaxThresholdLength characters.
    E_Min->setMaxLength(alerts::MaxThresholdLength);
    E_Max = new QLineEdit(this);
    E_Max->setObjectName(QStringLiteral("E_Max"));
    E_Max->setMaxLength(alerts::MaxThresholdLength);
    M_Info = new QPlainTextEdit(this);
    M_Info->setObjectName(QStringLiteral("M_Info"));
    // With this set, Tab leaves the note instead of typing a tab into it.
    M_Info->setTabChangesFocus(true);
    M_Info->setFixedHeight(80);
    grid->addWidget(
        label(QStringLiteral("Ostrzegaj gdy kurs spółki spadnie poniżej wartości [zł]")), 0, 0);
    grid->addWidget(E_Min, 0, 1);
    grid->addWidget(
        label(QStringLiteral("Ostrzegaj gdy kurs spółki wzrośnie powyżej wartości [zł]")), 1, 0);
    grid->addWidget(E_Max, 1, 1);
    grid->addWidget(label(QStringLiteral("Dodatkowa własna informacja")), 2, 0, 1, 2);
    grid->addWidget(M_Info, 3, 0, 1, 2);
    // The price the thresholds are set against.
    auto* current = label(
        FPrice > 0 ? QStringLiteral("Bieżący kurs spółki: %1 zł").arg(platform::FormatFixed(FPrice))
                   : QStringLiteral("Bieżący kurs spółki: brak notowania"));
    current->setObjectName(QStringLiteral("L_Kurs"));
    grid->addWidget(current, 4, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 100);

    const alerts::Alert stored = alerts::Read(state.Configuration(), company);
    if (stored.active) {
        Nowy = false;
        Button1->setText(QStringLiteral("&Zmień"));
        GroupBox1->setTitle(QStringLiteral(" Modyfikacja alertu "));
    }
    for (QLineEdit* edit : {E_Min, E_Max}) {
        // The edits are connected before the stored texts are set below, so loading an existing
        // alert runs Change and can enable the confirm button.
        connect(edit, &QLineEdit::textChanged, this, &TFormAlert::Change);
        edit->installEventFilter(this);
    }
    connect(M_Info, &QPlainTextEdit::textChanged, this, &TFormAlert::Change);
    if (stored.active) {
        E_Min->setText(stored.min.left(alerts::MaxThresholdLength));
        E_Max->setText(stored.max.left(alerts::MaxThresholdLength));
        M_Info->setPlainText(stored.info);
    }
    connect(Button1, &QPushButton::clicked, this, &TFormAlert::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this,
            [] { trade::OpenHelp(QStringLiteral("Alerty")); });
    trade::FixSize(this);
}

void TFormAlert::Change() {
    // The button's current enabled state is passed in along with both texts.
    Button1->setEnabled(alerts::ConfirmEnabled(E_Min->text(), E_Max->text(), Button1->isEnabled()));
}

bool TFormAlert::eventFilter(QObject* watched, QEvent* event) {
    // Only the two threshold edits are filtered; in the note, Enter still starts a new line.
    if ((watched == E_Min || watched == E_Max) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1->setFocus();
            // Returning true consumes the key, so the dialog's default-button handling never sees
            // it.
            return true;
        }
    }
    return TFormBase::eventFilter(watched, event);
}

void TFormAlert::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // FCentred keeps a later show from moving the dialog back over its owner.
    if (!FCentred) {
        FCentred = true;
        ui::CentreOverOwner(this);
    }
}

void TFormAlert::FormActivate() {
    // When changing an alert that can already be confirmed, focus goes to the confirm button so
    // Enter saves it. Otherwise focus goes to E_Min, unless one of the fields already has it.
    if (!Nowy && Button1->isEnabled())
        Button1->setFocus();
    else if (!E_Min->hasFocus() && !E_Max->hasFocus() && !M_Info->hasFocus())
        E_Min->setFocus(); // the first field, ready to type
}

void TFormAlert::Button1Click() {
    // Button1Click is public, so this guard also covers a direct call while the button is
    // disabled.
    if (!Button1->isEnabled())
        return;
    // Without loaded state there is no configuration to write, so the dialog is rejected.
    if (!FState.loaded())
        return reject();
    // If saving fails, the dialog stays open with its values so the user can try again or cancel.
    if (!alerts::Define(FState.Configuration(), FCompany, E_Min->text(), E_Max->text(), FPrice,
                        M_Info->toPlainText())) {
        platform::MessageBox(QStringLiteral("Nie można zapisać alertu w pliku ustawień."),
                             platform::Icon::Error);
        return;
    }
    accept();
}
