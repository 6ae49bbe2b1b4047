// The structure's bar chart against golden images of two small fixed portfolios, the colours of
// its bars and its printout. Set TARVELIO_UPDATE_GOLDEN=1 to write the images anew (then look
// at them before committing).
#include "history/StructChart.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "print/PrintSurfaces.h"

#include <QDir>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

using namespace structure;

namespace {

TRecord Lot(const char* name, const char* index, int shares, double price, double investment) {
    TRecord lot;
    lot.Name = QString::fromUtf8(name);
    lot.Index = QString::fromUtf8(index);
    lot.Wallet = QStringLiteral("Portfel");
    lot.NumberOf = shares;
    lot.Price = price;
    lot.Investment = investment;
    return lot;
}

// Three companies: a gain, a loss and one exactly even.
TStructure Small() {
    return Build({Lot("ALFA", "WIG20", 100, 10.00, 1002.50),
                  Lot("BETA", "mWIG40", 50, 20.00, 1002.50),
                  Lot("GAMMA", "WIG20", 10, 30.00, 302.50)},
                 {true, {}}, ByCompany,
                 {{QStringLiteral("ALFA"), 12.00},
                  {QStringLiteral("BETA"), 15.00},
                  {QStringLiteral("GAMMA"), 30.25}});
}

// Nine companies in a narrow chart: the bars scroll.
TStructure Wide() {
    std::vector<TRecord> lots;
    PriceTable prices;
    for (int i = 0; i < 9; ++i) {
        const QByteArray name = "SP" + QByteArray::number(i + 1);
        lots.push_back(Lot(name.constData(), "sWIG80", 10 * (i + 1), 10.00, 100.0 * (i + 1)));
        prices.insert(QString::fromLatin1(name), 9.50 + 0.25 * i);
    }
    return Build(lots, {true, {}}, ByCompany, prices);
}

void ExpectGolden(const QImage& rendered, const QString& name) {
    testing_support::ExpectGolden(rendered, QStringLiteral(STRUCT_GOLDEN_DIR), name);
}

} // namespace

TEST(StructChart, GoldenImages) {
    const testing_support::LocaleScope polish(QStringLiteral("pl_PL"));
    TStructure withCash = Small();
    withCash.Gotowka = 1500.25;
    ExpectGolden(RenderChart(withCash, QSize(400, 420), 0), QStringLiteral("three_companies"));
    ExpectGolden(RenderChart(Wide(), QSize(500, 400), 100), QStringLiteral("nine_scrolled"));
}

TEST(StructChart, BarsAreShadedGreenForAGainRedForALossGreyForNeitherBlueForCash) {
    TStructure s = Small();
    s.Gotowka = 500;
    const QSize size(400, 300);
    const QImage image = RenderChart(s, size, 0);
    const TChartLayout layout = LayoutChart(s, size.width(), size.height(), 0);
    ASSERT_EQ(layout.bars.size(), 4u);
    // Shades: 130 at the left edge, 130 + 30 * 1.7 = 181 next to the centre, 182.7 at the
    // centre (drawn twice), falling by 1.7 to 131.7 at the right edge.
    struct Column {
        int dx;
        int shade;
    };
    const Column columns[] = {{-29, 132}, {-1, 179}, {0, 183}, {1, 181}, {29, 133}};
    const struct {
        const char* name;
        std::function<QColor(int)> colour;
    } bars[] = {{"ALFA gains", [](int v) { return QColor(0, v, 0); }},
                {"BETA loses", [](int v) { return QColor(v, 0, 0); }},
                {"GAMMA is even", [](int v) { return QColor(v, v, v); }},
                {"the cash", [](int v) { return QColor(0, v / 2, v); }}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(bars[i].name);
        const QPoint top = layout.bars[std::size_t(i)];
        for (const Column& c : columns) {
            const QColor pixel = image.pixelColor(top.x() + c.dx, size.height() - 5);
            EXPECT_EQ(pixel, bars[i].colour(c.shade)) << "column " << c.dx;
        }
        // The silver outline on both edges and along the top.
        EXPECT_EQ(image.pixelColor(top.x() - 30, size.height() - 5), OutlineColour);
        EXPECT_EQ(image.pixelColor(top.x() + 30, size.height() - 5), OutlineColour);
        EXPECT_EQ(image.pixelColor(top.x(), top.y()), OutlineColour);
        EXPECT_EQ(image.pixelColor(top.x(), top.y() - 1), QColor(Qt::white));
    }
    // The grey frame.
    EXPECT_EQ(image.pixelColor(0, 0), FrameColour);
    EXPECT_EQ(image.pixelColor(399, 299), FrameColour);
}

