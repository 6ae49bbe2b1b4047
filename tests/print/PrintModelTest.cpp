/*
 * Tests the print object model: text objects that measure, wrap, pad and shrink their text, rows
 * and tables that frame cells, a page manager that splits body objects into pages between header
 * and foot objects and adds a footer, and the building of a printed list from a list description.
 * Every drawing call goes to a TRecordingSurface made current through TCurrentPrintScope, and the
 * tests read its recorded operations by kind, such as TextOut, Rectangle or HLine. The expected
 * numbers follow the measures the tests state: p points give p / 8 units a character and p / 4 a
 * line.
 */
#include "RecordingSurface.h"
#include "print/PrinterManager.h"
#include "print/PrinterObjectsEx.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Members are built in declaration order, so the surface exists before the scope makes it current,
// and the scope's destructor restores whatever was current before the test.
class PrintModel : public ::testing::Test {
protected:
    PrintModel() : scope(surface) {}
    TRecordingSurface surface;
    TCurrentPrintScope scope;
    // An 8-point font: 1 unit a character and 2 a line on the recording surface.
    TFont normal{QString(), 8};
};

// RoundEven sends an exact half to the even neighbour on both sides of zero, so 1.5 and 2.5 both
// give 2 and -2.5 gives -2, while anything off the half rounds to the nearest.
TEST(RoundEven, TiesGoToTheEvenNeighbour) {
    const struct {
        double value;
        int expected;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},    {-0.5, 0},
                 {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7.0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundEven(c.value), c.expected) << c.value;
}

// SetCurrentPrint replaces the current surface, a scope restores the previous one on exit, and
// destroying the surface that is current leaves CurrentPrint returning null.
TEST(CurrentPrint, ScopeRestoresAndDestroyedSurfaceIsForgotten) {
    TRecordingSurface outer;
    SetCurrentPrint(&outer);
    {
        auto inner = std::make_unique<TRecordingSurface>();
        {
            const TCurrentPrintScope scope(*inner);
            EXPECT_EQ(CurrentPrint(), inner.get());
        }
        EXPECT_EQ(CurrentPrint(), &outer);
        SetCurrentPrint(inner.get());
        inner.reset();
        EXPECT_EQ(CurrentPrint(), nullptr);
    }
    {
        // A scope whose previous surface went away meanwhile leaves none current.
        auto previous = std::make_unique<TRecordingSurface>();
        SetCurrentPrint(previous.get());
        TRecordingSurface next;
        {
            const TCurrentPrintScope scope(next);
            // The scope's destructor would restore a surface that no longer exists; the test
            // expects none to be current instead.
            previous.reset();
        }
        EXPECT_EQ(CurrentPrint(), nullptr);
    }
    // No surface is current at this point, so constructing a text object throws std::logic_error.
    EXPECT_THROW(TPrinterText(QStringLiteral("x"), taLeftJustify, TFont(), nullptr, 0, 0, 0, true),
                 std::logic_error);
}

// A width of 0 means no limit, and the expected width is then that of the widest line; otherwise
// it is the given width. Lines are separated by LF followed by CR.
struct WrapCase {
    const char* name;
    QString text;
    double width;
    bool wrap;
    QString expectedText;
    double expectedWidth;
    int lines;
};

// A break replaces a blank with LF CR, and a word wider than the width still gets a line of its
// own. Text without blanks is never broken, and in a run of blanks at a break one blank stays at
// the line's end.
TEST_F(PrintModel, MeasuresAndWrapsText) {
    const WrapCase cases[] = {
        {"fits exactly, then breaks", "ala ma kota", 6, true, "ala ma\n\rkota", 6, 2},
        {"a word wider than the width stays whole", "abcdefghij xy", 4, true, "abcdefghij\n\rxy", 4,
         2},
        {"a wide word between short ones", "a abcdefghij b", 4, true, "a\n\rabcdefghij\n\rb", 4, 3},
        {"no space: unchanged", "abcdefghij", 4, true, "abcdefghij", 4, 1},
        {"width 0 never wraps", "ala ma kota", 0, true, "ala ma kota", 11, 1},
        {"wrapping not asked", "ala ma kota", 6, false, "ala ma kota", 6, 1},
        {"consecutive spaces each kept", "ab  cd", 100, true, "ab  cd", 100, 1},
        {"a space run at a break", "ab  cd", 3, true, "ab \n\rcd", 3, 2},
        {"a trailing space is dropped", "ab ", 100, true, "ab", 100, 1},
        {"a leading space is kept", " ab", 100, true, " ab", 100, 1},
        {"empty text", "", 0, true, "", 0, 1},
        {"width 0 takes the widest line", "abc\n\rabcdef\n\rab", 0, true, "abc\n\rabcdef\n\rab", 6,
         3},
        {"CR LF is not a line break", "abc\r\ndef", 0, true, "abc\r\ndef", 8, 1},
        {"LF CR at the end adds an empty line", "abc\n\r\n\r", 0, false, "abc\n\r\n\r", 3, 3},
    };
    for (const WrapCase& c : cases) {
        // The 0.5 is padding added above and below, so each expected height is 2 units a line plus
        // 1.
        const TPrinterText text(c.text, taLeftJustify, normal, nullptr, c.width, 0, 0.5, c.wrap);
        EXPECT_EQ(text.Text, c.expectedText) << c.name;
        EXPECT_DOUBLE_EQ(text.Width, c.expectedWidth) << c.name;
        EXPECT_DOUBLE_EQ(text.Height, 2.0 * c.lines + 1.0) << c.name;
    }
}

