#include "ui/render/GlyphCache.h"

#include "ui/render/GlyphAtlas.h"
#include "ui/render/GlyphRasterizer.h"

#include <QFont>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QFont terminalFont()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(12);
    return f;
}

GlyphRasterizer rasterizer(qreal dpr = 1.0)
{
    GlyphRasterizer r;
    r.setFont(terminalFont(), dpr);
    return r;
}

// The glyph of one cell's text: a code point alone, or a cluster.
const GlyphCache::Glyph& glyphOf(GlyphCache& cache, const GlyphRasterizer& raster, const QString& text, QRgb ink)
{
    const QList<uint> cps = text.toUcs4();
    return cache.glyph(raster, cps.value(0), cps.size() > 1 ? text : QString(), 0, ink, 2);
}

} // namespace

// Two views (each its own rasteriser and cache, one shared colour cache) draw the same emoji in
// several inks, also after the first view's cache has made room for thousands of other glyphs: each
// colour glyph is drawn from its font once, and every view shows that one picture.
TEST(GlyphCache, AColourGlyphIsRasterisedOnceForEveryInkAndView)
{
    ColourGlyphCache colours;
    const GlyphRasterizer first = rasterizer();
    const GlyphRasterizer second = rasterizer();
    GlyphCache a(&colours);
    GlyphCache b(&colours);
    a.configure(first);
    b.configure(second);
    const QString emoji[] = {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
                             QStringLiteral("\U0001F1FA\U0001F1F8"), QStringLiteral("1\uFE0F\u20E3")};
    for (const QString& text : emoji) {
        const uint64_t drawn = first.rasterizations() + second.rasterizations();
        const QImage picture = glyphOf(a, first, text, qRgb(255, 0, 0)).image;
        ASSERT_FALSE(picture.isNull()) << qPrintable(text);
        EXPECT_EQ(glyphOf(a, first, text, qRgb(0, 0, 255)).image, picture) << qPrintable(text);
        EXPECT_EQ(glyphOf(b, second, text, qRgb(20, 200, 20)).image, picture) << qPrintable(text);
        // Once, and once more in another ink to tell it from an inked glyph.
        EXPECT_EQ(first.rasterizations() + second.rasterizations(), drawn + 2) << qPrintable(text);
    }
    EXPECT_EQ(colours.count(), 4);

    for (char32_t cp = 0x4e00; cp < 0x4e00 + char32_t(GlyphCache::kMaxEntries); ++cp)
        a.glyph(first, cp, QString(), 0, qRgb(255, 255, 255), 2);
    EXPECT_LE(a.size(), GlyphCache::kMaxEntries);
    const uint64_t drawn = first.rasterizations();
    EXPECT_FALSE(glyphOf(a, first, emoji[0], qRgb(255, 0, 0)).isNull());
    EXPECT_EQ(first.rasterizations(), drawn) << "the emoji left the view's cache but not the shared one";

    // The GPU atlas of the same font takes the same picture.
    GlyphAtlas atlas(first.font(), 1.0, 4096, &colours);
    const GlyphAtlas::Entry e = atlas.text(U'\U0001F600', QString(), 0, 2);
    EXPECT_EQ(e.mode, GlyphAtlas::Colour);
    EXPECT_EQ(colours.count(), 4);
}

// Inked glyphs are not shared: each ink is its own picture, and a colour face drawn in a mix with
// an inked one keeps the ink too.
TEST(GlyphCache, InkedGlyphsKeepTheirInk)
{
    ColourGlyphCache colours;
    const GlyphRasterizer raster = rasterizer();
    GlyphCache cache(&colours);
    cache.configure(raster);
    struct Case {
        const char* text;
        int cells;
    };
    const Case cases[] = {{"\xe6\xbc\xa2", 2}, {"\xc3\xa9", 1}, {"e\xcc\x81", 1}, {"\xe2\x94\x80", 1}};
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QList<uint> cps = text.toUcs4();
        const QString cluster = cps.size() > 1 ? text : QString();
        const QImage red = cache.glyph(raster, cps[0], cluster, 0, qRgb(255, 0, 0), c.cells).image;
        const QImage blue = cache.glyph(raster, cps[0], cluster, 0, qRgb(0, 0, 255), c.cells).image;
        EXPECT_NE(red, blue) << c.text;
    }
    EXPECT_EQ(colours.count(), 0);
}

