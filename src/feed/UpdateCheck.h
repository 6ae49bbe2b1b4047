#pragma once

#include "platform/Http.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The main program's check for a newer version: the request, the evaluation of the answer,
// the questions and the hand-over to the updater. The fetch itself is the caller's (an
// asynchronous GET of UpdateCheckUrl()); everything it decides is here.
namespace feed {

enum class UpdateTrigger { Menu, Timer };

// What the check asks the user.
enum class UpdateQuestion {
    None,   // nothing is shown (failure, or no newer version from the timer)
    Newer,  // "Dostępna jest nowsza wersja programu." ...
    Anyway, // "Obecnie używasz najnowszej wersji programu." ... (menu only)
};

// The update host's "/update/index.php?program=brenvo-tarvelio".
QString UpdateCheckUrl();
// The web host's "/brenvo-tarvelio-wersje" (the history of changes).
QString ChangeHistoryUrl();

// The question for an answer. fetched is false when the request failed (then nothing is shown,
// from the menu too). The answer's second line is the newest version text, newer when it is
// above ownVersion compared whole (major, minor, year: so 6.0.2016 is newer than 5.8.2015 and
// 4.9.2015 is not); fewer than two lines, or no version, count as no newer version.
UpdateQuestion EvaluateUpdateAnswer(bool fetched, const QString& answer, const QString& ownVersion,
                                    UpdateTrigger trigger);

// The whole check without blocking: fetches UpdateCheckUrl() and then calls done on the
// calling thread with the question to ask (None: show nothing). Nothing runs when context is
// gone first or the call is cancelled.
platform::HttpCall CheckForUpdate(UpdateTrigger trigger, const QString& ownVersion,
                                  QObject* context, std::function<void(UpdateQuestion)> done);

// Whether the program in programFolder updates itself: only a portable copy does. An installed
// copy (platform::IsInstalledCopy) is updated by the package manager; the updater could not
// replace its files, so neither the command nor the timed check is offered there.
bool SelfUpdateOffered(const QString& programFolder);

// The public key the build's updater checks updates with (CMake TARVELIO_UPDATE_PUBLIC_KEY);
// empty when the build has none. Tests of the windows give one with setBuildUpdateKey (nothing
// a user sets reaches it); nullopt returns to the build's.
QByteArray BuildUpdateKey();
void setBuildUpdateKey(std::optional<QByteArray> key);

// Whether "&Aktualizacja programu..." and the timed check are offered, and why not: only a
// portable copy (SelfUpdateOffered) of a build that carries the publisher's public key.
struct UpdateOffer {
    bool offered = false;
    QString statusTip; // the reason shown on the disabled command; empty when offered
};
UpdateOffer SelfUpdateOffer(const QString& programFolder, const QByteArray& publicKey);

// The automatic check runs when the setting "Update" is set and the program updates itself
// (the timer fires once per run).
inline bool AutomaticCheckRuns(bool updateSetting, bool selfUpdateOffered) {
    return updateSetting && selfUpdateOffered;
}

// The message box of a question: title "Aktualizacja programu", two lines joined by "\n\r",
// buttons Yes and No, information icon. Empty for None.
inline constexpr char UpdateQuestionTitle[] = "Aktualizacja programu";
QString UpdateQuestionText(UpdateQuestion question);

// The updater beside the program's executable, and its one argument "questionoff" (the user
// has already confirmed). The updater works in the program's folder.
QString UpdaterProgram(const QString& programFolder);
QStringList UpdaterArguments();

} // namespace feed
