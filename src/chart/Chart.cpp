/*
 * Shows a non-modal chart window for one instrument. TChartArea displays a chart image that is
 * rendered in advance and draws a crosshair over it, while TFormChart builds the controls, loads
 * the quotes and renders that image. A load starts from a tab, a date confirmation, a change of
 * indicators or the first show. Load cancels pending requests, shows the waiting label, then makes
 * either one period request or, for a one-day range, two parallel requests joined by a shared
 * counter. LoadDone fills FStore, computes indicator values and redraws, and the mouse handlers
 * read dates, values and indicators back from the same store and plot size.
 */
#include "chart/Chart.h"

#include "chart/ChartPrint.h"
#include "feed/Feed.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "print/ListExport.h"
#include "print/PrintWindow.h"
#include "state/ProgramState.h"
#include "trade/TradeUi.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int TabCount = 8;
constexpr int NoTab = TabCount; // a hidden tab stands for "no tab selected"
const QDate EarliestDate(2000, 11, 17);

// The lot's text is read first as a full date-time, then as a plain date from its first ten
// characters, so a text with a valid date but an unreadable time still gives its day. Text that
// fails both returns fallback.
QDate PurchaseDay(const TRecord& lot, QDate fallback) {
    const QString text = lot.DateTime.trimmed();
    QDate day = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss")).date();
    if (!day.isValid())
        day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? day : fallback;
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Mouse tracking delivers moves without a pressed button, which the crosshair needs. The opaque
// attribute is possible because paintEvent fills every pixel it is asked to repaint.
TChartArea::TChartArea(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 80);
}

void TChartArea::setChart(QImage chart, QSize plot) {
    FChart = std::move(chart);
    FPlot = plot;
    update();
}

// Only the horizontal and vertical strips through the point are repainted, not the whole area.
void TChartArea::updateStrips(QPoint at) {
    update(chart::HorizontalStrip(FPlot, at));
    update(chart::VerticalStrip(FPlot, at));
}

// Both the old and the new position get their strips repainted, so the old lines are erased; an
// unchanged position repaints nothing, and nullopt removes the crosshair.
void TChartArea::setCrosshair(std::optional<QPoint> at) {
    if (at == FCrosshair)
        return;
    if (FCrosshair)
        updateStrips(*FCrosshair);
    FCrosshair = at;
    if (FCrosshair)
        updateStrips(*FCrosshair);
}

void TChartArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Parts the chart image does not cover yet (a resize before the redraw) get the background.
    const QRegion uncovered = QRegion(dirty).subtracted(QRegion(FChart.rect()));
    for (const QRect& r : uncovered)
        painter.fillRect(r, palette().base());
    // The crosshair is drawn over the image within the dirty rectangle and bounded by the plot
    // size.
    chart::PaintOverlay(painter, FChart, FPlot, dirty, FCrosshair);
}

void TChartArea::mouseMoveEvent(QMouseEvent* event) {
    emit pointerMoved(event->position().toPoint());
}

void TChartArea::leaveEvent(QEvent*) {
    emit pointerLeft();
}

void TChartArea::resizeEvent(QResizeEvent*) {
    emit resized();
}

TFormChart::TFormChart(ProgramState& state, const chart::ChartSubject& subject, QWidget* parent)
    : TFormBase(parent), FState(state), FSubject(subject),
      FStore(std::make_unique<chart::TChartStore>()) {
    setObjectName(QStringLiteral("FormChart"));
    // The window deletes itself when closed, so it owns no state that its opener must free.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
    if (FState.loaded()) // the settings file is open once the program's state is loaded
        FIndicators = chart::ReadChartIndicators(FState.Configuration());
    buildControls();
    resize(784, 564);
    ui::CentreOverOwner(this);
    setWindowTitle(FSubject.name);
}

TFormChart::~TFormChart() {
    // Both the period or trades request and the reference list request are cancelled, so neither
    // callback can run on a destroyed window.
    FCall.cancel();
    FListCall.cancel();
}

// Only a chart opened for a held lot has a purchase price. The store loaders receive it through
// this call, and indices or plain instruments get none.
std::optional<double> TFormChart::Prog() const {
    if (!FSubject.lot)
        return std::nullopt;
    return FSubject.lot->Price;
}

