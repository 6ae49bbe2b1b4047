/*
 * A modal dialog that picks the printer and the orientation, then prints the document or opens its
 * preview. The constructor first measures whether the document fits an upright page. If that
 * fails, the window is never built, and ShowModal reports a printer failure instead. The fit
 * result feeds OfferedOrientation, which preselects the orientation and shows the proposal note.
 * The window's height is recomputed every time the orientation is shown again. After the preview
 * closes, the printer list and the orientation are read again, since the preview may have changed
 * them.
 */
#include "print/PrintWindow.h"

#include "platform/Ui.h"
#include "print/PrintPreview.h"
#include "print/Printers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
// Fixed dialog width in pixels. The height is derived from it in ShowOrientation.
constexpr int Width = 398;

void PrinterFailure() {
    platform::MessageBox(QStringLiteral("Błąd komunikacji z drukarką."), platform::Icon::Error);
}
} // namespace

TfPrintWindow::TfPrintWindow(QWidget* owner, const QString& title, TPreparePrintProcedure prepare)
    : TFormBase(owner), PreparePrintProcedure(std::move(prepare)), Title(title) {
    setWindowTitle(QStringLiteral("Wydruk: ") + Title);
    // Asked first: a document that cannot be built does not open the window.
    FFitsPortrait = DocumentFitsPortrait(PreparePrintProcedure);

    auto* group = new QGroupBox(QStringLiteral(" Ustawienia drukowania "), this);
    auto* label = new QLabel(QStringLiteral("Drukarka"), group);
    CB_Printers = new QComboBox(group);
    CB_Printers->setObjectName(QStringLiteral("CB_Printers"));
    CB_Printers->setEditable(false);
    label->setBuddy(CB_Printers);
    auto* orientationLabel = new QLabel(QStringLiteral("&Orientacja"), group);
    CB_Orientation = new QComboBox(group);
    CB_Orientation->setObjectName(QStringLiteral("CB_Orientation"));
    CB_Orientation->addItem(QStringLiteral("Pionowa"), int(QPageLayout::Portrait));
    CB_Orientation->addItem(QStringLiteral("Pozioma"), int(QPageLayout::Landscape));
    orientationLabel->setBuddy(CB_Orientation);
    // The note word-wraps, so its height depends on the width; this is why ShowOrientation asks
    // the layout for height-for-width.
    L_Orientation = new QLabel(LandscapeProposalNote(), group);
    L_Orientation->setObjectName(QStringLiteral("L_Orientation"));
    L_Orientation->setWordWrap(true);
    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(label, 0, 0);
    groupLayout->addWidget(CB_Printers, 0, 1);
    groupLayout->addWidget(orientationLabel, 1, 0);
    groupLayout->addWidget(CB_Orientation, 1, 1);
    groupLayout->addWidget(L_Orientation, 2, 0, 1, 2);
    groupLayout->setColumnStretch(1, 1);

    B_Print = new QPushButton(QStringLiteral("&Drukuj"), this);
    B_Print->setObjectName(QStringLiteral("B_Print"));
    B_View = new QPushButton(QStringLiteral("&Podgląd"), this);
    B_View->setObjectName(QStringLiteral("B_View"));
    // Only Print stays auto-default, so Enter prints.
    B_View->setAutoDefault(false);
    B_Cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    B_Cancel->setAutoDefault(false);

    auto* buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(B_Print);
    buttons->addWidget(B_View);
    buttons->addWidget(B_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttonRow);

    // These run before the connects below, so the initial selection does not call the change
    // handlers or record a choice.
    FillPrinters();
    ShowOrientation();
    // With an empty printer list, printing is disabled, but the preview stays available.
    B_Print->setEnabled(CB_Printers->count() > 0);
    B_Print->setDefault(true);
    B_Print->setFocus();

    connect(CB_Printers, &QComboBox::currentIndexChanged, this, &TfPrintWindow::CB_PrintersChange);
    // Only the user's own choice (activated) is kept; the proposal preselects without choosing.
    connect(CB_Orientation, &QComboBox::activated, this, &TfPrintWindow::CB_OrientationChange);
    connect(B_Print, &QPushButton::clicked, this, &TfPrintWindow::B_PrintClick);
    connect(B_View, &QPushButton::clicked, this, &TfPrintWindow::B_ViewClick);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfPrintWindow::FillPrinters() {
    // Without the blocker, clear and addItems would emit currentIndexChanged, and
    // CB_PrintersChange would set the current printer from a passing index.
    const QSignalBlocker blocker(CB_Printers);
    const QStringList printers = PrinterNames();
    CB_Printers->clear();
    CB_Printers->addItems(printers);
    // If the current printer is not listed, indexOf gives -1 and the combo shows no selection.
    CB_Printers->setCurrentIndex(int(printers.indexOf(CurrentPrinterName())));
    // Without an installed printer only the PDF entry is there; the status bar says so once.
    if (printers == QStringList{PdfPrinterName()})
        platform::NoticeMissing(QStringLiteral("printer"),
                                QStringLiteral("Brak drukarki w systemie: wydruk można zapisać "
                                               "tylko do pliku PDF."));
}

void TfPrintWindow::ShowOrientation() {
    const TOrientationOffer offer = OfferedOrientation(FFitsPortrait);
    CB_Orientation->setCurrentIndex(CB_Orientation->findData(int(offer.Orientation)));
    L_Orientation->setVisible(offer.Proposed);
    // A fixed width, as high as the controls and the note need.
    QLayout* all = layout();
    // When the word-wrapped note makes the layout height-for-width, its height at 398 pixels is
    // used. Otherwise the size hint is used, with 131 pixels as the least height.
    const int height =
        all && all->hasHeightForWidth() ? all->totalHeightForWidth(Width) : sizeHint().height();
    setFixedSize(Width, std::max(height, 131));
}

void TfPrintWindow::CB_PrintersChange(int index) {
    // The index is -1 when the list is empty or has no selection; then no printer is set, but the
    // orientation is still refreshed.
    if (index >= 0)
        SetCurrentPrinter(CB_Printers->itemText(index));
    // Another printer may be set up the other way round.
    ShowOrientation();
}

void TfPrintWindow::CB_OrientationChange(int index) {
    if (index >= 0)
        SetChosenOrientation(QPageLayout::Orientation(CB_Orientation->itemData(index).toInt()));
    ShowOrientation();
}

void TfPrintWindow::B_PrintClick() {
    try {
        // The window closes only when PrintDocument returns true. A thrown error is shown with its
        // own message, and the window stays open for another try.
        if (PrintDocument(Title, PreparePrintProcedure,
                          QPageLayout::Orientation(CB_Orientation->currentData().toInt())))
            accept();
    } catch (const std::exception& error) {
        platform::MessageBox(QString::fromUtf8(error.what()), platform::Icon::Error);
    }
}

void TfPrintWindow::B_ViewClick() {
    // The preview runs modally over this window and returns when it closes.
    ShowPrintPreview(this, Title, PreparePrintProcedure);
    // The preview may have chosen another printer or orientation.
    FillPrinters();
    ShowOrientation();
}

namespace {
// Builds a print window of either kind and runs it; a printer that cannot be set up is told
// to the user instead.
template <typename Window>
void ShowModal(QWidget* owner, const QString& title, const TPreparePrintProcedure& prepare) {
    std::unique_ptr<Window> window;
    // Every exception from construction, whatever its cause, is reported as the same printer
    // failure, and no window is shown.
    try {
        window = std::make_unique<Window>(owner, title, prepare);
    } catch (const std::exception&) {
        PrinterFailure();
        return;
    }
    // The window is destroyed by the unique_ptr once exec returns.
    window->exec();
}
} // namespace

void ShowPrintWindow(QWidget* owner, const QString& title, const TPreparePrintProcedure& prepare) {
    ShowModal<TfPrintWindow>(owner, title, prepare);
}

void ShowPrintPreview(QWidget* owner, const QString& title, const TPreparePrintProcedure& prepare) {
    ShowModal<TfPrintPreview>(owner, title, prepare);
}
