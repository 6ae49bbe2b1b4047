// Whether a list fits an upright page, and the orientation a printout is offered in.
#include "print/PageFit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace pagefit;

namespace {

// Text 2 mm wide per character.
double TwoMmPerChar(const QString& text) {
    // Every character counts 2 mm, so a column w mm wide holds w / 2 characters rounded down: 9.7
    // mm holds 4 and 13.7 mm holds 6.
    return 2.0 * double(text.size());
}

// A list of equally wide columns with one row of cells.
TListDescription List(const QStringList& captions, const QStringList& cells,
                      QList<int> widths = {}) {
    // Columns default to 65 pixels each; a given widths list is read by caption position, so it
    // needs an entry for every caption.
    TListDescription list;
    for (qsizetype c = 0; c < captions.size(); ++c)
        list.Columns.push_back({captions[c], widths.isEmpty() ? 65 : widths[c], Qt::AlignLeft});
    list.Rows.push_back({cells, -1});
    return list;
}

TEST(PageFit, ListFitsWhenEveryCaptionAndWordShowsWhole) {
    // 16 columns of 65 pixels: 0.9 * 210 / 16 - 2.1 = 9.7 mm upright (4 characters),
    // 0.9 * 297 / 16 - 2.97 = 13.7 mm on its side (6 characters).
    QStringList sixteen, sixteenCells;
    for (int c = 0; c < 16; ++c) {
        sixteen << QStringLiteral("Kurs");
        sixteenCells << QStringLiteral("123,45");
    }
    // 8 columns: 0.9 * 210 / 8 - 2.1 = 21.5 mm (10 characters).
    const QStringList eight{"Nazwa", "Kurs", "Zmiana", "Obrót", "Kupno", "Sprzedaż", "Min", "Max"};
    // Copies the eight captions with eight four-character cells and swaps in one column's caption
    // and cell, so each case varies a single column while the other seven stay well inside 10
    // characters.
    const auto eightWith = [&](int column, const QString& caption, const QString& cell) {
        QStringList captions = eight;
        QStringList cells(8, QStringLiteral("1,00"));
        captions[column] = caption;
        cells[column] = cell;
        return List(captions, cells);
    };
    // Only the first four columns get a width; the other twelve are zero wide yet hold
    // 19-character cells, so the expected fit holds only when zero-width columns take no share of
    // the page and their cells are not measured.
    QList<int> hiddenWidths(16, 0);
    for (int c = 0; c < 4; ++c)
        hiddenWidths[c] = 65;
    QStringList hiddenCells(16, QStringLiteral("1234567890123456,78"));
    for (int c = 0; c < 4; ++c)
        hiddenCells[c] = QStringLiteral("1,00");

    // Each case gives the paper's width across the page in millimetres (210 upright, 297 on its
    // side) and whether the list should fit there.
    const struct {
        const char* what;
        TListDescription list;
        double paper;
        bool fits;
    } cases[] = {
        {"16 columns upright", List(sixteen, sixteenCells), 210, false},
        {"16 columns on its side", List(sixteen, sixteenCells), 297, true},
        {"hidden columns take no room", List(sixteen, hiddenCells, hiddenWidths), 210, true},
        {"eight short columns", eightWith(0, "Nazwa", "KGHM"), 210, true},
        {"a ten-character number", eightWith(1, "Kurs", "1234567,89"), 210, true},
        {"an eleven-character number", eightWith(1, "Kurs", "12345678,90"), 210, false},
        {"a name wraps between its words", eightWith(0, "Nazwa", "Mój pierwszy portfel"), 210,
         true},
        {"one word too long", eightWith(0, "Nazwa", "ASSECOPOLSKA"), 210, false},
        {"a caption in two lines", eightWith(2, "Wartość zakupu", "1,00"), 210, true},
        {"a caption broken after a full stop", eightWith(2, "Wol.obr.skum.", "1,00"), 210, true},
        {"a caption that cannot break", eightWith(2, "Najdłuższanazwa", "1,00"), 210, false},
        {"no shown column", List({"A"}, {"123456789012345678901234567890"}, {0}), 210, true},
        // Columns share the page in their on-screen proportions: 50 of 350 pixels gives
        // 0.9 * 210 / 7 - 2.1 = 24.9 mm (12 characters).
        {"a narrow column of two, fitting", List({"A", "B"}, {"x", "123456789012"}, {300, 50}), 210,
         true},
        {"a narrow column of two, too wide", List({"A", "B"}, {"x", "1234567890123"}, {300, 50}),
         210, false},
    };
    // Against 21.5 mm a column, ten characters need 20 mm and fit, eleven need 22 and do not, and
    // the unbroken 12-letter word needs 24. In the two-column cases, 12 characters need 24 mm of
    // 24.9 and 13 need 26.
    for (const auto& c : cases)
        EXPECT_EQ(ListFits(c.list, c.paper, TwoMmPerChar), c.fits) << c.what;
}

// CaptionBreak returns the index of the blank or full stop where a caption splits, or -1 when
// there is none; in the first two cases index 7 is the second full stop and the blank between the
// words. The split keeps the longer line as short as it can, and a tie goes to the later index.
TEST(PageFit, CaptionBreaksWhereTheLongerLineIsShortest) {
    const struct {
        QString caption;
        qsizetype at;
    } cases[] = {
        {"Wol.obr.skum.", 7},  // "Wol.obr." / "skum."
        {"Wartość zakupu", 7}, // "Wartość" / "zakupu"
        {"i godz. zakupu", 7}, // a tie: the later place
        {"Kurs", -1},          // nowhere to break
        {"Kurs.", -1},         // a full stop at the end is no break
        {" Kurs", -1},         // nor a blank at the start
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionBreak(c.caption, TwoMmPerChar), c.at) << c.caption.toStdString();
}

// OfferedOrientation returns the user's choice whenever there is one, never marked as proposed.
// With no choice, it proposes landscape only for a list known not to fit on a portrait printer,
// and otherwise returns the printer's own orientation.
TEST(PageFit, TheUsersChoiceStandsElseAWideListIsOfferedLandscape) {
    using O = Orientation;
    // An empty chosen means the user made no choice; an empty fits means the printout is not a
    // list.
    const struct {
        const char* what;
        std::optional<O> chosen;
        std::optional<bool> fits;
        O printer;
        O offered;
        bool proposed;
    } cases[] = {
        {"wide list, upright printer", {}, false, O::Portrait, O::Landscape, true},
        {"wide list, printer already on its side", {}, false, O::Landscape, O::Landscape, false},
        {"narrow list keeps the printer's own", {}, true, O::Landscape, O::Landscape, false},
        {"narrow list upright", {}, true, O::Portrait, O::Portrait, false},
        {"not a list", {}, std::nullopt, O::Portrait, O::Portrait, false},
        {"the user chose upright for a wide list", O::Portrait, false, O::Portrait, O::Portrait,
         false},
        {"the user chose landscape for a narrow list", O::Landscape, true, O::Portrait,
         O::Landscape, false},
    };
    for (const auto& c : cases) {
        const Offer offer = OfferedOrientation(c.chosen, c.fits, c.printer);
        EXPECT_EQ(offer.orientation, c.offered) << c.what;
        EXPECT_EQ(offer.proposed, c.proposed) << c.what;
    }
}

} // namespace
