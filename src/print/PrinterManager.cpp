/*
 * Lays out a document of header, body and foot objects on a virtual page, and draws one page at a
 * time on the current print surface. BuildDocument sets the virtual size and margins, then lets
 * the procedure add objects. PageStarts splits the body objects into pages and is recomputed on
 * every call. Each page draws the page footer, then the header from the top margin, then that
 * page's body objects, with the foot directly below them. PrintAllPages prints either one job per
 * page or one job with NewPage between sheets. DocumentFitsPortrait runs the procedure on a small
 * image with FitOnly set and returns the FitsPortrait it ends with.
 */
#include "print/PrinterManager.h"

#include "print/PrintSurfaces.h"

// The footer names the program, not a server: the host may be a local one whose address means
// nothing on paper.
TPrinterManager::TPrinterManager() : FooterAddress(QStringLiteral("Brenvo Tarvelio")) {
    // Width and Height hold the usable area. Until SetMargin runs, that area is the whole virtual
    // page.
    const TPrint& print = CurrentSurface();
    Width = print.VirtualWidth;
    Height = print.VirtualHeight;
}

void TPrinterManager::SetVirtualSize(double virtualWidth, double virtualHeight) {
    // Only the surface changes here, so SetMargin must follow to bring Width and Height up to
    // date.
    TPrint& print = CurrentSurface();
    print.VirtualWidth = virtualWidth;
    print.VirtualHeight = virtualHeight;
}

void TPrinterManager::SetMargin(double marginLeft, double marginRight, double marginTop,
                                double marginBottom) {
    const TPrint& print = CurrentSurface();
    MarginLeft = marginLeft;
    MarginRight = marginRight;
    MarginTop = marginTop;
    MarginBottom = marginBottom;
    // For a 100 by 100 page with margins of 5, Width and Height become 90.
    Width = print.VirtualWidth - marginLeft - marginRight;
    Height = print.VirtualHeight - marginTop - marginBottom;
}

void TPrinterManager::AddHeaderObject(std::unique_ptr<TPrinterObject> object) {
    HeaderHeight += object->Height;
    HeaderObjects.push_back(std::move(object));
}

void TPrinterManager::AddHeaderObject(std::unique_ptr<TPrinterTable> table) {
    // Each row becomes its own object, so a page break can fall between the rows of one table.
    for (auto& row : table->TakeRows())
        AddHeaderObject(std::unique_ptr<TPrinterObject>(std::move(row)));
}

void TPrinterManager::AddPrintObject(std::unique_ptr<TPrinterObject> object) {
    PrintObjects.push_back(std::move(object));
}

void TPrinterManager::AddPrintObject(std::unique_ptr<TPrinterTable> table) {
    for (auto& row : table->TakeRows())
        AddPrintObject(std::unique_ptr<TPrinterObject>(std::move(row)));
}

void TPrinterManager::AddFootObject(std::unique_ptr<TPrinterObject> object) {
    FootHeight += object->Height;
    FootObjects.push_back(std::move(object));
}

void TPrinterManager::AddFootObject(std::unique_ptr<TPrinterTable> table) {
    for (auto& row : table->TakeRows())
        AddFootObject(std::unique_ptr<TPrinterObject>(std::move(row)));
}

std::vector<int> TPrinterManager::PageStarts() const {
    // A page holds at least one body object; the next one stays on the page only while it
    // ends strictly above the space kept for the foot.
    std::vector<int> starts;
    double y = 0;
    for (int i = 0; i < int(PrintObjects.size()); ++i) {
        const double height = PrintObjects[size_t(i)]->Height;
        // Example: Height 90, FootHeight 10, HeaderHeight 5, three objects 30 high. Object 0 opens
        // page 1 and y becomes 35. Object 1 ends at 65, which is below 80, so it stays. Object 2
        // would end at 95, so it opens page 2. Starts are therefore {0, 2}. An object taller than
        // the space still gets a page of its own.
        if (starts.empty() || !(y + height < Height - FootHeight)) {
            starts.push_back(i);
            y = HeaderHeight;
        }
        y += height;
    }
    return starts;
}

int TPrinterManager::PageCount() const {
    const auto starts = PageStarts();
    // A document without body objects still counts one page, carrying the header, the foot and the
    // page footer.
    return starts.empty() ? 1 : int(starts.size());
}

std::pair<int, int> TPrinterManager::PageObjects(int pageNumber) const {
    const auto starts = PageStarts();
    if (pageNumber < 1 || pageNumber > int(starts.size()))
        return {0, 0};
    const int first = starts[size_t(pageNumber - 1)];
    const int last =
        pageNumber < int(starts.size()) ? starts[size_t(pageNumber)] : int(PrintObjects.size());
    return {first, last};
}