// A given height lower than the lines need grows to the lines, and padding is added either way: 10
// becomes 11, 1 becomes 4 + 1 for two lines, and 0 gives 6 + 1 for three.
TEST_F(PrintModel, GivenHeightAgainstTextHeight) {
    const struct {
        double given;
        QString text;
        double expected;
    } cases[] = {
        {10, "one line", 10 + 2 * 0.5},        // taller than the text: kept
        {1, "two\n\rlines", 4 + 2 * 0.5},      // shorter: grows to the lines
        {0, "three\n\rshort\n\rlines", 6 + 1}, // none: the lines
    };
    for (const auto& c : cases) {
        const TPrinterText text(c.text, taLeftJustify, normal, nullptr, 0, c.given, 0.5, false);
        EXPECT_DOUBLE_EQ(text.Height, c.expected) << c.text.toStdString();
    }
}

// Prepare(left, top) writes each line with its own TextOut, the first at top plus padding and each
// next one 2 units lower. Left alignment starts at the padded left edge and right alignment ends
// at the padded right edge (10 + 20 - 4 - 1 = 25 for the first line). Centring uses the box
// middle, 20, with no padding.
TEST_F(PrintModel, DrawsLinesByAlignmentAndSpacing) {
    const struct {
        TAlignment alignment;
        double firstLeft;  // "abcd", 4 wide, in a 20-wide box at left 10
        double secondLeft; // "ab", 2 wide
    } cases[] = {
        {taLeftJustify, 10 + 1, 10 + 1},
        {taRightJustify, 10 + 20 - 4 - 1, 10 + 20 - 2 - 1},
        {taCenter, 10 + 10 - 2, 10 + 10 - 1},
    };
    for (const auto& c : cases) {
        surface.Ops.clear();
        TPrinterText text(QStringLiteral("abcd\n\rab"), c.alignment, normal, nullptr, 20, 0, 1,
                          true);
        text.Prepare(10, 50);
        const auto outs = surface.OpsOf("TextOut");
        ASSERT_EQ(outs.size(), 2u);
        EXPECT_EQ(outs[0].Text, "abcd");
        EXPECT_DOUBLE_EQ(outs[0].Left, c.firstLeft);
        EXPECT_DOUBLE_EQ(outs[0].Top, 50 + 1);
        EXPECT_EQ(outs[1].Text, "ab");
        EXPECT_DOUBLE_EQ(outs[1].Left, c.secondLeft);
        EXPECT_DOUBLE_EQ(outs[1].Top, 50 + 1 + 2);
    }
}

// A table cell's text that does not fit is drawn smaller, whole and inside the cell, so that a
// right-aligned number never loses its leading digits.
TEST_F(PrintModel, TextWiderThanItsCellShrinksToFit) {
    // Nine characters need 9 units at 8 points but the cell is 7 wide, so the font shrinks to 8 ×
    // 7 / 9 points and the text fills the cell exactly; every alignment then starts at the cell's
    // left edge, 10.
    for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter}) {
        surface.Ops.clear();
        TPrinterText cell(QStringLiteral("123456789"), alignment, normal, nullptr, 7, 2, 0, false);
        cell.Prepare(10, 0);
        const auto outs = surface.OpsOf("TextOut");
        ASSERT_EQ(outs.size(), 1u);
        EXPECT_EQ(outs[0].Text, "123456789");
        EXPECT_NEAR(outs[0].Left, 10, 1e-9) << int(alignment);
    }
}

