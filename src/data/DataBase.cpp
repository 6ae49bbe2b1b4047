#include "data/DataBase.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFile>
#include <cstring>

namespace {

template <typename Raw> void loadTable(const QString& path, std::vector<Raw>& table) {
    table.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const qsizetype count = bytes.size() / qsizetype(sizeof(Raw));
    table.resize(count);
    for (qsizetype i = 0; i < count; ++i)
        std::memcpy(table[i].data(), bytes.constData() + i * sizeof(Raw), sizeof(Raw));
}

template <typename Raw> bool saveTable(const QString& path, const std::vector<Raw>& table) {
    const QByteArray bytes(reinterpret_cast<const char*>(table.data()),
                           qsizetype(table.size() * sizeof(Raw)));
    return platform::WriteFileAtomically(path, bytes);
}

bool refuseWhenFull(std::size_t count, int capacity, const QString& what) {
    if (count < std::size_t(capacity))
        return false;
    platform::MessageBox(
        QStringLiteral("Osiągnięto największą możliwą liczbę %1 (%2). Operacja nie została "
                       "wykonana.")
            .arg(what)
            .arg(capacity - 1),
        platform::Icon::Error);
    return true;
}

QString nowText() {
    return platform::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Copies the fields a lot is made of (everything but CONSTRAINT) from one slot to another.
void copyLotFields(RawRecord& to, const RawRecord& from) {
    using namespace records;
    for (Field f : {ID, Name, Index, Wallet, DateTime})
        std::memcpy(to.data() + f.offset, from.data() + f.offset, f.size);
    for (int offset : {Price, Investment, Tax})
        std::memcpy(to.data() + offset, from.data() + offset, 8);
    std::memcpy(to.data() + NumberOf, from.data() + NumberOf, 4);
}

} // namespace

TDataBase::TDataBase(QString folder)
    : FFolder(folder.isEmpty() ? platform::ProgramDir() : std::move(folder)) {
    Load();
}

TDataBase::~TDataBase() {
    if (!FAbandoned)
        Save();
}

QString TDataBase::path(const char* file) const {
    return QDir(FFolder).filePath(QString::fromLatin1(file));
}

void TDataBase::Load() {
    TransCount = 0;
    loadTable(path(LotsFile), Data);
    loadTable(path(TransactionsFile), DataTransaction);
    loadTable(path(WalletsFile), DataWallet);
}

void TDataBase::Save() {
    if (FBatches > 0) {
        FPending = true;
        return;
    }
    bool ok = saveTable(path(LotsFile), Data);
    ok = saveTable(path(TransactionsFile), DataTransaction) && ok;
    ok = saveTable(path(WalletsFile), DataWallet) && ok;
    FLastSaveOk = ok;
}

QString TDataBase::NewID() {
    ++TransCount;
    return platform::Now().toString(QStringLiteral("yyyyMMddhhmmss")) +
           QStringLiteral("%1").arg(TransCount % 100, 2, 10, QLatin1Char('0'));
}

QString TDataBase::Buy(const QString& Name, const QString& Wallet, const QString& Index,
                       const QString& DateTime, double Price, int NumberOf, double Investment,
                       double Tax) {
    if (refuseWhenFull(Data.size(), MaxLots, QStringLiteral("otwartych pozycji")) ||
        refuseWhenFull(DataTransaction.size(), MaxTransactions, QStringLiteral("transakcji")))
        return {};
    TRecord record;
    record.ID = NewID();
    record.Name = Name;
    record.Wallet = Wallet;
    record.Index = Index;
    record.DateTime = DateTime;
    record.Price = Price;
    record.NumberOf = NumberOf;
    record.Investment = Investment;
    record.Tax = Tax;
    RawRecord raw{};
    records::encode(raw, record);
    Data.push_back(raw);
    DataTransaction.push_back(raw);
    Save();
    return record.ID;
}

void TDataBase::RemoveLot(int slot) {
    const int last = GetCount() - 1;
    if (slot != last)
        copyLotFields(Data[slot], Data[last]);
    Data.pop_back();
}

QString TDataBase::Sale(const QString& ID, int NumberOf, double Price, double Tax) {
    int slot = -1;
    for (int i = 0; i < GetCount() && slot < 0; ++i)
        if (records::readString(Data[i].data(), records::ID) == ID)
            slot = i;
    if (slot < 0)
        return {};
    if (refuseWhenFull(DataTransaction.size(), MaxTransactions, QStringLiteral("transakcji")))
        return {};
    const TRecord lot = records::decode(Data[slot]);
    TRecord sale;
    sale.ID = NewID();
    sale.CONSTRAINT = lot.ID;
    sale.Name = lot.Name;
    sale.Wallet = lot.Wallet;
    sale.Index = lot.Index;
    sale.DateTime = nowText();
    sale.Price = Price;
    sale.NumberOf = -NumberOf;
    sale.Investment = Tax - Price * NumberOf;
    sale.Tax = Tax;
    RawRecord raw{};
    records::encode(raw, sale);
    DataTransaction.push_back(raw);
    RemoveLot(slot);
    Save();
    return sale.ID;
}

bool TDataBase::AddTransaction(const QString& CONSTRAINT, const QString& Name,
                               const QString& Wallet, const QString& Index, double Price,
                               int NumberOf, double Investment, double Tax) {
    if (refuseWhenFull(DataTransaction.size(), MaxTransactions, QStringLiteral("transakcji")))
        return false;
    TRecord t;
    t.ID = NewID();
    t.CONSTRAINT = CONSTRAINT;
    t.Name = Name;
    t.Wallet = Wallet;
    t.Index = Index;
    t.DateTime = nowText();
    t.Price = Price;
    t.NumberOf = -NumberOf;
    t.Investment = -Investment;
    t.Tax = Tax;
    RawRecord raw{};
    records::encode(raw, t);
    DataTransaction.push_back(raw);
    Save();
    return true;
}

void TDataBase::DeleteBuy(const QString& ID) {
    for (int i = 0; i < GetCount(); ++i)
        if (records::readString(Data[i].data(), records::ID) == ID) {
            RemoveLot(i);
            Save();
            return;
        }
}

void TDataBase::Update(const QString& ID, const QString& Name1, const QString& Wallet1,
                       const QString& Index1, const QString& DateTime1, double Price1,
                       int NumberOf1, double Investment1, double Tax1) {
    namespace r = records;
    auto setTexts = [&](RawRecord& raw) {
        const std::pair<r::Field, const QString*> texts[] = {{r::Name, &Name1},
                                                             {r::Wallet, &Wallet1},
                                                             {r::Index, &Index1},
                                                             {r::DateTime, &DateTime1}};
        for (const auto& [field, value] : texts)
            if (!value->isEmpty())
                r::writeString(raw.data(), field, *value);
    };
    for (RawRecord& raw : Data)
        if (r::readString(raw.data(), r::ID) == ID) {
            setTexts(raw);
            if (Price1 > 0)
                r::writeDouble(raw.data(), r::Price, Price1);
            if (NumberOf1 > 0)
                r::writeInt(raw.data(), r::NumberOf, NumberOf1);
            if (Investment1 > 0)
                r::writeDouble(raw.data(), r::Investment, Investment1);
            if (Tax1 > 0)
                r::writeDouble(raw.data(), r::Tax, Tax1);
            break;
        }
    for (RawRecord& raw : DataTransaction)
        if (r::readString(raw.data(), r::ID) == ID) {
            setTexts(raw);
            if (Price1 != 0)
                r::writeDouble(raw.data(), r::Price, Price1);
            if (NumberOf1 != 0)
                r::writeInt(raw.data(), r::NumberOf, NumberOf1);
            if (Investment1 != 0)
                r::writeDouble(raw.data(), r::Investment, Investment1);
            if (Tax1 != 0)
                r::writeDouble(raw.data(), r::Tax, Tax1);
            break;
        }
    Save();
}

TRecord TDataBase::Get(int Index) const {
    return Index >= 0 && Index < GetCount() ? records::decode(Data[Index]) : TRecord{};
}

TRecord TDataBase::GetTransaction(int Index) const {
    return Index >= 0 && Index < GetTransactionCount() ? records::decode(DataTransaction[Index])
                                                       : TRecord{};
}

TRecord TDataBase::GetByID(const QString& ID) const {
    for (const RawRecord& raw : Data)
        if (records::readString(raw.data(), records::ID) == ID)
            return records::decode(raw);
    return Data.empty() ? TRecord{} : records::decode(Data[0]);
}

TRecord TDataBase::GetTransactionByID(const QString& ID) const {
    for (const RawRecord& raw : DataTransaction)
        if (records::readString(raw.data(), records::ID) == ID)
            return records::decode(raw);
    return DataTransaction.empty() ? TRecord{} : records::decode(DataTransaction[0]);
}

bool TDataBase::AddWallet(const QString& Name, double Capital) {
    if (refuseWhenFull(DataWallet.size(), MaxWallets, QStringLiteral("portfeli")))
        return false;
    RawWallet raw{};
    records::encode(raw, TWallet{Name, Capital, Capital});
    DataWallet.push_back(raw);
    Save();
    return true;
}

void TDataBase::UpdateWallet(int Index, const QString& Name, double Capital) {
    if (Index <= 0 || Index > GetWalletCount())
        return;
    RawWallet& raw = DataWallet[Index - 1];
    records::writeString(raw.data(), records::WalletName, Name);
    records::writeDouble(raw.data(), records::WalletCapital, Capital);
    Save();
}

void TDataBase::DeleteWallet(int Index) {
    if (Index <= 0 || Index > GetWalletCount())
        return;
    DataWallet[Index - 1] = DataWallet.back();
    DataWallet.pop_back();
    Save();
}

TWallet TDataBase::GetWallet(int Index) const {
    return Index >= 1 && Index <= GetWalletCount() ? records::decode(DataWallet[Index - 1])
                                                   : TWallet{};
}

void TDataBase::SetTransaction(int Index, const TRecord& record) {
    if (Index < 0 || Index >= GetTransactionCount())
        return;
    records::encode(DataTransaction[Index], record);
    Save();
}

TDataBase::Batch::Batch(TDataBase& db) : FDb(db) {
    ++FDb.FBatches;
}

TDataBase::Batch::~Batch() {
    commit();
}

bool TDataBase::Batch::commit() {
    if (FOpen) {
        FOpen = false;
        if (--FDb.FBatches == 0 && FDb.FPending) {
            FDb.FPending = false;
            FDb.Save();
        }
    }
    return FDb.FLastSaveOk;
}

void TDataBase::ResetData() {
    Data.clear();
    DataTransaction.clear();
    DataWallet.clear();
    for (const char* file : {LotsFile, TransactionsFile, WalletsFile})
        QFile::remove(path(file));
}
