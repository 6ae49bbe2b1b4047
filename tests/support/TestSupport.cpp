/*
 * Test doubles that take over the platform's message box, shell open and file dialog hooks, plus
 * scopes that point the profile and data folders at temporary directories and switch the default
 * locale. Each recorder installs a lambda capturing this in its constructor and installs an empty
 * responder in its destructor, so it must outlive any code that can show a dialog. Recorders of
 * one kind do not stack: destroying any of them leaves no responder installed. The scopes save the
 * previous environment values or locale on construction and put them back on destruction.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace testing_support {

MessageRecorder::MessageRecorder() {
    platform::setMessageResponder([this](const platform::MessageRequest& request) {
        FShown.push_back(request);
        // Queued answers are used first, oldest first. Once the queue is empty, YesNo and
        // YesNoCancel boxes get Yes and every other box gets Ok.
        if (!FQueue.empty()) {
            const platform::Answer answer = FQueue.front();
            FQueue.erase(FQueue.begin());
            return answer;
        }
        switch (request.buttons) {
        case platform::Buttons::YesNo:
        case platform::Buttons::YesNoCancel:
            return platform::Answer::Yes;
        default:
            return platform::Answer::Ok;
        }
    });
}

MessageRecorder::~MessageRecorder() {
    platform::setMessageResponder({});
}

QStringList MessageRecorder::texts() const {
    QStringList all;
    for (const auto& m : FShown)
        all << m.text;
    return all;
}

OpenRecorder::OpenRecorder() {
    platform::setOpenResponder([this](const QString& target, const QStringList&) {
        targets << target;
        return true;
    });
}

OpenRecorder::~OpenRecorder() {
    platform::setOpenResponder({});
}

FileAnswerer::FileAnswerer(QString name) : fileName(std::move(name)) {
    platform::setFileResponder([this](const platform::FileRequest& request) {
        requests.push_back(request);
        platform::FileAnswer answer;
        // An empty name reports the dialog as cancelled, though the empty name is still returned
        // with it.
        answer.accepted = !fileName.isEmpty();
        answer.fileName = fileName;
        return answer;
    });
}

FileAnswerer::~FileAnswerer() {
    platform::setFileResponder({});
}

// The QTemporaryDir members are declared first, so they exist before the body points the variables
// at them. An unset variable is saved as empty bytes and is put back as an empty variable, not
// removed.
TempFolders::TempFolders()
    : FOldProfile(qgetenv("TARVELIO_PROFILE_DIR")), FOldData(qgetenv("TARVELIO_DATA_DIR")) {
    qputenv("TARVELIO_PROFILE_DIR", FProfile.path().toUtf8());
    qputenv("TARVELIO_DATA_DIR", FData.path().toUtf8());
}

TempFolders::~TempFolders() {
    qputenv("TARVELIO_PROFILE_DIR", FOldProfile);
    qputenv("TARVELIO_DATA_DIR", FOldData);
}

// QLocale() reads the current default, so the name saved here is the one the destructor
// reinstates.
LocaleScope::LocaleScope(const QString& name) : FOld(QLocale().name()) {
    QLocale::setDefault(QLocale(name));
}

LocaleScope::~LocaleScope() {
    QLocale::setDefault(QLocale(FOld));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// LD_PRELOAD is replaced, not extended. ASAN_OPTIONS keeps what it had, joined by a colon:
// "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0".
void Preload(QProcessEnvironment& env, const QString& library) {
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                   QStringLiteral("verify_asan_link_order=0"));
}

} // namespace testing_support