TEST_F(PrintModel, ShrinkingStopsAtSixPoints) {
    // 9 characters of 8 points need 9 units: in 6 units they shrink to 5.33 points, in 3
    // units they would need 2.67 points and stay at 6 (cut at the cell's edges).
    const struct {
        double width;
        double size;
    } cases[] = {{12, 8}, {6, 6}, {3, MinPointSize}, {0.5, MinPointSize}};
    // The expected size follows 8 × width / 9. It stays at 8 when the text already fits (width 12)
    // and is held at MinPointSize when the result would fall below it.
    for (const auto& c : cases) {
        surface.Ops.clear();
        TPrinterText cell(QStringLiteral("123456789"), taLeftJustify, normal, nullptr, c.width, 2,
                          0, false);
        cell.Prepare(0, 0);
        const auto outs = surface.OpsOf("TextOut");
        ASSERT_EQ(outs.size(), 1u);
        EXPECT_NEAR(outs[0].PointSize, c.size, 1e-9) << c.width;
        EXPECT_GE(outs[0].PointSize, MinPointSize);
    }
}

// TwoLineCaption splits a caption wider than the width at a blank or after a full stop. It returns
// the caption unchanged when it fits or has no such place, so the 13-letter word stays whole in 5
// units.
TEST_F(PrintModel, HeaderCaptionTooWideTakesTwoLines) {
    const struct {
        QString caption;
        double width;
        QString expected;
    } cases[] = {
        {QStringLiteral("Kurs ost."), 20, QStringLiteral("Kurs ost.")}, // fits
        {QStringLiteral("Data i godz. zakupu"), 14, QStringLiteral("Data i godz.\n\rzakupu")},
        {QStringLiteral("Wol.obr.skum."), 10, QStringLiteral("Wol.obr.\n\rskum.")},
        {QStringLiteral("Identyfikator"), 5, QStringLiteral("Identyfikator")}, // no break
    };
    for (const auto& c : cases)
        EXPECT_EQ(TwoLineCaption(c.caption, c.width, normal), c.expected)
            << c.caption.toStdString();

    // In a printed list the header row grows to the two lines.
    TListDescription list;
    // The second column gets 60 of 360 pixels, so 90 × 60 / 360 = 15 units; its 19-character
    // caption is wider and breaks before its last word.
    list.Columns = {{"Nazwa", 300, Qt::AlignLeft}, {"Data i godz. zakupu", 60, Qt::AlignRight}};
    list.Rows.push_back({{"A", "B"}, -1});
    TPrinterManager manager;
    manager.SetVirtualSize(100, 100);
    manager.SetMargin(5, 5, 5, 5);
    PrepareListViewPrint(list, QStringLiteral("Lista"), manager);
    const auto& header = dynamic_cast<const TPrinterRow&>(manager.GetHeaderObject(1));
    const auto& cell = dynamic_cast<const TPrinterText&>(header.GetPrintCell(1));
    EXPECT_EQ(cell.Text, QStringLiteral("Data i godz.\n\rzakupu"));
    // The header row takes the height of its two-line cell: two lines of 2 plus 1 of padding.
    EXPECT_DOUBLE_EQ(header.Height, 2 * 2 + 1);
}

TEST_F(PrintModel, SecondTextConstructorBuildsItsFont) {
    const TPrinterText text(QStringLiteral("abcd"), taLeftJustify, QString(), 16, {.Bold = true},
                            Qt::red, 0, 0, 0, false);
    EXPECT_DOUBLE_EQ(text.Width, 8); // 16 points: 2 units a character
    EXPECT_DOUBLE_EQ(text.Height, 4);
    EXPECT_TRUE(text.Font.Font.bold());
    EXPECT_EQ(text.Font.Color, QColor(Qt::red));
    EXPECT_EQ(text.Brush.style(), Qt::NoBrush);
}

// A TPrinterNull of the given size takes room and can be framed but writes no text, which the
// TextOut counts below rely on.
std::unique_ptr<TPrinterObject> Cell(double width, double height) {
    return std::make_unique<TPrinterNull>(width, height, taLeftJustify);
}

// The row is as wide as its cells together (5 + 3 + 7, the unpadded text being 3 characters) and
// as high as its tallest cell.
TEST_F(PrintModel, RowFramesEveryCellAtTheRowHeight) {
    const QPen pen(Qt::black, 3);
    TPrinterRow row(taLeftJustify, nullptr, &pen);
    row.AddPrintCell(Cell(5, 2));
    row.AddPrintCell(std::make_unique<TPrinterText>(QStringLiteral("abc"), taLeftJustify, normal,
                                                    nullptr, 0, 0, 0, false));
    row.AddPrintCell(Cell(7, 6));
    EXPECT_EQ(row.Count(), 3);
    EXPECT_DOUBLE_EQ(row.Width, 5 + 3 + 7);
    EXPECT_DOUBLE_EQ(row.Height, 6);

    // Prepare frames every cell with the row's pen at the full row height, stepping right by each
    // cell's width: 10, 15, 18. The text is written at its own cell's left, 15.
    row.Prepare(10, 20);
    const auto frames = surface.OpsOf("Rectangle");
    ASSERT_EQ(frames.size(), 3u);
    const double lefts[] = {10, 15, 18};
    const double widths[] = {5, 3, 7};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(frames[i].Left, lefts[i]);
        EXPECT_DOUBLE_EQ(frames[i].Width, widths[i]);
        EXPECT_DOUBLE_EQ(frames[i].Top, 20);
        EXPECT_DOUBLE_EQ(frames[i].Height, 6);
        EXPECT_DOUBLE_EQ(frames[i].PenWidth, 3);
    }
    const auto texts = surface.OpsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].Left, 15);
}

