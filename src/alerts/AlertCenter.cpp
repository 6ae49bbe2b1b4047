/*
 * Runs periodic price checks on a single-shot timer: the first after FirstDelayMs, then PeriodMs
 * after each check ends. A check gets prices either from the loaded companies, when the index or
 * my-investments view is current, or from a TAlertWatek fetch whose queued signals arrive back on
 * this object's thread. WyswietlAlert then evaluates alerts and orders, logs what happened and
 * queues notices, which are shown one at a time. Each queued notice carries its company's
 * generation counter, so closing a notice removes the stored alert only if it has not been defined
 * again since. stop ends everything once and for good.
 */
#include "alerts/AlertCenter.h"

#include "alerts/Alert.h"
#include "alerts/AlertThread.h"
#include "alerts/DesktopNotice.h"
#include "alerts/Info.h"
#include "data/EventLog.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "trade/Orders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {
// These are the view numbers compared with the value from FCurrentView; both views already hold
// the all-companies quotes.
constexpr int IndexView = 0;
constexpr int MyInvestmentsView = 14;

// forget uses this check, and FGeneration keys are lowercased for the same reason.
bool SameCompany(const QString& a, const QString& b) {
    // Keys of the settings file compare without regard to case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

TAlertCenter::TAlertCenter(ProgramState& state, QWidget* mainWindow, QTimer* timer)
    : QObject(mainWindow), FState(state), FMainWindow(mainWindow) {
    setObjectName(QStringLiteral("AlertCenter"));
    // Without a main window there is no desktop notice, and showBalloon only emits its signal.
    if (mainWindow)
        FDesktop = new TDesktopNotice(mainWindow);
    TimerAlert = timer;
    if (!TimerAlert) {
        TimerAlert = new QTimer(this);
        TimerAlert->setObjectName(QStringLiteral("TimerAlert"));
    }
    // Single-shot timing means endCheck sets the next start, so the timer cannot fire again while
    // a check is running.
    TimerAlert->setSingleShot(true);
    TimerAlert->setInterval(FirstDelayMs);
    connect(TimerAlert, &QTimer::timeout, this, &TAlertCenter::TimerAlertTimer);
    // The program ends: a fetch under way is cancelled and its thread waited for.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TAlertCenter::stop);
}

TAlertCenter::~TAlertCenter() {
    // stop returns at once after the first call, so a destructor that runs after aboutToQuit does
    // nothing twice.
    stop();
}

TFormInfo* TAlertCenter::shownNotice() const {
    return FShown;
}

void TAlertCenter::setViewSource(std::function<int()> currentView) {
    FCurrentView = std::move(currentView);
}

void TAlertCenter::start() {
    // start after stop does nothing, because stopping is final.
    if (FStarted || FStopped)
        return;
    FStarted = true;
    if (TimerAlert)
        TimerAlert->start(FirstDelayMs);
}

void TAlertCenter::restartSoon() {
    if (FStopped)
        return;
    // During a check the restart is only noted, and endCheck uses the short delay. Otherwise the
    // timer is restarted only if it is already running.
    if (FChecking)
        FRestartPending = true; // done when the running check ends
    else if (TimerAlert && TimerAlert->isActive())
        TimerAlert->start(FirstDelayMs); // not before the first activation started it
}

void TAlertCenter::stop() {
    if (FStopped)
        return;
    FStopped = true;
    if (TimerAlert)
        TimerAlert->stop();
    if (FWatek) {
        // Disconnecting first keeps queued fetched or failed signals from reaching this object;
        // cancel and wait make the thread end before reset deletes it.
        disconnect(FWatek.get(), nullptr, this, nullptr);
        FWatek->cancel();
        FWatek->wait();
        FWatek.reset();
    }
    FChecking = false;
    FRestartPending = false;
    FQueue.clear();
    // A notice open at shutdown goes without deciding anything about its alert.
    if (TFormInfo* notice = FShown) {
        // Disconnecting before the delete keeps any closed signal from reaching noticeClosed,
        // which could remove the alert.
        disconnect(notice, nullptr, this, nullptr);
        delete notice;
    }
}

void TAlertCenter::TimerAlertTimer() {
    // FStarted is set here too, so endCheck reschedules even when the timer was started from
    // outside without start().
    FStarted = true;
    TimerAlert->setInterval(PeriodMs);
    CheckAlerts();
}

void TAlertCenter::CheckAlerts() {
    if (FStopped)
        return;
    // Only one check runs at a time; any requests made during it become a single restart after the
    // short delay.
    if (FChecking) {
        FRestartPending = true;
        return;
    }
    // endCheck still reschedules the timer when the state is not loaded, so checking resumes
    // later.
    if (!FState.loaded())
        return endCheck();
    FChecking = true;
    FRestartPending = false;
    // Stopping the timer here means it cannot fire during the check; endCheck starts it again.
    if (TimerAlert)
        TimerAlert->stop();
    // With no view source the value is -1, which always leads to a fetch.
    const int view = FCurrentView ? FCurrentView() : -1;
    if (view == IndexView || view == MyInvestmentsView) {
        // These views hold the all-companies quotes already: no request.
        const QStringList pairs = alerts::LastPrices(FState.Companies());
        // With no prices, the check ends without evaluating alerts or orders.
        if (pairs.isEmpty())
            return endCheck();
        return WyswietlAlert(pairs);
    }
    FWatek = std::make_unique<TAlertWatek>(TAlertWatek::LastPricesUrl(), FState.Separator);
    // The queued connection runs WyswietlAlert on this object's thread even though the signal is
    // emitted from the worker thread.
    connect(FWatek.get(), &TAlertWatek::fetched, this, &TAlertCenter::WyswietlAlert,
            Qt::QueuedConnection);
    // A failed request ends the check silently; the next one comes five minutes later. Orders
    // still expire; none executes without prices.
    connect(
        FWatek.get(), &TAlertWatek::failed, this,
        [this] {
            // Empty prices and notices let orders::Check handle only what needs no price, such as
            // expiry.
            const QStringList texts = CheckOrders({}, {});
            endCheck();
            if (!texts.isEmpty() && inBackground())
                showBalloon(texts.join(QLatin1Char('\n')));
        },
        Qt::QueuedConnection);
    emit fetchStarted();
    FWatek->start();
}

void TAlertCenter::WyswietlAlert(const QStringList& pairs) {
    if (FStopped)
        return;
    if (!FState.loaded())
        return endCheck();
    const alerts::CheckResult result =
        alerts::CheckAlerts(FState.Configuration(), pairs, FState.Companies());
    QStringList texts;
    for (const alerts::Notice& notice : result.notices) {
        // Each queued notice records its company's generation at queueing time; value() gives 0
        // for a company whose alert was never changed.
        FQueue.push_back({notice, FGeneration.value(notice.company.toLower())});
        texts << alerts::NoticeText(notice);
    }
    // Orders are checked against the same prices after the alerts, and the alert notices go into
    // the same event log.
    const QStringList orderTexts = CheckOrders(pairs, result.notices);
    texts << orderTexts;
    // The check ends before any notice or message box opens, so the timer is already running again
    // while modal boxes wait.
    endCheck();
    // What orders did is told in the status bar while the program is in front.
    for (const QString& text : orderTexts)
        if (!inBackground())
            platform::Announce(text);
    // In the background, alert and order texts are combined into one balloon.
    if (!texts.isEmpty() && inBackground())
        showBalloon(texts.join(QLatin1Char('\n')));
    // This shows the first waiting notice; the rest follow one by one through noticeClosed.
    showNextNotice();
    if (!result.saved && !FSaveReported) {
        FSaveReported = true; // once a run: the next checks would only repeat it
        platform::MessageBox(QStringLiteral("Nie można zapisać pliku ustawień. Alerty mogą "
                                            "zostać zgłoszone ponownie."),
                             platform::Icon::Error);
    }
}

QStringList TAlertCenter::CheckOrders(const QStringList& pairs,
                                      const std::vector<alerts::Notice>& notices) {
    // A database that writes nothing runs no orders (nothing could be recorded).
    if (!FState.loaded() || FState.DataBase().readOnly())
        return {};
    const QDateTime now = platform::Now();
    TDataBase& db = FState.DataBase();
    const std::vector<orders::Event> events = orders::Check(
        db, orders::FromPairs(pairs, FState.Companies()), {FState.Tax(), FState.MinTax()}, now);
    std::vector<eventlog::Entry> log;
    for (const alerts::Notice& notice : notices)
        log.push_back({now, QStringLiteral("Alert"), alerts::NoticeText(notice)});
    QStringList texts;
    for (const orders::Event& e : events) {
        log.push_back({now, QStringLiteral("Zlecenie"), e.text});
        texts << e.text;
    }
    // A failed log write is reported at most once per run, through FLogReported.
    if (!log.empty() && !db.readOnly() && !eventlog::Append(db.folder(), log, now) &&
        !FLogReported) {
        FLogReported = true; // once a run: the next checks would only repeat it
        platform::MessageBox(QStringLiteral("Nie można zapisać dziennika alertów i zleceń."),
                             platform::Icon::Error);
    }
    // Data views are told to refresh only when some order produced an event.
    if (!events.empty()) {
        FState.NotifyDataChanged();
        emit ordersChanged();
    }
    return texts;
}

void TAlertCenter::endCheck() {
    if (FWatek) {
        FWatek->wait(); // it has handed its answer over and is ending
        FWatek.reset();
    }
    FChecking = false;
    if (!FStopped && FStarted && TimerAlert)
        TimerAlert->start(std::exchange(FRestartPending, false) ? FirstDelayMs : PeriodMs);
    // The flag is also cleared when no restart happened, so an old request does not carry into the
    // next check.
    FRestartPending = false;
    emit checkFinished();
}

void TAlertCenter::showNextNotice() {
    // While a notice is shown, the others wait in the queue.
    if (FStopped || FShown || FQueue.empty())
        return;
    const Waiting next = FQueue.front();
    FQueue.pop_front();
    auto* notice = new TFormInfo(next.notice, FMainWindow);
    // The notice deletes itself when closed, and noticeClosed clears FShown.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    FShown = notice;
    connect(notice, &TFormInfo::closed, this,
            [this, generation = next.generation](const QString& company, bool remove) {
                noticeClosed(company, remove, generation);
            });
    notice->show();
    notice->raise();
    notice->activateWindow();
}

void TAlertCenter::noticeClosed(const QString& company, bool remove, int generation) {
    // FShown is cleared first so that showNextNotice can open the next notice.
    FShown = nullptr;
    // Only the alert the notice was about: one defined again since then stays.
    if (remove && FState.loaded() && generation == FGeneration.value(company.toLower()) &&
        alerts::IsActive(FState.Configuration(), company)) {
        removeStored(company);
    }
    // The next notice once this one is gone.
    QTimer::singleShot(0, this, &TAlertCenter::showNextNotice);
}

void TAlertCenter::forget(const QString& company) {
    // Queued notices for the company are dropped here; a notice already on screen is guarded by
    // its generation instead.
    std::erase_if(FQueue,
                  [&company](const Waiting& w) { return SameCompany(w.notice.company, company); });
}

bool TAlertCenter::inBackground() const {
    // The program counts as in the background when the application is inactive, or the main window
    // is missing, hidden or minimised.
    return QGuiApplication::applicationState() != Qt::ApplicationActive || !FMainWindow ||
           !FMainWindow->isVisible() || FMainWindow->isMinimized();
}

void TAlertCenter::showBalloon(const QString& text) {
    // The signal is emitted even when there is no main window.
    emit balloonShown(text);
    if (!FMainWindow)
        return;
    // The desktop's notification service first; the tray balloon where there is none.
    if (FDesktop && FDesktop->Show(text))
        return;
    auto* tray = FMainWindow->findChild<QSystemTrayIcon*>();
    // The tray balloon is used only when the tray icon is visible, with a display hint of 30000
    // ms.
    if (tray && tray->isVisible())
        tray->showMessage(QStringLiteral("Brenvo Tarvelio"), text, QSystemTrayIcon::Information,
                          30000);
}

void TAlertCenter::setAlert(const QString& company, double currentPrice) {
    if (FStopped || !FState.loaded())
        return;
    // An invalid company name gets a message, and no dialog opens.
    if (!alerts::ValidCompanyName(company)) {
        platform::MessageBox(QStringLiteral("Nie można ustawić alertu dla tej spółki."),
                             platform::Icon::Information);
        return;
    }
    // The modal dialog writes the configuration itself when accepted.
    TFormAlert dialog(FState, company, currentPrice, FMainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Raising the generation means a notice shown for the earlier alert cannot remove the new one
    // when it closes.
    ++FGeneration[company.toLower()];
    forget(company);
    emit alertsChanged();
}

void TAlertCenter::removeAlert(const QString& company) {
    // When there is no active alert, no question is asked.
    if (FStopped || !FState.loaded() || !alerts::IsActive(FState.Configuration(), company))
        return;
    platform::MessageRequest question;
    question.text =
        QStringLiteral("Czy jesteś pewien, że chcesz usunąć alert dla spółki ") + company + '?';
    question.icon = platform::Icon::Question;
    question.buttons = platform::Buttons::YesNo;
    // With No as the default button, pressing Enter does not delete the alert.
    question.defaultButton = platform::Answer::No;
    if (platform::MessageBox(question) != platform::Answer::Yes)
        return;
    removeStored(company);
}

void TAlertCenter::removeStored(const QString& company) {
    const bool saved = alerts::Remove(FState.Configuration(), company);
    // The generation is raised and the queue cleaned even when saving failed, just as after
    // setAlert.
    ++FGeneration[company.toLower()];
    forget(company);
    emit alertsChanged();
    if (!saved)
        platform::MessageBox(QStringLiteral("Nie można zapisać pliku ustawień."),
                             platform::Icon::Error);
}
