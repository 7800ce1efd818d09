#pragma once
// Turns a terminal font into cell metrics and pictures: one glyph (a grapheme cluster in a style,
// one or two cells wide) as an image, and the underline styles. Both renderers draw from it (the
// classic one through its GlyphCache, the GPU one through its GlyphAtlas), so they draw the same
// pixels.
#include "ui/render/RowLayout.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;

class GlyphRasterizer {
public:
    // The colour emoji face, behind the text face in every font the renderers use.
    static constexpr const char* kEmojiFamily = "Noto Color Emoji";

    GlyphRasterizer();
    ~GlyphRasterizer();
    GlyphRasterizer(GlyphRasterizer&&) noexcept;
    GlyphRasterizer& operator=(GlyphRasterizer&&) noexcept;

    // Fixes the font; the metrics come from it (cells are whole logical pixels).
    void setFont(const QFont& font, qreal dpr);
    const CellMetrics& metrics() const { return m_metrics; }
    const QFont& font() const { return m_fonts[0]; }
    const QFont& font(uint8_t style) const { return m_fonts[style & 3]; }
    qreal devicePixelRatio() const { return m_dpr; }
    // Names the font, its metrics and the scale: equal keys rasterise equal pictures.
    const QString& key() const { return m_key; }

    // The width of input method text in the font, in logical pixels.
    int preeditWidth(const QString& text) const;

    // `text` in `style` (GlyphCache::Style) inked `color`, spanning `cells` cells: its inked part
    // (at a whole-number scale; all the room around the cells otherwise), null when it inks nothing.
    // Draw it at the cell's top-left corner plus `offset` (logical pixels).
    QImage rasterize(const QString& text, uint8_t style, QRgb color, int cells, QPoint* offset) const;
    // Pictures made by rasterize() so far.
    uint64_t rasterizations() const { return m_rasterizations; }

    // The smallest rectangle of `area` (in `image`, 32-bit pixels) holding every pixel with some
    // alpha; empty when there is none.
    static QRect inkBounds(const QImage& image, const QRect& area);

    // One underline of `style` (a vt::UnderlineStyle) under `cells` cells whose top-left is (x, y).
    void paintUnderline(QPainter& p, int style, int x, int y, int cells, const QColor& color) const;

private:
    QFont m_fonts[4];
    QFont m_emojiFonts[4]; // the same with the emoji face first, for emoji presentation sequences
    qreal m_dpr = 1;
    CellMetrics m_metrics;
    QString m_key;
    mutable uint64_t m_rasterizations = 0;
    // One painter on a picture of the largest glyph, reused: a paint engine per glyph costs more
    // than drawing the glyph.
    struct Scratch;
    mutable std::unique_ptr<Scratch> m_scratch;
};
