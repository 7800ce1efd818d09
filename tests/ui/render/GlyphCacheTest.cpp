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
    // The first view's cache small, so that a few thousand glyphs push the emoji out of it.
    constexpr qsizetype smallCache = 256 << 10;
    GlyphCache a(&colours, nullptr, smallCache);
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

    for (char32_t cp = 0x4e00; cp < 0x4e00 + 2000; ++cp)
        a.glyph(first, cp, QString(), 0, qRgb(255, 255, 255), 2);
    EXPECT_LE(a.bytes(), smallCache);
    EXPECT_LT(a.size(), 2000);
    const uint64_t drawn = first.rasterizations();
    EXPECT_FALSE(glyphOf(a, first, emoji[0], qRgb(255, 0, 0)).isNull());
    EXPECT_EQ(first.rasterizations(), drawn) << "the emoji left the view's cache but not the shared one";

    // The GPU atlas of the same font takes the same picture.
    GlyphAtlas atlas(first.font(), 1.0, 4096, &colours);
    const GlyphAtlas::Entry e = atlas.text(U'\U0001F600', QString(), 0, 2);
    EXPECT_EQ(e.mode, GlyphAtlas::Colour);
    EXPECT_EQ(colours.count(), 4);
}

// A page of mixed scripts shows every CJK ideograph, more glyphs than a cache of a fixed count held:
// the second pass over them draws none from the font again, and the cache stays within its bytes.
TEST(GlyphCache, KeepsEveryIdeographOfAPageOfMixedScripts)
{
    const GlyphRasterizer raster = rasterizer();
    GlyphCache cache;
    cache.configure(raster);
    constexpr char32_t first = 0x4e00, last = 0x9fff;
    for (char32_t cp = first; cp <= last; ++cp)
        cache.glyph(raster, cp, QString(), 0, qRgb(230, 230, 230), 2);
    const uint64_t drawn = raster.rasterizations();
    for (char32_t cp = first; cp <= last; ++cp)
        cache.glyph(raster, cp, QString(), 0, qRgb(230, 230, 230), 2);
    EXPECT_EQ(raster.rasterizations(), drawn);
    // The ideographs no installed face has share the replacement's picture.
    qsizetype pictures = 0;
    bool replaced = false;
    for (char32_t cp = first; cp <= last; ++cp) {
        if (cache.drawable(cp))
            ++pictures;
        else
            replaced = true;
    }
    EXPECT_EQ(cache.size(), pictures + (replaced ? 1 : 0));
    EXPECT_GT(pictures, (last - first + 1) * 9 / 10);
    EXPECT_LE(cache.bytes(), cache.maxBytes());

    cache.release();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.bytes(), 0);
}

