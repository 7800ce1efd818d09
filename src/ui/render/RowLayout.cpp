/*
 * Turns snapshot rows into flat lists of drawing operations and paints nothing itself. row() goes
 * over one row in passes, first merged background and selection runs, then glyphs and decorations
 * cell by cell, while overlay() adds the link underline and then either the composed text or the
 * cursor. Both empty the output list first and append in painting order, so moving a step changes
 * what covers what. The index given to row() must be a valid row of the snapshot.
 */
#include "ui/render/RowLayout.h"

#include "ui/render/GlyphCache.h"

#include <algorithm>
#include <cmath>

namespace {

// A wide character owns two columns; the Spacer cell after it is skipped in row() and stepped back
// from in cursor().
int cellSpan(const SnapshotCell& c)
{
    return (c.attrs & vt::Attr::Wide) ? 2 : 1;
}

// Forces full alpha whatever the top byte held: 0x00102030 becomes 0xff102030.
QRgb opaque(QRgb rgb)
{
    return rgb | 0xff000000u;
}

void fill(std::vector<DrawOp>& out, int row, int x, int y, int w, int h, QRgb color)
{
    DrawOp op;
    op.kind = DrawOp::Fill;
    op.row = row;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.color = color;
    out.push_back(op);
}

// A cell's character; nothing for a blank or empty cell.
void glyph(std::vector<DrawOp>& out, int row, const SnapshotCell& c, QRgb ink, int x, int y, const CellMetrics& m)
{
    // A blank base with combining marks still has to be drawn, so the cluster is tested as well as
    // the code point.
    if (c.cluster == 0 && (c.cp == 0 || c.cp == U' '))
        return;
    DrawOp op;
    op.kind = DrawOp::Glyph;
    op.row = row;
    op.cp = c.cp;
    op.cluster = c.cluster;
    op.style = GlyphCache::styleOf(c.attrs);
    op.cells = uint8_t(cellSpan(c));
    op.x = x;
    op.y = y;
    op.w = op.cells * m.cellWidth;
    op.h = m.cellHeight;
    op.color = opaque(ink);
    out.push_back(op);
}

// Runs of equal cells, as [from, to) column ranges.
template <typename Same, typename Each> void runs(const std::vector<SnapshotCell>& cells, Same same, Each each)
{
    const int n = int(cells.size());
    // Each cell is compared with the first of its run. Cells A A B give the ranges [0, 2) and [2,
    // 3), and an empty row makes no call.
    for (int col = 0; col < n;) {
        int end = col + 1;
        while (end < n && same(cells[size_t(col)], cells[size_t(end)]))
            ++end;
        each(col, end);
        col = end;
    }
}

void cursor(const ScreenSnapshot& snap, const ViewOverlay& overlay, const CellMetrics& m, std::vector<DrawOp>& out)
{
    // The blink phase counts only with focus; without it the hollow cursor stays steady.
    if (!snap.cursorVisible || (overlay.focused && !overlay.cursorOn))
        return;
    // overlay() has already checked that this row is on view.
    const int index = snap.cursorRow;
    const SnapshotRow& row = snap.rows[size_t(index)];
    if (row.cells.empty())
        return;
    // A column past the end is pulled onto the last cell, so column 80 of an 80-cell row becomes
    // 79. From the second half of a wide character it then moves to the first, so the cursor
    // covers the whole character.
    int col = std::clamp(snap.cursorColumn, 0, int(row.cells.size()) - 1);
    if ((row.cells[size_t(col)].attrs & vt::Attr::Spacer) && col > 0)
        --col;
    const SnapshotCell& c = row.cells[size_t(col)];
    const int x = col * m.cellWidth, y = index * m.cellHeight;
    const int w = cellSpan(c) * m.cellWidth;
    const QRgb color = opaque(snap.cursorColor);
    // A tenth of the cell height, but at least 2: height 16 gives 2 and height 30 gives 3.
    const int thick = std::max(2, int(std::lround(m.cellHeight / 10.0)));

    if (!overlay.focused) { // a hollow block says where typing would go without claiming focus
        fill(out, index, x, y, w, m.cellHeight, color);
        out.back().kind = DrawOp::Frame;
        return;
    }
    switch (snap.cursorShape) {
    case vt::CursorShape::Bar:
        fill(out, index, x, y, thick, m.cellHeight, color);
        break;
    case vt::CursorShape::Underline:
        fill(out, index, x, y + m.cellHeight - thick, w, thick, color);
        break;
    case vt::CursorShape::Block:
        // The fill covers the glyph that row() placed, so the character has to be added again on
        // top.
        fill(out, index, x, y, w, m.cellHeight, color);
        // The character under a block cursor shows in the cell's background colour.
        if (!(c.attrs & vt::Attr::Invisible))
            glyph(out, index, c, c.bgIsDefault ? snap.background : c.bg, x, y, m);
        break;
    }
}

} // namespace

