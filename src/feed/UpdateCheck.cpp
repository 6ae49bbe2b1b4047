#include "feed/UpdateCheck.h"

#include "feed/Feed.h"
#include "platform/Folders.h"
#include "platform/Hosts.h"

#include <QDir>
#include <QRegularExpression>

namespace feed {

int ParseMinorVersion(const QString& text) {
    const qsizetype first = text.indexOf(QLatin1Char('.'));
    if (first < 0)
        return 0;
    const qsizetype second = text.indexOf(QLatin1Char('.'), first + 1);
    if (second < 0)
        return 0;
    bool ok = false;
    const int value = text.mid(first + 1, second - first - 1).toInt(&ok);
    return ok ? value : 0;
}

QString UpdateCheckUrl() {
    return platform::UpdateHost() + QStringLiteral("/update/index.php?program=brenvo-tarvelio");
}

QString ChangeHistoryUrl() {
    return platform::WebHost() + QStringLiteral("/brenvo-tarvelio-wersje");
}

UpdateQuestion EvaluateUpdateAnswer(bool fetched, const QString& answer, int ownMinorVersion,
                                    UpdateTrigger trigger) {
    if (!fetched)
        return UpdateQuestion::None;
    const QStringList lines = answer.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.size() >= 2 && ParseMinorVersion(lines.at(1)) > ownMinorVersion)
        return UpdateQuestion::Newer;
    return trigger == UpdateTrigger::Menu ? UpdateQuestion::Anyway : UpdateQuestion::None;
}

platform::HttpCall CheckForUpdate(UpdateTrigger trigger, int ownMinorVersion, QObject* context,
                                  std::function<void(UpdateQuestion)> done) {
    return GetAsync(
        UpdateCheckUrl(), context,
        [trigger, ownMinorVersion, done](const FetchResult& result) {
            done(EvaluateUpdateAnswer(result.ok, result.text, ownMinorVersion, trigger));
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

QString UpdaterProgram(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("aktualizacja"));
}

QStringList UpdaterArguments() {
    return {QStringLiteral("questionoff")};
}

} // namespace feed
