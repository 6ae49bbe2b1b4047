#pragma once

#include "platform/Ui.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <vector>

namespace testing_support {

// Records every message box and answers it from a queue (default: Ok / Yes as asked).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void answerNext(platform::Answer answer) { FQueue.push_back(answer); }
    const std::vector<platform::MessageRequest>& shown() const { return FShown; }
    QStringList texts() const;
    void clear() { FShown.clear(); }

private:
    std::vector<platform::MessageRequest> FShown;
    std::vector<platform::Answer> FQueue;
};

// Records every shell "open" (web pages, programs) instead of starting anything.
class OpenRecorder {
public:
    OpenRecorder();
    ~OpenRecorder();
    QStringList targets;
};

// Answers file dialogs with the given file name (empty: cancelled) and records the requests.
class FileAnswerer {
public:
    explicit FileAnswerer(QString fileName = {});
    ~FileAnswerer();
    QString fileName;
    std::vector<platform::FileRequest> requests;
};

// Fresh profile and data folders for one test (TARVELIO_PROFILE_DIR, TARVELIO_DATA_DIR).
class TempFolders {
public:
    TempFolders();
    ~TempFolders();
    QString profile() const { return FProfile.path(); }
    QString data() const { return FData.path(); }

private:
    QTemporaryDir FProfile;
    QTemporaryDir FData;
    QByteArray FOldProfile;
    QByteArray FOldData;
};

// Runs the number format of one locale for the lifetime of the object.
class LocaleScope {
public:
    explicit LocaleScope(const QString& name); // "pl_PL" (decimal comma), "en_US" (point)
    ~LocaleScope();

private:
    QString FOld;
};

// Reads a whole file (empty when missing).
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Preloads a library into a child process (LD_PRELOAD); under the address sanitizer the library
// then comes before the sanitizer's runtime, which the runtime is told to accept.
void Preload(QProcessEnvironment& env, const QString& library);

} // namespace testing_support