double TPrinterManager::PlaceLeft(const TPrinterObject& object) const {
    switch (object.Alignment) {
    case taRightJustify:
        // Centring uses the whole virtual width rather than the margins. Example: MarginLeft 5,
        // Width 90 and an object 20 wide give 75 when right-aligned and 40 when centred on a
        // 100-wide page.
        return MarginLeft + Width - object.Width;
    case taCenter:
        return CurrentSurface().VirtualWidth / 2 - object.Width / 2;
    case taLeftJustify:
        break;
    }
    return MarginLeft;
}

void TPrinterManager::PrepareHeader() {
    double y = 0;
    for (const auto& object : HeaderObjects) {
        object->Prepare(PlaceLeft(*object), MarginTop + y);
        y += object->Height;
    }
}

void TPrinterManager::PrepareFoot(double top) {
    double y = top;
    for (const auto& object : FootObjects) {
        // The foot follows the last body object rather than sitting at the bottom of the page.
        object->Prepare(PlaceLeft(*object), MarginTop + y);
        y += object->Height;
    }
}

void TPrinterManager::PrintPageFooter(int pageNumber, int pageCount) {
    TPrint& print = CurrentSurface();
    // The label and the page number are inset by a fiftieth of the page. The line lies a fortieth
    // above the bottom, less the label height: for a page 100 high and a label 3 high, the label
    // top is at 95 and the line is at 94.5.
    const TFont font(QString(), 6, {.Italic = true});
    const QBrush brush(Qt::white, Qt::SolidPattern);
    const QPen pen(Qt::black, 1, Qt::SolidLine);
    const double vw = print.VirtualWidth;
    const double vh = print.VirtualHeight;

    const QString address = QStringLiteral("druk: ") + FooterAddress;
    const double h = print.TextHeight(address, &font);
    print.TextOut(vw / 50, vh - h - vh / 50, address, &font, &brush);

    const QString page = QStringLiteral("strona %1 z %2").arg(pageNumber).arg(pageCount);
    const double w = print.TextWidth(page, &font);
    const double h2 = print.TextHeight(page, &font);
    print.TextOut(vw - w - vw / 50, vh - h2 - vh / 50, page, &font, &brush);

    print.HLine(vw / 50, vh - h - vh / 40, vw - 2 * vw / 50, &pen);
}

void TPrinterManager::Prepare(int pageNumber, bool beginDoc) {
    TPrint& print = CurrentSurface();
    // The page count is taken before a job starts, so a failing layout leaves no job open.
    const int pageCount = PageCount();
    // With beginDoc, this single page is its own complete job.
    if (beginDoc)
        print.BeginDoc();
    print.Clear();
    PrintPageFooter(pageNumber, pageCount);
    PrepareHeader();
    double y = HeaderHeight;
    const auto [first, last] = PageObjects(pageNumber);
    for (int i = first; i < last; ++i) {
        TPrinterObject& object = *PrintObjects[size_t(i)];
        object.Prepare(PlaceLeft(object), MarginTop + y);
        y += object.Height;
    }
    PrepareFoot(y);
    if (beginDoc)
        print.EndDoc();
}

std::unique_ptr<TPrinterManager> BuildDocument(const TPreparePrintProcedure& prepare) {
    auto manager = std::make_unique<TPrinterManager>();
    manager->SetVirtualSize(100, 100);
    manager->SetMargin(5, 5, 5, 5);
    // Without a procedure, the document is empty and prints one page.
    if (prepare)
        prepare(*manager);
    return manager;
}

std::optional<bool> DocumentFitsPortrait(const TPreparePrintProcedure& prepare) {
    // Measured on a small upright page; nothing is drawn.
    QImage page(80, 120, QImage::Format_RGB32);
    TPrintImage surface(page);
    const TCurrentPrintScope scope(surface);
    TPrinterManager manager;
    manager.FitOnly = true;
    manager.SetVirtualSize(100, 100);
    manager.SetMargin(5, 5, 5, 5);
    if (prepare)
        prepare(manager);
    return manager.FitsPortrait;
}

void PrintAllPages(TPrint& surface, const TPreparePrintProcedure& prepare, TPrintJobs jobs,
                   const std::function<void(int page)>& beforeJob) {
    const TCurrentPrintScope scope(surface);
    // The document is built inside the scope, so the manager takes this surface's virtual size.
    const auto manager = BuildDocument(prepare);
    const int pageCount = manager->PageCount();
    if (jobs == TPrintJobs::OnePerPage) {
        for (int page = 1; page <= pageCount; ++page) {
            // The callback runs before each page's job, with the page number.
            if (beforeJob)
                beforeJob(page);
            manager->Prepare(page, true);
        }
        return;
    }
    if (beforeJob)
        beforeJob(1);
    // In the single job, the callback runs once, with page 1. An exception before EndDoc leaves
    // the painter for the TPrintPaper destructor to end.
    surface.BeginDoc();
    for (int page = 1; page <= pageCount; ++page) {
        if (page > 1)
            surface.NewPage();
        manager->Prepare(page, false);
    }
    surface.EndDoc();
}
