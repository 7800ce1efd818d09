#pragma once
// The QPainter renderer: paints the rows of a ScreenSnapshot as RowLayout lays them out, glyphs from a
// glyph cache and box drawing as geometry.
#include "ui/term/GlyphCache.h"
#include "ui/term/RowLayout.h"
#include "ui/term/ScreenSnapshot.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <vector>

class QPainter;

class ClassicRenderer {
public:
    using Metrics = CellMetrics;
    using Overlay = ViewOverlay;

    // Fixes the font; the metrics come from it (cells are whole logical pixels).
    void setFont(const QFont& font, qreal dpr);
    const Metrics& metrics() const { return m_metrics; }
    const QFont& font() const { return m_font; }
    // The width of input method text in the font, in logical pixels.
    int preeditWidth(const QString& text) const;

    // Paints rows [first, last] of `snap` into the area whose top-left is `origin`; `width` is the
    // width of the text area (the part right of the last column gets the background too).
    void paintRows(QPainter& p, const ScreenSnapshot& snap, int first, int last, int width, const Overlay& overlay);

    GlyphCache& glyphs() { return m_glyphs; }
    const GlyphCache& glyphs() const { return m_glyphs; }
    qreal devicePixelRatio() const { return m_dpr; }

    // One underline of `style` (a vt::UnderlineStyle) under `cells` cells whose top-left is (x, y).
    void paintUnderline(QPainter& p, int style, int x, int y, int cells, const QColor& color) const;

private:
    void paintOps(QPainter& p, const ScreenSnapshot& snap, const std::vector<DrawOp>& ops, const Overlay& overlay);
    void paintGlyph(QPainter& p, const ScreenSnapshot& snap, const DrawOp& op);

    QFont m_font;
    qreal m_dpr = 1;
    Metrics m_metrics;
    GlyphCache m_glyphs;
    std::vector<DrawOp> m_ops; // reused from row to row
};
