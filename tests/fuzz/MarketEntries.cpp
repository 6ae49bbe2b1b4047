/*
 * Feeds arbitrary bytes to the Stooq importer as one daily file into an in-memory store. It fails
 * if any stored bar breaks the price checks, or if importing the same bytes a second time changes
 * the store's counts.
 */
#include "MarketEntries.h"

#include "server/MarketStore.h"
#include "server/StooqImport.h"

namespace fuzz {
namespace {

bool Sane(const market::Bar& b) {
    // Prices are in hundredths and must be positive and at most the store's bound; a bar whose low
    // equals its high passes.
    const auto price = [](qint64 p) { return p > 0 && double(p) <= market::MaxPriceHundredths; };
    return b.day.isValid() && price(b.open) && price(b.low) && price(b.high) && price(b.close) &&
           b.low <= b.open && b.low <= b.close && b.open <= b.high && b.close <= b.high &&
           b.volume >= 0;
}

} // namespace

bool StooqFile(QByteArrayView data) {
    QString error;
    const auto store = market::MarketStore::open(QStringLiteral(":memory:"), &error);
    if (!store)
        return false;
    const QByteArray bytes = data.toByteArray();
    market::StooqImporter importer(*store);
    importer.importText(QStringLiteral("data/daily/pl/wse stocks/kgh_d.txt"), bytes);
    const market::StoreCounts once = store->counts();
    for (const market::StoredInstrument& i : store->instruments()) {
        for (const market::Bar& b : store->daily(i.id, QDate(1900, 1, 1), QDate(2200, 12, 31)))
            if (!Sane(b))
                return false;
    }
    importer.importText(QStringLiteral("data/daily/pl/wse stocks/kgh_d.txt"), bytes);
    return store->counts() == once;
}

} // namespace fuzz
