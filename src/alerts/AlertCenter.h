#pragma once

#include "alerts/AlertRules.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class ProgramState;
class QWidget;
class TAlertWatek;
class TDesktopNotice;
class TFormInfo;

// The alert engine of the main window: the alert timer, the check (with its fetch on a worker
// thread), the notices shown one after another without blocking the program, the tray balloon
// while the program is in the background, and the alert commands.
//
// Checks never overlap. The timer is off while a check runs; a restart asked for meanwhile (a
// view switch) is kept and done when the check ends, so the next check follows five seconds
// after the running one instead of five minutes.
class TAlertCenter : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstDelayMs = 5000; // after activation and after a view switch
    static constexpr int PeriodMs = 300000;   // between the end of a check and the next

    // timer: the main window's TimerAlert, driven from here; without one the engine makes its own.
    TAlertCenter(ProgramState& state, QWidget* mainWindow, QTimer* timer = nullptr);
    ~TAlertCenter() override;

    // First activation of the main window: the first check follows after five seconds. (A timer
    // given at construction and started by its owner starts the engine as well.)
    void start();
    // A view switch by the index buttons: the next check follows five seconds from now, or five
    // seconds after the running check ends. Nothing while the timer is off otherwise (before
    // the first activation).
    void restartSoon();
    // Ends everything at shutdown: the timer stops, a running fetch is cancelled and its thread
    // waited for, the notices close. Runs once; the destructor calls it too.
    void stop();

    // The main window's current view (0 indices, 14 "Moje inwestycje" use the all-companies
    // quotes already held, without a request). Without it every check fetches.
    void setViewSource(std::function<int()> currentView);

    // "Ustaw &alert dla zaznaczonej spółki...": the alert dialog for a company (modal).
    void setAlert(const QString& company, double currentPrice);
    // "&Usuń alert...": asks, and removes the company's alert on "Tak".
    void removeAlert(const QString& company);

    // One check now, as the timer runs it (deferred when one is running).
    void CheckAlerts();

    bool checking() const { return FChecking; }
    QPointer<QTimer> TimerAlert; // the main window's may go first at shutdown
    // The notice shown and those waiting.
    TFormInfo* shownNotice() const;
    int waitingNotices() const { return int(FQueue.size()); }

signals:
    // An alert was defined or removed: rows take their alert mark from ProgramState::HasAlert.
    void alertsChanged();
    // A check's fetch started / a check ended (with or without notices).
    void fetchStarted();
    void checkFinished();
    // A balloon of the tray icon was asked for (the program is in the background).
    void balloonShown(const QString& text);
    // Orders were executed, expired or refused by a check (the records may have changed).
    void ordersChanged();

private:
    void TimerAlertTimer();
    void WyswietlAlert(const QStringList& pairs);
    void endCheck();
    // The orders' part of a check: executions at the prices of the pairs (none: expiry only),
    // and the log of what the check did. Returns the texts to tell the user.
    QStringList CheckOrders(const QStringList& pairs, const std::vector<alerts::Notice>& notices);
    void showNextNotice();
    void noticeClosed(const QString& company, bool remove, int generation);
    void forget(const QString& company); // drops queued notices of a company
    // Removes a company's alert from the settings; the lists follow, a failed save is told.
    void removeStored(const QString& company);
    bool inBackground() const;
    void showBalloon(const QString& text);

    struct Waiting {
        alerts::Notice notice;
        int generation = 0;
    };

    ProgramState& FState;
    QPointer<QWidget> FMainWindow;
    std::function<int()> FCurrentView;
    std::unique_ptr<TAlertWatek> FWatek;
    bool FStarted = false;
    bool FStopped = false;
    bool FChecking = false;
    bool FRestartPending = false;
    bool FSaveReported = false;
    bool FLogReported = false;
    std::deque<Waiting> FQueue;
    QPointer<TFormInfo> FShown;
    TDesktopNotice* FDesktop = nullptr;
    // Raised on every definition or removal, so that a notice of an earlier alert cannot remove
    // the company's newer one.
    QHash<QString, int> FGeneration;
};
