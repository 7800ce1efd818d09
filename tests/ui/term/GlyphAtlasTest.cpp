/*
 * Checks an atlas that keeps glyph pictures in one growing image, with a real font so that stored
 * pixels can be compared with what the classic renderer draws. Each test hands a renderer to an
 * atlas and calls configure() before asking for entries; the atlas goes on reading that renderer,
 * so a later setFont() is picked up by the next configure(). Entries are coordinates into the
 * image, and a changed generation number means that they no longer hold. takeUpload() hands over
 * the rows changed since the last call.
 */
#include "ui/term/GlyphAtlas.h"

#include "ui/term/ClassicRenderer.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

ClassicRenderer renderer(qreal dpr = 1.0)
{
    ClassicRenderer r;
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(12);
    r.setFont(f, dpr);
    return r;
}

// The atlas picture of an entry, as stored (RGBA8888 premultiplied).
QImage pictureOf(const GlyphAtlas& atlas, const GlyphAtlas::Entry& e)
{
    // copy() makes a separate image, so the picture stays as it was if the atlas grows or starts
    // over later.
    return atlas.image().copy(e.u, e.v, e.w, e.h);
}

} // namespace

TEST(GlyphAtlas, PreloadsPrintableAsciiAndReusesEntries)
{
    const ClassicRenderer r = renderer();
    GlyphAtlas atlas(r);
    EXPECT_TRUE(atlas.configure(4096));
    // 0x7e - 0x20 is 94, one fewer than the 95 codes from 0x20 to 0x7e.
    EXPECT_EQ(atlas.entryCount(), 0x7e - 0x20);
    EXPECT_FALSE(atlas.configure(4096)) << "the same font keeps its entries";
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

TEST(GlyphAtlas, KeepsGlyphCoverageExactlyAsTheClassicRendererRasterisesIt)
{
    ClassicRenderer r = renderer();
    GlyphAtlas atlas(r);
    atlas.configure(4096);
    for (char32_t cp : {U'g', U'W', U'@', U'_', U'\u03bb', U'\u6f22'}) {
        const int cells = cp == U'\u6f22' ? 2 : 1;
        const GlyphAtlas::Entry e = atlas.text(cp, QString(), 0, cells);
        QPoint offset;
        // White ink makes each pixel's alpha the plain coverage. The offset says where this
        // picture starts, so with e.dx at 3 and an offset of 1 the stored part begins at its
        // column 2.
        const QImage classic = r.glyphs().rasterize(QString::fromUcs4(&cp, 1), 0, qRgb(255, 255, 255), cells, &offset);
        // Stored: the inked part only, placed where it sits in the classic picture.
        const QRect stored(QPoint(e.dx, e.dy) - offset, QSize(e.w, e.h));
        // A stored part reaching past the classic picture would go uncompared there, as the loops
        // walk only the classic one.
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
                // Premultiplied white at half coverage is 128 in all four channels, so red must
                // equal alpha.
                ASSERT_EQ(qRed(s), qAlpha(s)) << "monochrome glyphs are kept as white coverage";
            }
    }
}

TEST(GlyphAtlas, TellsColourGlyphsFromMonochromeOnes)
{
    const ClassicRenderer r = renderer();
    GlyphAtlas atlas(r);
    atlas.configure(4096);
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
        // Only text longer than one UTF-16 unit is passed as a string: 漢 goes by its code point
        // alone, while an emoji is a surrogate pair and is passed both ways, as is e with its
        // accent.
        const GlyphAtlas::Entry e = atlas.text(text.toUcs4().value(0), text.size() > 1 ? text : QString(), 0, c.cells);
        EXPECT_GT(e.w, 0) << c.text;
        EXPECT_EQ(e.mode, c.mode) << c.text;
    }
    EXPECT_EQ(atlas.box(U'\u253c').mode, GlyphAtlas::Tinted);
    EXPECT_GT(atlas.box(U'\u253c').w, 0);
    EXPECT_GT(atlas.underline(3, 2).w, 0);
    EXPECT_EQ(atlas.underline(3, 2).mode, GlyphAtlas::Tinted);
}