// A flood of distinct colour glyphs keeps the shared cache within its bytes: the least recently
// drawn leave first.
TEST(ColourGlyphCache, StaysWithinItsBytesDroppingTheLeastRecentlyUsed)
{
    const GlyphRasterizer raster = rasterizer();
    QPoint offset;
    const QImage one = raster.rasterize(QStringLiteral("\U0001F600"), 0, qRgb(255, 0, 0), 2, &offset);
    const qsizetype bound = 10 * one.sizeInBytes();
    ColourGlyphCache colours(bound);
    const auto offer = [&](char32_t cp) {
        const QString text = QString::fromUcs4(&cp, 1);
        QPoint at;
        const QImage picture = raster.rasterize(text, 0, qRgb(255, 0, 0), 2, &at);
        return colours.offer(raster, text, 0, 2, picture, at, qRgb(255, 0, 0)) != nullptr;
    };
    const QString first = QStringLiteral("\U0001F600");
    for (char32_t cp = 0x1F600; cp < 0x1F650; ++cp) {
        ASSERT_TRUE(offer(cp)) << std::hex << uint32_t(cp);
        EXPECT_LE(colours.bytes(), bound);
        EXPECT_NE(colours.find(raster, first, 0, 2), nullptr) << "drawn every time: it stays";
    }
    EXPECT_LT(colours.count(), 0x50);
    EXPECT_GE(colours.count(), 5);
    const char32_t last = 0x1F64F, gone = 0x1F601;
    EXPECT_NE(colours.find(raster, QString::fromUcs4(&last, 1), 0, 2), nullptr);
    EXPECT_EQ(colours.find(raster, QString::fromUcs4(&gone, 1), 0, 2), nullptr);
    EXPECT_EQ(colours.find(rasterizer(2.0), first, 0, 2), nullptr) << "another scale is another picture";
}

// A picture keeps only its inked part, cut where a whole logical pixel starts: drawn at its offset
// it gives, pixel for pixel, what drawing the text straight into the cell gives, at any scale.
TEST(GlyphRasterizer, KeepsOnlyTheInkAndDrawsLikeTheTextItself)
{
    for (const qreal dpr : {1.0, 2.0, 1.5}) {
        const GlyphRasterizer raster = rasterizer(dpr);
        const CellMetrics& m = raster.metrics();
        const QSize logical(3 * m.cellWidth, m.cellHeight); // one cell and room on both sides
        const QSize device(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)));
        for (const char* text : {"g", "W", "@", "_", "\xc3\xa9"}) {
            const QString s = QString::fromUtf8(text);
            QImage expected(device, QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(dpr);
            expected.fill(Qt::transparent);
            {
                QPainter p(&expected);
                p.setRenderHint(QPainter::TextAntialiasing, true);
                p.setFont(raster.font());
                p.setPen(QColor(qRgb(230, 230, 230)));
                p.drawText(QPointF(m.cellWidth, m.baseline), s);
            }
            QPoint offset;
            const QImage picture = raster.rasterize(s, 0, qRgb(230, 230, 230), 1, &offset);
            ASSERT_FALSE(picture.isNull()) << text;
            if (dpr == 2.0) {
                EXPECT_LT(picture.width(), device.width()) << text << ": the empty room is left out";
            }
            QImage got(device, QImage::Format_ARGB32_Premultiplied);
            got.setDevicePixelRatio(dpr);
            got.fill(Qt::transparent);
            {
                QPainter p(&got);
                p.drawImage(QPoint(m.cellWidth, 0) + offset, picture);
            }
            EXPECT_EQ(got, expected) << text << " at scale " << dpr;
        }
    }
}
