#pragma once

#include "data/Backups.h"

#include <QString>

class ProgramState;

// The "&Plik" menu's two data-file commands: all portfolio data saved to one ".bt" file and
// loaded back from one.
namespace datafile {

// "&Zapis danych do pliku...": asks for a file name and writes the record files into it.
void ExportCommand(ProgramState& state);

// "&Odczyt danych z pliku...": asks for a file, reads and checks all of it, asks whether to
// replace the data (default "Nie"), replaces the three record files and loads the state again
// (reloaded()). A file that fails a check changes nothing.
void ImportCommand(ProgramState& state);

// "Przywróć kopię...": restores one copy as the import replaces the data: asks (default "Nie"),
// saves the current state as a copy first, replaces the files in one commit and loads the state
// again. A copy that does not read whole changes nothing. True when the copy was restored.
bool RestoreCommand(ProgramState& state, const backups::Copy& copy);

// At start, before the record files of folder are loaded: when they cannot be read whole and a
// copy that reads whole exists, says so and offers to restore the newest such copy (default
// "Nie"); the damaged files are kept in "kopie". True when a copy was restored.
bool OfferRestoreAtStart(const QString& folder);

} // namespace datafile
