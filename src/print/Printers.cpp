/*
 * Picks the printer and page orientation, then sends a document either to a system printer or to a
 * PDF file. The printer list is the installed printers plus one PDF entry. Listing and opening
 * printers go through a replaceable TPrinterSystem, which falls back to Qt's printer info when its
 * functions are empty. The chosen name and orientation are kept in file-level state that later
 * calls read, and PrintDocument routes by the current name.
 */
#include "print/Printers.h"

#include "platform/Files.h"
#include "platform/Ui.h"
#include "print/PageFit.h"
#include "print/PrintSurfaces.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <stdexcept>

namespace {
// SetPrinterSystem replaces this. Any of its functions left empty falls back to Qt's own printer
// lookup.
TPrinterSystem installed;
// The chosen name is used only while it is still in the printer list.
QString chosen;
// Empty means each printer's own orientation is used.
std::optional<QPageLayout::Orientation> chosenOrientation;

QStringList InstalledNames() {
    return installed.Names ? installed.Names() : QPrinterInfo::availablePrinterNames();
}

QString DefaultName() {
    return installed.DefaultName ? installed.DefaultName() : QPrinterInfo::defaultPrinterName();
}

std::unique_ptr<QPrinter> OpenPrinter(const QString& name) {
    if (installed.Open)
        return installed.Open(name);
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

// Asks where to save the PDF; empty when the user cancelled or would not replace a file.
QString AskPdfFileName(const QString& title) {
    platform::FileRequest request;
    request.save = true;
    request.title = QStringLiteral("Drukuj do pliku PDF");
    request.defaultSuffix = QStringLiteral("pdf");
    request.filters = QStringList{QStringLiteral("Dokument PDF (*.pdf)")};
    QString proposed = title;
    // Slashes become dashes so that the title cannot turn into a folder path.
    proposed.replace(QLatin1Char('/'), QLatin1Char('-'));
    request.fileName = proposed + QStringLiteral(".pdf");
    const platform::FileAnswer answer = platform::FileDialog(request);
    if (!answer.accepted || answer.fileName.isEmpty())
        return {};
    if (!platform::ConfirmOverwrite(answer.fileName))
        return {};
    return answer.fileName;
}

std::runtime_error FileError(const QString& fileName) {
    return std::runtime_error(
        QStringLiteral("Nie można zapisać pliku \"%1\".").arg(fileName).toStdString());
}

bool PrintToPdf(const QString& title, const TPreparePrintProcedure& prepare,
                QPageLayout::Orientation orientation) {
    const QString fileName = AskPdfFileName(title);
    if (fileName.isEmpty())
        return false;
    // Rendered in memory and put in the old file's place only when complete.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Brenvo Tarvelio"));
        // The page is A4 with no margins; the document's margins are set by BuildDocument.
        writer.setResolution(300);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
        TPrintPaper paper(writer);
        PrintAllPages(paper, prepare, TPrintJobs::Single);
    }
    // A failed save throws with the file name, and only a successful save is announced.
    if (!platform::WriteFileAtomically(fileName, file.data()))
        throw FileError(fileName);
    platform::Announce(QStringLiteral("Zapisano plik: ") + QDir::toNativeSeparators(fileName));
    return true;
}

void PrintOnPrinter(const QString& name, const QString& title,
                    const TPreparePrintProcedure& prepare, QPageLayout::Orientation orientation) {
    const std::unique_ptr<QPrinter> printer = OpenPrinter(name);
    // A printer that cannot be opened, or that is invalid, throws before anything is drawn.
    if (!printer || !printer->isValid())
        throw std::runtime_error("Błąd komunikacji z drukarką.");
    printer->setPageOrientation(orientation);
    TPrintPaper paper(*printer);
    // Each page is its own job, named before it starts, for example "Lista, strona 2".
    PrintAllPages(paper, prepare, TPrintJobs::OnePerPage, [&](int page) {
        printer->setDocName(title + QStringLiteral(", strona ") + QString::number(page));
    });
}
} // namespace

void SetPrinterSystem(TPrinterSystem system) {
    installed = std::move(system);
}

QString PdfPrinterName() {
    return QStringLiteral("Drukuj do pliku PDF");
}

QStringList PrinterNames() {
    return InstalledNames() << PdfPrinterName();
}

QString CurrentPrinterName() {
    const QStringList names = PrinterNames();
    if (!chosen.isEmpty() && names.contains(chosen))
        return chosen;
    const QString systemDefault = DefaultName();
    if (!systemDefault.isEmpty() && names.contains(systemDefault))
        return systemDefault;
    // The list always holds the PDF entry, so it is never empty and first() always has a name to
    // return.
    return names.first();
}

void SetCurrentPrinter(const QString& name) {
    chosen = name;
}

QPageLayout::Orientation PrinterOwnOrientation() {
    const QString name = CurrentPrinterName();
    // The PDF entry is always upright, and so is a printer that cannot be opened.
    if (name == PdfPrinterName())
        return QPageLayout::Portrait;
    const std::unique_ptr<QPrinter> printer = OpenPrinter(name);
    return printer ? printer->pageLayout().orientation() : QPageLayout::Portrait;
}

std::optional<QPageLayout::Orientation> ChosenOrientation() {
    return chosenOrientation;
}

void SetChosenOrientation(std::optional<QPageLayout::Orientation> orientation) {
    chosenOrientation = orientation;
}

QPageLayout::Orientation CurrentPrinterOrientation() {
    // value_or evaluates its argument first, so the printer is opened even when an orientation was
    // chosen.
    return chosenOrientation.value_or(PrinterOwnOrientation());
}

namespace {
pagefit::Orientation ToFit(QPageLayout::Orientation orientation) {
    return orientation == QPageLayout::Landscape ? pagefit::Orientation::Landscape
                                                 : pagefit::Orientation::Portrait;
}
} // namespace

TOrientationOffer OfferedOrientation(std::optional<bool> fitsPortrait) {
    std::optional<pagefit::Orientation> chosenFit;
    if (chosenOrientation)
        chosenFit = ToFit(*chosenOrientation);
    // The decision itself belongs to pagefit. This function only converts the orientations to
    // pagefit's values and back, and passes the proposal flag through.
    const pagefit::Offer offer =
        pagefit::OfferedOrientation(chosenFit, fitsPortrait, ToFit(PrinterOwnOrientation()));
    return {offer.orientation == pagefit::Orientation::Landscape ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait,
            offer.proposed};
}

QString LandscapeProposalNote() {
    return QStringLiteral("Kolumny listy nie mieszczą się na stronie pionowej, "
                          "dlatego proponowany jest układ poziomy.");
}

// Returns false only when choosing the PDF file was cancelled or the replacement was refused.
// Printer errors are thrown.
bool PrintDocument(const QString& title, const TPreparePrintProcedure& prepare,
                   QPageLayout::Orientation orientation) {
    const QString name = CurrentPrinterName();
    if (name == PdfPrinterName())
        return PrintToPdf(title, prepare, orientation);
    PrintOnPrinter(name, title, prepare, orientation);
    return true;
}
