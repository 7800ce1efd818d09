#include "ui/render/ClassicRenderer.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

namespace {

GlyphRasterizer rasterizer()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(12);
    GlyphRasterizer r;
    r.setFont(f, 1.0);
    return r;
}

// `rows` rows of `columns` cells of ideographs (two cells each), none repeated.
ScreenSnapshot ideographs(int columns, int rows)
{
    ScreenSnapshot snap;
    snap.columns = columns;
    snap.background = qRgb(16, 16, 24);
    snap.foreground = qRgb(220, 220, 220);
    snap.cursorRow = -1;
    char32_t next = 0x4e00;
    for (int r = 0; r < rows; ++r) {
        SnapshotRow row;
        row.cells.resize(size_t(columns));
        for (int c = 0; c + 1 < columns; c += 2) {
            SnapshotCell& cell = row.cells[size_t(c)];
            cell.cp = next++;
            cell.fg = snap.foreground;
            cell.bg = snap.background;
            cell.attrs = vt::Attr::Wide;
            row.cells[size_t(c + 1)].attrs = vt::Attr::Spacer;
            row.cells[size_t(c + 1)].bg = snap.background;
        }
        snap.rows.push_back(std::move(row));
    }
    return snap;
}

// Bounded by the number of glyphs only.
QImage paint(ClassicRenderer& renderer, const ScreenSnapshot& snap, int newGlyphs)
{
    const CellMetrics& m = renderer.metrics();
    QImage image(snap.columns * m.cellWidth, int(snap.rows.size()) * m.cellHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    renderer.paintRows(p, snap, 0, int(snap.rows.size()) - 1, image.width(), ClassicRenderer::Overlay{}, newGlyphs,
                       std::numeric_limits<qint64>::max());
    return image;
}

} // namespace

// A screenful of glyphs never drawn before: each paint draws at most its budget of them from the font,
// glyphs it already holds at once, and lists the rows left unfinished; the next paints, with nothing
// new on the screen, finish them, and the picture is then the one an unbounded paint gives.
TEST(ClassicRenderer, NewGlyphsPastTheBudgetAreDrawnByTheNextPaints)
{
    constexpr int kColumns = 40, kRows = 12; // 240 ideographs
    const ScreenSnapshot snap = ideographs(kColumns, kRows);
    const GlyphRasterizer wholeRaster = rasterizer();
    ClassicRenderer whole(wholeRaster);
    const QImage expected = paint(whole, snap, -1);
    EXPECT_TRUE(whole.unfinishedRows().empty());

    const GlyphRasterizer raster = rasterizer();
    ClassicRenderer renderer(raster);
    const int rowHeight = renderer.metrics().cellHeight;
    const int budget = GlyphBudget::kFrameGlyphs;
    QImage image;
    int paints = 0;
    do {
        const uint64_t before = raster.rasterizations();
        image = paint(renderer, snap, budget);
        ++paints;
        EXPECT_LE(raster.rasterizations() - before, uint64_t(budget)) << "paint " << paints;
        if (paints == 1) {
            ASSERT_FALSE(renderer.unfinishedRows().empty());
            // What the budget allowed is drawn in full: the first row is finished.
            EXPECT_EQ(renderer.unfinishedRows().front(), budget / (kColumns / 2));
            EXPECT_EQ(image.copy(0, 0, image.width(), rowHeight), expected.copy(0, 0, image.width(), rowHeight));
            EXPECT_NE(image, expected);
        }
    } while (!renderer.unfinishedRows().empty() && paints < 20);
    EXPECT_EQ(paints, (kColumns / 2 * kRows + budget - 1) / budget);
    EXPECT_EQ(image, expected);

    // Held glyphs cost nothing more.
    const uint64_t before = raster.rasterizations();
    EXPECT_EQ(paint(renderer, snap, budget), expected);
    EXPECT_EQ(raster.rasterizations(), before);
    EXPECT_TRUE(renderer.unfinishedRows().empty());
}
