#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// Notices on the desktop through its notification service (org.freedesktop.Notifications on the
// session bus), with the program's icon and a "Pokaż" action that brings the main window to the
// front. Without such a service nothing is sent and the caller falls back to the tray balloon.
class TDesktopNotice : public QObject {
    Q_OBJECT
public:
    explicit TDesktopNotice(QWidget* mainWindow);

    // Sends a notice; false when no notification service answers (then nothing was shown).
    bool Show(const QString& text);

    static QString ServiceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString ShowAction() { return QStringLiteral("pokaz"); }

signals:
    // "Pokaż" was chosen on one of this program's notices (after the window was raised).
    void shownWindow();

private slots:
    void ActionInvoked(uint id, const QString& action);

private:
    QPointer<QWidget> FMainWindow;
    QList<uint> FSent; // identifiers of this program's notices
    bool FConnected = false;
};