namespace RowLayout {

void row(const ScreenSnapshot& snap, int index, const CellMetrics& m, const QColor& selection, std::vector<DrawOp>& out)
{
    out.clear();
    const SnapshotRow& row = snap.rows[size_t(index)];
    const int y = index * m.cellHeight;

    // The default flag is compared as well as the colour, because a cell explicitly set to the
    // default colour is filled while a default one is left out.
    const auto sameBackground = [](const SnapshotCell& a, const SnapshotCell& b) {
        return a.bgIsDefault == b.bgIsDefault && a.bg == b.bg;
    };
    // One fill per run: columns 3 to 5 in one colour with 8-pixel cells give a single rectangle at
    // x = 24, 24 wide.
    runs(row.cells, sameBackground, [&](int from, int to) {
        const SnapshotCell& c = row.cells[size_t(from)];
        if (!c.bgIsDefault)
            fill(out, index, from * m.cellWidth, y, (to - from) * m.cellWidth, m.cellHeight, opaque(c.bg));
    });
    if (selection.isValid()) {
        // The alpha is kept here, unlike in the other fills, so that cell backgrounds show through
        // a translucent selection.
        const QRgb shade = selection.rgba();
        const auto sameSelection = [](const SnapshotCell& a, const SnapshotCell& b) {
            return a.selected == b.selected;
        };
        runs(row.cells, sameSelection, [&](int from, int to) {
            if (row.cells[size_t(from)].selected)
                fill(out, index, from * m.cellWidth, y, (to - from) * m.cellWidth, m.cellHeight, shade);
        });
    }

    for (int col = 0; col < int(row.cells.size()); ++col) {
        const SnapshotCell& c = row.cells[size_t(col)];
        if (c.attrs & vt::Attr::Spacer)
            continue;
        const int x = col * m.cellWidth;
        if (!(c.attrs & vt::Attr::Invisible))
            glyph(out, index, c, c.fg, x, y, m);
        const int cells = cellSpan(c);
        // The underline style is packed into the attribute bits, and zero means none. The op
        // carries the whole cell box, not the line's own rectangle. Invisible hides only the
        // glyph, so decorations are still added.
        if (const int style = (c.attrs & vt::Attr::UnderlineMask) >> vt::Attr::UnderlineShift) {
            DrawOp op;
            op.kind = DrawOp::Underline;
            op.row = index;
            op.style = uint8_t(style);
            op.cells = uint8_t(cells);
            op.x = x;
            op.y = y;
            op.w = cells * m.cellWidth;
            op.h = m.cellHeight;
            op.color = opaque(c.underline);
            out.push_back(op);
        }
        if (c.attrs & vt::Attr::Strike)
            fill(out, index, x, y + m.strikeY, cells * m.cellWidth, m.lineWidth, opaque(c.fg));
        if (c.attrs & vt::Attr::Overline)
            fill(out, index, x, y, cells * m.cellWidth, m.lineWidth, opaque(c.fg));
    }
}

void overlay(const ScreenSnapshot& snap, const ViewOverlay& overlay, const CellMetrics& m, int preeditWidth,
             std::vector<DrawOp>& out)
{
    out.clear();
    const int rowCount = int(snap.rows.size());
    // With linkRow 2 and linkLastRow -1 the maximum is 2, so one row is underlined. The end is
    // capped at the last row of the snapshot, and a linkRow of -1 never enters the loop.
    const int lastLinkRow = std::min(std::max(overlay.linkRow, overlay.linkLastRow), rowCount - 1);
    for (int r = overlay.linkRow; r >= 0 && r <= lastLinkRow; ++r) {
        const SnapshotRow& row = snap.rows[size_t(r)];
        const int from = r == overlay.linkRow ? std::max(0, overlay.linkFrom) : 0;
        const int to =
            r == lastLinkRow ? std::min(int(row.cells.size()) - 1, overlay.linkTo) : int(row.cells.size()) - 1;
        // One fill per cell, because each piece takes the ink colour of its own cell.
        for (int col = from; col <= to; ++col)
            fill(out, r, col * m.cellWidth, r * m.cellHeight + m.underlineY, m.cellWidth, m.lineWidth,
                 opaque(row.cells[size_t(col)].fg));
    }
    // With the cursor's row out of view, neither the cursor nor the composed text is added.
    if (snap.cursorRow < 0 || snap.cursorRow >= rowCount)
        return;
    if (overlay.preedit.isEmpty()) {
        cursor(snap, overlay, m, out);
        return;
    }
    // The composed text stands where the cursor would be.
    const int x = snap.cursorColumn * m.cellWidth, y = snap.cursorRow * m.cellHeight;
    // The background goes first to hide the row's own characters, then come the text and its
    // underline.
    fill(out, snap.cursorRow, x, y, preeditWidth, m.cellHeight, opaque(snap.background));
    DrawOp text;
    text.kind = DrawOp::Preedit;
    text.row = snap.cursorRow;
    text.x = x;
    text.y = y;
    text.w = preeditWidth;
    text.h = m.cellHeight;
    text.color = opaque(snap.foreground);
    out.push_back(text);
    fill(out, snap.cursorRow, x, y + m.underlineY, preeditWidth, m.lineWidth, opaque(snap.foreground));
}

QString clusterText(const ScreenSnapshot& snap, const DrawOp& op)
{
    if (op.cluster == 0)
        return {};
    // Cluster numbers start at 1, so 1 reads entry 0. The op must come from this same snapshot,
    // since its row and cluster are used as direct indexes.
    return snap.rows[size_t(op.row)].clusters[size_t(op.cluster - 1)];
}

} // namespace RowLayout
