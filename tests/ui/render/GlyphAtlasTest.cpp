/*
 * Checks how GlyphAtlas packs glyph pictures into one image and how GlyphAtlasStore shares atlases
 * between views. The tests ask for glyphs, mostly through `text`, and compare the returned
 * entries, the entry count and the generation before and after. Uploads are followed with a serial
 * that the test owns and `changesSince` moves on, so one serial stands for one texture. The
 * results depend on the installed fonts: the emoji cases need a colour face, and the replacement
 * test needs code points that no face draws.
 */
#include "ui/render/GlyphAtlas.h"

#include "ui/render/GlyphAtlasStore.h"
#include "ui/render/GlyphRasterizer.h"

#include <QFont>
#include <gtest/gtest.h>
#include <limits>

namespace {

// At the default scale of 1 a logical pixel is a device pixel, so the tests can compare entry
// heights with `cellHeight` directly.
GlyphRasterizer rasterizer(qreal dpr = 1.0)
{
    GlyphRasterizer r;
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(12);
    r.setFont(f, dpr);
    return r;
}

// The atlas picture of an entry, as stored (RGBA8888 premultiplied).
QImage pictureOf(const GlyphAtlas& atlas, const GlyphAtlas::Entry& e)
{
    // `u` and `v` are pixel positions in the image here, not texture fractions.
    return atlas.image().copy(e.u, e.v, e.w, e.h);
}

} // namespace

// A fresh atlas already holds 0x7e - 0x20 = 94 entries, as many as there are code points from 0x21
// to 0x7e. Asking for a plain 'A' therefore adds nothing, while the same letter in style 1 is not
// among them and adds one.
TEST(GlyphAtlas, PreloadsPrintableAsciiAndReusesEntries)
{
    const GlyphRasterizer r = rasterizer();
    GlyphAtlas atlas(r.font(), r.devicePixelRatio(), 4096);
    EXPECT_EQ(atlas.entryCount(), 0x7e - 0x20);
    const GlyphAtlas::Entry a = atlas.text(U'A', QString(), 0, 1);
    const GlyphAtlas::Entry again = atlas.text(U'A', QString(), 0, 1);
    EXPECT_EQ(atlas.entryCount(), 0x7e - 0x20);
    EXPECT_GT(a.w, 0);
    EXPECT_GT(a.h, 0);
    EXPECT_LE(a.h, r.metrics().cellHeight);
    EXPECT_EQ(std::tie(a.u, a.v), std::tie(again.u, again.v));
    EXPECT_EQ(a.mode, GlyphAtlas::Tinted);

    const GlyphAtlas::Entry bold = atlas.text(U'A', QString(), 1, 1);
    EXPECT_NE(std::tie(bold.u, bold.v), std::tie(a.u, a.v)) << "each style is its own picture";
    EXPECT_EQ(atlas.entryCount(), 0x7e - 0x20 + 1);
}

// Compares every pixel of the rasteriser's picture with the atlas: inside the stored rectangle the
// alpha must match, outside it there must be no ink. The ideograph takes two cells, the other
// characters one.
TEST(GlyphAtlas, KeepsGlyphCoverageExactlyAsTheClassicRendererRasterisesIt)
{
    GlyphRasterizer r = rasterizer();
    GlyphAtlas atlas(r.font(), r.devicePixelRatio(), 4096);
    for (char32_t cp : {U'g', U'W', U'@', U'_', U'\u03bb', U'\u6f22'}) {
        const int cells = cp == U'\u6f22' ? 2 : 1;
        const GlyphAtlas::Entry e = atlas.text(cp, QString(), 0, cells);
        QPoint offset;
        const QImage classic = r.rasterize(QString::fromUcs4(&cp, 1), 0, qRgb(255, 255, 255), cells, &offset);
        // Stored: the inked part only, placed where it sits in the classic picture.
        const QRect stored(QPoint(e.dx, e.dy) - offset, QSize(e.w, e.h));
        // `dx`, `dy` and `offset` are measured from the same origin, so their difference is the
        // place inside the classic picture: dx 0 with offset -1 gives column 1. Without this
        // check, stored pixels outside the classic picture would go uncompared, since the loops
        // below visit that picture only.
        ASSERT_TRUE(classic.rect().contains(stored)) << "U+" << std::hex << uint32_t(cp);
        const QImage picture = pictureOf(atlas, e);
        for (int y = 0; y < classic.height(); ++y)
            for (int x = 0; x < classic.width(); ++x) {
                const int alpha = qAlpha(classic.pixel(x, y));
                if (!stored.contains(x, y)) {
                    ASSERT_EQ(alpha, 0) << "ink left out at " << x << "," << y;
                    continue;
                }
                const QRgb s = picture.pixel(x - stored.x(), y - stored.y());
                ASSERT_EQ(qAlpha(s), alpha) << "U+" << std::hex << uint32_t(cp) << " at " << x;
                // In premultiplied white, red equals alpha: half coverage is stored as 128 in all
                // four channels.
                ASSERT_EQ(qRed(s), qAlpha(s)) << "monochrome glyphs are kept as white coverage";
            }
    }
}