TEST_F(PrintModel, ClosingATablePadsRowsAndEqualisesColumns) {
    TPrinterTable table(taCenter, nullptr, nullptr);
    // A cell added before the first NewRow has no row to join and throws std::logic_error.
    EXPECT_THROW(table.AddPrintCell(Cell(1, 1)), std::logic_error);
    table.NewRow(nullptr, nullptr);
    table.AddPrintCell(Cell(3, 2));
    table.AddPrintCell(Cell(1, 2));
    table.AddPrintCell(Cell(4, 2));
    table.NewRow(nullptr, nullptr);
    table.AddPrintCell(Cell(6, 5));
    table.NewRow(nullptr, nullptr);
    // The two numbers after the cell override its width and height, with 0 keeping the cell's own:
    // this cell is 3 high and the next one 9 wide.
    table.AddPrintCell(Cell(2, 1), 0, 3); // height overridden
    table.AddPrintCell(Cell(2, 1), 9, 0); // width overridden
    // Close pads the shorter rows to three cells and widens each column to its widest cell: max(3,
    // 6, 2) = 6, max(1, 9) = 9 and 4, so every row is 19 wide. The row heights 2, 5 and 3 add up
    // to 10.
    table.Close();

    ASSERT_EQ(table.RowCount(), 3);
    const double columns[] = {6, 9, 4};
    for (int r = 0; r < 3; ++r) {
        const TPrinterRow& row = table.GetPrintRow(r);
        ASSERT_EQ(row.Count(), 3) << r;
        EXPECT_EQ(row.Alignment, taCenter);
        EXPECT_DOUBLE_EQ(row.Width, 19) << r;
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(row.GetPrintCell(c).Width, columns[c]) << r << "," << c;
    }
    EXPECT_DOUBLE_EQ(table.Width, 19);
    EXPECT_DOUBLE_EQ(table.Height, 2 + 5 + 3);

    // The padded cells are framed like the others, each row below the previous one.
    table.Prepare(0, 10);
    const auto frames = surface.OpsOf("Rectangle");
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_DOUBLE_EQ(frames[4].Left, 6);
    EXPECT_DOUBLE_EQ(frames[4].Width, 9);
    EXPECT_DOUBLE_EQ(frames[4].Top, 12);
    EXPECT_DOUBLE_EQ(frames[4].Height, 5);
    EXPECT_DOUBLE_EQ(frames[8].Top, 17);
    EXPECT_DOUBLE_EQ(frames[8].Left, 15);
}

// PrintDoubleText lays two texts side by side in a frameless one-row table, the second in bold.
// The spare 20 - 3 - 4 = 13 units go before the texts when right-aligned, split 6.5 on each side
// when centred, and nowhere when left-aligned.
TEST_F(PrintModel, DoubleTextPadsByAlignment) {
    const TPrinterObjectsEx factory;
    const struct {
        TAlignment alignment;
        std::vector<double> widths;
    } cases[] = {
        {taLeftJustify, {3, 4}},
        {taRightJustify, {13, 3, 4}},
        {taCenter, {6.5, 3, 4, 6.5}},
    };
    for (const auto& c : cases) {
        const auto table = factory.PrintDoubleText(QStringLiteral("abc"), QStringLiteral("defg"),
                                                   c.alignment, 20, 0, 0, false);
        ASSERT_EQ(table->RowCount(), 1);
        const TPrinterRow& row = table->GetPrintRow(0);
        ASSERT_EQ(row.Count(), int(c.widths.size()));
        for (int i = 0; i < row.Count(); ++i)
            EXPECT_DOUBLE_EQ(row.GetPrintCell(i).Width, c.widths[size_t(i)]);
        EXPECT_EQ(row.Pen.style(), Qt::NoPen);
        // The bold text is the second cell when left-aligned and the third when a padding cell
        // comes first.
        const auto& text2 = dynamic_cast<const TPrinterText&>(
            row.GetPrintCell(c.alignment == taLeftJustify ? 1 : 2));
        EXPECT_TRUE(text2.Font.Font.bold());
    }
}

