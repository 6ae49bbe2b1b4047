#pragma once

#include "data/Records.h"

#include <QDate>
#include <QString>
#include <vector>

// The portfolio database: open purchase lots, transactions and portfolios, held in memory and
// written to three record files in the program's folder after every change and on destruction,
// and the orders file (`zlecenia.dat`, see data/OrderFile.h) that is committed with them.
//
// Every change is one commit of all the files it changes, all or nothing: the new files are
// written beside the old ones and made durable, a small commit file is renamed into place (the
// moment the commit counts), then the new files are renamed over the old ones. Loading finishes
// a commit that was marked and discards one that was not, so a program killed at any moment
// leaves the three files in step. A Transaction makes several operations one commit (a trade:
// the lot and transaction with the portfolio's funds). When a commit cannot be written (a full
// disk) the tables return to what they were, the user is told, and the operation reports
// failure; the files stay as they were.
//
// A record file that is not a regular file, cannot be read or is far larger than its table is
// not read and never written: the user is told, the database starts without it and refuses
// changes, so the file is left as it is.
//
// Tables have a fixed capacity (501 lots, 10001 transactions, 101 portfolios). An operation that
// would add a record to a full table changes nothing, tells the user so and reports failure
// (empty identifier or false). Files holding more records than the capacity are loaded whole,
// so nothing on disk is lost; only new records are refused while a table is full.
class TDataBase {
public:
    static constexpr int MaxLots = 501;
    static constexpr int MaxTransactions = 10001;
    static constexpr int MaxWallets = 101;

    static constexpr const char* LotsFile = "inwestycje.dat";
    static constexpr const char* TransactionsFile = "transakcje.dat";
    static constexpr const char* WalletsFile = "portfele.dat";
    // Absent while there are no orders; its content is checked whole (orderfile::WellFormed).
    static constexpr const char* OrdersFile = "zlecenia.dat";
    // The commit mark: the list of files whose new versions (name + ".new") replace them.
    static constexpr const char* CommitFile = "tarvelio.commit";
    static constexpr const char* NewSuffix = ".new";

    // The largest record file that is read, by table (0 lots, 1 transactions, 2 portfolios).
    static qint64 MaxFileBytes(int table);

    // The message shown when a commit could not be written.
    static QString SaveFailedText();
    // The message shown when a change is refused because a record file was refused at load.
    static QString ReadOnlyText();

    // Operations made while a Transaction lives are committed together by Commit(). Without
    // Commit() the tables return to what they were when it began and nothing is written.
    // Nested transactions join the outermost one. Use one per user action:
    //     TDataBase::Transaction t(db);
    //     if (db.Buy(...).isEmpty()) return;  // refused, nothing changed
    //     db.UpdateWallet(...);
    //     if (!t.Commit()) return;            // not written; the user has been told
    class Transaction {
    public:
        explicit Transaction(TDataBase& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Writes every change made since the outermost transaction began; false when that
        // failed (the tables are then as they were before it and the user has been told).
        // An inner transaction's Commit() leaves the writing to the outermost one.
        bool Commit();

    private:
        void Restore(); // the tables as they were when the outermost transaction began

        TDataBase& FDb;
        bool FOuter;
        bool FDone = false;   // committed (or joined to the outermost transaction)
        bool FFailed = false; // the commit failed and was undone
    };

    // Loads the three record files from folder (the program's folder when empty). Read only, it
    // changes nothing in the folder: no unfinished commit is finished or tidied (a running
    // copy may be in the middle of one), a marked one is read as committed, and nothing is
    // ever written. A refused record file is reported in one message box, except read only,
    // where the caller reports refusedText().
    enum class Mode { ReadWrite, ReadOnly };
    explicit TDataBase(QString folder = QString(), Mode mode = Mode::ReadWrite);
    ~TDataBase(); // writes the three files
    TDataBase(const TDataBase&) = delete;
    TDataBase& operator=(const TDataBase&) = delete;

    QString Buy(const QString& Name, const QString& Wallet, const QString& Index,
                const QString& DateTime, double Price, int NumberOf, double Investment, double Tax);
    QString Sale(const QString& ID, int NumberOf, double Price, double Tax);
    bool AddTransaction(const QString& CONSTRAINT, const QString& Name, const QString& Wallet,
                        const QString& Index, double Price, int NumberOf, double Investment,
                        double Tax);
    bool DeleteBuy(const QString& ID);
    bool Update(const QString& ID, const QString& Name1, const QString& Wallet1,
                const QString& Index1, const QString& DateTime1, double Price1, int NumberOf1,
                double Investment1, double Tax1);

    TRecord Get(int Index) const;
    TRecord GetTransaction(int Index) const;
    TRecord GetByID(const QString& ID) const;
    TRecord GetTransactionByID(const QString& ID) const;
    int GetCount() const { return static_cast<int>(Data.size()); }
    int GetTransactionCount() const { return static_cast<int>(DataTransaction.size()); }
    int GetWalletCount() const { return static_cast<int>(DataWallet.size()); }