// A flood of random bytes shows thousands of code points no installed face has: each is drawn as the
// replacement character, the faces are read once for all of them, and the replacement's picture is
// drawn from the font once per ink. A code point some face has is drawn with that face.
TEST(GlyphCache, ACodePointNoFaceHasIsDrawnAsTheReplacement)
{
    const GlyphRasterizer raster = rasterizer();
    GlyphCache cache;
    cache.configure(raster);
    constexpr QRgb ink = qRgb(200, 200, 200);
    struct Case {
        char32_t cp;
        int cells;
        bool drawable;
    };
    // Unassigned, private use of the last plane, a noncharacter; then Latin, box drawing, an ideograph.
    const Case cases[] = {{0x0378, 1, false}, {0x10fffd, 1, false}, {0xfdd0, 1, false},
                          {0x00e9, 1, true},  {0x2500, 1, true},    {0x6f22, 2, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(cache.drawable(c.cp), c.drawable) << std::hex << uint(c.cp);
        const QImage drawn = cache.glyph(raster, c.cp, QString(), 0, ink, c.cells).image;
        const QImage asReplacement =
            raster.rasterize(QString(QChar(GlyphCache::kReplacement)), 0, ink, c.cells, nullptr);
        ASSERT_FALSE(drawn.isNull()) << std::hex << uint(c.cp);
        if (c.drawable) {
            EXPECT_EQ(drawn, raster.rasterize(QString::fromUcs4(&c.cp, 1), 0, ink, c.cells, nullptr))
                << std::hex << uint(c.cp);
            EXPECT_NE(drawn, asReplacement) << std::hex << uint(c.cp);
        } else {
            EXPECT_EQ(drawn, asReplacement) << std::hex << uint(c.cp);
        }
    }

    // Thousands more no face has (the rest of the last plane's private use), in two inks.
    const uint64_t before = raster.rasterizations();
    for (char32_t cp = 0x100000; cp < 0x100000 + 3000; ++cp)
        for (const QRgb other : {qRgb(255, 0, 0), qRgb(0, 0, 255)})
            EXPECT_FALSE(cache.glyph(raster, cp, QString(), 0, other, 1).isNull());
    EXPECT_EQ(raster.rasterizations(), before + 2) << "the replacement once per ink";
    // A cluster on such a base goes with it.
    const QString cluster = QString::fromUcs4(U"\U00100001\u0301", 2);
    EXPECT_EQ(cache.glyph(raster, 0x100001, cluster, 0, ink, 1).image,
              cache.glyph(raster, GlyphCache::kReplacement, QString(), 0, ink, 1).image);
    EXPECT_EQ(cache.fontLookups(), 1);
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

// Inked glyphs of one code point are drawn from their font once, in whatever ink and view they come
// next, and inking the kept coverage gives exactly what the font draws in that ink.
TEST(GlyphCoverageCache, AnInkedGlyphIsRasterisedOnceAndInksLikeTheFont)
{
    GlyphCoverageCache coverage;
    const GlyphRasterizer first = rasterizer();
    const GlyphRasterizer second = rasterizer();
    GlyphCache a(nullptr, &coverage);
    GlyphCache b(nullptr, &coverage);
    a.configure(first);
    b.configure(second);
    struct Case {
        char32_t cp;
        uint8_t style;
        int cells;
    };
    const Case cases[] = {{U'g', 0, 1},
                          {U'W', GlyphCache::Bold, 1},
                          {U'@', GlyphCache::Italic, 1},
                          {U'\u00e9', 0, 1},
                          {U'\u6f22', 0, 2},
                          {U'\u9fa5', GlyphCache::BoldItalic, 2},
                          {U'\u2603', 0, 1},
                          {U'\u3000', 0, 2}};
    const QRgb inks[] = {qRgb(255, 255, 255), qRgb(230, 230, 230), qRgb(255, 0, 0),
                         qRgb(18, 200, 77),   qRgb(1, 2, 254),     qRgb(127, 128, 129)};
    for (const Case& c : cases) {
        const QString text = QString::fromUcs4(&c.cp, 1);
        const bool inksNothing = first.rasterize(text, c.style, inks[0], c.cells, nullptr).isNull();
        const uint64_t drawn = first.rasterizations() + second.rasterizations();
        for (const QRgb ink : inks) {
            QPoint offset;
            const QImage expected = first.rasterize(text, c.style, ink, c.cells, &offset);
            GlyphCache& cache = ink & 1 ? b : a;
            const GlyphRasterizer& raster = ink & 1 ? second : first;
            const GlyphCache::Glyph& g = cache.glyph(raster, c.cp, QString(), c.style, ink, c.cells);
            EXPECT_EQ(g.image, expected) << std::hex << uint32_t(c.cp) << " in " << ink;
            EXPECT_EQ(g.offset, offset) << std::hex << uint32_t(c.cp) << " in " << ink;
        }
        // Once to see it, once more in an ink whose channels tell a one-step blend from a two-step
        // one (the first ink is white) unless it inks nothing, and the expected pictures above.
        EXPECT_EQ(first.rasterizations() + second.rasterizations(), drawn + (inksNothing ? 1 : 2) + std::size(inks))
            << std::hex << uint32_t(c.cp);
    }
    EXPECT_EQ(coverage.count(), qsizetype(std::size(cases)));
}

// A flood of distinct glyphs keeps the shared coverage within its bytes, the least recently drawn
// leaving first; a glyph kept at one size or scale is never drawn at another (a zoom draws afresh).
TEST(GlyphCoverageCache, StaysWithinItsBytesAndKeepsEachSizeAndScaleApart)
{
    const GlyphRasterizer raster = rasterizer();
    const QRgb ink = qRgb(200, 180, 160);
    const auto offer = [&](GlyphCoverageCache& coverage, const GlyphRasterizer& r, char32_t cp) {
        QPoint at;
        const QImage picture = r.rasterize(QString::fromUcs4(&cp, 1), 0, ink, 2, &at);
        return coverage.offer(r, cp, 0, 2, picture, at, ink);
    };
    const auto kept = [&](GlyphCoverageCache& coverage, const GlyphRasterizer& r, char32_t cp) {
        QImage picture;
        QPoint at;
        return coverage.find(r, cp, 0, 2, ink, &picture, &at) ? picture : QImage();
    };
    {
        GlyphCoverageCache probe;
        ASSERT_TRUE(offer(probe, raster, U'\u6f22'));
        const qsizetype bound = 20 * probe.bytes();
        GlyphCoverageCache coverage(bound);
        for (char32_t cp = 0x4e00; cp < 0x4e00 + 200; ++cp) {
            ASSERT_TRUE(offer(coverage, raster, cp)) << std::hex << uint32_t(cp);
            EXPECT_LE(coverage.bytes(), bound);
            EXPECT_FALSE(kept(coverage, raster, 0x4e00).isNull()) << "drawn every time: it stays";
        }
        EXPECT_LT(coverage.count(), 200);
        EXPECT_GE(coverage.count(), 10);
        EXPECT_FALSE(kept(coverage, raster, 0x4e00 + 199).isNull());
        EXPECT_TRUE(kept(coverage, raster, 0x4e01).isNull());
    }

    GlyphCoverageCache coverage;
    ASSERT_TRUE(offer(coverage, raster, U'\u6f22'));
    QFont larger = terminalFont();
    larger.setPointSizeF(14);
    GlyphRasterizer zoomed;
    zoomed.setFont(larger, 1.0);
    const GlyphRasterizer doubled = rasterizer(2.0);
    for (const GlyphRasterizer* other : {static_cast<const GlyphRasterizer*>(&zoomed), &doubled}) {
        EXPECT_TRUE(kept(coverage, *other, U'\u6f22').isNull()) << "another size or scale is another picture";
        GlyphCache cache(nullptr, &coverage);
        cache.configure(*other);
        QPoint at;
        const QImage expected = other->rasterize(QStringLiteral("\u6f22"), 0, ink, 2, &at);
        EXPECT_EQ(cache.glyph(*other, U'\u6f22', QString(), 0, ink, 2).image, expected);
        EXPECT_EQ(kept(coverage, *other, U'\u6f22'), expected);
        EXPECT_NE(kept(coverage, raster, U'\u6f22'), expected);
    }
}

// The faces are read once for the program: every view's cache and every atlas handed the same faces
// asks them, also when the read began on another thread before the first glyph past ASCII.
TEST(GlyphCache, EveryViewAsksTheFacesReadOnceForTheProgram)
{
    for (const bool inBackground : {false, true}) {
        InstalledFaces faces;
        if (inBackground)
            faces.readInBackground();
        const GlyphRasterizer raster = rasterizer();
        GlyphCache a(nullptr, nullptr, GlyphCache::kMaxBytes, &faces);
        GlyphCache b(nullptr, nullptr, GlyphCache::kMaxBytes, &faces);
        GlyphAtlas atlas(raster.font(), raster.devicePixelRatio(), 4096, nullptr, &faces);
        a.configure(raster);
        b.configure(raster);
        for (const char32_t cp : {char32_t(0x00e9), char32_t(0x6f22), char32_t(0x10fffd)}) {
            EXPECT_EQ(a.drawable(cp), b.drawable(cp));
            EXPECT_EQ(a.drawable(cp), faces.has(cp));
            atlas.text(cp, QString(), 0, 1);
        }
        EXPECT_FALSE(a.drawable(0x10fffd));
        EXPECT_EQ(faces.reads(), 1) << "in background: " << inBackground;
    }
}
