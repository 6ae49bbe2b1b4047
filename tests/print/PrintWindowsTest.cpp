/*
 * Drives the preview and print windows as a user would, with clicks, typed keys and zero-delay
 * timers that catch modal windows, against a pretend print service installed by FakePrinters.
 * Documents come from Document (numbered text rows) or ListDocument (a TListDescription laid out
 * by PrepareListViewPrint). What the preview shows is compared with Expected, the same document
 * drawn independently on a TPrintImage. What was printed is read back from the PDF files with the
 * pdfinfo tool. The fixture gives each test a temporary folder and a MessageRecorder for message
 * boxes; FileAnswerer answers file dialogs. Current printer and chosen orientation are global
 * settings, which FakePrinters clears on entry and exit.
 */
#include "TestSupport.h"
#include "print/ListExport.h"
#include "print/ListPrint.h"
#include "print/PrintPreview.h"
#include "print/PrintWindow.h"
#include "print/PrinterObjectsEx.h"
#include "print/Printers.h"
#include "ui/ListView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace testing_support;

namespace {

// Printers of a pretend print service. Every "printer" writes its job as a PDF file named
// after it in the folder, so what a job contains can be read back.
class FakePrinters {
public:
    // Installs three callbacks: the installed printer names, the default name, and a factory. The
    // factory gives a high-resolution QPrinter writing PDF to folder/name.pdf, turned landscape
    // when the name is in `landscape`. The lambdas capture by value, so they outlive the
    // constructor's arguments. Current printer and chosen orientation are cleared afterwards, so
    // no test inherits another's choice.
    FakePrinters(QStringList names, QString defaultName, QString folder,
                 QStringList landscape = {}) {
        SetPrinterSystem({[names] { return names; }, [defaultName] { return defaultName; },
                          [folder, landscape](const QString& name) {
                              auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
                              printer->setOutputFormat(QPrinter::PdfFormat);
                              printer->setOutputFileName(folder + "/" + name + ".pdf");
                              printer->setPageOrientation(landscape.contains(name)
                                                              ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
                              return printer;
                          }});
        SetCurrentPrinter(QString());
        SetChosenOrientation(std::nullopt);
    }
    // Puts back an empty printer system and clears the same global settings, so later tests start
    // from defaults.
    ~FakePrinters() {
        SetPrinterSystem({});
        SetCurrentPrinter(QString());
        SetChosenOrientation(std::nullopt);
    }
};

struct PdfInfo {
    // Stays -1 when pdfinfo printed no Pages line, as when the file is missing or the tool did not
    // run.
    int pages = -1;
    QString title;
    bool landscape = false;
};

PdfInfo ReadPdf(const QString& path) {
    QProcess process;
    // Waits up to 30 seconds. Whatever pdfinfo wrote to standard output is then parsed line by
    // line, each field taken from after its label.
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(30000);
    PdfInfo info;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("Pages:"))
            info.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith("Title:"))
            info.title = line.mid(6).trimmed();
        if (line.startsWith("Page size:")) { // "Page size: 841.89 x 595.276 pts (A4)"
            // After simplified, the example splits into 841.89, x, 595.276, pts and (A4). Width
            // 841.89 above height 595.276 marks it landscape; fewer than three parts leave it
            // false.
            const QStringList size = line.mid(10).simplified().split(' ');
            info.landscape = size.size() > 2 && size[0].toDouble() > size[2].toDouble();
        }
    }
    return info;
}

// A document of `pages` pages: rows of 10 units, eight to a page, each with its number.
TPreparePrintProcedure Document(int rows) {
    // Each row is a left-justified text object built by TPrinterObjectsEx and carrying its 1-based
    // number. 20 rows fill three pages, 8 + 8 + 4.
    return [rows](TPrinterManager& manager) {
        const TPrinterObjectsEx factory;
        for (int i = 0; i < rows; ++i)
            manager.AddPrintObject(factory.PrintText(QStringLiteral("Wiersz %1").arg(i + 1),
                                                     taLeftJustify, 90, 10, 0, true));
    };
}