void TFormChart::buildControls() {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    root->addLayout(left, 1);

    // Top panel: the dates and the tool buttons.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(75);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 6, 8, 6);
    topRow->setSpacing(12);
    const QString pickerHint =
        QStringLiteral("Kliknij aby otworzyć kalendarz i wybrać date archiwalnego notowania");
    // Each picker gets a caption above it, the same earliest date and display format, and this
    // window as event filter for Enter and focus handling.
    const auto picker = [&](const QString& name, const QString& caption) {
        auto* box = new QVBoxLayout;
        box->setSpacing(3);
        auto* label = new QLabel(caption, top);
        auto* edit = new QDateEdit(top);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setMinimumDate(EarliestDate);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        edit->setToolTip(pickerHint);
        edit->setMinimumWidth(120);
        label->setBuddy(edit);
        box->addStretch();
        box->addWidget(label);
        box->addWidget(edit);
        box->addStretch();
        topRow->addLayout(box);
        // Clicking a day in a calendar confirms with always set, so it reloads even when the dates
        // equal the loaded ones.
        connect(edit->calendarWidget(), &QCalendarWidget::clicked, this, [this] {
            // After the picker has taken the date and closed its calendar.
            QTimer::singleShot(0, this, [this] { DatesConfirmed(true); });
        });
        // Typed dates load when confirmed (Enter or leaving both pickers), not at each field.
        edit->installEventFilter(this);
        return edit;
    };
    DateTimePicker1 = picker(QStringLiteral("DateTimePicker1"), QStringLiteral("Data początkowa"));
    DateTimePicker2 = picker(QStringLiteral("DateTimePicker2"), QStringLiteral("Data końcowa"));
    topRow->addStretch();
    const auto tool = [&](const QString& name, const QString& caption, const QString& hint,
                          const QIcon& icon) {
        auto* b = new QToolButton(top);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setIcon(icon);
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(56, 56);
        topRow->addWidget(b);
        return b;
    };
    ToolButton4 = tool(QStringLiteral("ToolButton4"), QStringLiteral("&Wskaźniki"),
                       QStringLiteral("Pokaż lub ukryj wskaźniki analizy technicznej..."),
                       QIcon::fromTheme(QStringLiteral("office-chart-line"),
                                        style()->standardIcon(QStyle::SP_FileDialogListView)));
    ToolButton4->setFixedWidth(64);
    // The menu is parented to ToolButton4 and attached to it, so the button must already exist.
    BuildIndicatorMenu();
    ToolButton1 = tool(QStringLiteral("ToolButton1"), QStringLiteral("&Eksportuj"),
                       QStringLiteral("Wyeksportuj aktualny wykres do zewnętrznego pliku na "
                                      "dysku..."),
                       style()->standardIcon(QStyle::SP_DialogSaveButton));
    ToolButton2 = tool(QStringLiteral("ToolButton2"), QStringLiteral("&Drukuj"),
                       QStringLiteral("Wydrukuj bieżący wykres..."),
                       QIcon::fromTheme(QStringLiteral("document-print"),
                                        style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    ToolButton3 =
        tool(QStringLiteral("ToolButton3"), QStringLiteral("&Pomoc"),
             QStringLiteral("Otwórz system pomocy..."), pictures::ToolIcon(pictures::Tool::Help));
    connect(ToolButton1, &QToolButton::clicked, this, &TFormChart::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TFormChart::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TFormChart::ToolButton3Click);
    left->addWidget(top);

    // The drawing area with its read-out labels, the scroll bar and the tabs.
    Image = new TChartArea(this);
    Image->setObjectName(QStringLiteral("Image"));
    left->addWidget(Image, 1);
    const auto overlay = [&](const QString& name, const QString& text, const QColor& colour) {
        auto* label = new QLabel(text, Image);
        label->setObjectName(name);
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        // Each label's background is the base colour, so its text stays readable over the chart
        // lines.
        p.setColor(QPalette::Window, palette().color(QPalette::Base));
        label->setPalette(p);
        label->setMargin(2);
        // Mouse moves over a read-out still reach Image, so the crosshair keeps following the
        // pointer beneath a label.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
        return label;
    };
    Label1 = overlay(QStringLiteral("Label1"), {}, Qt::black);
    Label2 = overlay(QStringLiteral("Label2"), {}, Qt::black);
    LabelZyskPLN = overlay(QStringLiteral("LabelZyskPLN"), {}, Qt::black);
    Label5 = overlay(QStringLiteral("Label5"), {}, Qt::black);
    Label3 = overlay(QStringLiteral("Label3"),
                     QStringLiteral("Trwa pobieranie danych, proszę czekać..."), Qt::black);
    Label4 = overlay(QStringLiteral("Label4"),
                     QStringLiteral("Wystąpił błąd podczas pobierania danych!"), Qt::red);
    for (QLabel* l : {Label1, Label2, LabelZyskPLN}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    connect(Image, &TChartArea::pointerMoved, this, &TFormChart::ImageMouseMove);
    // Leaving the drawing area hides the crosshair and the read-outs.
    connect(Image, &TChartArea::pointerLeft, this, &TFormChart::FormMouseMove);
    // After a resize, the labels are placed again and the chart is re-rendered at the new size.
    connect(Image, &TChartArea::resized, this, [this] {
        PlaceLabels();
        FormResize();
    });

    SB_Scroll = new QScrollBar(Qt::Horizontal, this);
    SB_Scroll->setObjectName(QStringLiteral("SB_Scroll"));
    SB_Scroll->setEnabled(false);
    SB_Scroll->setRange(0, 0);
    left->addWidget(SB_Scroll);
    // UpdateScrollBar blocks this signal while it resets the range, so only a user move redraws,
    // and only while candles have enabled the bar.
    connect(SB_Scroll, &QScrollBar::valueChanged, this, [this] {
        if (SB_Scroll->isEnabled())
            FormResize();
    });

    TabSet = new QTabBar(this);
    TabSet->setObjectName(QStringLiteral("TabSet"));
    TabSet->setShape(QTabBar::RoundedSouth);
    TabSet->setExpanding(false);
    TabSet->setDrawBase(true);
    // Nine captions: the eight period tabs, then an empty one that becomes the hidden NoTab.
    for (const char* caption : {"Ostatnia sesja", "Tydzień", "Dwa tygodnie", "Miesiąc", "Kwartał",
                                "Pół roku", "Rok", "Dwa lata", ""})
        TabSet->addTab(QString::fromUtf8(caption));
    TabSet->setTabVisible(NoTab, false);
    TabSet->setCurrentIndex(0);
    left->addWidget(TabSet);
    // FSelectingTab is set while code selects a tab, so only a user's click starts a load; NoTab
    // is passed on as -1.
    connect(TabSet, &QTabBar::currentChanged, this, [this](int index) {
        if (!FSelectingTab)
            TabSetChange(index == NoTab ? -1 : index);
    });

    // Right panel: chart type, series, read-outs, grids and the crosshair.
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("Panel2"));

    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(8, 10, 6, 10);
    column->setSpacing(5);
    root->addWidget(right);
    const auto radio = [&](const QString& name, const QString& caption) {
        auto* b = new QRadioButton(caption, right);
        b->setObjectName(name);
        column->addWidget(b);
        connect(b, &QRadioButton::clicked, this, &TFormChart::RB_SwiecowyClick);
        return b;
    };
    const auto box = [&](const QString& name, const QString& caption, bool checked) {
        auto* b = new QCheckBox(caption, right);
        b->setObjectName(name);
        b->setChecked(checked);
        column->addWidget(b);
        return b;
    };
    RB_Swiecowy = radio(QStringLiteral("RB_Swiecowy"), QStringLiteral("Wykres świecowy"));
    RB_Liniowy = radio(QStringLiteral("RB_Liniowy"), QStringLiteral("Wykres liniowy"));
    RB_Liniowy->setChecked(true);
    column->addWidget(Separator(right));
    CheckBoxRent = box(QStringLiteral("CheckBoxRent"), QStringLiteral("Próg rentowności"), true);
    // These captions are the one-day ones, as BoxCaptions is called with the same flag Load passes
    // for a one-day range.
    const chart::Captions captions = chart::BoxCaptions(true, FSubject.isIndex);
    CheckBoxOpen = box(QStringLiteral("CheckBoxOpen"), captions.open, true);
    CheckBoxMin = box(QStringLiteral("CheckBoxMin"), captions.min, false);
    CheckBoxMax = box(QStringLiteral("CheckBoxMax"), captions.max, false);
    CheckBoxClose = box(QStringLiteral("CheckBoxClose"), captions.close, true);
    column->addWidget(Separator(right));
    CheckBox6 = box(QStringLiteral("CheckBox6"), QStringLiteral("Czas"), true);
    CheckBox7 = box(QStringLiteral("CheckBox7"), captions.value, true);
    CheckBoxZysk = box(QStringLiteral("CheckBoxZysk"), QStringLiteral("Zysk"), true);
    column->addWidget(Separator(right));
    CheckBox2 = box(QStringLiteral("CheckBox2"), QStringLiteral("Siatka pozioma"), true);
    CheckBox1 = box(QStringLiteral("CheckBox1"), QStringLiteral("Siatka pionowa"), true);
    CheckBox3 = box(QStringLiteral("CheckBox3"), QStringLiteral("Pokazuj wodzik"), true);
    column->addStretch();

    // Series colours next to their boxes.
    const auto swatch = [](QCheckBox* b, const QColor& colour) {
        QPixmap pixmap(12, 12);
        pixmap.fill(colour);
        b->setIcon(QIcon(pixmap));
    };
    swatch(CheckBoxOpen, chart::OpenColour);
    swatch(CheckBoxMin, chart::LowColour);
    swatch(CheckBoxMax, chart::HighColour);
    swatch(CheckBoxClose, chart::CloseColour);
    swatch(CheckBoxRent, chart::BreakEvenColour);

    // 148 pixels, or as wide as the longest captions (those of a period) need.
    SetCaptions(chart::BoxCaptions(false, FSubject.isIndex));
    right->setFixedWidth(std::max(148, right->sizeHint().width()));
    // The one-day captions are restored after measuring, and the time box keeps its plain caption
    // until the first load sets it.
    SetCaptions(captions);
    CheckBox6->setText(QStringLiteral("Czas"));

    // Break-even and profit apply only to a chart opened for a held lot; without one their boxes
    // are hidden.
    const bool course = FSubject.lot.has_value();
    CheckBoxRent->setVisible(course);
    CheckBoxZysk->setVisible(course);
    LabelZyskPLN->setVisible(false);

    for (QCheckBox* b : {CheckBoxOpen, CheckBoxMin, CheckBoxMax, CheckBoxClose, CheckBoxRent})
        connect(b, &QCheckBox::clicked, this, &TFormChart::Redraw);
    for (QCheckBox* b : {CheckBox1, CheckBox2})
        connect(b, &QCheckBox::clicked, this, &TFormChart::FormResize);
    connect(CheckBox3, &QCheckBox::clicked, this, [this] {
        UpdateCursor();
        Redraw();
    });

    // Leaving the drawing area for the tabs or the boxes removes the crosshair and read-outs.
    for (QWidget* w : std::initializer_list<QWidget*>{TabSet, right, top})
        w->installEventFilter(this);
    // Every child of the right panel gets the filter too, as mouse moves over a check box go to
    // the box and not to the panel.
    for (QWidget* w : right->findChildren<QWidget*>())
        w->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(TabSet), static_cast<QWidget*>(right)})
        w->setMouseTracking(true);
}

