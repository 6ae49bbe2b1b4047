/*
 * Shows a document page by page on an image before printing, with page stepping, choice of printer
 * and orientation, zoom, and printing. The constructor asks whether the list fits upright, takes
 * the offered orientation and builds the document on an image surface. BuildPages rebuilds the
 * document whenever the page turns, ShowPage draws the current page into the image, and ShowScaled
 * fits that image into the scroll area. Printing goes through PrintDocument with the orientation
 * the combo box shows.
 */
#include "print/PrintPreview.h"

#include "platform/Ui.h"
#include "print/Printers.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// what() is decoded as UTF-8 for the error box.
void ShowError(const std::exception& error) {
    platform::MessageBox(QString::fromUtf8(error.what()), platform::Icon::Error);
}
} // namespace

TfPrintPreview::TfPrintPreview(QWidget* owner, const QString& title, TPreparePrintProcedure prepare)
    : TFormBase(owner), PreparePrintProcedure(std::move(prepare)), Title(title) {
    // Asked first: a list too wide for an upright page is shown on a landscape one.
    FFitsPortrait = DocumentFitsPortrait(PreparePrintProcedure);
    const TOrientationOffer offer = OfferedOrientation(FFitsPortrait);

    setWindowTitle(QStringLiteral("Podgląd wydruku: ") + Title);
    resize(1008, 732);

    auto* panel = new QWidget(this);
    panel->setFixedHeight(43);
    auto* tools = new QHBoxLayout(panel);
    tools->setContentsMargins(4, 2, 4, 2);

    SB_Prev = new QToolButton(panel);
    SB_Prev->setObjectName(QStringLiteral("SB_Prev"));
    SB_Prev->setAutoRaise(true);
    SB_Prev->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    SB_Prev->setToolTip(QStringLiteral("Wyświetl podgląd poprzedniej strony"));
    SB_Next = new QToolButton(panel);
    SB_Next->setObjectName(QStringLiteral("SB_Next"));
    SB_Next->setAutoRaise(true);
    SB_Next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    SB_Next->setToolTip(QStringLiteral("Wyświetl podgląd następnej strony"));

    E_CurrentPage = new QLineEdit(QStringLiteral("1"), panel);
    E_CurrentPage->setObjectName(QStringLiteral("E_CurrentPage"));
    E_CurrentPage->setFixedWidth(48);
    L_Pages = new QLabel(panel);
    L_Pages->setObjectName(QStringLiteral("L_Pages"));

    CB_Printers = new QComboBox(panel);
    CB_Printers->setObjectName(QStringLiteral("CB_Printers"));
    CB_Printers->setEditable(false);
    CB_Printers->setMinimumWidth(240);

    CB_Orientation = new QComboBox(panel);
    CB_Orientation->setObjectName(QStringLiteral("CB_Orientation"));
    CB_Orientation->setToolTip(QStringLiteral("Orientacja strony"));
    CB_Orientation->addItem(QStringLiteral("Pionowa"), int(QPageLayout::Portrait));
    CB_Orientation->addItem(QStringLiteral("Pozioma"), int(QPageLayout::Landscape));

    SB_Print = new QPushButton(QStringLiteral("&Drukuj"), panel);
    SB_Print->setObjectName(QStringLiteral("SB_Print"));
    SB_Print->setToolTip(QStringLiteral("Wydrukuj dokument"));
    // Without auto-default, this button does not become the one Enter presses, so pressing Enter
    // in the page field does not print.
    SB_Print->setAutoDefault(false);

    tools->addWidget(SB_Prev);
    tools->addWidget(SB_Next);
    tools->addWidget(Separator(panel));
    tools->addWidget(new QLabel(QStringLiteral("Strona"), panel));
    tools->addWidget(E_CurrentPage);
    tools->addWidget(L_Pages);
    tools->addWidget(Separator(panel));
    tools->addWidget(new QLabel(QStringLiteral("Drukarka"), panel));
    tools->addWidget(CB_Printers);
    tools->addWidget(CB_Orientation);
    tools->addWidget(SB_Print);
    tools->addWidget(Separator(panel));
    // Zoom: the whole page, the page's width, in and out.
    const auto zoomButton = [&](const char* name, const QString& caption, const QString& hint) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setText(caption);
        button->setToolTip(hint);
        tools->addWidget(button);
        return button;
    };
    QToolButton* fitPage = zoomButton("SB_FitPage", QStringLiteral("Cała strona"),
                                      QStringLiteral("Pokaż całą stronę w oknie"));
    QToolButton* fitWidth = zoomButton("SB_FitWidth", QStringLiteral("Szerokość strony"),
                                       QStringLiteral("Dopasuj szerokość strony do okna"));
    QToolButton* zoomIn =
        zoomButton("SB_ZoomIn", QStringLiteral("+"), QStringLiteral("Powiększ (Ctrl++)"));
    QToolButton* zoomOut =
        zoomButton("SB_ZoomOut", QStringLiteral("−"), QStringLiteral("Pomniejsz (Ctrl+-)"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    // A default Zoom means the whole page at factor 1.
    connect(fitPage, &QToolButton::clicked, this, [this] { SetZoom({}); });
    connect(fitWidth, &QToolButton::clicked, this, [this] {
        SetZoom({preview::ZoomMode::FitWidth, 1.0});
    });
    // Stepping starts from the scale on screen, so after fit page at 0.48, one step in gives 0.6
    // rather than 1.25.
    connect(zoomIn, &QToolButton::clicked, this, [this] { SetZoom(preview::ZoomIn(FShownScale)); });
    connect(zoomOut, &QToolButton::clicked, this,
            [this] { SetZoom(preview::ZoomOut(FShownScale)); });
    tools->addStretch();

    auto* scroll = new QScrollArea(this);
    FScroll = scroll;
    auto* page = new QWidget(scroll);
    FPage = page;
    I_Preview = new QLabel(page);
    I_Preview->setObjectName(QStringLiteral("I_Preview"));
    scroll->setWidget(page);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The filter on the viewport lets a fitting zoom follow resizes (see eventFilter).
    scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Why the page lies on its side, while the proposal stands.
    L_Orientation = new QLabel(LandscapeProposalNote(), this);
    L_Orientation->setObjectName(QStringLiteral("L_Orientation"));
    L_Orientation->setContentsMargins(8, 2, 8, 4);
    layout->addWidget(panel);
    layout->addWidget(L_Orientation);
    layout->addWidget(scroll);

    const QStringList printers = PrinterNames();
    CB_Printers->addItems(printers);
    // indexOf gives -1 when the current printer is not listed, which leaves the box with nothing
    // selected. The slots are connected only further down, so this preselection does not call
    // CB_PrintersChange.
    CB_Printers->setCurrentIndex(int(printers.indexOf(CurrentPrinterName())));
    // With no printer installed, the preview still shows but printing is disabled.
    SB_Print->setEnabled(CB_Printers->count() > 0);

    // The offer is shown before the first build, so the combo box already holds the orientation
    // the pages are built in.
    ShowOrientation(offer.Orientation, offer.Proposed);
    BuildPages(offer.Orientation);

    connect(SB_Prev, &QToolButton::clicked, this, &TfPrintPreview::SB_PrevClick);
    connect(SB_Next, &QToolButton::clicked, this, &TfPrintPreview::SB_NextClick);
    connect(E_CurrentPage, &QLineEdit::textEdited, this, &TfPrintPreview::E_CurrentPageChange);
    connect(CB_Printers, &QComboBox::currentIndexChanged, this, &TfPrintPreview::CB_PrintersChange);
    // Only the user's own choice (activated) is kept; the proposal preselects without choosing.
    connect(CB_Orientation, &QComboBox::activated, this, &TfPrintPreview::CB_OrientationChange);
    connect(SB_Print, &QPushButton::clicked, this, &TfPrintPreview::SB_PrintClick);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TfPrintPreview::~TfPrintPreview() = default;

void TfPrintPreview::BuildPages(QPageLayout::Orientation orientation) {
    const bool landscape = orientation == QPageLayout::Landscape;
    // The old document goes before the surface it was measured on.
    PrinterManager.reset();
    FSurface.reset();
    // Both shapes keep a 2:3 ratio, and TurnPage reads the orientation back from which side is
    // longer.
    FImage = QImage(landscape ? 1200 : 800, landscape ? 800 : 1200, QImage::Format_RGB32);
    FImage.fill(Qt::white);
    // The document is measured on the preview image, which stays the current surface.
    FSurface = std::make_unique<TPrintImage>(FImage);
    SetCurrentPrint(FSurface.get());
    PrinterManager = BuildDocument(PreparePrintProcedure);
    // A page number beyond the new document becomes its last page; for example, page 5 becomes
    // page 3 when turning to landscape leaves 3 pages.
    CurrentPage = std::min(CurrentPage, PrinterManager->PageCount());
    E_CurrentPage->setText(QString::number(CurrentPage));
    L_Pages->setText(QStringLiteral("z ") + QString::number(PrinterManager->PageCount()));
    ShowPage();
}

void TfPrintPreview::ShowOrientation(QPageLayout::Orientation orientation, bool proposed) {
    // setCurrentIndex does not emit activated, so showing an offer never counts as the user's
    // choice.
    CB_Orientation->setCurrentIndex(CB_Orientation->findData(int(orientation)));
    L_Orientation->setVisible(proposed);
}

void TfPrintPreview::CB_OrientationChange(int index) {
    if (index < 0)
        return;
    // The item data holds the QPageLayout orientation stored when the items were added.
    const auto orientation = QPageLayout::Orientation(CB_Orientation->itemData(index).toInt());
    // The choice is recorded through SetChosenOrientation, then shown without the landscape note,
    // and the pages are rebuilt to match.
    SetChosenOrientation(orientation);
    ShowOrientation(orientation, false);
    TurnPage(orientation);
}

void TfPrintPreview::TurnPage(QPageLayout::Orientation orientation) {
    // The pages are rebuilt only when the image's shape disagrees with the requested orientation;
    // a landscape request on a 1200 × 800 image returns at once. A failed rebuild is shown in an
    // error box instead of leaving the slot by an exception.
    if ((orientation == QPageLayout::Landscape) == (FImage.width() > FImage.height()))
        return;
    try {
        BuildPages(orientation);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TfPrintPreview::ShowPage() {
    try {
        // The scope makes the preview surface current while the page is drawn, then restores the
        // previous surface. The image is cleared first so that lines of the previously shown page
        // do not remain.
        const TCurrentPrintScope scope(*FSurface);
        FImage.fill(Qt::white);
        PrinterManager->Prepare(CurrentPage, true);
    } catch (const std::exception& error) {
        ShowError(error);
    }
    // ShowScaled runs even after a failed page, showing whatever was drawn before the error.
    ShowScaled();
}

void TfPrintPreview::SetZoom(preview::Zoom zoom) {
    FZoom = zoom;
    ShowScaled();
}

void TfPrintPreview::ShowScaled() {
    // Example: an 800 × 1200 image at scale 0.48 is shown at 384 × 576 in a page widget of 394 ×
    // 588, with the label placed 5 and 6 pixels in to leave a border. expandedTo keeps a tiny
    // scale from producing an empty pixmap.
    FShownScale = preview::Scale(FZoom, FImage.size(), FScroll->viewport()->size());
    const QSize shown = (QSizeF(FImage.size()) * FShownScale).toSize().expandedTo(QSize(1, 1));
    FPage->setFixedSize(shown.width() + 10, shown.height() + 12);
    I_Preview->setGeometry(5, 6, shown.width(), shown.height());
    I_Preview->setPixmap(
        QPixmap::fromImage(FImage.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// A factor zoom keeps its scale when the window is resized, and the event is always passed on to
// the base class.
bool TfPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    // The fitting zooms follow the size of the area the page is shown in.
    if (watched == FScroll->viewport() && event->type() == QEvent::Resize &&
        FZoom.Mode != preview::ZoomMode::Factor)
        ShowScaled();
    return TFormBase::eventFilter(watched, event);
}

void TfPrintPreview::SB_PrevClick() {
    // At the first page the button shows the same page again. The field is rewritten either way,
    // replacing any text typed into it.
    if (CurrentPage > 1)
        --CurrentPage;
    ShowPage();
    E_CurrentPage->setText(QString::number(CurrentPage));
}

void TfPrintPreview::SB_NextClick() {
    if (CurrentPage < PrinterManager->PageCount())
        ++CurrentPage;
    ShowPage();
    E_CurrentPage->setText(QString::number(CurrentPage));
}

void TfPrintPreview::E_CurrentPageChange(const QString& text) {
    // Only a whole page number of the document shows a page; the buttons then step from it.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    // At most nine digits keep toInt within int range, since 999999999 is below 2147483647. Any
    // other text, or a number outside 1 to the page count, leaves the shown page and the typed
    // text as they are.
    if (!digits.match(text).hasMatch())
        return;
    const int page = text.toInt();
    if (page < 1 || page > PrinterManager->PageCount())
        return;
    CurrentPage = page;
    ShowPage();
}

void TfPrintPreview::CB_PrintersChange(int index) {
    // An index of -1 (an emptied list) sets no printer, but the orientation offer is still asked
    // for again.
    if (index >= 0)
        SetCurrentPrinter(CB_Printers->itemText(index));
    // Another printer may be set up the other way round.
    const TOrientationOffer offer = OfferedOrientation(FFitsPortrait);
    ShowOrientation(offer.Orientation, offer.Proposed);
    TurnPage(offer.Orientation);
}

void TfPrintPreview::SB_PrintClick() {
    try {
        // Prints in whatever orientation the combo box shows, whether the proposal or the user's
        // choice. The window closes only when PrintDocument returns true, and it stays open after
        // an error.
        if (PrintDocument(Title, PreparePrintProcedure,
                          QPageLayout::Orientation(CB_Orientation->currentData().toInt())))
            accept();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}