// The page as the preview should show it, drawn independently on an image of the same size.
QImage Expected(const TPreparePrintProcedure& prepare, int page, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    TPrintImage surface(image);
    // The scope is declared before the manager, so it is destroyed after it and covers all drawing
    // in Prepare. Page numbers are 1-based, as the preview's are.
    const TCurrentPrintScope scope(surface);
    const auto manager = BuildDocument(prepare);
    manager->Prepare(page, true);
    return image;
}

// A list as the main window shows the companies: 16 columns across the page.
TListDescription WideList() {
    // The first column is 120 wide and the other fifteen 65, 1095 in all, which the tests expect
    // not to fit an upright page.
    const QStringList captions{"Nazwa",     "Skrót",          "Godz.",        "Kurs odn.",
                               "Kurs otw.", "Kurs min.",      "Kurs max.",    "Kurs",
                               "Zmiana",    "Zmiana %",       "Kupno",        "Sprzedaż",
                               "Wolumen",   "Wartość obrotu", "Liczba akcji", "Data zakupu"};
    const QStringList cells{"ASSECOPOL", "ACP",           "11:59:59", "54,20",
                            "54,00",     "53,10",         "55,00",    "54,80",
                            "+0,60",     "+1,11",         "54,75",    "54,85",
                            "24257873",  "1329331440,40", "1234567",  "2015-03-12 11:59:59"};
    TListDescription list;
    for (qsizetype c = 0; c < captions.size(); ++c)
        list.Columns.push_back({captions[c], c == 0 ? 120 : 65, Qt::AlignRight});
    list.Rows.push_back({cells, -1});
    return list;
}

// Three columns of 100, 300 in all, which the tests expect to fit upright.
TListDescription NarrowList() {
    TListDescription list;
    for (const char* caption : {"Nazwa", "Kurs", "Zmiana"})
        list.Columns.push_back({caption, 100, Qt::AlignLeft});
    list.Rows.push_back({{"KGHM", "120,50", "+1,20"}, -1});
    return list;
}

TPreparePrintProcedure ListDocument(const TListDescription& list) {
    // The list is captured by value, so the procedure owns its copy and can run again after the
    // caller's list is gone.
    return [list](TPrinterManager& manager) { PrepareListViewPrint(list, "Lista", manager); };
}

