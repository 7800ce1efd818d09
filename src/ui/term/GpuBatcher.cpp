/*
 * Turns a screen snapshot into lists of rectangles in device pixels, either plain colour or a
 * picture from the glyph atlas. One entry point builds a single grid row, the other what lies
 * above the rows: link underline, composed text and cursor. Both lay things out in logical pixels
 * from the classic renderer's metrics, and two small helpers scale the result and append it. List
 * order is painting order, so the order of the appends decides what covers what.
 */
#include "ui/term/GpuBatcher.h"

#include "ui/term/BoxDrawing.h"

#include <QFontMetricsF>
#include <cmath>

namespace {
int cellSpan(const SnapshotCell& c)
{
    return (c.attrs & vt::Attr::Wide) ? 2 : 1;
}
} // namespace

GpuBatcher::GpuBatcher(const ClassicRenderer& renderer, GlyphAtlas& atlas) : m_renderer(renderer), m_atlas(atlas) {}

// Halves round away from zero: at a ratio of 1.25, logical 10 gives 12.5 and so 13.
int GpuBatcher::dev(int logical) const
{
    return int(std::lround(logical * m_renderer.devicePixelRatio()));
}

void GpuBatcher::solid(int x, int y, int w, int h, const QColor& color, std::vector<GpuQuad>& out) const
{
    // Both edges are rounded, not the width, so neighbours meet exactly at fractional ratios. At
    // 1.25 a cell from 10 to 20 becomes 13 to 25 and the next starts at 25; a rounded width of 13
    // would overlap it by one pixel.
    const int x0 = dev(x), y0 = dev(y), x1 = dev(x + w), y1 = dev(y + h);
    if (x1 <= x0 || y1 <= y0 || color.alpha() == 0)
        return;
    GpuQuad q;
    q.x = int16_t(x0);
    q.y = int16_t(y0);
    q.w = int16_t(x1 - x0);
    q.h = int16_t(y1 - y0);
    const QColor c = color.toRgb();
    q.r = uint8_t(c.red());
    q.g = uint8_t(c.green());
    q.b = uint8_t(c.blue());
    q.a = uint8_t(c.alpha());
    q.mode = GlyphAtlas::Solid;
    out.push_back(q);
}

void GpuBatcher::picture(const GlyphAtlas::Entry& e, int x, int y, QRgb ink, std::vector<GpuQuad>& out) const
{
    if (e.w == 0)
        return;
    GpuQuad q;
    // The entry's size and offset are device pixels already, so just the cell position is scaled.
    q.x = int16_t(dev(x) + e.dx);
    q.y = int16_t(dev(y) + e.dy);
    q.w = int16_t(e.w);
    q.h = int16_t(e.h);
    q.u = e.u;
    q.v = e.v;
    q.r = uint8_t(qRed(ink));
    q.g = uint8_t(qGreen(ink));
    q.b = uint8_t(qBlue(ink));
    q.a = 255;
    q.mode = e.mode;
    out.push_back(q);
}

void GpuBatcher::glyph(const SnapshotRow& row, const SnapshotCell& c, QRgb ink, int x, int y, std::vector<GpuQuad>& out)
{
    // Cluster numbers start at 1, and 0 means a lone code point. Box drawing is tried for lone
    // code points alone; a cluster goes to the font even if it begins with such a character.
    if (c.cluster == 0) {
        if (c.cp == 0 || c.cp == U' ')
            return;
        if (BoxDrawing::handles(c.cp)) {
            picture(m_atlas.box(c.cp), x, y, ink, out);
            return;
        }
    }
    const QString cluster = c.cluster ? row.clusters[size_t(c.cluster - 1)] : QString();
    const uint8_t style = GlyphCache::styleOf(c.attrs);
    picture(m_atlas.text(c.cp, cluster, style, cellSpan(c)), x, y, ink, out);
}

// Backgrounds go first, then the selection, then text with its lines: a glyph may overhang its
// cell, and a neighbour's later background would cut it off. The index must be a row of the
// snapshot.
void GpuBatcher::buildRow(const ScreenSnapshot& snap, int index, const QColor& selection, std::vector<GpuQuad>& out)
{
    out.clear();
    const ClassicRenderer::Metrics& m = m_renderer.metrics();
    const SnapshotRow& row = snap.rows[size_t(index)];
    const int y = index * m.cellHeight;
    const int n = int(row.cells.size());

    // The default background is the cleared frame; only other colours need quads.
    for (int col = 0; col < n;) {
        const SnapshotCell& c = row.cells[size_t(col)];
        int end = col + 1;
        // Equal neighbours merge into one quad. If columns 3 to 6 of 80 are red on the default
        // background, the runs are 0-2, 3-6 and 7-79, and just the middle one is appended.
        while (end < n && row.cells[size_t(end)].bgIsDefault == c.bgIsDefault && row.cells[size_t(end)].bg == c.bg)
            ++end;
        if (!c.bgIsDefault)
            solid(col * m.cellWidth, y, (end - col) * m.cellWidth, m.cellHeight, QColor::fromRgb(c.bg), out);
        col = end;
    }
    // An invalid colour turns the highlight off. Alpha is kept, so a translucent selection blends
    // over the backgrounds.
    if (selection.isValid()) {
        for (int col = 0; col < n;) {
            if (!row.cells[size_t(col)].selected) {
                ++col;
                continue;
            }
            int end = col + 1;
            while (end < n && row.cells[size_t(end)].selected)
                ++end;
            solid(col * m.cellWidth, y, (end - col) * m.cellWidth, m.cellHeight, selection, out);
            col = end;
        }
    }

    for (int col = 0; col < n; ++col) {
        const SnapshotCell& c = row.cells[size_t(col)];
        if (c.attrs & vt::Attr::Spacer)
            continue;
        const int x = col * m.cellWidth;
        // Invisible hides the character alone; its underline, strike and overline are still drawn.
        if (!(c.attrs & vt::Attr::Invisible))
            glyph(row, c, c.fg, x, y, out);
        const int cells = cellSpan(c);
        if (const int ul = (c.attrs & vt::Attr::UnderlineMask) >> vt::Attr::UnderlineShift)
            picture(m_atlas.underline(ul, cells), x, y, c.underline, out);
        if (c.attrs & vt::Attr::Strike)
            solid(x, y + m.strikeY, cells * m.cellWidth, m.lineWidth, QColor::fromRgb(c.fg), out);
        if (c.attrs & vt::Attr::Overline)
            solid(x, y, cells * m.cellWidth, m.lineWidth, QColor::fromRgb(c.fg), out);
    }
}