bool TFormChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DateTimePicker1 || watched == DateTimePicker2) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The typed text is turned into the date before it is read; returning true
                // consumes the Enter key.
                static_cast<QDateEdit*>(watched)->interpretText();
                DatesConfirmed(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Once the focus has settled: moving between the two pickers confirms nothing.
            QTimer::singleShot(0, this, [this] {
                const QWidget* focus = QApplication::focusWidget();
                for (const QWidget* picker : {DateTimePicker1, DateTimePicker2})
                    if (focus && (focus == picker || picker->isAncestorOf(focus)))
                        return;
                if (QApplication::activePopupWidget())
                    return; // a calendar is open
                DatesConfirmed(false);
            });
        }
        return TFormBase::eventFilter(watched, event);
    }
    // Any move or entry over the other watched widgets clears the crosshair and read-outs.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
        FormMouseMove();
    return TFormBase::eventFilter(watched, event);
}

int TFormChart::TabIndex() const {
    const int index = TabSet->currentIndex();
    // The hidden NoTab is reported as -1, the same value SelectTab and TabStart use for no tab.
    return index == NoTab ? -1 : index;
}

const QImage& TFormChart::ChartImage() const {
    return Image->chart();
}

// The flag is raised around the change so the currentChanged handler does not call TabSetChange.
void TFormChart::SelectTab(int index) {
    FSelectingTab = true;
    TabSet->setCurrentIndex(index < 0 ? NoTab : index);
    FSelectingTab = false;
}

