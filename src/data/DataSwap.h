#pragma once

#include <QByteArray>
#include <QString>

// The data exchange file (".bt"): the three record files packed byte for byte behind a header
// of 20 bytes: the magic "KRBT" in UTF-16LE, then the sizes of the lots, transactions and
// portfolios files as little-endian 32-bit integers, then the three contents in that order.
// When there are orders, the orders file follows as a section of its own: "ZLEC", its size as a
// little-endian 32-bit integer and its content. A file without that section (every file made
// before orders existed) imports with no orders.
//
// Both directions work whole: the export builds the file in memory and writes it atomically;
// the import reads and checks the whole file before it touches any record file, then replaces
// the three files in one commit of the database, so that a failed write or a program killed
// meanwhile leaves either the old files or the new ones, never a mix.
class TDataSwap {
public:
    static constexpr int HeaderSize = 20;
    static const QByteArray Magic;

    // The content of the three record files.
    struct Content {
        QByteArray lots;
        QByteArray transactions;
        QByteArray wallets;
        QByteArray orders; // the orders file; empty: none
    };

    enum class Check {
        Ok,
        NotExchangeFile, // unreadable, or does not begin with the magic
        Damaged,         // sizes missing, negative, beyond the file, not whole records, over the
                         // tables' capacity, bytes after the last table, or an amount that is
                         // NaN or infinite
    };
    struct Unpacked {
        Check check = Check::NotExchangeFile;
        Content content;
    };

    enum class Written {
        Ok,
        Unchanged // not written (the user has been told why); every file is as it was
    };

    explicit TDataSwap(QString AFileName);
    const QString& fileName() const { return FFileName; }

    // Writes the exchange file from the record files in folder (the program's folder when
    // empty). False on any error: a missing or unreadable record file, one that an import would
    // refuse, an unwritable target. A failed export leaves no partial file behind.
    bool ExportData(const QString& folder = QString()) const;

    // Reads and checks the whole exchange file, then replaces the three record files in folder
    // (the program's folder when empty). False when the file failed a check or the record files
    // could not be written; they are then as they were.
    bool ImportData(const QString& folder = QString()) const;

    // The two steps of the import, for a caller that asks the user in between.
    // Reads and checks the exchange file; nothing is written.
    Unpacked Read() const;
    // Replaces the three record files in folder with checked content, as one commit. A record
    // file the database refuses to read (not a regular file, far too large) is not replaced.
    static Written Replace(const Content& content, const QString& folder = QString());

    // The bytes of an exchange file, and the check of such bytes.
    static QByteArray Pack(const Content& content);
    static Unpacked Unpack(const QByteArray& file);
    // Whether record-file content could come from the database: whole records, at most the
    // capacity of its table, every amount a finite number.
    static bool Plausible(const Content& content);

private:
    QString FFileName;
};
