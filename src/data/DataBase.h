#pragma once

#include "data/Records.h"

#include <QString>
#include <vector>

// The portfolio database: open purchase lots, transactions and portfolios, held in memory and
// written to three record files in the program's folder after every change and on destruction.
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

    // Loads the three record files from folder (the program's folder when empty).
    explicit TDataBase(QString folder = QString());
    ~TDataBase(); // writes the three files
    TDataBase(const TDataBase&) = delete;
    TDataBase& operator=(const TDataBase&) = delete;

    QString Buy(const QString& Name, const QString& Wallet, const QString& Index,
                const QString& DateTime, double Price, int NumberOf, double Investment, double Tax);
    QString Sale(const QString& ID, int NumberOf, double Price, double Tax);
    bool AddTransaction(const QString& CONSTRAINT, const QString& Name, const QString& Wallet,
                        const QString& Index, double Price, int NumberOf, double Investment,
                        double Tax);
    void DeleteBuy(const QString& ID);
    void Update(const QString& ID, const QString& Name1, const QString& Wallet1,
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
    void UpdateWallet(int Index, const QString& Name, double Capital);
    void DeleteWallet(int Index);
    TWallet GetWallet(int Index) const;

    void ResetData();

    // Transactions edited outside the operations above (history deletion marker, editing)
    // go through this one: sets the whole transaction at a position and saves.
    void SetTransaction(int Index, const TRecord& record);

    // Groups operations into one change of the record files: while a Batch lives the
    // operations change the tables only, and the three files are written once when the
    // outermost batch ends. ok() after commit() tells whether that write succeeded.
    class Batch {
    public:
        explicit Batch(TDataBase& db);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now (writing the files when it is the outermost); returns whether
        // every file was written.
        bool commit();

    private:
        TDataBase& FDb;
        bool FOpen = true;
    };

    const QString& folder() const { return FFolder; }
    QString path(const char* file) const;

    // Drops this instance's content without writing it on destruction: used when the record
    // files were replaced on disk (a data import) and a new instance is to read them.
    void Abandon() { FAbandoned = true; }

    // Whether the last save wrote all three files.
    bool lastSaveOk() const { return FLastSaveOk; }

    // The identifier a new record gets now: 14 digits of date and time and a sequence number.
    QString NewID();

private:
    void Load();
    void Save();
    void RemoveLot(int slot);

    QString FFolder;
    std::vector<RawRecord> Data;
    std::vector<RawRecord> DataTransaction;
    std::vector<RawWallet> DataWallet;
    int TransCount = 0;
    bool FLastSaveOk = true;
    bool FAbandoned = false;
    int FBatches = 0;      // open batches: saving waits for the last to end
    bool FPending = false; // a save is waiting for the batches to end
};
