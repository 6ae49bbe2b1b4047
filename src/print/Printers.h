#pragma once

#include "print/PrinterManager.h"

#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The printers the user can print on: those of the system's print service and, always last,
// printing to a PDF file. The program keeps one current printer, which the print windows
// choose and every printout uses.
struct TPrinterSystem {
    std::function<QStringList()> Names;   // installed printers
    std::function<QString()> DefaultName; // the system's default printer, "" when none
    // A printer set up for the named device, its orientation as the device is set.
    std::function<std::unique_ptr<QPrinter>(const QString& name)> Open;
};

// Replaces the system's print service (tests); members left empty use the print service.
void SetPrinterSystem(TPrinterSystem system);

// The entry that prints to a PDF file.
QString PdfPrinterName();
// The installed printers followed by the PDF entry.
QStringList PrinterNames();
// The printer chosen last when it is still there, else the system's default printer, else
// the first entry.
QString CurrentPrinterName();
void SetCurrentPrinter(const QString& name);
// Orientation of the current printer's page as the printer is set (PDF: portrait).
QPageLayout::Orientation PrinterOwnOrientation();
// The orientation the user chose in a print window during this run, kept for every later
// printout; none until the user chooses. SetChosenOrientation(std::nullopt) forgets it.
std::optional<QPageLayout::Orientation> ChosenOrientation();
void SetChosenOrientation(std::optional<QPageLayout::Orientation> orientation);
// The orientation printouts use: the user's choice, else the current printer's own. The
// settings keep it at shutdown.
QPageLayout::Orientation CurrentPrinterOrientation();

// The orientation a print window offers for a document (pagefit::OfferedOrientation on the
// user's choice and the current printer): landscape is proposed for a list too wide for an
// upright page unless the user chose otherwise.
struct TOrientationOffer {
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    bool Proposed = false; // landscape because the list does not fit upright
};
TOrientationOffer OfferedOrientation(std::optional<bool> fitsPortrait);
// The note a print window shows beside a proposed landscape page.
QString LandscapeProposalNote();

// Prints the document on the current printer in the given orientation: on a printer every
// page is its own job titled title + ", strona " + page number; for a PDF the file name is
// asked and all pages go into one file. Returns false when the user cancelled the file
// choice. A failure throws std::runtime_error with a message for the user.
bool PrintDocument(const QString& title, const TPreparePrintProcedure& prepare,
                   QPageLayout::Orientation orientation);
