/*
 * Paints a range of snapshot rows with QPainter. For each row it fills the background, has
 * RowLayout produce a list of drawing operations and carries them out; the overlay's operations
 * follow on top. Glyphs come from the cache under a budget for new ones, and rows that miss a
 * glyph are collected for the next paint. The operation list and the unfinished rows are members,
 * so a paint overwrites the results of the one before.
 */
#include "ui/render/ClassicRenderer.h"

#include "ui/render/BoxDrawing.h"

#include <QPainter>
#include <algorithm>

void ClassicRenderer::paintRows(QPainter& p, const ScreenSnapshot& snap, int first, int last, int width,
                                const Overlay& overlay, int newGlyphs, qint64 newGlyphsNs)
{
    // One budget covers the rows and the overlay together; it is lifted again after the last
    // operation.
    m_glyphs.limitNewGlyphs(newGlyphs, newGlyphsNs);
    m_unfinished.clear();
    // Clamped to the snapshot: asking for rows -2 to 100 of 24 paints 0 to 23. An empty range
    // paints nothing.
    first = std::max(first, 0);
    last = std::min(last, int(snap.rows.size()) - 1);
    const Metrics& m = metrics();
    for (int i = first; i <= last; ++i) {
        p.fillRect(QRect(0, i * m.cellHeight, width, m.cellHeight), QColor::fromRgb(snap.background));
        RowLayout::row(snap, i, m, overlay.selection, m_ops);
        paintOps(p, snap, m_ops, overlay);
    }
    RowLayout::overlay(snap, overlay, m, preeditWidth(overlay.preedit), m_ops);
    // Rows outside the range did not get their background refilled, so overlay parts there would
    // be painted over what is already on show.
    std::erase_if(m_ops, [&](const DrawOp& op) { return op.row < first || op.row > last; });
    paintOps(p, snap, m_ops, overlay);
    m_glyphs.limitNewGlyphs(-1);
    // unique() drops just adjacent duplicates, so the list must be sorted first: 2, 5, 2 becomes
    // 2, 5.
    std::sort(m_unfinished.begin(), m_unfinished.end()); // the overlay's come after every row's
    m_unfinished.erase(std::unique(m_unfinished.begin(), m_unfinished.end()), m_unfinished.end());
}

void ClassicRenderer::paintOps(QPainter& p, const ScreenSnapshot& snap, const std::vector<DrawOp>& ops,
                               const Overlay& overlay)
{
    for (const DrawOp& op : ops) {
        const QColor color = QColor::fromRgba(op.color);
        switch (op.kind) {
        case DrawOp::Fill:
            p.fillRect(QRect(op.x, op.y, op.w, op.h), color);
            break;
        case DrawOp::Glyph:
            paintGlyph(p, snap, op);
            break;
        case DrawOp::Underline:
            m_raster.paintUnderline(p, op.style, op.x, op.y, op.cells, color);
            break;
        case DrawOp::Frame:
            // A pen one unit wide straddles its path, so the half-unit inset keeps the frame
            // inside the box: x 10 and width 8 give a path from 10.5 to 17.5 and ink from 10 to
            // 18.
            p.save();
            p.setPen(QPen(color, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(op.x + 0.5, op.y + 0.5, op.w - 1, op.h - 1));
            p.restore();
            break;
        case DrawOp::Preedit:
            p.setFont(font());
            p.setPen(color);
            // drawText() places text by its baseline, hence the offset from the row's top.
            p.drawText(QPointF(op.x, op.y + metrics().baseline), overlay.preedit);
            break;
        }
    }
}

void ClassicRenderer::paintGlyph(QPainter& p, const ScreenSnapshot& snap, const DrawOp& op)
{
    const Metrics& m = metrics();
    if (op.cluster == 0 && BoxDrawing::handles(op.cp)) {
        BoxDrawing::draw(p, QRect(op.x, op.y, m.cellWidth, m.cellHeight), devicePixelRatio(), op.cp,
                         QColor::fromRgb(op.color));
        return;
    }
    // The cache reports a glyph it put off by raising this counter, so comparing it before and
    // after the call tells whether the picture can be drawn.
    const int deferred = m_glyphs.deferred();
    const GlyphCache::Glyph& g =
        m_glyphs.glyph(m_raster, op.cp, RowLayout::clusterText(snap, op), op.style, op.color, op.cells);
    if (m_glyphs.deferred() != deferred) {
        // Checking the last entry avoids most repeats, as a row's glyphs come one after another;
        // paintRows() removes the rest.
        if (m_unfinished.empty() || m_unfinished.back() != op.row)
            m_unfinished.push_back(op.row);
        return;
    }
    p.drawImage(QPoint(op.x + g.offset.x(), op.y + g.offset.y()), g.image);
}