// The mode has to follow from the picture drawn, as `text` is never told whether a glyph has
// colours of its own.
TEST(GlyphAtlas, TellsColourGlyphsFromMonochromeOnes)
{
    const GlyphRasterizer r = rasterizer();
    GlyphAtlas atlas(r.font(), r.devicePixelRatio(), 4096);
    struct Case {
        const char* text;
        int cells;
        GlyphAtlas::Mode mode;
    };
    const Case cases[] = {
        {"x", 1, GlyphAtlas::Tinted},
        {"\xe6\xbc\xa2", 2, GlyphAtlas::Tinted},     // 漢
        {"\xf0\x9f\x98\x80", 2, GlyphAtlas::Colour}, // 😀
        {"\xf0\x9f\x9a\x80", 2, GlyphAtlas::Colour}, // 🚀
        {"e\xcc\x81", 1, GlyphAtlas::Tinted},        // e + combining acute
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // `size()` counts UTF-16 units, so an emoji beyond U+FFFF has size 2 and is passed as a
        // cluster too, like the combining sequence, while the ideograph has size 1 and goes as a
        // bare code point.
        const GlyphAtlas::Entry e = atlas.text(text.toUcs4().value(0), text.size() > 1 ? text : QString(), 0, c.cells);
        EXPECT_GT(e.w, 0) << c.text;
        EXPECT_EQ(e.mode, c.mode) << c.text;
    }
    EXPECT_EQ(atlas.box(U'\u253c').mode, GlyphAtlas::Tinted);
    EXPECT_GT(atlas.box(U'\u253c').w, 0);
    EXPECT_GT(atlas.underline(3, 2).w, 0);
    EXPECT_EQ(atlas.underline(3, 2).mode, GlyphAtlas::Tinted);
}

// Follows one texture from its first upload through a single new glyph to the growth of the image.
TEST(GlyphAtlas, SendsOnlyNewRowsAndGrowsWhenFull)
{
    const GlyphRasterizer r = rasterizer();
    GlyphAtlas atlas(r.font(), r.devicePixelRatio(), 4096);
    // A serial of 0 stands for a texture that holds nothing yet.
    uint64_t sent = 0;
    EXPECT_TRUE(atlas.changesSince(sent).resized) << "the first upload is the whole image";
    EXPECT_TRUE(atlas.changesSince(sent).empty());

    // Neither this letter nor style 2 was preloaded, so the call must place a new picture and
    // leave rows to send.
    const GlyphAtlas::Entry e = atlas.text(U'\u00e9', QString(), 2, 1);
    const GlyphAtlas::Upload up = atlas.changesSince(sent);
    EXPECT_FALSE(up.resized);
    EXPECT_LE(up.firstRow, int(e.v));
    EXPECT_GE(up.lastRow, int(e.v + e.h - 1));
    EXPECT_LE(up.lastRow - up.firstRow + 1, r.metrics().cellHeight) << "one shelf, not the image";

    const int startHeight = atlas.image().height();
    const uint32_t generation = atlas.generation();
    // 1500 two-cell glyphs are more than the starting image has room for, yet fit below the limit
    // of 4096.
    for (char32_t cp = 0x4e00; cp < 0x4e00 + 1500; ++cp)
        atlas.text(cp, QString(), 0, 2);
    EXPECT_GT(atlas.image().height(), startHeight);
    // An unchanged generation tells holders that the positions they were given still stand. The
    // texture has a new size, though, so the next upload is the whole image again.
    EXPECT_EQ(atlas.generation(), generation) << "growing keeps every entry";
    EXPECT_TRUE(atlas.changesSince(sent).resized);
}

