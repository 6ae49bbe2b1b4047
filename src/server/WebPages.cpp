/*
 * Builds the small Polish web pages as Reply values. HelpTopics is the one table of topic words
 * and titles: HomePage lists it, HelpTopicTitle searches it, and HelpPage uses it to choose
 * between the installed manual page from HelpFile and a generated fallback. Generated pages pass
 * through Page, which fills a shared HTML frame and encodes it in windows-1250. Help files come
 * from Qt resources under :/pomoc/ and are sent as UTF-8 text or images.
 */
#include "server/WebPages.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <array>
#include <utility>

namespace market {
namespace {

// The array order is the home page's list order. Each word is also a file name: a known topic w is
// served from :/pomoc/w.html.
constexpr std::array<std::pair<const char*, const char*>, 22> HelpTopics{{
    {"SpisTresci", "Spis treści"},
    {"OknoGlowne", "Okno główne i widoki"},
    {"Kupno", "Kupno akcji"},
    {"Sprzedaz", "Sprzedaż akcji"},
    {"Edycja", "Edycja transakcji"},
    {"Portfel", "Tworzenie nowego portfela"},
    {"EdycjaPortfel", "Edycja portfela"},
    {"Kalkulator", "Kalkulator potencjalnych zysków"},
    {"Historia", "Historia transakcji"},
    {"PIT38", "Rozliczenie roczne PIT-38"},
    {"Wyniki", "Wyniki portfela"},
    {"Struktura", "Struktura portfela"},
    {"Wykresy", "Wykresy notowań"},
    {"Archiwum", "Notowania archiwalne"},
    {"Alerty", "Alerty cenowe"},
    {"NBP", "Kursy walut NBP"},
    {"Ustawienia", "Ustawienia programu"},
    {"Wydruk", "Wydruk i eksport"},
    {"PlikDanych", "Zapis i odczyt danych"},
    {"Aktualizacja", "Aktualizacja programu"},
    {"Prowizja", "Prowizja i podatek Belki"},
    {"Pomoc", "O programie"},
}};

// Decodes the bytes of a request value as UTF-8.
QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The title is escaped and appears both in <title> and <h1>. The body is inserted as raw HTML, so
// callers escape anything they put in it.
Reply Page(const QString& title, const QString& body) {
    const QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n"
                       "<meta charset=\"windows-1250\">\n<title>%1</title>\n</head>\n"
                       "<body>\n<h1>%1</h1>\n%2\n<p><a href=\"/\">Strona główna</a></p>\n"
                       "</body>\n</html>\n")
            .arg(title.toHtmlEscaped(), body);
    Reply reply;
    reply.contentType = HtmlText;
    // Encoded in windows-1250 to match the charset the page's meta tag declares.
    QStringEncoder encoder("windows-1250");
    reply.body = encoder.encode(html);
    return reply;
}

} // namespace

// Linear search with an exact, case-sensitive match. An unknown or empty topic gives an empty
// title.
QString HelpTopicTitle(const QString& topic) {
    for (const auto& [word, title] : HelpTopics)
        if (topic == QLatin1String(word))
            return QString::fromUtf8(title);
    return {};
}

Reply HomePage() {
    QString topics;
    for (const auto& [word, title] : HelpTopics)
        topics += QStringLiteral("<li><a href=\"/pomoc.php?t=%1\">%2</a></li>\n")
                      .arg(QLatin1String(word), QString::fromUtf8(title));
    return Page(QStringLiteral("Brenvo Tarvelio"),
                QStringLiteral("<p>Program do nauki inwestowania na Giełdzie Papierów "
                               "Wartościowych w Warszawie za wirtualne pieniądze.</p>\n"
                               "<p>Ten serwer działa na Twoim komputerze i podaje symulowane "
                               "notowania spółek i indeksów.</p>\n<h2>Pomoc</h2>\n<ul>\n") +
                    topics + QStringLiteral("</ul>"));
}

Reply HelpFile(const std::string& name) {
    // Allows an optional "obrazki/" prefix, a name that starts alphanumeric and has at most 64
    // characters, and one of four extensions. No other slash or dot is allowed, so "../x.html"
    // fails while "obrazki/x.svg" passes.
    static const QRegularExpression safe(
        QStringLiteral("^(obrazki/)?[A-Za-z0-9][A-Za-z0-9_-]{0,63}\\.(html|css|svg|png)$"));
    const QString file = Text(name);
    Reply reply;
    QFile page(QStringLiteral(":/pomoc/") + file);
    // The name is checked before the resource is opened. A refused or missing file gives 404 with
    // an empty body.
    if (!safe.match(file).hasMatch() || !page.open(QIODevice::ReadOnly)) {
        reply.status = 404;
        reply.contentType = HtmlText;
        return reply;
    }
    reply.body = page.readAll();
    // The type follows the extension. The pattern allows only four extensions, so the last branch
    // is always .png.
    if (file.endsWith(QLatin1String(".html")))
        reply.contentType = "text/html; charset=utf-8";
    else if (file.endsWith(QLatin1String(".css")))
        reply.contentType = "text/css; charset=utf-8";
    else if (file.endsWith(QLatin1String(".svg")))
        reply.contentType = "image/svg+xml";
    else
        reply.contentType = "image/png";
    return reply;
}

// The topic is cut to 64 characters and the version to 32 before any use.
Reply HelpPage(const Params& params) {
    QString topic;
    QString version;
    if (const auto found = params.find("t"); found != params.end())
        topic = Text(found->second).left(64);
    if (const auto found = params.find("v"); found != params.end())
        version = Text(found->second).left(32);
    QString title = HelpTopicTitle(topic);
    QString body;
    if (title.isEmpty()) {
        body =
            topic.isEmpty()
                ? QStringLiteral("<p>Nie podano tematu pomocy.</p>")
                : QStringLiteral("<p>Nie znaleziono tematu „%1”.</p>").arg(topic.toHtmlEscaped());
        title = QStringLiteral("Pomoc");
    } else {
        // The page of the manual, as it is installed with the program.
        Reply page = HelpFile(topic.toStdString() + ".html");
        // The manual page is returned as installed, without the version line.
        if (page.status == 200)
            return page;
        body = QStringLiteral("<p>Temat: %1.</p>").arg(title.toHtmlEscaped());
        title = QStringLiteral("Pomoc – ") + title;
    }
    // The version line is added only to generated pages, escaped like the topic.
    if (!version.isEmpty())
        body += QStringLiteral("\n<p>Wersja programu: %1</p>").arg(version.toHtmlEscaped());
    return Page(title, body);
}

// Kind "5" gives the bug-report title; any other kind gives the suggestion title. Both have the
// same body.
Reply ContactPage(const std::string& kind) {
    const bool bug = kind == "5";
    return Page(bug ? QStringLiteral("Zgłoś błąd") : QStringLiteral("Zasugeruj nową opcję"),
                QStringLiteral("<p>Ten serwer działa bez połączenia z Internetem i nie przyjmuje "
                               "zgłoszeń.</p>"));
}

Reply VersionsPage() {
    return Page(QStringLiteral("Historia zmian w programie"),
                QStringLiteral("<p>Wersja 5.8.2015 – wersja bieżąca.</p>"));
}

} // namespace market