// A 100 × 100 page with margins of 5 leaves 90 × 90; every probe is 10 wide, and a header or foot
// is added only for a positive height.
class Pagination : public PrintModel {
protected:
    TPrinterManager Manager(const std::vector<double>& body, double header = 0, double foot = 0) {
        TPrinterManager manager;
        manager.SetVirtualSize(100, 100);
        manager.SetMargin(5, 5, 5, 5);
        if (header > 0)
            manager.AddHeaderObject(std::make_unique<TProbe>(10, header));
        if (foot > 0)
            manager.AddFootObject(std::make_unique<TProbe>(10, foot));
        for (double h : body)
            manager.AddPrintObject(std::make_unique<TProbe>(10, h));
        return manager;
    }
};

// Objects join a page while header, their heights and foot stay strictly below 90. Eight objects
// of 10 make 80, and a ninth would reach 90; with a header of 20 and a foot of 15, five make 85.
// An object taller than the page takes a page alone, and an empty body still counts one page.
TEST_F(Pagination, ObjectsPerPage) {
    const struct {
        const char* name;
        std::vector<double> body;
        double header;
        double foot;
        std::vector<int> perPage;
    } cases[] = {
        {"ten of 10: 80 + 10 is not below 90", std::vector<double>(10, 10), 0, 0, {8, 2}},
        {"just below the limit stays", {10, 10, 10, 10, 10, 10, 10, 10, 9.99}, 0, 0, {9}},
        {"header and foot take their room", std::vector<double>(10, 10), 20, 15, {5, 5}},
        {"taller than the page goes alone", {10, 120, 10}, 0, 0, {1, 1, 1}},
        {"empty body: one page", {}, 10, 0, {0}},
    };
    for (const auto& c : cases) {
        const TPrinterManager manager = Manager(c.body, c.header, c.foot);
        ASSERT_EQ(manager.PageCount(), int(c.perPage.size())) << c.name;
        for (int page = 1; page <= manager.PageCount(); ++page) {
            // PageObjects gives the page's object indices as first and one past the last, so their
            // difference is the count.
            const auto [first, last] = manager.PageObjects(page);
            EXPECT_EQ(last - first, c.perPage[size_t(page - 1)]) << c.name << " page " << page;
        }
    }
}

TEST_F(Pagination, PageLayoutPlacesHeaderBodyAndFoot) {
    TPrinterManager manager;
    manager.SetVirtualSize(100, 100);
    manager.SetMargin(5, 5, 5, 5);
    EXPECT_DOUBLE_EQ(manager.Width, 90);
    EXPECT_DOUBLE_EQ(manager.Height, 90);
    auto header = std::make_unique<TProbe>(30, 10, taCenter);
    auto* headerProbe = header.get();
    manager.AddHeaderObject(std::move(header));
    std::vector<TProbe*> body;
    const TAlignment alignments[] = {taLeftJustify, taRightJustify, taCenter};
    for (int i = 0; i < 9; ++i) {
        auto probe = std::make_unique<TProbe>(20, 10, alignments[i % 3]);
        body.push_back(probe.get());
        manager.AddPrintObject(std::move(probe));
    }
    auto foot = std::make_unique<TProbe>(40, 5, taRightJustify);
    auto* footProbe = foot.get();
    manager.AddFootObject(std::move(foot));
    EXPECT_DOUBLE_EQ(manager.HeaderHeight, 10);
    EXPECT_DOUBLE_EQ(manager.FootHeight, 5);
    // 10 + 10k + 10 < 85 holds up to k = 6: pages of 7 and 2 objects.
    ASSERT_EQ(manager.PageCount(), 2);

    // On page 2 the header is centred on the page at 50 - 30 / 2 = 35. The body stacks from under
    // the header, and the foot follows the last object at 5 + 10 + 20 rather than sitting at the
    // page bottom. Page 1's objects keep their unplaced top of -1.
    manager.Prepare(2, false);
    EXPECT_DOUBLE_EQ(headerProbe->PlacedLeft, 50 - 15); // centre: on the page
    EXPECT_DOUBLE_EQ(headerProbe->PlacedTop, 5);
    EXPECT_DOUBLE_EQ(body[0]->PlacedTop, -1);           // page 1 was not drawn
    EXPECT_DOUBLE_EQ(body[7]->PlacedLeft, 5 + 90 - 20); // right: to the usable width
    EXPECT_DOUBLE_EQ(body[7]->PlacedTop, 5 + 10);       // below the header
    EXPECT_DOUBLE_EQ(body[8]->PlacedLeft, 50 - 10);
    EXPECT_DOUBLE_EQ(body[8]->PlacedTop, 5 + 20);
    EXPECT_DOUBLE_EQ(footProbe->PlacedTop, 5 + 30); // right after the page's last object
    EXPECT_DOUBLE_EQ(footProbe->PlacedLeft, 5 + 90 - 40);

    // On page 1 the seventh object sits at 5 + 10 + 6 × 10 = 75, with the foot right below it.
    manager.Prepare(1, false);
    EXPECT_DOUBLE_EQ(body[0]->PlacedLeft, 5); // left: at the margin
    EXPECT_DOUBLE_EQ(body[0]->PlacedTop, 5 + 10);
    EXPECT_DOUBLE_EQ(body[6]->PlacedTop, 5 + 70);
    EXPECT_DOUBLE_EQ(footProbe->PlacedTop, 5 + 80);
}

