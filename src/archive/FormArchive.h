#pragma once

#include "archive/DayListForm.h"
#include "platform/Http.h"

#include <QDate>
#include <QStringList>
#include <functional>

class QTabBar;

// "Notowania archiwalne": the quotes of the main indices or of all shares on one past session
// day, from the quote server.
class TFormArchive : public TDayListForm {
    Q_OBJECT
public:
    // What "&Wykres" asks for: the chart of the selected row's instrument from the archive's
    // day. The chart window is created owned by `owner` (the archive window), not modal.
    struct ChartRequest {
        QString name; // as the list shows it (index names are the server's own)
        bool index = false;
        QDate day;
    };
    using ChartOpener = std::function<void(QWidget* owner, const ChartRequest& request)>;
    // Installed once by the main program; without it "&Wykres" stays disabled.
    static void setChartOpener(ChartOpener opener);
    static bool hasChartOpener();

    explicit TFormArchive(ProgramState& state, QWidget* parent = nullptr);
    ~TFormArchive() override;

    QToolButton* SpeedButton3 = nullptr; // "&Wykres"
    QTabBar* TabSet = nullptr;

    int TabIndex = 1; // 0 indices, 1 shares
    QStringList Data; // the lines of the last answer

    void Load() override;
    void TabSetChange(int newTab);
    void SpeedButton3Click();

    // The end of a load: the answer for the day and list kind (ok false: the request failed)
    // becomes the list. Runs when the answer arrives.
    void Answer(QDate day, int kind, bool ok, const QString& text);

protected:
    listsort::KeyKind SortKind(int column) const override;
    QString SortFailure() const override;
    QString ExportTitle() const override;
    void SelectionChanged() override;

private:
    void Fail();
    void Finish(int kind);

    platform::HttpCall FCall;
    QDate FShownDay; // the day the rows belong to
    int FShownKind = 1;
};
