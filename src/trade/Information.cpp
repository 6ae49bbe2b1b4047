/*
 * Corrects one recorded purchase or sale through a dialog. The constructor builds the widgets into
 * the grid that trade::DialogFrame returns. FillFields then loads the record through
 * trade::OpenEdit into FOpening, which every later step reads: exec refuses to show the dialog
 * when FOpening is not ok, and ButtonClick passes FOpening with the typed values to
 * trade::ApplyEdit. The change and changeDate flags are set by the field signals and cleared after
 * filling, so only user edits count. Picking a day in the calendar can start an asynchronous
 * closing-price request whose answer overwrites the price field.
 */
#include "trade/Information.h"

#include "feed/Feed.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "trade/TradeEntry.h"
#include "trade/TradeUi.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

// The state is held by reference and must outlive the dialog. The target is copied into FTarget.
TFormInformation::TFormInformation(ProgramState& state, const trade::EditTarget& target,
                                   QWidget* parent)
    : TFormBase(parent), FState(state), FTarget(target) {
    setObjectName(QStringLiteral("FormInformation"));
    DateTimePicker = new QDateEdit(this);
    DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker->setToolTip(
        QStringLiteral("Kliknij aby otworzyć kalendarz i wybrać date archiwalnego notowania"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    ComboBox = new QComboBox(this);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    Button = trade::DialogButton(this, QStringLiteral("Button"), QStringLiteral("&Zmień"));
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Anuluj"));
    Button1 = trade::DialogButton(this, QStringLiteral("Button1"), QStringLiteral("&Pomoc"));

    QGridLayout* grid = trade::DialogFrame(this, QStringLiteral(" Edycja parametrów zakupu "),
                                           pictures::ToolIcon(pictures::Tool::EditTransaction),
                                           Button, Button2, Button1);
    // DialogFrame creates the group box, so it is found by name. FillFields sets its title, so a
    // child of that name must exist.
    GroupBox1 = findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    Label2 = new QLabel(QStringLiteral("Kurs kupna [zł]"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(new QLabel(QStringLiteral("Data transakcji"), this), 0, 0);
    grid->addWidget(DateTimePicker, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ilość akcji"), this), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nazwa portfela"), this), 3, 0);
    grid->addWidget(ComboBox, 3, 1);
    // Tab order follows the grid rows top to bottom, then the three buttons.
    setTabOrder(DateTimePicker, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, ComboBox);
    setTabOrder(ComboBox, Button);
    setTabOrder(Button, Button2);
    setTabOrder(Button2, Button1);
    trade::FixSize(this);

    // Filling runs before the signals below are connected, so the values set here do not mark the
    // form as changed or enable the save button.
    FillFields();

    // The price, share and portfolio fields share one handler, which revalidates the whole form on
    // any edit.
    connect(Edit1, &QLineEdit::textChanged, this, &TFormInformation::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TFormInformation::Edit1Change);
    connect(ComboBox, &QComboBox::currentIndexChanged, this, &TFormInformation::Edit1Change);
    // A date change goes to its own handler, which also records that the date was touched;
    // ApplyEdit receives this as dateChanged.
    connect(DateTimePicker, &QDateEdit::dateChanged, this, &TFormInformation::DateTimePickerChange);
    // Clicking a day in the calendar popup offers to fetch that day's closing price.
    connect(DateTimePicker->calendarWidget(), &QCalendarWidget::clicked, this,
            &TFormInformation::DateTimePickerCloseUp);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormInformation::EnterPressed);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFormInformation::EnterPressed);
    connect(Button, &QPushButton::clicked, this, &TFormInformation::ButtonClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this,
            [] { trade::OpenHelp(QStringLiteral("Edycja")); });
}

// The blockers stop clear, addItem and setDate from emitting while the fields are filled. If
// OpenEdit fails, the fields are still filled from its record, but exec never shows them.
void TFormInformation::FillFields() {
    FOpening = trade::OpenEdit(FState.DataBase(), FTarget);
    const QSignalBlocker blockPicker(DateTimePicker);
    const QSignalBlocker blockCombo(ComboBox);
    ComboBox->clear();
    // Only real portfolios: "Moje wszystkie inwestycje" is no place to book a trade.
    for (const ProgramState::WalletEntry& w : FState.Wallets())
        ComboBox->addItem(w.name, w.number);
    const TRecord& r = FOpening.record;
    setWindowTitle(r.Name);
    GroupBox1->setTitle(FOpening.sale ? QStringLiteral(" Edycja parametrów sprzedaży ")
                                      : QStringLiteral(" Edycja parametrów zakupu "));
    Label2->setText(FOpening.sale ? QStringLiteral("Kurs sprze.[zł]")
                                  : QStringLiteral("Kurs kupna [zł]"));
    Edit1->setText(trade::PriceText(r.Price));
    Edit2->setText(QString::number(FOpening.shares));
    // The share count stays read-only when the opening locks it.
    Edit2->setEnabled(!FOpening.countLocked);
    // An invalid date leaves the picker at its default.
    if (FOpening.when.isValid())
        DateTimePicker->setDate(FOpening.when.date());
    // Capping the picker at today keeps future days out of the calendar. ApplyEdit can still
    // report FutureDate.
    DateTimePicker->setMaximumDate(platform::Now().date());
    // findData gives -1 when the record's portfolio is not listed. That leaves nothing selected,
    // and Edit1Change then keeps the save button disabled.
    ComboBox->setCurrentIndex(ComboBox->findData(FOpening.wallet));
    // The button stays off until an edit makes the form valid, and focus starts on the cancel
    // button.
    change = false;
    changeDate = false;
    Button->setEnabled(false);
    Button2->setFocus();
}