// Each Prepare adds a footer in 6 points (0.75 units a character, 1.5 a line), 2 units in from the
// page edges. The address line sits at the left, the page-of-count text at the right, and a
// 96-wide rule half a unit above them. A true second argument wraps the page in BeginDoc and
// EndDoc; otherwise the page starts at Clear.
TEST_F(Pagination, FooterOnEveryPageAndDocumentBrackets) {
    TPrinterManager manager = Manager(std::vector<double>(20, 10));
    manager.FooterAddress = QStringLiteral("brenvo.example.pl");
    // Twenty objects of 10, eight to a page, make three pages.
    ASSERT_EQ(manager.PageCount(), 3);
    for (int page = 1; page <= 3; ++page) {
        surface.Ops.clear();
        manager.Prepare(page, page != 2);
        const QStringList texts = surface.Texts();
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0], "druk: brenvo.example.pl");
        EXPECT_EQ(texts[1], QStringLiteral("strona %1 z 3").arg(page));
        const auto outs = surface.OpsOf("TextOut");
        // 6 points: 0.75 units a character, 1.5 high; 2 units in from the page edges.
        EXPECT_DOUBLE_EQ(outs[0].Left, 2);
        EXPECT_DOUBLE_EQ(outs[0].Top, 100 - 1.5 - 2);
        // The right-hand text has 12 characters, 9 units wide, so it starts at 100 - 9 - 2.
        EXPECT_DOUBLE_EQ(outs[1].Left, 100 - 12 * 0.75 - 2);
        const auto lines = surface.OpsOf("HLine");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_DOUBLE_EQ(lines[0].Left, 2);
        EXPECT_DOUBLE_EQ(lines[0].Width, 96);
        EXPECT_DOUBLE_EQ(lines[0].Top, 100 - 1.5 - 2.5);
        const bool bracketed = page != 2;
        EXPECT_EQ(surface.Ops.front().Kind, bracketed ? "BeginDoc" : "Clear");
        EXPECT_EQ(surface.Ops.back().Kind, bracketed ? "EndDoc" : "HLine");
        EXPECT_EQ(surface.OpsOf("Clear").size(), 1u);
    }
}

TEST_F(Pagination, OnePageDocumentSaysPageOneOfOne) {
    TPrinterManager manager = Manager({});
    manager.Prepare(1, false);
    EXPECT_TRUE(surface.Texts().contains("strona 1 z 1"));
}

// With OnePerPage, the callback runs before each page and each page is a document of its own.
TEST_F(Pagination, PrintAllPagesJobs) {
    const auto prepare = [](TPrinterManager& manager) {
        for (int i = 0; i < 20; ++i)
            manager.AddPrintObject(std::make_unique<TProbe>(10, 10));
    };
    TRecordingSurface paper;
    std::vector<int> jobs;
    PrintAllPages(paper, prepare, TPrintJobs::OnePerPage, [&](int page) {
        jobs.push_back(page);
        paper.Ops.push_back(TRecordingSurface::Mark("Job"));
    });
    EXPECT_EQ(jobs, (std::vector<int>{1, 2, 3}));
    QStringList kinds;
    for (const auto& op : paper.Ops)
        if (op.Kind != "TextOut" && op.Kind != "HLine")
            kinds << op.Kind;
    EXPECT_EQ(kinds.join(' '), "Job BeginDoc Clear EndDoc Job BeginDoc Clear EndDoc "
                               "Job BeginDoc Clear EndDoc");
    // The fixture's surface is current again once PrintAllPages returns.
    EXPECT_EQ(CurrentPrint(), &surface); // restored

    TRecordingSurface pdf;
    int calls = 0;
    // Single calls the callback once and keeps all three pages in one document, separated by
    // NewPage.
    PrintAllPages(pdf, prepare, TPrintJobs::Single, [&](int) { ++calls; });
    EXPECT_EQ(calls, 1);
    kinds.clear();
    for (const auto& op : pdf.Ops)
        if (op.Kind != "TextOut" && op.Kind != "HLine")
            kinds << op.Kind;
    EXPECT_EQ(kinds.join(' '), "BeginDoc Clear NewPage Clear NewPage Clear EndDoc");
}

