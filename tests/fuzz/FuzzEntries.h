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

} // namespace fuzz
