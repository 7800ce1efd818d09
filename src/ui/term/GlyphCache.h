#pragma once
// Pre-rendered glyphs for the classic renderer, one pixmap per grapheme, style and colour, so a frame
// is mostly pixmap blits. Printable ASCII is keyed by a single integer (no string is built for it).
#include "vt/grid/Cell.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

class GlyphCache {
public:
    // The colour emoji face, behind the text face in every font the renderers use.
    static constexpr const char* kEmojiFamily = "Noto Color Emoji";

    // Font variants the cache renders.
    enum Style : uint8_t { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
    // The face a cell's attributes ask for.
    static uint8_t styleOf(uint16_t attrs)
    {
        return uint8_t(((attrs & vt::Attr::Bold) ? Bold : Regular) | ((attrs & vt::Attr::Italic) ? Italic : Regular));
    }

    // A cached glyph: draw `pixmap` at the cell's top-left corner plus `offset` (logical pixels).
    struct Glyph {
        QPixmap pixmap;
        QPoint offset;
        bool isNull() const { return pixmap.isNull(); }
    };

    // Clears the cache when the font, cell size or pixel ratio changes.
    void configure(const QFont& font, int cellWidth, int cellHeight, int baseline, qreal dpr);

    // The glyph for one cell's text (a grapheme cluster) spanning `cells` cells (1 or 2).
    const Glyph& glyph(char32_t cp, const QString& cluster, uint8_t style, QRgb color, int cells);

    // The picture glyph() would cache, for renderers that keep glyphs in a store of their own. Draw
    // it at the cell's top-left corner plus `offset` (logical pixels).
    QImage rasterize(const QString& text, uint8_t style, QRgb color, int cells, QPoint* offset) const;

    qsizetype size() const { return m_ascii.size() + m_other.size(); }
    // Forgets every picture (a view out of sight); the font and metrics stay.
    void release()
    {
        m_ascii.clear();
        m_other.clear();
    }
    const QFont& font(uint8_t style) const { return m_fonts[style & 3]; }

    static constexpr qsizetype kMaxEntries = 8192; // a flood of 24-bit colours starts over here

private:
    Glyph render(const QString& text, uint8_t style, QRgb color, int cells) const;

    struct Key {
        QString text;
        quint64 bits = 0; // style, colour, cells
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.text, k.bits); }

    QFont m_fonts[4];
    QFont m_emojiFonts[4]; // the same with the emoji face first, for emoji presentation sequences
    int m_cellWidth = 1, m_cellHeight = 1, m_baseline = 1;
    qreal m_dpr = 1;
    QHash<quint64, Glyph> m_ascii;
    QHash<Key, Glyph> m_other;
};
