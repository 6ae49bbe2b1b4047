/*
 * Keeps a settings file in memory as an ordered list of sections, each an ordered list of
 * key/value entries. load() fills the list once from the constructor, and save() writes it back
 * whole after every change. Public reads and writes take FMutex; findSection, find and save expect
 * it already held. Every change goes through put, EraseSection or DeleteKey into save. While a
 * Batch lives, save only sets a pending flag, and the last Batch to end does the one write. A file
 * refused at load sets FReadOnly, after which save records a failure instead of writing.
 */
#include "platform/IniFile.h"

#include "platform/Cp1250.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <QDir>
#include <QLocale>
#include <QStringDecoder>
#include <cmath>

namespace platform {
namespace {
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

IniFile::IniFile(QString fileName) : FFileName(std::move(fileName)) {
    load();
}

void IniFile::load() {
    // A Missing file leaves FSections empty and FReadOnly false, so the first write creates the
    // file.
    const ReadResult file = ReadRegularFile(FFileName, MaxFileSize);
    if (file.status == ReadStatus::Missing)
        return;
    if (file.status != ReadStatus::Ok) {
        // Not a settings file (a FIFO, a device, something huge): left alone, never written.
        FReadOnly = true;
        MessageBox(QStringLiteral("Plik ustawień %1 %2, więc nie został wczytany. Program używa "
                                  "ustawień domyślnych i nie zmieni tego pliku.")
                       .arg(QDir::toNativeSeparators(FFileName), ReadStatusText(file.status)),
                   Icon::Warning);
        return;
    }
    QByteArrayView bytes = file.bytes;
    // The UTF-8 byte order mark is dropped before decoding so it does not end up in the first
    // section name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // A file that is not UTF-8 was written on Windows: Windows-1250. It is saved as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString content = utf8(bytes);
    // One invalid UTF-8 sequence anywhere makes the whole file decode as Windows-1250.
    if (utf8.hasError())
        content = fromCp1250(bytes);
    // NUL bytes (padding some editors leave) are no part of any line.
    content.remove(QChar(u'\0'));
    Section* current = nullptr;
    // Splitting on '\n' alone also handles CRLF files, because trimmed() then removes the trailing
    // '\r'.
    for (QString line : content.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            for (Section& s : FSections)
                if (sameName(s.name, name))
                    current = &s;
            // A header repeated later in the file, in any case, reopens the earlier section, so
            // its keys merge into one section under the first spelling of the name.
            if (!current) {
                FSections.push_back({name, {}});
                // current is taken only after push_back, since growing the vector may move the
                // earlier sections.
                current = &FSections.back();
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines before the first header, lines without '=', and lines starting with '=' (an empty
        // key) are dropped.
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The value is not trimmed on its own: "key= x" stores " x", while trailing spaces are
        // already gone with the line trim.
        const QString value = line.mid(eq + 1);
        bool replaced = false;
        // A duplicate key overwrites the earlier value: "a=1" then "A=2" leaves one entry spelled
        // "a" with value "2".
        for (Entry& e : current->entries)
            if (sameName(e.key, key)) {
                e.value = value;
                replaced = true;
            }
        if (!replaced)
            current->entries.push_back({key, value});
    }
}

IniFile::Batch::Batch(IniFile& ini) : FIni(ini) {
    QMutexLocker lock(&FIni.FMutex);
    // Batches nest by counting; while any is open, save() only sets FPending.
    ++FIni.FBatches;
}

IniFile::Batch::~Batch() {
    QMutexLocker lock(&FIni.FMutex);
    // The last Batch to end does the deferred save under the mutex that save() expects held; if
    // nothing was written meanwhile, no file is written.
    if (--FIni.FBatches == 0 && FIni.FPending)
        FIni.save();
}

// Runs with FMutex held, from put, EraseSection, DeleteKey or the last Batch destructor.
void IniFile::save() {
    if (FBatches > 0) {
        FPending = true;
        return;
    }
    FPending = false;
    // A file refused at load is never written over; the refusal shows as a failed save through
    // lastSaveOk().
    if (FReadOnly) {
        FLastSaveOk = false;
        return;
    }
    // The whole file is rebuilt from memory as UTF-8 without a byte order mark, with a blank line
    // after each section. Comments and blank lines of the loaded file are not kept, since load()
    // skipped them.
    QByteArray out;
    for (const Section& s : FSections) {
        out += '[' + s.name.toUtf8() + "]\n";
        for (const Entry& e : s.entries)
            out += e.key.toUtf8() + '=' + e.value.toUtf8() + '\n';
        out += '\n';
    }
    FLastSaveOk = WriteFileAtomically(FFileName, out);
}

bool IniFile::lastSaveOk() const {
    QMutexLocker lock(&FMutex);
    return FLastSaveOk;
}

// The caller holds FMutex; returns the first section whose name matches in any case, or null.
const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& s : FSections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Entry* IniFile::find(const QString& section, const QString& key) const {
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (sameName(e.key, key))
                return &e;
    return nullptr;
}

void IniFile::put(const QString& section, const QString& key, const QString& value) {
    QMutexLocker lock(&FMutex);
    // The const_cast only undoes findSection's const; the section itself lives in the non-const
    // FSections. New sections and keys go at the end, so file order is the order of first writes.
    Section* target = const_cast<Section*>(findSection(section));
    if (!target) {
        FSections.push_back({section, {}});
        target = &FSections.back();
    }
    Entry* entry = nullptr;
    for (Entry& e : target->entries)
        if (sameName(e.key, key))
            entry = &e;
    if (entry)
        entry->value = value;
    else
        target->entries.push_back({key, value});
    save();
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    QMutexLocker lock(&FMutex);
    const Entry* e = find(section, key);
    return e ? e->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // A missing key reads as an empty string, which fails toInt and gives def, as does "12abc";
    // spaces around the number are ignored.
    const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    bool ok = false;
    const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
    // Any nonzero integer reads as true ("2", "-1"); words such as "true" do not convert and give
    // def.
    return ok ? value != 0 : def;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const {
    QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    // The user's format first, then the other separator; "nan" and "inf" are no settings.
    bool ok = false;
    // With a comma-decimal user format, "0,25" converts here, while "0.25" fails and is read by
    // the C locale below.
    double value = ParseNumber(text, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        // Commas become dots, so the C locale also reads "0,25" when the user's format uses '.'.
        value = c.toDouble(text.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        ok = ok && std::isfinite(value);
    }
    return ok ? value : def;
}

QString IniFile::formatFloat(double value) {
    QLocale user;
    user.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits in 'g' form and no group separators, so ParseNumber in ReadFloat
    // reads the text back in the same format.
    return user.toString(value, 'g', 15);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QString clean = value;
    // Each entry must fit on one line; a value containing a line break would otherwise be split at
    // load, with its tail read as a separate line.
    clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    put(section, key, clean);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    put(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    // "1" and "0" are the integers ReadBool reads back.
    put(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value) {
    put(section, key, formatFloat(value));
}

bool IniFile::SectionExists(const QString& section) const {
    QMutexLocker lock(&FMutex);
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    QMutexLocker lock(&FMutex);
    return find(section, key) != nullptr;
}

QStringList IniFile::ReadSection(const QString& section) const {
    QMutexLocker lock(&FMutex);
    QStringList keys;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            keys << e.key;
    return keys;
}

std::vector<std::pair<QString, QString>> IniFile::ReadSectionValues(const QString& section) const {
    QMutexLocker lock(&FMutex);
    std::vector<std::pair<QString, QString>> values;
    if (const Section* s = findSection(section)) {
        values.reserve(s->entries.size());
        for (const Entry& e : s->entries)
            values.emplace_back(e.key, e.value);
    }
    return values;
}

void IniFile::EraseSection(const QString& section) {
    QMutexLocker lock(&FMutex);
    // Every section matching the name in any case is removed, and the file is saved even when
    // nothing matched.
    std::erase_if(FSections, [&](const Section& s) { return sameName(s.name, section); });
    save();
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    QMutexLocker lock(&FMutex);
    // The key is removed from every section matching the name in any case.
    for (Section& s : FSections)
        if (sameName(s.name, section))
            std::erase_if(s.entries, [&](const Entry& e) { return sameName(e.key, key); });
    save();
}

} // namespace platform