// Two views share an atlas, each with its own texture: what one sends leaves what the other lacks,
// and a view that comes late gets everything.
TEST(GlyphAtlas, EachTextureTakesWhatItLacks)
{
    const GlyphRasterizer r = rasterizer();
    GlyphAtlas atlas(r.font(), r.devicePixelRatio(), 4096);
    uint64_t first = 0;
    uint64_t second = 0;
    // Both serials take the first full upload here, so what follows measures only the glyphs added
    // later.
    atlas.changesSince(first);
    atlas.changesSince(second);

    const GlyphAtlas::Entry a = atlas.text(U'\u00e9', QString(), 0, 1);
    const GlyphAtlas::Upload firstUp = atlas.changesSince(first);
    EXPECT_FALSE(firstUp.empty());
    EXPECT_TRUE(atlas.changesSince(first).empty());

    // `second` has not asked since before `a` was placed, so its next range must span both glyphs,
    // while `first` lacks only `b`.
    const GlyphAtlas::Entry b = atlas.text(U'\u03bb', QString(), 0, 1);
    const GlyphAtlas::Upload secondUp = atlas.changesSince(second);
    EXPECT_FALSE(secondUp.resized);
    EXPECT_LE(secondUp.firstRow, int(std::min(a.v, b.v)));
    EXPECT_GE(secondUp.lastRow, int(std::max(a.v + a.h, b.v + b.h)) - 1) << "both glyphs, one upload";
    const GlyphAtlas::Upload firstAgain = atlas.changesSince(first);
    EXPECT_LE(firstAgain.firstRow, int(b.v)) << "the second view's upload did not take the first's";

    uint64_t late = 0;
    EXPECT_TRUE(atlas.changesSince(late).resized);
}

// At the largest size the atlas cannot grow, so it empties itself and raises its generation, which
// makes every entry handed out before it invalid.
TEST(GlyphAtlas, StartsOverWhenFullAtTheLargestSize)
{
    const GlyphRasterizer r = rasterizer();
    GlyphAtlas atlas(r.font(), r.devicePixelRatio(), 256); // 256 x 256 at most
    const uint32_t generation = atlas.generation();
    GlyphAtlas::Entry last;
    // 400 different two-cell ideographs do not fit in 256 x 256 pixels, so at least one start-over
    // falls inside this loop.
    for (char32_t cp = 0x4e00; cp < 0x4e00 + 400; ++cp)
        last = atlas.text(cp, QString(), 0, 2);
    EXPECT_GT(atlas.generation(), generation) << "a full atlas starts over";
    EXPECT_LE(atlas.image().height(), 256);
    EXPECT_GT(last.w, 0) << "the glyph that did not fit is placed after the start-over";
    EXPECT_LT(atlas.entryCount(), 400);
    // The ASCII table was emptied with the rest: its entries are made again, not read stale.
    const GlyphAtlas::Entry a = atlas.text(U'A', QString(), 0, 1);
    EXPECT_GT(a.w, 0);
    // The first request after the start-over may have to place the letter again; the second must
    // find that same place.
    const GlyphAtlas::Entry b = atlas.text(U'A', QString(), 0, 1);
    EXPECT_EQ(std::tie(a.u, a.v), std::tie(b.u, b.v));
}

// Views of one font and scale share an atlas; another font or scale gets its own, and an atlas no
// view holds is gone.
TEST(GlyphAtlasStore, OneAtlasPerFontAndScale)
{
    GlyphAtlasStore store;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(12);
    std::shared_ptr<GlyphAtlas> a = store.atlasFor(font, 1.0, 4096);
    const std::shared_ptr<GlyphAtlas> b = store.atlasFor(font, 1.0, 4096);
    EXPECT_EQ(a, b);
    const int entries = int(a->entryCount());
    b->text(U'\u00e9', QString(), 0, 1);
    EXPECT_EQ(a->entryCount(), entries + 1) << "a glyph one view adds, the other finds";

    QFont bigger = font;
    bigger.setPointSizeF(18);
    const std::shared_ptr<GlyphAtlas> large = store.atlasFor(bigger, 1.0, 4096);
    // Shares the larger font with `large`, so only the scale can set the two atlases apart.
    const std::shared_ptr<GlyphAtlas> sharp = store.atlasFor(bigger, 2.0, 4096);
    EXPECT_NE(large, a);
    EXPECT_NE(sharp, large);
    const int height = large->text(U'M', QString(), 0, 1).h;
    EXPECT_GT(height, 0);
    EXPECT_GT(height, a->text(U'M', QString(), 0, 1).h);
    // Rounding to whole pixels can shift the edges: a height of 14 at scale 1 may come out as 26
    // to 30 at scale 2.
    EXPECT_NEAR(sharp->text(U'M', QString(), 0, 1).h, 2 * height, 2) << "device pixels at scale 2";
    // Three atlases for four pointers, as `a` and `b` hold the same one.
    EXPECT_EQ(store.liveCount(), 3);

    a.reset();
    EXPECT_EQ(store.liveCount(), 3) << "still held by the other view";
    // A raw pointer adds no owner, so `b` alone keeps the atlas alive when the store is asked
    // again.
    const GlyphAtlas* kept = b.get();
    EXPECT_EQ(store.atlasFor(font, 1.0, 4096).get(), kept);
}