TEST(GlyphAtlas, SendsOnlyNewRowsAndGrowsWhenFull)
{
    const ClassicRenderer r = renderer();
    GlyphAtlas atlas(r);
    atlas.configure(4096);
    EXPECT_TRUE(atlas.takeUpload().resized) << "the first upload is the whole image";
    EXPECT_TRUE(atlas.takeUpload().empty());

    const GlyphAtlas::Entry e = atlas.text(U'\u00e9', QString(), 2, 1);
    // The first upload was taken above, so this one holds only the new glyph. Rows are inclusive,
    // and together the range checks pin them to exactly v to v + h - 1.
    const GlyphAtlas::Upload up = atlas.takeUpload();
    EXPECT_FALSE(up.resized);
    EXPECT_LE(up.firstRow, int(e.v));
    EXPECT_GE(up.lastRow, int(e.v + e.h - 1));
    EXPECT_LE(up.lastRow - up.firstRow + 1, int(e.h)) << "one shelf, not the image";

    const int startHeight = atlas.image().height();
    const uint32_t generation = atlas.generation();
    // The limit of 4096 leaves room to grow, so these glyphs must raise the height rather than
    // push out earlier entries.
    for (char32_t cp = 0x4e00; cp < 0x4e00 + 1500; ++cp)
        atlas.text(cp, QString(), 0, 2);
    EXPECT_GT(atlas.image().height(), startHeight);
    EXPECT_EQ(atlas.generation(), generation) << "growing keeps every entry";
    EXPECT_TRUE(atlas.takeUpload().resized);
}

TEST(GlyphAtlas, StartsOverWhenFullAtTheLargestSize)
{
    const ClassicRenderer r = renderer();
    GlyphAtlas atlas(r);
    atlas.configure(256); // 256 x 256 at most
    const uint32_t generation = atlas.generation();
    GlyphAtlas::Entry last;
    // 256 x 256 pixels shared by 400 glyphs leave about 163 each, less than a 13 x 13 square, so
    // two-cell glyphs at 12 pt run out of room.
    for (char32_t cp = 0x4e00; cp < 0x4e00 + 400; ++cp)
        last = atlas.text(cp, QString(), 0, 2);
    EXPECT_GT(atlas.generation(), generation) << "a full atlas starts over";
    EXPECT_LE(atlas.image().height(), 256);
    EXPECT_GT(last.w, 0) << "the glyph that did not fit is placed after the start-over";
    EXPECT_LT(atlas.entryCount(), 400);
    // The ASCII table was emptied with the rest: its entries are made again, not read stale.
    const GlyphAtlas::Entry a = atlas.text(U'A', QString(), 0, 1);
    EXPECT_GT(a.w, 0);
    const GlyphAtlas::Entry b = atlas.text(U'A', QString(), 0, 1);
    EXPECT_EQ(std::tie(a.u, a.v), std::tie(b.u, b.v));
}

TEST(GlyphAtlas, ANewFontOrScaleDropsEverything)
{
    ClassicRenderer r = renderer();
    GlyphAtlas atlas(r);
    atlas.configure(4096);
    const uint32_t generation = atlas.generation();
    QFont bigger(QStringLiteral("DejaVu Sans Mono"));
    bigger.setPointSizeF(18);
    r.setFont(bigger, 1.0);
    EXPECT_TRUE(atlas.configure(4096));
    EXPECT_GT(atlas.generation(), generation);
    const int height = atlas.text(U'M', QString(), 0, 1).h;
    EXPECT_GT(height, 0);
    // The font is the same as before, so here the scale alone must make configure() report a
    // change.
    r.setFont(bigger, 2.0);
    EXPECT_TRUE(atlas.configure(4096));
    EXPECT_NEAR(atlas.text(U'M', QString(), 0, 1).h, 2 * height, 2) << "device pixels at scale 2";
}
