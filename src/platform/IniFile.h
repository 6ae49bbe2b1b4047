#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace platform {

// A settings file of "[Section]" lines and "key=value" lines, UTF-8. Section and key names
// compare without regard to case. A missing key, or one whose value does not convert, reads
// as the caller's default. Every write is saved to disk at once and atomically, so a failed
// save keeps the previous file whole. Safe to use from several threads.
//
// A file that is not valid UTF-8 is read as Windows-1250 (written on Windows) and saved as
// UTF-8. Anything that is not a regular file of at most MaxFileSize bytes is not read: the user
// is told, every key reads as its default, and the file is never written over.
class IniFile {
public:
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    explicit IniFile(QString fileName);

    const QString& fileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // Floats are stored in the user's number format; a value in the other format
    // ("0.25" where the user writes "0,25") is read too.
    double ReadFloat(const QString& section, const QString& key, double def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // the keys, in file order
    // Every key of a section with its value, in file order, read in one pass.
    std::vector<std::pair<QString, QString>> ReadSectionValues(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Whether the last save succeeded (a read-only folder, a full disk, a refused file...).
    bool lastSaveOk() const;
    // Whether the file was refused at load, so that nothing is written over it.
    bool readOnly() const { return FReadOnly; }

    static QString formatFloat(double value);

    // Writes made while a Batch lives are saved once, when it ends (one atomic write for a
    // window's whole layout instead of one per key).
    class Batch {
    public:
        explicit Batch(IniFile& ini);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        IniFile& FIni;
    };

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    void load();
    void save();
    const Section* findSection(const QString& name) const;
    const Entry* find(const QString& section, const QString& key) const;
    void put(const QString& section, const QString& key, const QString& value);

    QString FFileName;
    std::vector<Section> FSections;
    bool FLastSaveOk = true;
    bool FReadOnly = false;
    int FBatches = 0;      // open batches: saving waits for the last to end
    bool FPending = false; // a write is waiting for the batches to end
    mutable QMutex FMutex;
};

} // namespace platform