// Four columns, the second hidden by zero width; the shown widths 100, 300 and 100 share the
// 90-unit page as 18, 54 and 18.
TListDescription SampleList(int rows) {
    TListDescription list;
    list.Columns = {{"Nazwa", 100, Qt::AlignLeft},
                    {"Ukryta", 0, Qt::AlignLeft},
                    {"Kurs", 300, Qt::AlignRight},
                    {"Skrót", 100, Qt::AlignHCenter}};
    for (int r = 0; r < rows; ++r)
        list.Rows.push_back(
            {{QStringLiteral("Spółka %1").arg(r), "ukryte", QStringLiteral("%1,50").arg(r), "SP"},
             -1});
    return list;
}

TEST_F(PrintModel, ListViewPrintLeavesHiddenColumnsOutAndFillsTheWidth) {
    TListDescription list = SampleList(2);
    list.Rows.push_back({{"Krótki"}, 3}); // no sub-items: empty cells
    TPrinterManager manager;
    manager.SetVirtualSize(100, 100);
    manager.SetMargin(5, 5, 5, 5);
    PrepareListViewPrint(list, QStringLiteral("Brenvo Tarvelio - WIG20"), manager);

    ASSERT_EQ(manager.HeaderObjects.size(), 2u);
    // The title is the text plus two empty lines, centred in a font that the expected sizes make
    // 1.5 units a character and 3 a line: 23 characters give 34.5 wide, and three lines give 9
    // high.
    const auto& title = dynamic_cast<const TPrinterText&>(manager.GetHeaderObject(0));
    EXPECT_EQ(title.Text, "Brenvo Tarvelio - WIG20\n\r\n\r");
    EXPECT_EQ(title.Alignment, taCenter);
    EXPECT_DOUBLE_EQ(title.Width, 23 * 1.5); // large font, as wide as the title
    EXPECT_DOUBLE_EQ(title.Height, 3 * 3);   // the title and two empty lines

    const auto& header = dynamic_cast<const TPrinterRow&>(manager.GetHeaderObject(1));
    ASSERT_EQ(header.Count(), 3);
    const double widths[] = {18, 54, 18};
    const QString captions[] = {"Nazwa", "Kurs", "Skrót"};
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        const auto& cell = dynamic_cast<const TPrinterText&>(header.GetPrintCell(c));
        EXPECT_EQ(cell.Text, captions[c]);
        EXPECT_EQ(cell.Alignment, taCenter);
        EXPECT_DOUBLE_EQ(cell.Width, widths[c]);
        sum += cell.Width;
    }
    EXPECT_DOUBLE_EQ(sum, 90);
    // The header row has a grey fill and a 2-unit frame, and its captions are centred whatever
    // each column's own alignment.
    EXPECT_EQ(header.Brush.color(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_DOUBLE_EQ(header.Pen.widthF(), 2);
    EXPECT_EQ(header.Alignment, taCenter);

    ASSERT_EQ(manager.PrintObjects.size(), 3u);
    const auto& row = dynamic_cast<const TPrinterRow&>(manager.GetPrintObject(1));
    ASSERT_EQ(row.Count(), 3);
    // Printed cell indices skip the hidden column, so cell 1 is the third list column,
    // right-aligned from Qt::AlignRight, and cell 2 comes from Qt::AlignHCenter.
    const auto& price = dynamic_cast<const TPrinterText&>(row.GetPrintCell(1));
    EXPECT_EQ(price.Text, "1,50");
    EXPECT_EQ(price.Alignment, taRightJustify);
    EXPECT_EQ(dynamic_cast<const TPrinterText&>(row.GetPrintCell(2)).Alignment, taCenter);
    // One line of 2 plus 1 of padding.
    EXPECT_DOUBLE_EQ(price.Height, 2 + 1);
    EXPECT_EQ(row.Brush.style(), Qt::NoBrush);
    const auto& shortRow = dynamic_cast<const TPrinterRow&>(manager.GetPrintObject(2));
    EXPECT_EQ(dynamic_cast<const TPrinterText&>(shortRow.GetPrintCell(1)).Text, "");

    manager.Prepare(1, false);
    // Neither the hidden caption nor its cells reach the surface.
    EXPECT_FALSE(surface.Texts().contains("ukryte"));
    EXPECT_FALSE(surface.Texts().contains("Ukryta"));
}

// The whole table prints at one size, the largest at which its widest cell fits, and amounts
// print grouped as the list shows them.
TEST_F(PrintModel, ListViewPrintUsesOneFontSizeAndGroupsAmounts) {
    TListDescription list = SampleList(2);
    list.Rows.push_back({{"Długa nazwa spółki X", "", "1234567,89", "SP"}, -1});
    TPrinterManager manager;
    manager.SetVirtualSize(100, 100);
    manager.SetMargin(5, 5, 5, 5);
    PrepareListViewPrint(list, QStringLiteral("Lista"), manager);
    ASSERT_EQ(manager.PrintObjects.size(), 3u);
    // A unit a character at 8 points: the long name (20 characters) needs 20 units in a column of
    // 18 (17 inside its spacing), so the whole table prints at 8 x 17 / 20 points.
    const double size = 8.0 * 17 / 20;
    for (std::size_t r = 0; r < manager.PrintObjects.size(); ++r) {
        const auto& row = dynamic_cast<const TPrinterRow&>(manager.GetPrintObject(int(r)));
        for (int c = 0; c < row.Count(); ++c)
            EXPECT_DOUBLE_EQ(
                dynamic_cast<const TPrinterText&>(row.GetPrintCell(c)).Font.Font.pointSizeF(), size)
                << r << "," << c;
    }
    // Without sums there is no foot object.
    EXPECT_TRUE(manager.FootObjects.empty());
    const auto& last = dynamic_cast<const TPrinterRow&>(manager.GetPrintObject(2));
    // The amount is printed with non-breaking spaces between groups of three digits.
    EXPECT_EQ(dynamic_cast<const TPrinterText&>(last.GetPrintCell(1)).Text,
              QStringLiteral("1\u00a0234\u00a0567,89"));
}

// A list's sums print in bold under the table.
TEST_F(PrintModel, ListViewPrintCarriesTheSums) {
    TPrinterManager manager;
    manager.SetVirtualSize(100, 100);
    manager.SetMargin(5, 5, 5, 5);
    PrepareListViewPrint(
        SampleList(2), QStringLiteral("Lista"), manager,
        {QStringLiteral("Zysk: 10,00 zł"), QStringLiteral("Podatek Belki: 1,90 zł")});
    // The sums, passed as the fourth argument, become one bold foot object that holds both texts.
    ASSERT_EQ(manager.FootObjects.size(), 1u);
    const auto& sums = dynamic_cast<const TPrinterText&>(manager.GetFootObject(0));
    EXPECT_TRUE(sums.Text.contains(QStringLiteral("Zysk: 10,00 zł")));
    EXPECT_TRUE(sums.Text.contains(QStringLiteral("Podatek Belki: 1,90 zł")));
    EXPECT_TRUE(sums.Font.Font.bold());
}

TEST_F(PrintModel, ListViewPrintRepeatsTitleAndHeadersOnEveryPage) {
    TPrinterManager manager;
    manager.SetVirtualSize(100, 100);
    manager.SetMargin(5, 5, 5, 5);
    PrepareListViewPrint(SampleList(60), QStringLiteral("Lista"), manager);
    // Title 9 + header row 3 = 12; rows of 3: 12 + 3k + 3 < 90 up to k = 24: 25 a page.
    ASSERT_EQ(manager.PageCount(), 3);
    // The title and header row repeat on each page, so every page shows them once and starts its
    // body at row (page - 1) × 25; 60 rows give 25, 25 and 10.
    for (int page = 1; page <= 3; ++page) {
        surface.Ops.clear();
        manager.Prepare(page, false);
        const QStringList texts = surface.Texts();
        EXPECT_EQ(texts.count("Lista"), 1) << page;
        EXPECT_EQ(texts.count("Kurs"), 1) << page;
        const QString firstRow = QStringLiteral("Spółka %1").arg((page - 1) * 25);
        EXPECT_TRUE(texts.contains(firstRow)) << page;
    }
}

TEST_F(PrintModel, ListViewPrintOfAnEmptyListIsOnePageOfHeaders) {
    TPrinterManager manager;
    manager.SetVirtualSize(100, 100);
    manager.SetMargin(5, 5, 5, 5);
    PrepareListViewPrint(SampleList(0), QStringLiteral("Pusta"), manager);
    // There are no body objects, yet one page is counted and the header objects still draw.
    EXPECT_EQ(manager.PageCount(), 1);
    EXPECT_TRUE(manager.PrintObjects.empty());
    manager.Prepare(1, false);
    EXPECT_TRUE(surface.Texts().contains("Nazwa"));
    EXPECT_TRUE(surface.Texts().contains("Pusta"));
}

} // namespace
