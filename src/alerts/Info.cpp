/*
 * Builds the non-modal notice window for one price alert from an alerts::Notice. The window shows
 * the formatted alert text in a bold label, the user's note in a read-only memo, and a check box
 * that decides whether the alert is removed. The constructor copies the notice fields, lays out
 * the widgets and fills them through ShowTexts. showEvent centres the window over its owner only
 * on the first show, and FormActivate refills the texts when the label no longer matches. done
 * emits closed once, with the company and the check box state, however the window is closed.
 */
#include "alerts/Info.h"

#include "trade/TradeUi.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The notice's fields are copied into members, so the window keeps its texts no matter what
// happens to the notice it was built from. FKomunikat is the formatted alert text that ShowTexts
// writes into the label and that FormActivate compares against.
TFormInfo::TFormInfo(const alerts::Notice& notice, QWidget* parent)
    : TFormBase(parent), FSpolka(notice.company), FUwagi(notice.info), FMin(notice.min),
      FMax(notice.max), FKurs(notice.price), FKomunikat(alerts::NoticeText(notice)) {
    setObjectName(QStringLiteral("FormInfo"));
    setWindowTitle(QStringLiteral("Brenvo Tarvelio"));
    setModal(false);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    // A fixed width of 260 with word wrap makes a long alert text wrap onto more lines instead of
    // widening the window. ShowTexts still gives the whole dialog a width of at least 380.
    Label1->setFixedWidth(260);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text: a company name or note containing '<' is shown as it is, not read as rich text.
    Label1->setTextFormat(Qt::PlainText);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(pictures::ToolIcon(pictures::Tool::Alert).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setTabChangesFocus(true);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 225));
    palette.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(palette);
    CheckBox1 = new QCheckBox(QStringLiteral("Usuń alert po zamknięciu okna"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Checked by default: closing the notice removes the alert unless the user unchecks this box
    // first.
    CheckBox1->setChecked(true);
    Button1 = trade::DialogButton(this, QStringLiteral("Button1"), QStringLiteral("&Zamknij"));
    Button1->setAutoDefault(true);
    Button1->setDefault(true);
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Pomoc"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    // Stretch factor 1: the memo takes the spare height of the text column.
    texts->addWidget(Memo1, 1);
    top->addLayout(texts, 1);
    top->addWidget(Image1, 0, Qt::AlignTop);
    outer->addLayout(top, 1);
    outer->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    outer->addLayout(buttons);

    // accept ends in done, so the Zamknij button emits closed like any other way of closing.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this,
            [] { trade::OpenHelp(QStringLiteral("Alerty")); });
    ShowTexts();
}

void TFormInfo::ShowTexts() {
    Label1->setText(FKomunikat);
    Memo1->setPlainText(FUwagi);
    // A note of only spaces or line breaks counts as none. The memo is then hidden and the window
    // is 140 pixels high instead of 250.
    const bool note = !FUwagi.trimmed().isEmpty();
    Memo1->setVisible(note);
    // sizeHint is read after the texts are set, so a long label can widen the window beyond 380.
    const int width = std::max(380, sizeHint().width());
    setFixedSize(width, note ? 250 : 140);
}

void TFormInfo::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // Centred only on the first show, so a window the user has moved is not moved back when it is
    // shown again.
    if (!FCentred) {
        FCentred = true;
        ui::CentreOverOwner(this);
    }
    // Focus goes to Zamknij on every show, so Enter (the default button) closes the notice.
    Button1->setFocus();
}

void TFormInfo::FormActivate() {
    // The label is compared first, so an activation with unchanged texts does not resize the
    // window again.
    if (Label1->text() != FKomunikat)
        ShowTexts();
}

void TFormInfo::done(int result) {
    // Closing by the button, Escape or the window's frame ends the notice the same way.
    if (!FClosed) {
        // The flag is set before emitting, so a second call to done emits nothing: the owner gets
        // a single closed signal per notice.
        FClosed = true;
        emit closed(FSpolka, CheckBox1->isChecked());
    }
    TFormBase::done(result);
}