void TFormChart::SetCaptions(const chart::Captions& c) {
    CheckBoxMin->setText(c.min);
    CheckBoxMax->setText(c.max);
    CheckBoxOpen->setText(c.open);
    CheckBoxClose->setText(c.close);
    CheckBox7->setText(c.value);
    CheckBox6->setText(c.time);
}

void TFormChart::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // Only the first show sets the dates and loads; later shows after a minimise or hide leave the
    // chart alone.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TFormChart::closeEvent(QCloseEvent* event) {
    FCall.cancel(); // an answer arriving later has nowhere to go
    FListCall.cancel();
    // No answer will arrive after the cancels, so the loading state is cleared.
    FLoading = false;
    TFormBase::closeEvent(event);
}

void TFormChart::FormShow() {
    // The start is the lot's purchase day, or else the subject's day, or else today, and never
    // before EarliestDate.
    const QDate today = platform::Now().date();
    QDate start = today;
    if (FSubject.lot)
        start = PurchaseDay(*FSubject.lot, today);
    else if (FSubject.day && FSubject.day->isValid())
        start = *FSubject.day;
    start = std::max(start, EarliestDate);
    DateTimePicker1->setDate(start);
    DateTimePicker2->setDate(today);

    const chart::Captions captions = chart::BoxCaptions(true, FSubject.isIndex);
    CheckBoxMin->setText(captions.min);
    CheckBoxMax->setText(captions.max);
    CheckBoxOpen->setText(captions.open);
    CheckBoxClose->setText(captions.close);
    CheckBox7->setText(captions.value);
    setWindowTitle(chart::OpeningCaption(FSubject.name, start, today));
    RB_Liniowy->setChecked(true);

    // Both branches load the dates just put on the pickers. Tab 0 stays marked only when there is
    // neither a lot nor a day, where start and end are both today. For a lot the tab is cleared
    // after the load, and the flagged selections start no load of their own.
    if (FSubject.day && !FSubject.lot) {
        SelectTab(-1);
        DateTimePickerCloseUp(false);
    } else {
        SelectTab(0);
        DateTimePickerCloseUp(false);
        if (FSubject.lot)
            SelectTab(-1);
    }
    if (TabSet->isEnabled() && TabSet->isVisible())
        TabSet->setFocus();
}

void TFormChart::TabSetChange(int index) {
    const QDate today = platform::Now().date();
    const auto start = chart::TabStart(index, today);
    // TabStart gives nothing for -1, so clearing the tab leaves the chart as it is.
    if (!start)
        return; // a deselection loads nothing
    DateTimePicker1->setDate(std::max(*start, EarliestDate));
    DateTimePicker2->setDate(today);
    // A one-day range forces the line chart and enables the series boxes, since candles are not
    // drawn for one day.
    if (DateTimePicker1->date() == DateTimePicker2->date()) {
        RB_Liniowy->setChecked(true);
        for (QCheckBox* b : {CheckBoxOpen, CheckBoxMin, CheckBoxMax, CheckBoxClose})
            b->setEnabled(true);
    }
    DateTimePickerCloseUp(false);
}

void TFormChart::DatesConfirmed(bool always) {
    const QDate start = DateTimePicker1->date();
    const QDate end = DateTimePicker2->date();
    // Without always, confirming the dates already loaded does nothing, so focus leaving the
    // pickers does not reload the same range.
    if (!always && start == FLoadedStart && end == FLoadedEnd)
        return;
    const QString wrong = chart::RangeMessage(start, end);
    if (!wrong.isEmpty()) {
        // The same wrong range is reported once; for example, leaving the pickers twice with it
        // shows one message, while a calendar click shows it each time.
        if (always || FReported != std::pair{start, end}) {
            FReported = {start, end};
            platform::MessageBox(wrong, platform::Icon::Information);
        }
        return;
    }
    FReported = {};
    DateTimePickerCloseUp(true);
}

void TFormChart::DateTimePickerCloseUp(bool fromPicker) {
    if (fromPicker)
        SelectTab(-1);
    Load();
}

