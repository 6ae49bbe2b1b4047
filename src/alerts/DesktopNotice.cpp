/*
 * Sends desktop notifications over the session D-Bus to the freedesktop notification service, each
 * with a "Pokaż" action. When that action is invoked on one of its own notifications, it brings
 * the main window to the front and emits shownWindow. Show returns false when the bus or service
 * is missing or the call fails, so the caller can choose another way to tell the user. The IDs of
 * the latest notifications are kept to match incoming ActionInvoked signals.
 */
#include "alerts/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace {
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int CallTimeoutMs = 1000; // a hung service must not hold the window
constexpr int ShownMs = 30000;
constexpr int KeptIds = 50;
} // namespace

TDesktopNotice::TDesktopNotice(QWidget* mainWindow) : QObject(mainWindow), FMainWindow(mainWindow) {
    setObjectName(QStringLiteral("DesktopNotice"));
}

bool TDesktopNotice::Show(const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(ServiceName()).value())
        return false;
    if (!FConnected)
        FConnected =
            bus.connect(ServiceName(), Path, ServiceName(), QStringLiteral("ActionInvoked"), this,
                        SLOT(ActionInvoked(uint, QString)));
    QDBusInterface service(ServiceName(), Path, ServiceName(), bus);
    service.setTimeout(CallTimeoutMs);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tarvelio"));
    // Notify arguments: application name, replaces-id 0 for a new notice, icon, summary, body,
    // action key/label pairs, hints, expiry in milliseconds.
    const QDBusReply<uint> reply =
        service.call(QStringLiteral("Notify"), QStringLiteral("Brenvo Tarvelio"), uint(0),
                     QStringLiteral("tarvelio"), QStringLiteral("Brenvo Tarvelio"), text,
                     QStringList{ShowAction(), QStringLiteral("Pokaż")}, hints, ShownMs);
    if (!reply.isValid())
        return false;
    FSent << reply.value();
    // The oldest IDs go first, so actions on very old notices are ignored.
    while (FSent.size() > KeptIds)
        FSent.removeFirst();
    return true;
}

void TDesktopNotice::ActionInvoked(uint id, const QString& action) {
    // The signal reaches every listener on the bus, so notices of other programs are filtered out
    // by their ID.
    if (action != ShowAction() || !FSent.contains(id) || !FMainWindow)
        return;
    FMainWindow->showNormal();
    FMainWindow->raise();
    FMainWindow->activateWindow();
    emit shownWindow();
}