// Looks a child up by object name; a missing one records a failure naming it and comes back as
// nullptr.
template <typename T> T* Find(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Type(QLineEdit* edit, const QString& text) {
    // Focus and select all first, so the keys replace the whole text. An empty text is typed as
    // one Backspace over the selection, since typing nothing would change nothing.
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

class PrintWindows : public ::testing::Test {
protected:
    // A fresh temporary folder per test, where the fake printers and the file dialogs write their
    // PDFs.
    QTemporaryDir dir;
    // Captures message boxes instead of showing them: shown() lists them, and answerNext sets the
    // reply to the next question.
    MessageRecorder messages;
};

TEST_F(PrintWindows, PreviewPagesByButtonsAndTypedNumbers) {
    const FakePrinters printers({}, {}, dir.path());
    const TPreparePrintProcedure document = Document(20); // 8 + 8 + 4 rows
    TfPrintPreview preview(nullptr, QStringLiteral("Lista"), document);
    auto* prev = Find<QToolButton>(preview, "SB_Prev");
    auto* next = Find<QToolButton>(preview, "SB_Next");
    auto* edit = Find<QLineEdit>(preview, "E_CurrentPage");
    // The preview's own image size is reused, so Expected draws at exactly that size and the
    // images compare pixel for pixel.
    const QSize size = preview.PageImage().size();

    EXPECT_EQ(preview.windowTitle(), "Podgląd wydruku: Lista");
    EXPECT_EQ(Find<QLabel>(preview, "L_Pages")->text(), "z 3");
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(preview.PageImage(), Expected(document, 1, size));
    EXPECT_NE(preview.PageImage(), Expected(document, 2, size));

    const struct {
        QToolButton* button;
        int page;
    } clicks[] = {{next, 2}, {next, 3}, {next, 3}, {prev, 2}, {prev, 1}, {prev, 1}};
    for (const auto& click : clicks) {
        QTest::mouseClick(click.button, Qt::LeftButton);
        EXPECT_EQ(preview.CurrentPage, click.page);
        EXPECT_EQ(edit->text(), QString::number(click.page));
        EXPECT_EQ(preview.PageImage(), Expected(document, click.page, size));
    }

    Type(edit, "3");
    EXPECT_EQ(preview.CurrentPage, 3);
    EXPECT_EQ(preview.PageImage(), Expected(document, 3, size));
    // Out-of-range, non-numeric, empty and negative entries are ignored: the page stays 3 and so
    // does its image.
    for (const char* text : {"4", "0", "abc", "", "-1", "x2"}) {
        Type(edit, text);
        EXPECT_EQ(preview.CurrentPage, 3) << text;
        EXPECT_EQ(preview.PageImage(), Expected(document, 3, size)) << text;
    }
    // The buttons step from the typed page.
    Type(edit, "2");
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(preview.CurrentPage, 1);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PrintWindows, OnePageDocument) {
    const FakePrinters printers({}, {}, dir.path());
    // Three rows fit one page, so neither button moves away from page 1.
    TfPrintPreview preview(nullptr, QStringLiteral("Krótka"), Document(3));
    EXPECT_EQ(Find<QLabel>(preview, "L_Pages")->text(), "z 1");
    QTest::mouseClick(Find<QToolButton>(preview, "SB_Next"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>(preview, "SB_Prev"), Qt::LeftButton);
    EXPECT_EQ(preview.CurrentPage, 1);
    EXPECT_EQ(Find<QLineEdit>(preview, "E_CurrentPage")->text(), "1");
}

TEST_F(PrintWindows, PreviewImageFollowsThePrinterOrientation) {
    // Pionowa is the default and stays upright; the fake service turns Pozioma landscape.
    const FakePrinters printers({"Pionowa", "Pozioma"}, "Pionowa", dir.path(), {"Pozioma"});
    {
        const TfPrintPreview preview(nullptr, "x", Document(1));
        // An upright page is drawn at 800 by 1200, a landscape one at 1200 by 800.
        EXPECT_EQ(preview.PageImage().size(), QSize(800, 1200));
    }
    SetCurrentPrinter("Pozioma");
    const TfPrintPreview preview(nullptr, "x", Document(1));
    EXPECT_EQ(preview.PageImage().size(), QSize(1200, 800));
    // Shown whole in the window, in the page's proportions.
    const QSize shown = preview.findChild<QLabel*>("I_Preview")->pixmap().size();
    // 1200/800 is 1.5; the scaled pixmap keeps that ratio to within rounding.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 1.5, 0.01);
}

// A list too wide for an upright page is offered on its side with a note saying why; the
// user's own choice stands for later printouts, and it is what the settings keep.
TEST_F(PrintWindows, AWideListIsOfferedLandscapeUnlessTheUserChoseOtherwise) {
    const FakePrinters printers({"Biuro"}, "Biuro", dir.path());
    const TPreparePrintProcedure wide = ListDocument(WideList());
    // CB_Orientation holds what is offered, and L_Orientation explains the offer when it is
    // visible; both windows are checked.
    const auto offered = [](QWidget& window) {
        return Find<QComboBox>(window, "CB_Orientation")->currentText();
    };
    const auto noted = [](QWidget& window) {
        return Find<QLabel>(window, "L_Orientation")->isVisibleTo(&window);
    };
    {
        TfPrintWindow window(nullptr, "Lista", wide);
        // The 1095 units of columns don't fit upright, so both the print window and the preview
        // offer landscape with the note. The preview image turns to 1200 by 800.
        EXPECT_EQ(window.FitsPortrait(), false);
        EXPECT_EQ(offered(window), "Pozioma");
        EXPECT_TRUE(noted(window));
        EXPECT_EQ(Find<QLabel>(window, "L_Orientation")->text(),
                  "Kolumny listy nie mieszczą się na stronie pionowej, dlatego proponowany jest "
                  "układ poziomy.");
        TfPrintPreview preview(nullptr, "Lista", wide);
        EXPECT_EQ(preview.PageImage().size(), QSize(1200, 800));
        EXPECT_EQ(offered(preview), "Pozioma");
        EXPECT_TRUE(noted(preview));
    }
    EXPECT_EQ(ChosenOrientation(), std::nullopt); // a proposal is no choice
    {
        TfPrintWindow window(nullptr, "Lista", ListDocument(NarrowList()));
        EXPECT_EQ(window.FitsPortrait(), true);
        EXPECT_EQ(offered(window), "Pionowa");
        EXPECT_FALSE(noted(window));
    }
    {
        // What is offered is what prints.
        TfPrintWindow window(nullptr, "Lista", wide);
        // Printing goes to Biuro.pdf in the temporary folder. One landscape page shows the offer
        // was used, not the printer's own upright setting.
        QTest::mouseClick(Find<QPushButton>(window, "B_Print"), Qt::LeftButton);
        const PdfInfo printed = ReadPdf(dir.filePath("Biuro.pdf"));
        EXPECT_EQ(printed.pages, 1);
        EXPECT_TRUE(printed.landscape);
    }
    {
        // The user turns the page upright in the preview: the page follows, the note goes.
        TfPrintPreview preview(nullptr, "Lista", wide);
        auto* box = Find<QComboBox>(preview, "CB_Orientation");
        box->setFocus();
        // Key_Up moves the box from Pozioma to the item above it, Pionowa, and this counts as the
        // user's choice.
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(offered(preview), "Pionowa");
        EXPECT_EQ(preview.PageImage().size(), QSize(800, 1200));
        EXPECT_FALSE(noted(preview));
        EXPECT_EQ(preview.PageImage(), Expected(wide, 1, QSize(800, 1200)));
    }
    // The choice is kept both as the chosen orientation and on the current printer. A new window
    // for the same wide list then offers it without the note, and prints upright.
    EXPECT_EQ(ChosenOrientation(), QPageLayout::Portrait);
    EXPECT_EQ(CurrentPrinterOrientation(), QPageLayout::Portrait);
    TfPrintWindow window(nullptr, "Lista", wide);
    EXPECT_EQ(offered(window), "Pionowa");
    EXPECT_FALSE(noted(window));
    QTest::mouseClick(Find<QPushButton>(window, "B_Print"), Qt::LeftButton);
    EXPECT_FALSE(ReadPdf(dir.filePath("Biuro.pdf")).landscape);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PrintWindows, PreviewZoomsToThePageTheWidthAndInSteps) {
    const FakePrinters printers({"Pionowa"}, "Pionowa", dir.path(), {});
    TfPrintPreview preview(nullptr, "x", Document(1));
    // A fixed window size gives the scroll area's viewport a known room to fit the page against.
    preview.resize(900, 700);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const auto shown = [&] { return preview.findChild<QLabel*>("I_Preview")->pixmap().size(); };
    const QWidget* area = preview.findChild<QScrollArea*>()->viewport();
    // The whole page fits the window.
    EXPECT_LE(shown().height(), area->height());
    // Scale at fit to page, which the last step returns to.
    const double page = preview.ShownScale();
    QTest::mouseClick(Find<QToolButton>(preview, "SB_FitWidth"), Qt::LeftButton);
    EXPECT_GT(preview.ShownScale(), page);
    EXPECT_LE(shown().width(), area->width());
    // Fit to width fills the viewport's width to within 40 pixels without exceeding it.
    EXPECT_GT(shown().width(), area->width() - 40);
    const double width = preview.ShownScale();
    QTest::mouseClick(Find<QToolButton>(preview, "SB_ZoomIn"), Qt::LeftButton);
    // Each zoom step multiplies or divides the scale by preview::Step. In once and out twice ends
    // one step below fit to width.
    EXPECT_NEAR(preview.ShownScale(), width * preview::Step, 1e-9);
    QTest::mouseClick(Find<QToolButton>(preview, "SB_ZoomOut"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>(preview, "SB_ZoomOut"), Qt::LeftButton);
    EXPECT_NEAR(preview.ShownScale(), width / preview::Step, 1e-9);
    // The pixmap is the page image scaled by ShownScale and rounded to whole pixels.
    EXPECT_EQ(shown(), (QSizeF(preview.PageImage().size()) * preview.ShownScale()).toSize());
    // Never past the bounds, however often pressed.
    for (int i = 0; i < 30; ++i)
        QTest::mouseClick(Find<QToolButton>(preview, "SB_ZoomOut"), Qt::LeftButton);
    // Thirty steps out stop at preview::MinFactor rather than going below it.
    EXPECT_DOUBLE_EQ(preview.ShownScale(), preview::MinFactor);
    QTest::mouseClick(Find<QToolButton>(preview, "SB_FitPage"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(preview.ShownScale(), page);
}

TEST_F(PrintWindows, PrinterListsOfferTheInstalledPrintersAndPdf) {
    const FakePrinters printers({"Biurowa", "Kolorowa"}, "Kolorowa", dir.path());
    // Installed printers in the order the service gives them, then the PDF entry last.
    const QStringList expected{"Biurowa", "Kolorowa", "Drukuj do pliku PDF"};

    TfPrintWindow window(nullptr, QStringLiteral("Lista"), Document(1));
    EXPECT_EQ(window.windowTitle(), "Wydruk: Lista");
    auto* combo = Find<QComboBox>(window, "CB_Printers");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(combo->currentText(), "Kolorowa");
    EXPECT_TRUE(Find<QPushButton>(window, "B_Print")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(window, "B_Print")->isDefault());

    // Choosing in the combo sets the global current printer at once, not only on printing.
    combo->setCurrentIndex(0);
    EXPECT_EQ(CurrentPrinterName(), "Biurowa");

    // The preview starts from the printer chosen, and choosing there chooses for both.
    TfPrintPreview preview(nullptr, QStringLiteral("Lista"), Document(1));
    auto* previewCombo = Find<QComboBox>(preview, "CB_Printers");
    EXPECT_EQ(previewCombo->currentText(), "Biurowa");
    EXPECT_TRUE(Find<QPushButton>(preview, "SB_Print")->isEnabled());
    // Index 2 is the PDF entry after the two printers.
    previewCombo->setCurrentIndex(2);
    EXPECT_EQ(CurrentPrinterName(), "Drukuj do pliku PDF");
}

TEST_F(PrintWindows, PrinterWindowOpensThePreviewAndStaysOpen) {
    const FakePrinters printers({"Biurowa"}, "Biurowa", dir.path());
    TfPrintWindow window(nullptr, QStringLiteral("Lista"), Document(20));
    QString caption;
    int pages = 0;
    // B_View opens the preview modally, and the click returns only when the preview closes. This
    // zero-delay timer therefore runs inside the preview's event loop: it reads the preview, picks
    // the PDF entry (index 1 after the single printer) and closes it.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* preview = qobject_cast<TfPrintPreview*>(modal)) {
            caption = preview->windowTitle();
            pages = preview->PrinterManager->PageCount();
            preview->findChild<QComboBox*>("CB_Printers")->setCurrentIndex(1);
        }
        if (modal)
            modal->close();
    });
    QTest::mouseClick(Find<QPushButton>(window, "B_View"), Qt::LeftButton);
    EXPECT_EQ(caption, "Podgląd wydruku: Lista");
    // 20 rows make 3 pages.
    EXPECT_EQ(pages, 3);
    // The printer chosen in the preview is the current one in the window too.
    EXPECT_EQ(Find<QComboBox>(window, "CB_Printers")->currentText(), "Drukuj do pliku PDF");
    // Only opening the preview does not accept the print window.
    EXPECT_NE(window.result(), QDialog::Accepted);
}

TEST_F(PrintWindows, WithoutPrintersOnlyPdfIsOffered) {
    const FakePrinters printers({}, {}, dir.path());
    TfPrintWindow window(nullptr, QStringLiteral("Lista"), Document(1));
    auto* combo = Find<QComboBox>(window, "CB_Printers");
    // With no installed printers the list holds just the PDF entry, and printing stays possible.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), "Drukuj do pliku PDF");
    EXPECT_TRUE(Find<QPushButton>(window, "B_Print")->isEnabled());
}

TEST_F(PrintWindows, PrintingToPdfPutsAllPagesInOneFile) {
    const FakePrinters printers({"Biurowa"}, "Biurowa", dir.path());
    // The PDF entry is current, so printing asks for a file instead of using Biurowa.
    SetCurrentPrinter(PdfPrinterName());
    const QString path = dir.filePath("wydruk.pdf");
    FileAnswerer answer(path);
    TfPrintPreview preview(nullptr, QStringLiteral("Lista"), Document(20));
    QTest::mouseClick(Find<QPushButton>(preview, "SB_Print"), Qt::LeftButton);

    const PdfInfo info = ReadPdf(path);
    EXPECT_EQ(info.pages, 3);
    EXPECT_EQ(info.title, "Lista");
    EXPECT_EQ(preview.result(), QDialog::Accepted);
    // One save dialog serves the whole job, with pdf as its default suffix, and nothing reaches
    // the installed printer.
    ASSERT_EQ(answer.requests.size(), 1u);
    EXPECT_TRUE(answer.requests.front().save);
    EXPECT_EQ(answer.requests.front().defaultSuffix, "pdf");
    EXPECT_FALSE(QFile::exists(dir.filePath("Biurowa.pdf")));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PrintWindows, PdfOverwriteAnsweredNoKeepsTheFileAndTheWindow) {
    const FakePrinters printers({}, {}, dir.path());
    const QString path = dir.filePath("wydruk.pdf");
    // An existing file makes the PDF print ask before replacing it, and the recorder answers No.
    writeFile(path, "poprzedni");
    FileAnswerer answer(path);
    messages.answerNext(platform::Answer::No);
    TfPrintWindow window(nullptr, QStringLiteral("Lista"), Document(20));
    QTest::mouseClick(Find<QPushButton>(window, "B_Print"), Qt::LeftButton);
    // The old contents stay, the window is not accepted, and the question was the only message.
    EXPECT_EQ(readFile(path), QByteArray("poprzedni"));
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text,
              "Plik o podanej nazwie już istnieje. Czy zastąpić go?");
}

// A printer, unlike the PDF entry, gets each page as its own job titled with the page number. The
// fake writes every job to the same file.
TEST_F(PrintWindows, PrinterGetsOneJobPerPageNamedAfterThePage) {
    const FakePrinters printers({"Biurowa"}, "Biurowa", dir.path());
    TfPrintWindow window(nullptr, QStringLiteral("Lista"), Document(20));
    QTest::mouseClick(Find<QPushButton>(window, "B_Print"), Qt::LeftButton);
    // Every job replaced the printer's file: what is left is the last job, one page.
    const PdfInfo info = ReadPdf(dir.filePath("Biurowa.pdf"));
    EXPECT_EQ(info.pages, 1);
    EXPECT_EQ(info.title, "Lista, strona 3");
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(PrintWindows, FailedPrintIsReportedAndTheWindowStays) {
    // The printer's folder doesn't exist, so its PDF cannot be written and printing fails.
    const FakePrinters printers({"Odłączona"}, "Odłączona", dir.filePath("brak/folderu"));
    TfPrintPreview preview(nullptr, QStringLiteral("Lista"), Document(2));
    QTest::mouseClick(Find<QPushButton>(preview, "SB_Print"), Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text, "Błąd komunikacji z drukarką.");
    EXPECT_EQ(messages.shown().front().icon, platform::Icon::Error);
    EXPECT_NE(preview.result(), QDialog::Accepted);
    // The preview still draws its own pages afterwards.
    QTest::mouseClick(Find<QToolButton>(preview, "SB_Next"), Qt::LeftButton);
    // Two rows make one page, so Next stays on page 1 and the image is still that page.
    EXPECT_EQ(preview.PageImage(), Expected(Document(2), 1, preview.PageImage().size()));
}

TEST_F(PrintWindows, WindowsThatCannotBeCreatedAreReported) {
    const FakePrinters printers({}, {}, dir.path());
    // A preparation procedure that throws makes ShowPrintPreview report instead of opening. Then a
    // printer list that throws does the same for ShowPrintWindow.
    ShowPrintPreview(nullptr, "x", [](TPrinterManager&) { throw std::runtime_error("zepsuty"); });
    SetPrinterSystem({[]() -> QStringList { throw std::runtime_error("brak usługi"); }, {}, {}});
    ShowPrintWindow(nullptr, "x", Document(1));
    // Both failures give the same error box, with the same text and title.
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const auto& message : messages.shown()) {
        EXPECT_EQ(message.text, "Błąd komunikacji z drukarką.");
        EXPECT_EQ(message.title, "Brenvo Tarvelio");
        EXPECT_EQ(message.icon, platform::Icon::Error);
    }
}

// A company list as the main window fills it: the column "Skrót" hidden, prices right-aligned.
std::unique_ptr<TListView> CompanyList() {
    auto list = std::make_unique<TListView>();
    list->setColumns({"Nazwa", "Skrót", "Kurs ost."});
    // Width 0 hides the Skrót column. The second row has only its first cell, and the rows carry
    // image indices 1 and 16.
    list->setColumnWidthOrHide(0, 150);
    list->setColumnWidthOrHide(1, 0);
    list->setColumnWidthOrHide(2, 50);
    list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    list->addRow({"KGHM", "KGH", "120,50"}, 1);
    list->addRow({"Orlen"}, 16);
    return list;
}

TEST_F(PrintWindows, DescribesTheListAsShown) {
    const auto list = CompanyList();
    // Hidden columns are still described, with width 0. Only the third column, whose header is
    // right-aligned, reports AlignRight.
    const TListDescription description = DescribeListView(*list);
    ASSERT_EQ(description.Columns.size(), 3);
    EXPECT_EQ(description.Columns[1].Caption, "Skrót");
    EXPECT_EQ(description.Columns[0].Width, 150);
    EXPECT_EQ(description.Columns[1].Width, 0);
    EXPECT_TRUE(description.Columns[2].Alignment & Qt::AlignRight);
    EXPECT_FALSE(description.Columns[0].Alignment & Qt::AlignRight);
    ASSERT_EQ(description.Rows.size(), 2);
    EXPECT_EQ(description.Rows[0].Cells, QStringList({"KGHM", "KGH", "120,50"}));
    EXPECT_EQ(description.Rows[0].ImageIndex, 1);
    EXPECT_EQ(description.Rows[1].Cells, QStringList({"Orlen"}));
    EXPECT_EQ(description.Rows[1].ImageIndex, 16);
}

TEST_F(PrintWindows, ListPreviewAndExportEntryPoints) {
    const FakePrinters printers({}, {}, dir.path());
    const auto list = CompanyList();

    int printedColumns = -1;
    int rows = -1;
    QString caption;
    // As in the print window test, the timer runs inside the modal preview that PodgladWydruku
    // opens. Any other modal window is closed so the call can return.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TfPrintPreview*>(QApplication::activeModalWidget());
        if (!preview) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        caption = preview->windowTitle();
        rows = int(preview->PrinterManager->PrintObjects.size());
        // Header object 1 is a TPrinterRow whose Count is the printed columns: 2 of 3, since the
        // hidden column is left out of the printout.
        printedColumns =
            dynamic_cast<const TPrinterRow&>(preview->PrinterManager->GetHeaderObject(1)).Count();
        preview->reject();
    });
    PodgladWydruku(nullptr, list.get(), QStringLiteral("Brenvo Tarvelio - WIG20"));
    EXPECT_EQ(caption, "Podgląd wydruku: Brenvo Tarvelio - WIG20");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(printedColumns, 2);

    const QString path = dir.filePath("lista.html");
    FileAnswerer answer(path);
    // Eksport asks for a file through the dialog and writes exactly what ExportList produces as
    // Html for the same description.
    Eksport(list.get(), QStringLiteral("Brenvo Tarvelio - WIG20"));
    EXPECT_EQ(readFile(path),
              ExportList(DescribeListView(*list), "Brenvo Tarvelio - WIG20", TExportFormat::Html));
    EXPECT_TRUE(readFile(path).contains("Skr\xF3t")); // hidden columns are exported
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