void TFormChart::Load() {
    FCall.cancel(); // a new load replaces the running one
    FListCall.cancel();
    const QDate start = DateTimePicker1->date();
    const QDate end = DateTimePicker2->date();
    // The range counts as loaded from the moment the request starts, so a confirmation during the
    // wait does not start it again.
    FLoadedStart = start;
    FLoadedEnd = end;
    const bool intraday = start == end;

    FLoading = true;
    FStore->Error = false;
    // The time box's caption depends on whether the range is one day.
    CheckBox6->setText(chart::BoxCaptions(intraday, FSubject.isIndex).time);
    Image->setCrosshair(std::nullopt);
    Image->unsetCursor();
    for (QLabel* l : {Label1, Label2, LabelZyskPLN, Label4, Label5})
        l->hide();
    Label3->show();
    Label3->raise();
    Redraw(); // background and frame only while loading

    const QString walor = chart::ConvertWalor(FSubject.name);
    if (!intraday) {
        // The indicators' values at the start take the sessions before it into account.
        const QDate from = chart::WarmUpStart(start, chart::WarmUpSessions(FIndicators.chosen()));
        FCall = feed::GetAsync(feed::QuoteUrl(chart::PeriodQuery(walor, from, end)), this,
                               [this](const feed::FetchResult& result) {
                                   LoadDone(result.ok, result.text, false, {});
                               });
        return;
    }
    // The session's trades and, at the same moment, the list holding its reference price.
    struct Pending {
        int left = 2;
        feed::FetchResult trades;
        QString list;
    };
    auto pending = std::make_shared<Pending>();
    const auto finish = [this, pending] {
        if (--pending->left == 0)
            LoadDone(pending->trades.ok, pending->trades.text, true, pending->list);
    };
    FCall = feed::GetAsync(feed::QuoteUrl(chart::IntradayQuery(walor)), this,
                           [pending, finish](const feed::FetchResult& result) {
                               pending->trades = result;
                               finish();
                           });
    FListCall = feed::GetAsync(feed::QuoteUrl(chart::ReferenceListQuery(FSubject)), this,
                               [pending, finish](const feed::FetchResult& result) {
                                   if (result.ok)
                                       pending->list = result.text;
                                   finish();
                               });
}

void TFormChart::LoadDone(bool ok, const QString& text, bool intraday, const QString& list) {
    FLoading = false;
    // Indicator values from the previous load are dropped before the new answer is read.
    FValues.reset();
    QString message;
    platform::Icon icon = platform::Icon::Information;
    if (!ok) {
        FStore->Error = true;
        message = QString::fromUtf8(chart::LoadErrorMessage);
        icon = platform::Icon::Error;
    } else if (intraday) {
        const auto minutes = chart::ReduceIntraday(text, FState.Separator);
        RB_Liniowy->setChecked(true);
        // Both chart-type buttons are disabled for one day, as only the line chart applies.
        RB_Swiecowy->setEnabled(false);
        RB_Liniowy->setEnabled(false);
        for (QCheckBox* b : {CheckBoxOpen, CheckBoxMin, CheckBoxMax, CheckBoxClose})
            b->setEnabled(true);
        const auto reference = chart::SubjectReference(FSubject, list, FState.Separator);
        // A load without enough points reports too few; one without a reference price is reported
        // as a load error.
        switch (chart::LoadIntraday(*FStore, minutes, reference, Prog())) {
        case chart::LoadResult::Ok:
            if (const auto chosen = FIndicators.chosen(); !chosen.empty())
                FValues = std::make_shared<const std::vector<chart::IndicatorValues>>(
                    chart::ComputeIndicators(*FStore, chosen));
            break;
        case chart::LoadResult::TooFew:
            message = chart::TooFewMessage(true, FSubject.isIndex);
            break;
        case chart::LoadResult::NoReference:
            message = QString::fromUtf8(chart::LoadErrorMessage);
            icon = platform::Icon::Error;
            break;
        }
    } else {
        chart::PeriodLoad load = chart::LoadPeriod(*FStore, text, FState.Separator, Prog());
        if (const auto chosen = FIndicators.chosen();
            !chosen.empty() && load.result == chart::LoadResult::Ok) {
            // Computed over everything loaded, then the sessions before the start are dropped.
            auto values = chart::ComputeIndicators(*FStore, chosen);
            // When ShowFrom fails, the load becomes too few, and its first date is dropped so the
            // pickers are not moved to a session before the requested start.
            if (!chart::ShowFrom(*FStore, values, FLoadedStart, Prog())) {
                load.result = chart::LoadResult::TooFew;
                load.firstDate.reset(); // the answer started with sessions before the period
            }
            FValues =
                std::make_shared<const std::vector<chart::IndicatorValues>>(std::move(values));
        }
        // The picker and the caption say where the chart starts: its first session drawn (of a
        // longer period only the newest sessions are kept), else the answer's first day.
        auto first =
            load.result == chart::LoadResult::Ok ? chart::FirstShownDay(*FStore) : load.firstDate;
        // A first day before EarliestDate is not written back, because the picker's minimum would
        // not accept it.
        if (first && *first >= EarliestDate) {
            DateTimePicker1->setDate(*first);
            FLoadedStart = *first; // what the picker shows now is what was loaded
        }
        RB_Swiecowy->setEnabled(true);
        RB_Liniowy->setEnabled(true);
        if (load.result != chart::LoadResult::Ok)
            message = chart::TooFewMessage(false, FSubject.isIndex);
    }
    UpdateScrollBar();
    Redraw();
    setWindowTitle(chart::LoadedCaption(FSubject.name, FLoadedStart, FLoadedEnd));
    if (!message.isEmpty())
        platform::MessageBox(message, icon);
    emit loadFinished();
}