TEST(StructChart, NoGroupsWritesTheMessageInRed) {
    const QImage image = RenderChart(TStructure{}, QSize(400, 300), 0);
    int red = 0, black = 0;
    QRect where;
    for (int y = 1; y < 299; ++y)
        for (int x = 1; x < 399; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::white))
                continue;
            if (c.red() > 128 && c.green() < 100 && c.blue() < 100) {
                ++red;
                where |= QRect(x, y, 1, 1);
            } else if (c.red() < 100 && c.green() < 100) {
                ++black;
            }
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(black, 0);
    // Centred.
    EXPECT_NEAR(where.center().x(), 200, 3);
    EXPECT_NEAR(where.center().y(), 150, 3);
}

TEST(StructChart, PrintoutHoldsTheTableAndTheWholeChartInStrips) {
    QImage page(700, 1000, QImage::Format_RGB32);
    TPrintImage surface(page);
    TCurrentPrintScope scope(surface);
    TListDescription table;
    for (const QString& caption : ColumnCaptions())
        table.Columns.push_back({caption, 100, Qt::AlignLeft});
    for (const TListRow& row : Rows(Small()))
        table.Rows.push_back(row);
    struct Case {
        const char* name;
        TStructure structure;
        std::size_t pictures;
    };
    TStructure many = Wide();
    for (int k = 0; k < 2; ++k) // 27 groups: three strips of ten, ten and seven bars
        for (int i = 0; i < 9; ++i) {
            TPozycja extra = many.Pozycje[std::size_t(i)];
            extra.Nazwa += QString::number(k);
            many.Pozycje.push_back(extra);
        }
    TStructure tenAndCash = many;
    tenAndCash.Pozycje.resize(10);
    tenAndCash.Gotowka = 2.0 * tenAndCash.FMaxVal;
    const Case cases[] = {{"no groups: the table alone", TStructure{}, 0},
                          {"three groups: one picture", Small(), 1},
                          {"27 groups: three strips", many, 3},
                          {"ten groups and the cash: two strips", tenAndCash, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto manager = BuildDocument([&](TPrinterManager& m) {
            PrepareStructPrint(table, c.structure, QStringLiteral("Struktura portfela"), m);
        });
        std::vector<const TPrinterPicture*> pictures;
        for (const auto& object : manager->PrintObjects)
            if (const auto* picture = dynamic_cast<const TPrinterPicture*>(object.get()))
                pictures.push_back(picture);
        ASSERT_EQ(pictures.size(), c.pictures);
        // The table's rows come first: one body row per group.
        EXPECT_EQ(dynamic_cast<const TPrinterRow*>(manager->PrintObjects[0].get()) != nullptr,
                  true);
        if (c.pictures == 3) {
            // Strips of ten bars take the usable width; the last one its share of it.
            EXPECT_DOUBLE_EQ(pictures[0]->Width, manager->Width);
            EXPECT_DOUBLE_EQ(pictures[2]->Width, manager->Width * 7 / 10);
            EXPECT_EQ(pictures[2]->Picture.width(), 7 * BarSpacing);
        }
        if (c.structure.Gotowka) {
            // The cash alone in the last strip, on the scale of the whole chart: more than the
            // largest group, it is cut at 90 % of the strip; its colour blue.
            const QImage& last = pictures.back()->Picture;
            EXPECT_EQ(last.width(), BarSpacing);
            const int top = last.height() - qRound(last.height() * 0.9);
            EXPECT_EQ(last.pixelColor(BarSpacing / 2, top + 3).red(), 0);
            EXPECT_GT(last.pixelColor(BarSpacing / 2, top + 3).blue(), 150);
            EXPECT_EQ(last.pixelColor(BarSpacing / 2, top - 3), QColor(Qt::white));
        }
        for (int p = manager->PageCount(); p >= 1; --p)
            manager->Prepare(p, false);
        const QString shots = qEnvironmentVariable("TARVELIO_SCREENSHOTS");
        if (!shots.isEmpty() && c.pictures > 0)
            page.save(shots + QStringLiteral("/struktura_wydruk%1.png").arg(c.pictures));
    }
}
