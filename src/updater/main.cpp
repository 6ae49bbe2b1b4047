// aktualizacja: downloads the newest version of the program into its folder and starts it.
#include "updater/Manifest.h"
#include "updater/Program.h"

int main(int argc, char** argv) {
    return updater::RunUpdater(argc, argv, updater::BuildPublicKey());
}