bool TFormChart::Candles() const {
    // Candles apply only to a period; a one-day store always draws lines.
    return RB_Swiecowy->isChecked() && !FStore->Intraday;
}

chart::ChartOptions TFormChart::Options() const {
    chart::ChartOptions o;
    o.candles = Candles();
    o.open = CheckBoxOpen->isChecked();
    o.low = CheckBoxMin->isChecked();
    o.high = CheckBoxMax->isChecked();
    o.close = CheckBoxClose->isChecked();
    o.horizontalGrid = CheckBox2->isChecked();
    o.verticalGrid = CheckBox1->isChecked();
    // The break-even line needs a lot and a checked box, and it sits at the purchase price.
    if (FSubject.lot && CheckBoxRent->isChecked())
        o.breakEven = FSubject.lot->Price;
    o.position = SB_Scroll->value();
    o.background = palette().color(QPalette::Base);
    o.labelFont = QApplication::font(); // the lists' font, not the window's small one
    // Indicators are drawn only from a completed load that did not fail.
    if (FValues && !FLoading && !FStore->Error)
        o.indicators = FValues;
    return o;
}

void TFormChart::Redraw() {
    const QSize size = Image->size();
    // An area with no size yet, before the first layout, is not rendered.
    if (size.isEmpty())
        return;
    if (FLoading) {
        // Nothing to show until the answer comes: the empty area keeps its frame.
        chart::TChartStore empty;
        empty.Error = true;
        Image->setChart(chart::RenderChart(empty, Options(), size), size);
        return;
    }
    // A failed load shows only the error label and a chart rendered from the failed store, with no
    // crosshair.
    if (FStore->Error) {
        for (QLabel* l : {Label1, Label2, LabelZyskPLN, Label3, Label5})
            l->hide();
        Label4->show();
        Label4->raise();
        Image->setChart(chart::RenderChart(*FStore, Options(), size), size);
        Image->setCrosshair(std::nullopt);
        return;
    }
    // In line mode the captions follow whether the store holds one day or a period; in candle mode
    // they are left as they are.
    if (!Candles())
        SetCaptions(chart::BoxCaptions(FStore->Intraday, FSubject.isIndex));
    const chart::ChartOptions options = Options();
    // The area gets the rendered image and the plot size, which bound the crosshair strips and the
    // mouse read-outs.
    Image->setChart(chart::RenderChart(*FStore, options, size),
                    chart::PlotArea(*FStore, options, size).size());
    Label3->hide();
    Label4->hide();
    UpdateCursor();
}

void TFormChart::FormResize() {
    try {
        // A drawing that throws keeps the previous picture, and the scroll bar is still updated.
        Redraw();
    } catch (const std::exception&) {
        // a failed drawing leaves the previous picture
    }
    UpdateScrollBar();
}

void TFormChart::UpdateScrollBar() {
    const int w = chart::PlotArea(*FStore, Options(), Image->size()).width();
    // A failed store counts as having no points, which disables the bar.
    const int points = FStore->Error ? 0 : FStore->DataCount;
    const QSignalBlocker blocker(SB_Scroll);
    if (const chart::ScrollRange range = chart::CandleScrollRange(points, w, true); range.enabled) {
        SB_Scroll->setRange(0, range.maximum);
        // A range is set even for lines, but the bar is usable only while candles are drawn.
        SB_Scroll->setEnabled(Candles());
        SB_Scroll->setSingleStep(1);
        // The page step is a tenth of the plot width, at least 1; a plot 5 pixels wide gets a step
        // of 1.
        SB_Scroll->setPageStep(std::max(1, w / 10));
    } else {
        SB_Scroll->setEnabled(false);
        SB_Scroll->setRange(0, 0);
        SB_Scroll->setValue(0);
    }
}

void TFormChart::UpdateCursor() {
    if (CheckBox3->isChecked())
        Image->setCursor(Qt::BlankCursor);
    else
        Image->setCursor(Qt::ArrowCursor);
    Image->setCrosshair(std::nullopt);
}

void TFormChart::RB_SwiecowyClick() {
    const bool candles = RB_Swiecowy->isChecked();
    // Both radio buttons are connected here. Candles enable scrolling and disable the series
    // boxes, which apply only to lines.
    SB_Scroll->setEnabled(candles);
    for (QCheckBox* b : {CheckBoxOpen, CheckBoxMin, CheckBoxMax, CheckBoxClose})
        b->setEnabled(!candles);
    FormResize();
}

void TFormChart::PlaceLabels() {
    // The read-outs go along the right edge of the plot, or of the whole area before a plot
    // exists, stacked from the top with 1 pixel between them.
    const int w = Image->plot().isEmpty() ? Image->width() : Image->plot().width();
    int y = 4;
    for (QLabel* l : {Label1, Label2, LabelZyskPLN, Label5}) {
        l->adjustSize();
        l->move(w - l->width() - 6, y);
        y += l->height() + 1;
    }
    for (QLabel* l : {Label3, Label4}) {
        l->adjustSize();
        l->move(6, 4);
    }
}

