#pragma once

#include <QByteArrayView>

// The parsers that read outside data, each run on arbitrary bytes with the properties that must
// hold for any input checked. Used by the libFuzzer targets and by the test that replays the
// kept corpus. Each returns false when a property does not hold (a bug).
namespace fuzz {

// A quote answer: byte 0 picks the decimal separator and the number format, the rest is the
// answer (UTF-8 or Windows-1250). feed::Normalise, feed::ToFloat on every line, and the typed
// company and index rows.
bool QuoteAnswer(QByteArrayView data);

// The three record files ("|TRV|" between their contents), loaded into the database, traded on
// and saved back.
bool RecordFiles(QByteArrayView data);

// A tarvset.ini, loaded, written to and loaded again.
bool SettingsFile(QByteArrayView data);

// A chart answer: byte 0 picks the decimal separator, the encoding and the kind (a period
// answer or an intraday one), the rest is the answer. The store, its scale and the read-outs.
bool ChartAnswer(QByteArrayView data);

// An archive answer: byte 0 picks the decimal separator, the number format, the encoding and
// the list kind; the rest is the answer, normalised and made into rows.
bool ArchiveAnswer(QByteArrayView data);

// The NBP directory and a table file ("|NBP|" between them); byte 0 picks the day looked up.
bool NbpTable(QByteArrayView data);

// A ".bt" exchange file: byte 0 says whether the rest is the file or three record contents
// ("|TRV|" between them) to pack; a file that checks is imported over record files and loaded.
bool ExchangeFile(QByteArrayView data);

// A sequence of portfolio operations (purchases, sales, edits, deletions, portfolio changes,
// data-file export and import), each byte a choice, applied to the database and to a model of
// what each portfolio's bank statement says: every portfolio's funds must equal the model's.
bool LedgerOperations(QByteArrayView data);

} // namespace fuzz