void GpuBatcher::buildOverlay(const ScreenSnapshot& snap, const ClassicRenderer::Overlay& overlay,
                              std::vector<GpuQuad>& out)
{
    out.clear();
    const ClassicRenderer::Metrics& m = m_renderer.metrics();
    const int rowCount = int(snap.rows.size());

    if (overlay.linkRow >= 0 && overlay.linkRow < rowCount) {
        const SnapshotRow& row = snap.rows[size_t(overlay.linkRow)];
        const int n = int(row.cells.size());
        // The end column is inclusive. A range wholly outside the row leaves from greater than to,
        // so nothing is drawn.
        const int from = std::max(0, overlay.linkFrom), to = std::min(n - 1, overlay.linkTo);
        for (int col = from; col <= to; ++col)
            solid(col * m.cellWidth, overlay.linkRow * m.cellHeight + m.underlineY, m.cellWidth, m.lineWidth,
                  QColor::fromRgb(row.cells[size_t(col)].fg), out);
    }
    // Composed text is placed at the cursor, so a cursor outside the rows suppresses both.
    if (snap.cursorRow < 0 || snap.cursorRow >= rowCount)
        return;

    if (!overlay.preedit.isEmpty()) {
        const int x = snap.cursorColumn * m.cellWidth, y = snap.cursorRow * m.cellHeight;
        const int w = int(std::ceil(QFontMetricsF(m_renderer.font()).horizontalAdvance(overlay.preedit)));
        solid(x, y, w, m.cellHeight, QColor::fromRgb(snap.background), out);
        picture(m_atlas.preedit(overlay.preedit), x, y, snap.foreground, out);
        solid(x, y + m.underlineY, w, m.lineWidth, QColor::fromRgb(snap.foreground), out);
        return; // the composed text stands where the cursor would be
    }
    // The blink phase counts only with focus; an unfocused view shows its hollow cursor steadily.
    if (!snap.cursorVisible || (overlay.focused && !overlay.cursorOn))
        return;
    const SnapshotRow& row = snap.rows[size_t(snap.cursorRow)];
    if (row.cells.empty())
        return;
    // A column just past the end, such as 80 in an 80-cell row, is clamped to 79. From a spacer
    // the cursor steps left to cover the whole wide character.
    int col = std::clamp(snap.cursorColumn, 0, int(row.cells.size()) - 1);
    if ((row.cells[size_t(col)].attrs & vt::Attr::Spacer) && col > 0)
        --col;
    const SnapshotCell& c = row.cells[size_t(col)];
    const int x = col * m.cellWidth, y = snap.cursorRow * m.cellHeight;
    const int w = cellSpan(c) * m.cellWidth;
    const QColor color = QColor::fromRgb(snap.cursorColor);
    // A tenth of the cell height, but at least 2: height 18 gives 2, height 34 gives 3.
    const int thick = std::max(2, int(std::lround(m.cellHeight / 10.0)));

    if (!overlay.focused) { // hollow: a one-pixel frame inside the cell
        solid(x, y, w, 1, color, out);
        solid(x, y + m.cellHeight - 1, w, 1, color, out);
        solid(x, y + 1, 1, m.cellHeight - 2, color, out);
        solid(x + w - 1, y + 1, 1, m.cellHeight - 2, color, out);
        return;
    }
    switch (snap.cursorShape) {
    case vt::CursorShape::Bar:
        solid(x, y, thick, m.cellHeight, color, out);
        break;
    case vt::CursorShape::Underline:
        solid(x, y + m.cellHeight - thick, w, thick, color, out);
        break;
    case vt::CursorShape::Block:
        solid(x, y, w, m.cellHeight, color, out);
        // The block has covered the glyph drawn with the row, so it is drawn again in the cell's
        // background colour to stay readable.
        if (!(c.attrs & vt::Attr::Invisible))
            glyph(row, c, c.bgIsDefault ? snap.background : c.bg, x, y, out);
        break;
    }
}