// A refused opening shows its message and returns Rejected without the dialog ever appearing.
int TFormInformation::exec() {
    if (!FOpening.ok) {
        platform::MessageBox(FOpening.message);
        return Rejected;
    }
    ui::CentreOverOwner(this);
    return TFormBase::exec();
}

// change is set even when the input is invalid. The button is enabled only when both the price and
// the share count parse and a portfolio is selected.
void TFormInformation::Edit1Change() {
    change = true;
    const bool valid = trade::ParseTypedPrice(Edit1->text()) && trade::ParseShares(Edit2->text());
    Button->setEnabled(valid && ComboBox->currentIndex() >= 0);
}

void TFormInformation::DateTimePickerChange() {
    changeDate = true;
    Edit1Change();
}

// Enter in either text field saves only when the button would allow it.
void TFormInformation::EnterPressed() {
    if (Button->isEnabled())
        ButtonClick();
}

// Nothing happens until a field was edited and the opening succeeded. The user must then confirm
// before anything is written.
void TFormInformation::ButtonClick() {
    if (!change || !FOpening.ok)
        return;
    if (platform::MessageBox(trade::SaveQuestionText, platform::Icon::Question,
                             platform::Buttons::YesNo, windowTitle()) != platform::Answer::Yes)
        return;
    trade::EditInput input;
    input.date = DateTimePicker->date();
    input.dateChanged = changeDate;
    input.priceText = Edit1->text();
    input.sharesText = Edit2->text();
    input.wallet = ComboBox->currentData().toInt();
    // ApplyEdit recomputes and writes. A format error closes the dialog as rejected. Missing funds
    // or a future date show a message and keep the dialog open for correction, and NoWallet keeps
    // it open silently. SaveFailed shows its error but then continues to the notification and
    // accept, exactly as Applied does.
    const trade::EditOutcome outcome =
        trade::ApplyEdit(FState.DataBase(), FOpening, input, FState.Tax(), FState.MinTax());
    using Status = trade::EditOutcome::Status;
    switch (outcome.status) {
    case Status::FormatError:
        platform::MessageBox(trade::FormatErrorText, platform::Icon::Error);
        reject();
        return;
    case Status::NoFunds:
        platform::MessageBox(trade::NoFundsText);
        return;
    case Status::NoWallet:
        return;
    case Status::FutureDate:
        platform::MessageBox(trade::FutureDateText);
        return;
    case Status::SaveFailed:
        platform::MessageBox(trade::SaveFailedText(), platform::Icon::Error);
        break;
    case Status::Applied:
        break;
    }
    // Only when the target is a lot does the chosen portfolio become the current one.
    if (FTarget.kind == trade::EditTarget::Kind::Lot)
        FState.ChooseWallet(input.wallet);
    FState.NotifyDataChanged();
    accept();
}

// Declining the offer returns focus to the price field without a request.
void TFormInformation::DateTimePickerCloseUp() {
    if (platform::MessageBox(trade::ClosingQuestionText, platform::Icon::Question,
                             platform::Buttons::YesNo) != platform::Answer::Yes) {
        Edit1->setFocus();
        return;
    }
    FetchClosingPrice();
}

void TFormInformation::FetchClosingPrice() {
    // Cancelling first means only the latest request's answer can fill the field.
    FCall.cancel(); // a second request replaces the first
    // The separator is copied when the request starts, so a later settings change does not affect
    // how this answer is read.
    const QChar separator = FState.Separator;
    FCall = feed::GetAsync(
        trade::ClosingPriceUrl(FOpening.record.Name, DateTimePicker->date()), this,
        [this, separator](const feed::FetchResult& result) {
            // Both a failed request and an answer that yields no price line end in the same error
            // message. Focus returns to the price field either way.
            const std::optional<QString> line =
                result.ok ? trade::ClosingPriceLine(result.text, separator) : std::nullopt;
            if (line)
                Edit1->setText(*line);
            else
                platform::MessageBox(trade::ClosingFailedText, platform::Icon::Error);
            Edit1->setFocus();
        });
}