    bool AddWallet(const QString& Name, double Capital);
    bool UpdateWallet(int Index, const QString& Name, double Capital);
    bool DeleteWallet(int Index);
    TWallet GetWallet(int Index) const;

    bool ResetData();

    // Replaces all three tables with record-file content (whole records, as a data import
    // brings them) in one commit: the files then hold either all of it or what they held.
    // False when it was not written (the tables are as they were; the user has been told).
    bool ReplaceTables(const QByteArray& lots, const QByteArray& transactions,
                       const QByteArray& wallets, const QByteArray& orders = {});

    // The orders file's content (empty: no orders). Orders are read and changed through
    // trade/Orders.h; SetOrders joins the transaction in progress like every other change, so an
    // order executed with its trade is one commit. False when the bytes are no orders file.
    const QByteArray& OrdersBytes() const { return FOrders; }
    bool SetOrders(const QByteArray& bytes);

    // Transactions edited outside the operations above (history deletion marker, editing)
    // go through this one: sets the whole transaction at a position and saves.
    bool SetTransaction(int Index, const TRecord& record);

    // A Transaction that commits when it ends: while a Batch lives the operations change the
    // tables only, and the files are written in one commit when the outermost batch ends (or
    // at commit()). When that fails the tables return to what they were and the user is told.
    class Batch {
    public:
        explicit Batch(TDataBase& db);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now (writing the files when it is the outermost); returns whether
        // they were written.
        bool commit();

    private:
        Transaction FTransaction;
    };

    const QString& folder() const { return FFolder; }
    QString path(const char* file) const;

    // Drops this instance's content without writing it on destruction: used when the record
    // files were replaced on disk (a data import) and a new instance is to read them.
    void Abandon() { FAbandoned = true; }

    // Copies the record files into "kopie" before the first change of each day (see Backups.h).
    // A copy that fails does not stop the change; it is said once in the status bar.
    void setDailyBackup(bool on) { FDailyBackup = on; }

    // Whether the last save wrote all three files.
    bool lastSaveOk() const { return FLastSaveOk; }
    // Whether nothing is written: a record file was refused at load, the files were changed by
    // another program, or the database was opened read only.
    bool readOnly() const { return FReadOnly; }
    // Why record files were refused at load (one message naming each); empty when none was.
    const QString& refusedText() const { return FRefusedText; }
    // The folder this session's records were saved to because another program had changed
    // the record files since they were read (empty when that has not happened). From then on
    // the record files are not written.
    const QString& conflictFolder() const { return FConflictFolder; }
    bool conflict() const { return FConflict; }
    // The message shown when a save found the record files changed by another program (folder:
    // where this session's records went, empty when they could not be saved there).
    static QString ConflictText(const QString& folder);

    // The identifier a new record gets now: 14 digits of date and time and a sequence number.
    QString NewID();

private:
    enum Table { Lots = 1, Transactions = 2, Wallets = 4, Orders = 8, AllTables = 15 };
    static constexpr int FileCount = 4;

    void Load(Mode mode);
    void Recover(); // finishes or discards a commit a killed program left
    // change: a user's change (not the closing write of what is there already).
    bool WriteCommit(int tables, bool remove, bool change);
    void BackupOnceADay();
    void RemoveLot(int slot);
    // What each record file was when this instance last read or wrote it; a commit over files
    // another program replaced since would throw that program's records away.
    struct FileStamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp Stamp(const char* file) const;
    void TakeStamps();
    bool FilesChanged();
    QByteArray tableBytes(int table) const; // 0 lots, 1 transactions, 2 wallets, 3 orders
    // A table as last committed: as the transaction in progress began, else as it is.
    QByteArray committedBytes(int table) const;
    // Saves the tables as last committed (without the refused operation) into a new folder
    // beside the record files; false when that failed.
    bool SaveBeside();

    QString FFolder;
    std::vector<RawRecord> Data;
    std::vector<RawRecord> DataTransaction;
    std::vector<RawWallet> DataWallet;
    QByteArray FOrders;
    int TransCount = 0;
    bool FLastSaveOk = true;
    bool FAbandoned = false;
    bool FReadOnly = false;
    QString FRefusedText;
    FileStamp FStamps[FileCount];
    QString FConflictFolder;
    bool FConflict = false;
    bool FDailyBackup = false;
    QDate FBackupDay; // the day the files were last checked for a copy
    // The transaction in progress: its depth, the tables it changed, and the tables as they
    // were when it began.
    int FDepth = 0;
    int FDirty = 0;
    bool FRemove = false; // the files are to be removed (ResetData)
    struct Snapshot {
        std::vector<RawRecord> lots, transactions;
        std::vector<RawWallet> wallets;
        QByteArray orders;
    } FBefore;
};
