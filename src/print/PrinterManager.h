#pragma once

#include "print/PrinterObjects.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The page layout of one document: header objects repeated at the top of every page, body
// objects flowing over the pages, foot objects following the body on every page, and the
// page footer with the maker's address and the page number. Built on the current surface.
class TPrinterManager {
public:
    TPrinterManager();

    // Sets the virtual page size of the current surface (the usable area is kept).
    void SetVirtualSize(double virtualWidth, double virtualHeight);
    // Stores the margins and makes the usable area the virtual page less the margins.
    void SetMargin(double marginLeft, double marginRight, double marginTop, double marginBottom);

    void AddHeaderObject(std::unique_ptr<TPrinterObject> object);
    void AddHeaderObject(std::unique_ptr<TPrinterTable> table);
    void AddPrintObject(std::unique_ptr<TPrinterObject> object);
    void AddPrintObject(std::unique_ptr<TPrinterTable> table);
    void AddFootObject(std::unique_ptr<TPrinterObject> object);
    void AddFootObject(std::unique_ptr<TPrinterTable> table);

    TPrinterObject& GetHeaderObject(int index) const { return *HeaderObjects.at(size_t(index)); }
    TPrinterObject& GetPrintObject(int index) const { return *PrintObjects.at(size_t(index)); }
    TPrinterObject& GetFootObject(int index) const { return *FootObjects.at(size_t(index)); }

    // Number of pages the body makes; at least 1.
    int PageCount() const;
    // Indexes [first, last) of the body objects on a page (1-based); empty past the end.
    std::pair<int, int> PageObjects(int pageNumber) const;
    // Draws a page on the current surface, wrapped in BeginDoc / EndDoc when asked.
    void Prepare(int pageNumber, bool beginDoc);

    std::vector<std::unique_ptr<TPrinterObject>> HeaderObjects;
    std::vector<std::unique_ptr<TPrinterObject>> PrintObjects;
    std::vector<std::unique_ptr<TPrinterObject>> FootObjects;
    double HeaderHeight = 0;
    double FootHeight = 0;
    double Width = 0;
    double Height = 0;
    double MarginLeft = 0;
    double MarginRight = 0;
    double MarginTop = 0;
    double MarginBottom = 0;
    // Shown after "druk: " in the page footer: the program's name.
    QString FooterAddress;
    // Whether the document shows whole at its font on an upright page; set by documents whose
    // layout follows the page's width (lists), unknown for the others.
    std::optional<bool> FitsPortrait;
    // Set when only FitsPortrait is wanted: a list then records it and adds nothing.
    bool FitOnly = false;

private:
    // Page breaks: the index of the first body object of every page.
    std::vector<int> PageStarts() const;
    double PlaceLeft(const TPrinterObject& object) const;
    void PrepareHeader();
    void PrepareFoot(double top);
    void PrintPageFooter(int pageNumber, int pageCount);
};

// Fills an empty manager with a window's document.
using TPreparePrintProcedure = std::function<void(TPrinterManager&)>;

// A new manager on the current surface with the page the print windows use (virtual page
// 100 x 100, margins 5 on every side), filled by the procedure.
std::unique_ptr<TPrinterManager> BuildDocument(const TPreparePrintProcedure& prepare);

// Whether the document the procedure builds fits an upright page (TPrinterManager::FitsPortrait),
// asked without building it where the procedure allows; unknown for documents that do not say.
std::optional<bool> DocumentFitsPortrait(const TPreparePrintProcedure& prepare);

// Builds the document on the surface (virtual page 100 x 100, margins 5) through the
// procedure and prints every page. One job per page calls beforeJob(page) and then draws
// the page between BeginDoc and EndDoc; one job for all pages calls beforeJob(1) once and
// starts every further page with NewPage. The surface is current only while this runs.
enum class TPrintJobs { OnePerPage, Single };
void PrintAllPages(TPrint& surface, const TPreparePrintProcedure& prepare, TPrintJobs jobs,
                   const std::function<void(int page)>& beforeJob = {});
