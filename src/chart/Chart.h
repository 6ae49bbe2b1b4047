#pragma once

#include "chart/ChartData.h"
#include "chart/ChartDraw.h"
#include "chart/Indicators.h"
#include "platform/Http.h"
#include "ui/FormBase.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

class ProgramState;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QRadioButton;
class QScrollBar;
class QTabBar;
class QToolButton;

// The drawing area: shows the finished chart image and the crosshair over it, so that moving
// the crosshair repaints two thin strips and never redraws the chart.
class TChartArea : public QWidget {
    Q_OBJECT
public:
    explicit TChartArea(QWidget* parent);

    // The chart image and the plot inside it, where the crosshair goes.
    void setChart(QImage chart, QSize plot);
    const QImage& chart() const { return FChart; }
    QSize plot() const { return FPlot; }
    // Moves the crosshair (nothing: removes it).
    void setCrosshair(std::optional<QPoint> at);
    std::optional<QPoint> crosshair() const { return FCrosshair; }

signals:
    void pointerMoved(QPoint at);
    void pointerLeft();
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateStrips(QPoint at);
    QImage FChart;
    QSize FPlot;
    std::optional<QPoint> FCrosshair;
};

// The chart window: the course of one company or index for the current session (minute by
// minute) or for a period (one point per session), as a line or as candles, with the crosshair
// read-outs, the investment course of a held lot against its break-even line, export and print.
// Modeless; it deletes itself when closed. Loads run in the background: the window keeps
// painting and can be closed while one runs; a new load replaces the running one.
class TFormChart : public TFormBase {
    Q_OBJECT
public:
    TFormChart(ProgramState& state, const chart::ChartSubject& subject, QWidget* parent = nullptr);
    ~TFormChart() override;

    const chart::TChartStore& Store() const { return *FStore; }
    const chart::ChartSubject& Subject() const { return FSubject; }
    QString Title() const { return FSubject.name; }
    // The break-even price of the investment course (nothing otherwise).
    std::optional<double> Prog() const;
    bool Loading() const { return FLoading; }
    // The selected tab: 0 .. 7, or -1 when none is.
    int TabIndex() const;
    // The chart as it is drawn now.
    const QImage& ChartImage() const;

    // Window operations.
    void TabSetChange(int index);
    void DateTimePickerCloseUp(bool fromPicker);
    // The user confirmed the dates (Enter, the calendar, or the focus left the two pickers):
    // loads them, or says that the start is after the end. `always`: also unchanged dates.
    void DatesConfirmed(bool always);
    void Redraw();
    void ImageMouseMove(QPoint at);
    void FormMouseMove();
    void ToolButton1Click(); // export
    void ToolButton2Click(); // print
    void ToolButton3Click(); // help

    // The indicators: shown ones and the parameters of each kind (kept in tarvset.ini). Setting
    // them stores them and reloads the chart with the sessions they need before its start.
    const chart::ChartIndicators& Indicators() const { return FIndicators; }
    void SetIndicators(const chart::ChartIndicators& indicators);
    // The values drawn now, one per point of Store(); empty without indicators.
    const std::vector<chart::IndicatorValues>& IndicatorValues() const;
    // The dialog of the indicators' parameters.
    void IndicatorDialog();

signals:
    // A load ended (with a chart, a message or an error); for whoever waits on it.
    void loadFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void FormShow();
    void Load();
    void LoadDone(bool ok, const QString& text, bool intraday, const QString& list);
    void RB_SwiecowyClick();
    void FormResize();
    void UpdateScrollBar();
    void UpdateCursor();
    void SetCaptions(const chart::Captions& captions);
    void SelectTab(int index); // without loading
    void PlaceLabels();
    chart::ChartOptions Options() const;
    bool Candles() const;

    void BuildIndicatorMenu();
    void UpdateIndicatorMenu();

    ProgramState& FState;
    chart::ChartIndicators FIndicators;
    std::shared_ptr<const std::vector<chart::IndicatorValues>> FValues;
    chart::ChartSubject FSubject;
    std::unique_ptr<chart::TChartStore> FStore;
    platform::HttpCall FCall;
    platform::HttpCall FListCall; // the quote list a session chart takes its reference from
    bool FLoading = false;
    bool FShown = false;
    bool FSelectingTab = false;
    QDate FLoadedStart;
    QDate FLoadedEnd;
    std::pair<QDate, QDate> FReported; // the wrong order last reported, told once

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr; // "Wskaźniki"
    QMenu* IndicatorMenu = nullptr;
    QLabel* Label5 = nullptr; // the indicators' values under the crosshair
    TChartArea* Image = nullptr;
    QScrollBar* SB_Scroll = nullptr;
    QTabBar* TabSet = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LabelZyskPLN = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QRadioButton* RB_Swiecowy = nullptr;
    QRadioButton* RB_Liniowy = nullptr;
    QCheckBox* CheckBoxRent = nullptr;
    QCheckBox* CheckBoxOpen = nullptr;
    QCheckBox* CheckBoxMin = nullptr;
    QCheckBox* CheckBoxMax = nullptr;
    QCheckBox* CheckBoxClose = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QCheckBox* CheckBoxZysk = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
};
