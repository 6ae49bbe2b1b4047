/*
 * Builds the fixed 500x375 frameless splash window shown with a wait message. A picture covers the
 * whole window, with the title, version and wait labels placed over it at fixed positions, and the
 * window is centred on the primary screen.
 */
#include "app/Welcome.h"

#include "state/Version.h"
#include "ui/Pictures.h"

#include <QGuiApplication>
#include <QScreen>

TFormularzPowitalny::TFormularzPowitalny(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FormularzPowitalny"));
    setFixedSize(500, 375);
    // The picture is created first, so the labels added later as siblings stack above it, and
    // their transparent background lets it show through.
    auto* picture = new QLabel(this);
    picture->setPixmap(pictures::WelcomePicture(500, 375));
    picture->setGeometry(0, 0, 500, 375);

    Label1 = new QLabel(QStringLiteral("Brenvo Tarvelio"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(40);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label1->setGeometry(30, 40, 440, 60);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: #dde6f5; background: transparent;"));
    Label2->setGeometry(34, 100, 300, 22);
    Label2->setText(QStringLiteral("Wersja ") + GetVersion());

    Label3 = new QLabel(QStringLiteral("    Proszę czekać"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label3->setGeometry(20, 330, 300, 22);

    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormularzPowitalny::showEvent(QShowEvent* event) {
    // The version text is set again on every show, so it reflects GetVersion at that moment, not
    // only at construction.
    Label2->setText(QStringLiteral("Wersja ") + GetVersion());
    QWidget::showEvent(event);
}
