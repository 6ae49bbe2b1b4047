#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <string>

// Every entry below a folder, to compare a folder before and after: files with their
// permissions and bytes (the SHA-256 of the bytes for files over 4 KiB), folders, links.
inline std::map<std::string, std::string> Snapshot(const QString& folder) {
    std::map<std::string, std::string> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        std::string& entry = entries[root.relativeFilePath(info.filePath()).toStdString()];
        if (info.isSymLink()) {
            entry = "link:" + info.symLinkTarget().toStdString();
            continue;
        }
        if (info.isDir()) {
            entry = "folder";
            continue;
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            entry = "(unreadable)";
            continue;
        }
        QByteArray content;
        if (file.size() <= 4096) {
            content = file.readAll();
        } else {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&file);
            content = "sha256:" + hash.result().toHex();
        }
        entry = QByteArray::number(int(info.permissions()), 16).toStdString() + ':' +
                content.toStdString();
    }
    return entries;
}
