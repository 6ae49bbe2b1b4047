#include "ui/About.h"

#include "state/Version.h"
#include "ui/Dialogs.h"
#include "ui/Help.h"
#include "ui/Pictures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The band at the top: the picture, the product name over it and the icon at its right.
QPixmap band(int width, int height) {
    // The picture is made at the band's size and then painted over in place.
    QPixmap pixmap = pictures::WelcomePicture(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(27);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text area starts 16 pixels in and stops 80 pixels short of the right edge to leave room
    // for the icon; at width 400 it spans x 16 to 336.
    p.drawText(QRect(16, 0, width - 80, height), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Brenvo Tarvelio"));
    const int icon = 48;
    // The icon sits 14 pixels from the right edge and is centred vertically: at 400 by 75, it is
    // drawn at x 338 and y (75 − 48) / 2 = 13.
    p.drawPixmap(width - icon - 14, (height - icon) / 2, pictures::ProgramPicture(icon));
    return pixmap;
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent) : TFormBase(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Brenvo Tarvelio"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // The band is drawn at exactly the label's fixed size, so it is shown without scaling.
    picture->setPixmap(band(400, 75));
    picture->setFixedSize(400, 75);

    Label1 = new QLabel(QStringLiteral("Wersja ") + GetVersion(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight);

    auto* maker = new QLabel(QStringLiteral("Producent: Brenvo\n"
                                            "Brenvo Tarvelio – gra giełdowa na wirtualnych "
                                            "pieniądzach"),
                             this);
    maker->setObjectName(QStringLiteral("Label2"));
    auto* warning =
        new QLabel(QStringLiteral("Ostrzeżenie: ten program komputerowy jest chroniony prawem "
                                  "autorskim. Kopiowanie lub rozpowszechnianie programu albo "
                                  "jakiejkolwiek jego części bez zgody producenta jest "
                                  "niezgodne z prawem i podlega karze."),
                   this);
    warning->setObjectName(QStringLiteral("Label3"));
    // Wrapping lets the long warning break into lines within the dialog's 400-pixel width.
    warning->setWordWrap(true);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    Button = new QPushButton(QStringLiteral("&Ok"), this);
    Button->setObjectName(QStringLiteral("Button"));
    // As the default button, "&Ok" is clicked by Enter; "&Pomoc" has auto-default off so it never
    // takes that role.
    Button->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("&Pomoc"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(12, 4, 12, 0);
    text->addWidget(Label1);
    text->addWidget(maker);
    text->addSpacing(6);
    text->addWidget(warning);
    text->addStretch(1);
    text->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 10);
    buttons->addWidget(Button);
    buttons->addStretch(1);
    buttons->addWidget(Button1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(picture);
    outer->addLayout(text, 1);
    outer->addLayout(buttons);
    // The width stays at 400 to match the band; the height is 273 pixels or the size hint's
    // height, whichever is larger.
    setFixedSize(QSize(400, std::max(273, sizeHint().height())));

    connect(Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, [] { ui::OpenHelp(QStringLiteral("Pomoc")); });
}

void TFormAbout::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    if (!event->spontaneous()) {
        ui::CentreOverOwner(this);
        // Focus goes to "&Ok" so that Enter or Space closes the box at once.
        Button->setFocus();
    }
}