void TFormChart::ImageMouseMove(QPoint at) {
    // At least two stored points are needed for a read-out, and nothing is read while loading or
    // after an error.
    if (FLoading || FStore->Error || FStore->DataCount < 2)
        return;
    const QSize plot = Image->plot();
    const int w = plot.width();
    const int h = plot.height();
    if (w <= 0 || h <= 0)
        return;
    if (at.x() >= w || at.y() >= h || at.x() < 0 || at.y() < 0) {
        FormMouseMove(); // over the labels beside the plot: nothing to read
        return;
    }
    Image->setCrosshair(CheckBox3->isChecked() ? std::optional<QPoint>(at) : std::nullopt);

    if (CheckBox6->isChecked()) {
        // The same point lookup as the drawing, including the scroll position in candle mode, maps
        // the pointer's x to a stored point.
        const auto point =
            chart::PointAtX(FStore->DataCount, at.x(), w, Candles(), SB_Scroll->value());
        if (point) {
            Label1->setText(chart::DateReadout(*FStore, *point));
            Label1->show();
        } else {
            Label1->hide(); // beyond the stored points: no date to show
        }
    }
    // The value is read in the price panel; below it lie the indicator panels.
    const int priceHeight = chart::PanelLayout(*FStore, Options(), Image->size()).price.height();
    const bool inPrices = at.y() < priceHeight;
    // The value is computed even outside the price panel, but it is shown only inside it.
    const double value = chart::ValueAtY(*FStore, at.y(), priceHeight);
    Label2->setVisible(inPrices && CheckBox7->isChecked());
    if (Label2->isVisible())
        Label2->setText(chart::ValueReadout(*FStore, value, FSubject.isIndex));
    LabelZyskPLN->setVisible(inPrices && FSubject.lot && CheckBoxZysk->isChecked());
    if (LabelZyskPLN->isVisible())
        LabelZyskPLN->setText(chart::ProfitReadout(value, FSubject.lot->Price));
    if (FValues && !FValues->empty()) {
        const auto point =
            chart::PointAtX(FStore->DataCount, at.x(), w, Candles(), SB_Scroll->value());
        QStringList lines;
        for (const chart::IndicatorValues& v : *FValues)
            lines << chart::IndicatorReadout(v, point.value_or(-1));
        Label5->setText(lines.join(QLatin1Char('\n')));
        Label5->setVisible(point.has_value());
    }
    PlaceLabels();
}

void TFormChart::FormMouseMove() {
    // While loading or after an error the waiting or error label stays, and nothing is changed.
    if (FLoading || FStore->Error)
        return;
    Image->setCrosshair(std::nullopt);
    for (QLabel* l : {Label1, Label2, LabelZyskPLN, Label5})
        l->hide();
}

void TFormChart::ToolButton1Click() {
    platform::FileRequest request;
    request.save = true;
    request.title = QStringLiteral("Eksportuj wykres");
    request.defaultSuffix = QStringLiteral("bmp");
    request.filters =
        QStringList{QStringLiteral("Mapa bitowa (24-bitowa) (*.bmp)"),
                    QStringLiteral("Microsoft Excel (*.xls)"), QStringLiteral("Obraz PNG (*.png)")};
    const platform::FileAnswer answer = platform::FileDialog(request);
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    if (!platform::ConfirmOverwrite(answer.fileName))
        return;
    QByteArray bytes;
    // The filter index picks the format in the order of the filters: 0 is BMP, 1 is text for the
    // spreadsheet filter, 2 is PNG.
    if (answer.filterIndex == 1) {
        bytes = chart::ExportText(*FStore, chart::ExportColumns(IndicatorValues()));
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool png = answer.filterIndex == 2;
        const QImage picture =
            png ? ChartImage() : ChartImage().convertToFormat(QImage::Format_RGB888);
        if (!picture.save(&buffer, png ? "PNG" : "BMP")) {
            platform::MessageBox(
                QStringLiteral("Nie można zapisać pliku \"%1\".").arg(answer.fileName),
                platform::Icon::Error);
            return;
        }
    }
    try {
        // Writing is done only after the bytes are complete, so a failed encoding writes no file.
        WriteExportFile(answer.fileName, bytes);
    } catch (const ExportError& error) {
        platform::MessageBox(QString::fromUtf8(error.what()), platform::Icon::Error);
    }
}

void TFormChart::ToolButton2Click() {
    // The image and title are copied into the callback, so printing uses the chart as it was when
    // the button was clicked.
    const QImage picture = ChartImage();
    const QString title = windowTitle();
    ShowPrintWindow(this, title, [picture, title](TPrinterManager& manager) {
        chart::PrepareChartPrint(picture, title, manager);
    });
}

void TFormChart::ToolButton3Click() {
    trade::OpenHelp(QStringLiteral("Wykresy"));
}

const std::vector<chart::IndicatorValues>& TFormChart::IndicatorValues() const {
    // The static empty vector keeps the returned reference valid when no values exist.
    static const std::vector<chart::IndicatorValues> none;
    return FValues ? *FValues : none;
}

void TFormChart::BuildIndicatorMenu() {
    IndicatorMenu = new QMenu(ToolButton4);
    IndicatorMenu->setObjectName(QStringLiteral("IndicatorMenu"));
    // The kind index is stored in each action's data. UpdateIndicatorMenu skips actions without
    // data, such as the separators and the parameters entry.
    for (int k = 0; k < chart::IndicatorKinds; ++k) {
        if (k == int(chart::IndicatorKind::Rsi))
            IndicatorMenu->addSeparator(); // the panels below the prices
        QAction* action = IndicatorMenu->addAction(QString());
        action->setCheckable(true);
        action->setData(k);
        connect(action, &QAction::triggered, this, [this, k](bool on) {
            // The change is made on a copy, so SetIndicators can compare it with the current
            // settings.
            chart::ChartIndicators changed = FIndicators;
            changed.shown[std::size_t(k)] = on;
            SetIndicators(changed);
        });
    }
    IndicatorMenu->addSeparator();
    QAction* params = IndicatorMenu->addAction(QStringLiteral("&Parametry wskaźników..."));
    params->setObjectName(QStringLiteral("IndicatorParameters"));
    connect(params, &QAction::triggered, this, &TFormChart::IndicatorDialog);
    ToolButton4->setMenu(IndicatorMenu);
    ToolButton4->setPopupMode(QToolButton::InstantPopup);
    UpdateIndicatorMenu();
}

