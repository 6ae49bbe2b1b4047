/*
 * Finds out whether a newer program version exists and whether this copy may update itself.
 * CheckForUpdate fetches the update server's answer asynchronously and EvaluateUpdateAnswer turns
 * it into a question, whose wording comes from UpdateQuestionText. SelfUpdateOffer allows
 * self-update only for a copy that is not a system installation and that has a public key. The key
 * comes from BuildUpdateKey, and setBuildUpdateKey can replace the built-in value through shared
 * static state.
 */
#include "feed/UpdateCheck.h"

#include "feed/Feed.h"
#include "platform/Folders.h"
#include "platform/Hosts.h"
#include "updater/Version.h"

#include <QDir>
#include <QRegularExpression>

namespace feed {

namespace {

// A function-local static shared by BuildUpdateKey and setBuildUpdateKey; an empty optional means
// the built-in key is used.
std::optional<QByteArray>& TestUpdateKey() {
    static std::optional<QByteArray> key;
    return key;
}

} // namespace

QString UpdateCheckUrl() {
    return platform::UpdateHost() + QStringLiteral("/update/index.php?program=brenvo-tarvelio");
}

QString ChangeHistoryUrl() {
    return platform::WebHost() + QStringLiteral("/brenvo-tarvelio-wersje");
}

UpdateQuestion EvaluateUpdateAnswer(bool fetched, const QString& answer, const QString& ownVersion,
                                    UpdateTrigger trigger) {
    if (!fetched)
        return UpdateQuestion::None;
    const QStringList lines = answer.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.size() >= 2 && updater::CompareVersions(lines.at(1), ownVersion) > 0)
        return UpdateQuestion::Newer;
    // Only a check started from the menu asks even when no newer version exists; other triggers
    // stay silent.
    return trigger == UpdateTrigger::Menu ? UpdateQuestion::Anyway : UpdateQuestion::None;
}

platform::HttpCall CheckForUpdate(UpdateTrigger trigger, const QString& ownVersion,
                                  QObject* context, std::function<void(UpdateQuestion)> done) {
    // A failed fetch makes EvaluateUpdateAnswer return None, and the answer is capped at 64 KiB.
    return GetAsync(
        UpdateCheckUrl(), context,
        [trigger, ownVersion, done](const FetchResult& result) {
            done(EvaluateUpdateAnswer(result.ok, result.text, ownVersion, trigger));
        },
        64 * 1024);
}

QString UpdateQuestionText(UpdateQuestion question) {
    switch (question) {
    case UpdateQuestion::Newer:
        return QStringLiteral("Dostępna jest nowsza wersja programu.\n\r"
                              "Czy chcesz zaktualizować program?");
    case UpdateQuestion::Anyway:
        return QStringLiteral("Obecnie używasz najnowszej wersji programu.\n\r"
                              "Czy mimo to chcesz zaktualizować program?");
    case UpdateQuestion::None:
        break;
    }
    return {};
}

bool SelfUpdateOffered(const QString& programFolder) {
    return !platform::IsInstalledCopy(programFolder);
}

QByteArray BuildUpdateKey() {
    // A key set through setBuildUpdateKey takes precedence over the one compiled in.
    if (TestUpdateKey())
        return *TestUpdateKey();
    return QByteArrayLiteral(TARVELIO_UPDATE_PUBLIC_KEY);
}

void setBuildUpdateKey(std::optional<QByteArray> key) {
    TestUpdateKey() = std::move(key);
}

UpdateOffer SelfUpdateOffer(const QString& programFolder, const QByteArray& publicKey) {
    // The installed-copy check comes first, so a system installation gets the package-manager
    // message even when it has no key.
    if (!SelfUpdateOffered(programFolder))
        return {false,
                QStringLiteral("Program zainstalowany w systemie aktualizuje menedżer pakietów.")};
    if (publicKey.isEmpty())
        return {false, QStringLiteral("Ta kopia programu została zbudowana bez klucza "
                                      "aktualizacji i nie może się aktualizować.")};
    return {true, {}};
}

QString UpdaterProgram(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("aktualizacja"));
}

QStringList UpdaterArguments() {
    return {QStringLiteral("questionoff")};
}

} // namespace feed
