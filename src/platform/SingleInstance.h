#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace platform {

// One running copy of the program per data folder: a lock file in the folder (which a copy
// that crashed does not leave stuck: a lock whose process is gone is taken over) and a local
// socket through which a second start wakes the first.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder for this process; false when another running copy has it.
    bool acquire();
    // Asks the copy that has the folder to come to the front; false when it did not answer.
    bool wakeOther();

signals:
    // Another start asked this copy to come to the front.
    void woken();

private:
    QString FServerName;
    QLockFile FLock;
    std::unique_ptr<QLocalServer> FServer;
};

} // namespace platform