void TFormChart::UpdateIndicatorMenu() {
    for (QAction* action : IndicatorMenu->actions()) {
        if (!action->data().isValid())
            continue;
        const auto k = std::size_t(action->data().toInt());
        action->setText(chart::IndicatorCaption(FIndicators.params[k]));
        action->setChecked(FIndicators.shown[k]);
    }
}

void TFormChart::SetIndicators(const chart::ChartIndicators& indicators) {
    // The comparison is made before the assignment; the menu is refreshed even when nothing
    // changed, so it matches the settings again.
    const bool changed = !(indicators == FIndicators);
    FIndicators = indicators;
    UpdateIndicatorMenu();
    if (!changed)
        return;
    if (FState.loaded())
        chart::WriteChartIndicators(FState.Configuration(), FIndicators);
    // A failed save of the settings file is reported, but the new indicators stay in use for this
    // window.
    if (FState.loaded() && !FState.Configuration().lastSaveOk())
        platform::MessageBox(QStringLiteral("Nie można zapisać ustawień w pliku \"%1\".")
                                 .arg(FState.Configuration().fileName()),
                             platform::Icon::Error);
    // Before the first show no load runs, since FormShow will load anyway.
    if (FShown)
        Load(); // the new indicators may need more sessions before the start
}

void TFormChart::IndicatorDialog() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("IndicatorDialog"));
    dialog.setWindowTitle(QStringLiteral("Parametry wskaźników"));
    auto* form = new QFormLayout(&dialog);
    // The dialog edits a copy, so Cancel discards every change.
    chart::ChartIndicators edited = FIndicators;
    std::vector<std::pair<QSpinBox*, int*>> spins;
    // Each spin box is paired with the field it edits, and the fields point into the copy's
    // params.
    const auto spin = [&](const QString& name, int* value, int low) {
        auto* box = new QSpinBox(&dialog);
        box->setObjectName(name);
        box->setRange(low, chart::MaxPeriod);
        box->setValue(*value);
        spins.emplace_back(box, value);
        return box;
    };
    const auto row = [&](const QString& caption, std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets)
            line->addWidget(w);
        line->addStretch();
        form->addRow(caption, line);
    };
    auto& p = edited.params;
    const auto at = [&p](chart::IndicatorKind kind) -> chart::Indicator& {
        return p[std::size_t(kind)];
    };
    row(QStringLiteral("SMA, sesji:"),
        {spin(QStringLiteral("SmaPeriod"), &at(chart::IndicatorKind::Sma).a, 1)});
    row(QStringLiteral("EMA, sesji:"),
        {spin(QStringLiteral("EmaPeriod"), &at(chart::IndicatorKind::Ema).a, 1)});
    auto* width = new QDoubleSpinBox(&dialog);
    width->setObjectName(QStringLiteral("BollingerWidth"));
    width->setRange(0.1, 10);
    width->setSingleStep(0.5);
    width->setDecimals(1);
    width->setValue(at(chart::IndicatorKind::Bollinger).width);
    row(QStringLiteral("Wstęgi Bollingera, sesji i σ:"),
        {spin(QStringLiteral("BollingerPeriod"), &at(chart::IndicatorKind::Bollinger).a, 1),
         width});
    row(QStringLiteral("RSI, sesji:"),
        {spin(QStringLiteral("RsiPeriod"), &at(chart::IndicatorKind::Rsi).a, 1)});
    chart::Indicator& macd = at(chart::IndicatorKind::Macd);
    row(QStringLiteral("MACD, szybka, wolna, sygnał:"),
        {spin(QStringLiteral("MacdFast"), &macd.a, 1), spin(QStringLiteral("MacdSlow"), &macd.b, 2),
         spin(QStringLiteral("MacdSignal"), &macd.c, 1)});
    chart::Indicator& stoch = at(chart::IndicatorKind::Stochastic);
    row(QStringLiteral("Stochastyczny, %K, wygładzenie, %D:"),
        {spin(QStringLiteral("StochPeriod"), &stoch.a, 1),
         spin(QStringLiteral("StochSmooth"), &stoch.b, 1),
         spin(QStringLiteral("StochD"), &stoch.c, 1)});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        for (auto& [box, value] : spins)
            *value = box->value();
        // With the fast period not shorter than the slow one (for example 26 and 12), a message is
        // shown and the dialog stays open. The values already copied remain in the edited copy
        // until the next OK.
        if (macd.a >= macd.b) {
            platform::MessageBox(
                QStringLiteral("Okres szybkiej średniej MACD musi być krótszy od wolnej."),
                platform::Icon::Information);
            return;
        }
        dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The width box is not among the paired spin boxes, so its value is copied here, only after
    // acceptance.
    at(chart::IndicatorKind::Bollinger).width = width->value();
    SetIndicators(edited);
}
