#pragma once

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

} // namespace datafile
