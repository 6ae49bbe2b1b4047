/*
 * Builds the address that opens the help for a topic. Address uses the installed HTML page when
 * the host is the unnamed local server and that page exists; otherwise it builds a web URL that
 * carries the program version and the topic. LocalFolder finds the installed folder, and LocalPage
 * picks the topic's page or falls back to the table of contents. Topics is a fixed list kept apart
 * from this lookup.
 */
#include "state/Help.h"

#include "platform/Hosts.h"
#include "state/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace help {

// The list is built once, on the first call, and the same object is returned by reference each
// time after that.
const QStringList& Topics() {
    static const QStringList topics{QStringLiteral("SpisTresci"),    QStringLiteral("OknoGlowne"),
                                    QStringLiteral("Kupno"),         QStringLiteral("Sprzedaz"),
                                    QStringLiteral("Edycja"),        QStringLiteral("Portfel"),
                                    QStringLiteral("EdycjaPortfel"), QStringLiteral("Kalkulator"),
                                    QStringLiteral("Historia"),      QStringLiteral("PIT38"),
                                    QStringLiteral("Wyniki"),        QStringLiteral("Struktura"),
                                    QStringLiteral("Wykresy"),       QStringLiteral("Archiwum"),
                                    QStringLiteral("Alerty"),        QStringLiteral("NBP"),
                                    QStringLiteral("Ustawienia"),    QStringLiteral("Wydruk"),
                                    QStringLiteral("PlikDanych"),    QStringLiteral("Aktualizacja"),
                                    QStringLiteral("Prowizja"),      QStringLiteral("Pomoc")};
    return topics;
}

QString LocalFolder() {
    // When the variable is unset or empty, the folder is found relative to the executable's own
    // folder.
    QString folder = qEnvironmentVariable("TARVELIO_HELP_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() +
                 QStringLiteral("/../share/brenvo-tarvelio/pomoc");
    const QFileInfo info(folder);
    // cleanPath removes the "/.." step. A path that is missing or is not a folder gives an empty
    // string, which LocalPage reads as "no pages installed".
    return info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
}

QString LocalPage(const QString& topic) {
    // Accepts only 1 to 64 ASCII letters and digits, so a topic such as "../x" or "a.b" cannot
    // name a file outside the folder and gives an empty result.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9]{1,64}$"));
    const QString folder = LocalFolder();
    if (folder.isEmpty() || !word.match(topic).hasMatch())
        return {};
    // The topic's own page is tried first, then the table of contents. For example, "Nieznany"
    // with no such file falls back to SpisTresci.html if that file exists.
    for (const QString& name : {topic, QStringLiteral("SpisTresci")}) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".html");
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString Address(const QString& host, const QString& topic) {
    if (platform::IsUnnamedLocalHost(host)) {
        if (const QString page = LocalPage(topic); !page.isEmpty())
            return QUrl::fromLocalFile(page).toString();
    }
    return host + QStringLiteral("/pomoc.php?v=") + GetVersion() + QStringLiteral("&t=") + topic;
}

} // namespace help
