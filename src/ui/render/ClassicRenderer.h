#pragma once
// The QPainter renderer: paints the rows of a ScreenSnapshot as RowLayout lays them out, glyphs from a
// glyph cache and box drawing as geometry. Its rasteriser belongs to the view, which hands the same one
// to the GPU renderer, so both draw in one font and scale.
#include "ui/render/GlyphCache.h"
#include "ui/render/GlyphRasterizer.h"
#include "ui/render/RowLayout.h"
#include "ui/render/ScreenSnapshot.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <vector>

class QPainter;

class ClassicRenderer {
public:
    using Metrics = CellMetrics;
    using Overlay = ViewOverlay;

    // Glyphs are drawn by `raster`. Colour glyphs come from and go to `colours`, coverage of inked ones
    // from and to `coverage`, and which code points some face draws from `faces`, when given (shared by
    // the program's views). All must outlive the renderer.
    explicit ClassicRenderer(const GlyphRasterizer& raster, ColourGlyphCache* colours = nullptr,
                             GlyphCoverageCache* coverage = nullptr, InstalledFaces* faces = nullptr)
        : m_raster(raster), m_glyphs(colours, coverage, GlyphCache::kMaxBytes, faces)
    {
    }

    // The rasteriser's font or scale changed: pictures made before are not drawn again.
    void rasterizerChanged() { m_glyphs.configure(m_raster); }
    const Metrics& metrics() const { return m_raster.metrics(); }
    const QFont& font() const { return m_raster.font(); }
    // The width of input method text in the font, in logical pixels.
    int preeditWidth(const QString& text) const { return m_raster.preeditWidth(text); }

    // Paints rows [first, last] of `snap` into the area whose top-left is `origin`; `width` is the
    // width of the text area (the part right of the last column gets the background too). At most
    // `newGlyphs` glyphs are drawn from the font, none begun `newGlyphsNs` after the paint began (a
    // negative number of glyphs: all of them); the cells of the rest are left blank and their rows
    // listed in unfinishedRows(), for the next paint. Glyphs drawn before are drawn at once.
    void paintRows(QPainter& p, const ScreenSnapshot& snap, int first, int last, int width, const Overlay& overlay,
                   int newGlyphs = GlyphBudget::kFrameGlyphs, qint64 newGlyphsNs = GlyphBudget::kFrameNs);
    // The rows of the last paint that lack a glyph (ascending): they need painting again.
    const std::vector<int>& unfinishedRows() const { return m_unfinished; }

    GlyphCache& glyphs() { return m_glyphs; }
    const GlyphCache& glyphs() const { return m_glyphs; }
    qreal devicePixelRatio() const { return m_raster.devicePixelRatio(); }

private:
    void paintOps(QPainter& p, const ScreenSnapshot& snap, const std::vector<DrawOp>& ops, const Overlay& overlay);
    void paintGlyph(QPainter& p, const ScreenSnapshot& snap, const DrawOp& op);

    const GlyphRasterizer& m_raster;
    GlyphCache m_glyphs;
    std::vector<DrawOp> m_ops; // reused from row to row
    std::vector<int> m_unfinished;
};