// The returned pointer is a temporary that dies at the end of its statement, so a count of 0 shows
// that the store itself does not keep an atlas alive.
TEST(GlyphAtlasStore, AnAtlasNoViewHoldsIsGone)
{
    GlyphAtlasStore store;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(12);
    store.atlasFor(font, 1.0, 4096);
    EXPECT_EQ(store.liveCount(), 0);
}

// Past its budget the atlas places no new glyph (an empty entry, counted) and keeps placing the ones it
// holds.
TEST(GlyphAtlas, PlacesAtMostItsBudgetOfNewGlyphs)
{
    const GlyphRasterizer r = rasterizer();
    GlyphAtlas atlas(r.font(), r.devicePixelRatio(), 4096);
    // Placed before any limit is set, so that asking for it again later can show that a held glyph
    // spends no budget.
    const GlyphAtlas::Entry held = atlas.text(U'\u6f22', QString(), 0, 2);
    const qsizetype entries = atlas.entryCount();
    constexpr qint64 kNoTimeBound = std::numeric_limits<qint64>::max();
    // Two new glyphs may be placed: U+6F23 and U+6F24 use them up, and the next two come back
    // empty and are counted as deferred.
    atlas.limitNewGlyphs(2, kNoTimeBound);
    EXPECT_GT(atlas.text(U'\u6f23', QString(), 0, 2).w, 0);
    EXPECT_GT(atlas.text(U'\u6f24', QString(), 0, 2).w, 0);
    EXPECT_EQ(atlas.text(U'\u6f25', QString(), 0, 2).w, 0);
    EXPECT_EQ(atlas.text(U'\u6f26', QString(), 0, 2).w, 0);
    EXPECT_EQ(atlas.deferred(), 2);
    const GlyphAtlas::Entry again = atlas.text(U'\u6f22', QString(), 0, 2);
    EXPECT_EQ(std::tie(again.u, again.v), std::tie(held.u, held.v));
    EXPECT_EQ(atlas.entryCount(), entries + 2);
    // -1 lifts the limit. The glyph refused above must now be placed, so a refusal may not be
    // remembered as an empty entry.
    atlas.limitNewGlyphs(-1);
    EXPECT_GT(atlas.text(U'\u6f25', QString(), 0, 2).w, 0);

    // Out of time, the first glyph of a frame is still drawn: every frame moves on.
    atlas.limitNewGlyphs(10, 0);
    EXPECT_GT(atlas.text(U'\u6f30', QString(), 0, 2).w, 0);
    // Nine of the ten glyphs are still allowed by number, so it is the time bound of 0 that defers
    // this one.
    EXPECT_EQ(atlas.text(U'\u6f31', QString(), 0, 2).w, 0);
    // 1, not 3: setting a limit starts the count of deferred glyphs afresh.
    EXPECT_EQ(atlas.deferred(), 1);
}

// A code point no installed face draws is placed once, as the replacement, and so is a cluster on it.
TEST(GlyphAtlas, PlacesACodePointNoFaceHasAsTheReplacement)
{
    const GlyphRasterizer r = rasterizer();
    GlyphAtlas atlas(r.font(), r.devicePixelRatio(), 4096);
    // Placed first, so that the entry count taken below already includes it and any later rise
    // would mean a picture of its own for an undrawable code point.
    const GlyphAtlas::Entry replacement = atlas.text(0xfffd, QString(), 0, 1);
    ASSERT_GT(replacement.w, 0);
    const qsizetype withReplacement = atlas.entryCount();
    // These code points lie in the private use area of the last plane; the test holds only while
    // no installed font draws them.
    for (char32_t cp = 0x100000; cp < 0x100000 + 500; ++cp) {
        const GlyphAtlas::Entry e = atlas.text(cp, QString(), 0, 1);
        EXPECT_EQ(std::tie(e.u, e.v, e.w), std::tie(replacement.u, replacement.v, replacement.w));
    }
    // The base of this cluster has no face, so the whole cluster, combining accent included, must
    // land on the replacement's entry.
    const QString cluster = QString::fromUcs4(U"\U00100001\u0301", 2);
    const GlyphAtlas::Entry marked = atlas.text(0x100001, cluster, 0, 1);
    EXPECT_EQ(std::tie(marked.u, marked.v), std::tie(replacement.u, replacement.v));
    EXPECT_EQ(atlas.entryCount(), withReplacement);
}
