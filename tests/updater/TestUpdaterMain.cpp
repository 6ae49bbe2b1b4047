// aktualizacja-testowa: the updater as it is built, for tests that run it as a process (and
// kill it). Only the test build has it; it is never installed. It trusts the key the test gives
// in TARVELIO_TEST_UPDATE_PUBLIC_KEY, and writes its message boxes (answered "Nie") and the
// programs and pages it would start to the error output instead of showing or starting them.
#include "updater/Boxes.h"
#include "updater/Program.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    updater::setBoxResponder([](const updater::BoxRequest& request) {
        std::fprintf(stderr, "okno: %s\n", qPrintable(request.text));
        return false;
    });
    updater::setOpener([](const QString& target, const QStringList&, const QString&) {
        std::fprintf(stderr, "uruchomienie: %s\n", qPrintable(target));
        return true;
    });
    return updater::RunUpdater(argc, argv, qgetenv("TARVELIO_TEST_UPDATE_PUBLIC_KEY"));
}
