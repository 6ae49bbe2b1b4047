#pragma once

#include "trade/Commission.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

class TDataBase;
namespace trade {
struct EditOpening;
}

// The ledger rule checked against a model: every operation a user can make on portfolios is
// applied both to the real database and trading logic and to a model a few lines long, which
// keeps what a bank statement of each portfolio would say. After every step the funds of every
// portfolio must equal the model's to the grosz, none may be below zero, and each investment's
// shares and cost as the records rebuild them must be those the model bought.
namespace ledgermodel {

using commission::Grosze;

class Driver {
public:
    // Works on the record files of folder (empty at first) with the commission rule
    // (percent in hundredths: 39 is 0.39 %) and the minimum commission in grosze. One
    // portfolio "Portfel 1" with 50 000 zł exists at the start.
    Driver(const QString& folder, int ratePercentHundredths = 39, Grosze minimum = 300);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Runs operations chosen by the bytes until they run out or steps are made; returns the
    // first broken rule (empty: none). The steps taken are in log().
    QString Run(QByteArrayView choices, int steps);

    // The operations, each returning whether the real program accepted it (the model must
    // agree; a disagreement is recorded in failure()). Investments are numbered in the order
    // they were bought; prices are in grosze.
    bool Buy(const QString& wallet, int shares, Grosze price);
    bool Sell(int investment, int shares, Grosze price);
    // Deletes an investment through its purchase (sale < 0) or through one of its sales.
    bool Delete(int investment, int sale = -1);
    // A purchase: new price, count (ignored once sold from) and portfolio; through its lot
    // when fromLot and the lot is open, else through its purchase transaction.
    bool EditPurchase(int investment, Grosze price, int shares, const QString& wallet,
                      bool fromLot = false, QDate date = {});
    bool EditSale(int investment, int sale, Grosze price, const QString& wallet, QDate date = {});
    bool Rename(const QString& wallet, const QString& newName);
    bool SetFunds(const QString& wallet, Grosze funds);
    bool Create(const QString& wallet, Grosze funds);
    bool Liquidate(const QString& wallet);
    // Orders: a limit purchase into a portfolio, a limit sale of an investment's shares, a
    // cancellation (the k-th order placed), and one check of the orders at a price of every
    // company. The model holds back a purchase order's funds and a sale order's shares, and
    // executes an order at its limit when the price has reached it since it was placed.
    bool PlaceBuyOrder(const QString& wallet, int shares, Grosze limit);
    bool PlaceSellOrder(int investment, int shares, Grosze limit);
    bool CancelOrder(int order);
    void CheckOrders(Grosze price);
    bool Export();
    bool Import(); // the last export
    void Reload(); // a new database instance reads the record files

    // Checks every rule now; empty when all hold.
    QString Check();

    Grosze Funds(const QString& wallet) const; // the real funds, in grosze; -1 when no such
    TDataBase& db() { return *FDb; }
    const QString& failure() const { return FFailure; }
    const QStringList& log() const { return FLog; }
    // The purchase identifier of an investment.
    QString PurchaseId(int investment) const;
    QString SaleId(int investment, int sale) const;

private:
    struct Investment {
        QString wallet;
        QString id;
        QString company;
        Grosze price = 0;
        long long bought = 0;
        long long held = 0;
        Grosze cost = 0;
        std::vector<std::pair<QString, Grosze>> sales; // identifier, payout
        bool standing = true;
        Grosze Net() const;
    };
    struct Order {
        quint32 number = 0;
        bool buy = true;
        QString wallet; // purchases
        QString company;
        int investment = -1; // sales
        long long shares = 0;
        Grosze limit = 0;
        Grosze reserved = 0;
        Grosze low = 0, high = 0; // prices seen since placed
        bool active = true;
    };
    struct Model {
        std::map<QString, Grosze> funds;
        std::vector<Investment> investments;
        std::vector<Order> orders;
        Grosze Reserved(const QString& wallet, quint32 except = 0) const;
        long long ReservedShares(int investment, quint32 except = 0) const;
    };

    Grosze Commission(Grosze value) const;
    // Whether the model lets an edit change an investment's net from oldNet to newNet, moving it
    // to wallet; and the edit made through the program.
    bool EditFits(const Investment& inv, const QString& wallet, Grosze oldNet, Grosze newNet,
                  QDate date);
    bool ApplyEdit(const trade::EditOpening& opening, Grosze price, int shares,
                   const QString& wallet, QDate date);
    int WalletNumber(const QString& name) const;
    bool Agree(const QString& what, bool real, bool model);
    void Tick();
    bool Usable(int investment) const;

    QString FFolder;
    int FRate;
    Grosze FMinimum;
    std::unique_ptr<TDataBase> FDb;
    Model FModel;
    Model FExported;
    bool FHasExport = false;
    QString FFailure;
    QStringList FLog;
    int FClock = 0;
    int FNames = 0;
};

} // namespace ledgermodel
