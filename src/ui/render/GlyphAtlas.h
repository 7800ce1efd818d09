#pragma once
// The GPU renderer's glyph store: one RGBA image, uploaded as one texture, holding every glyph,
// box-drawing character, underline pattern and preedit text drawn so far. Everything is rasterised
// with QPainter by the GlyphRasterizer the classic renderer draws with, so both draw the same pixels.
//
//   +----------------------------------------------+  width: fixed
//   | shelf 0: ! " # $ % & ' ( ) ... (ASCII first) |  every shelf is one cell high
//   | shelf 1: ...  漢  😀  ┼  ~~~~                |
//   | shelf 2: ...                                  |
//   |   (free)                                      |  height: doubles when full, up to the
//   +----------------------------------------------+  texture limit; then everything starts over
//
// Monochrome pictures are kept as coverage (white with alpha) and tinted when drawn; colour pictures
// (emoji) are kept as they are. One atlas serves every view of the same font and scale (see
// GlyphAtlasStore); each view keeps its own texture and sends it what changed since it last looked.
#include "ui/render/GlyphBudget.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ColourGlyphCache;
class GlyphRasterizer;
class InstalledFaces;
class QFont;

class GlyphAtlas {
public:
    enum Mode : uint8_t { Solid = 0, Tinted = 1, Colour = 2 };

    // A picture in the atlas, in device pixels; it is drawn at the cell's top-left plus (dx, dy).
    // An entry of width 0 draws nothing.
    struct Entry {
        uint16_t u = 0, v = 0, w = 0, h = 0;
        int16_t dx = 0, dy = 0;
        Mode mode = Tinted;
    };

    // Rows of the image to send to a texture: all of it when `resized`, else [firstRow, lastRow].
    struct Upload {
        bool resized = false;
        int firstRow = -1;
        int lastRow = -1;
        bool empty() const { return !resized && firstRow < 0; }
    };

    static constexpr int kWidth = 2048;
    static constexpr int kInitialHeight = 256;
    static constexpr int kMaxHeight = 4096;

    // Pictures of `font` at pixel ratio `dpr`, rasterised as the classic renderer does with the same
    // font; `maxTextureSize` bounds the image. The printable ASCII is placed at once. Colour glyphs
    // come from and go to `colours`, and which code points some face draws is asked of `faces` (else
    // of the atlas's own), when given; they must outlive the atlas.
    GlyphAtlas(const QFont& font, qreal dpr, int maxTextureSize, ColourGlyphCache* colours = nullptr,
               InstalledFaces* faces = nullptr);
    ~GlyphAtlas();

    // A code point no installed face draws is drawn as U+FFFD, and so is a cluster on such a base.
    // Past the budget set by limitNewGlyphs(), a glyph not placed yet is not drawn (an entry of width
    // 0) and is counted in deferred().
    Entry text(char32_t cp, const QString& cluster, uint8_t style, int cells);
    Entry box(char32_t cp);
    Entry underline(int style, int cells);
    Entry preedit(const QString& text);

    // From now on at most `glyphs` text glyphs are rasterised, none begun `nanoseconds` after this
    // call (see GlyphBudget); a negative number of glyphs lifts the bound. Each frame sets its own:
    // the atlas is shared by the views.
    void limitNewGlyphs(int glyphs, qint64 nanoseconds = GlyphBudget::kFrameNs) { m_budget.limit(glyphs, nanoseconds); }
    // Text glyphs asked for since limitNewGlyphs() that were not placed for lack of budget.
    int deferred() const { return m_budget.deferred(); }

    // Raised whenever entries taken before become stale (a new font, or a full atlas that started
    // over); whoever keeps entries must take them again.
    uint32_t generation() const { return m_generation; }
    qsizetype entryCount() const { return qsizetype(m_entries.size()); }
    const QImage& image() const { return m_image; }
    // What a texture that was sent everything up to `seen` (0: nothing yet) lacks now; `seen` moves on
    // to the present. Each texture keeps its own mark, so one view's upload leaves the others'.
    Upload changesSince(uint64_t& seen) const;

private:
    enum Kind : uint8_t { Text = 0, Box = 1, Underline = 2, Preedit = 3 };
    struct Key {
        QString text;
        quint32 bits = 0; // kind, style, cells
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.text, k.bits); }

    Entry find(const Key& key);
    QImage rasterize(const Key& key, QPoint* offset) const;
    std::optional<Entry> place(const QImage& picture, QPoint offset, bool allowColour);
    void clear();
    void changedShelfAt(int y);

    std::unique_ptr<GlyphRasterizer> m_raster; // this atlas's own, set to its font and scale
    ColourGlyphCache* m_colours = nullptr;
    std::unique_ptr<InstalledFaces> m_ownFaces; // when none was handed in
    InstalledFaces* m_faces = nullptr;
    GlyphBudget m_budget;
    qreal m_dpr = 1;
    QImage m_image;
    int m_maxHeight = kMaxHeight;
    int m_shelfHeight = 1;
    int m_x = 0, m_y = 0; // next free spot
    uint32_t m_generation = 0;
    // Every change takes the next version: a shelf keeps the version of its last picture, and the
    // whole image the version at which it was last resized or started over.
    uint64_t m_version = 1;
    uint64_t m_wholeVersion = 1;
    std::vector<uint64_t> m_shelfVersion;
    std::vector<Entry> m_entries;
    QHash<Key, int> m_index;
    std::array<int, 4 * 96> m_ascii{}; // style x (cp - 0x20) -> entry index + 1, for single cells
};
