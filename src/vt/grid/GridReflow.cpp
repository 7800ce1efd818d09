// Rewrapping of the main screen on resize: soft-wrapped rows are joined back into the lines the
// program wrote, and those lines are wrapped again at the new width.
#include "vt/grid/Grid.h"

#include <algorithm>

namespace vt {

namespace {

struct LineCell {
    Cell cell;
    const CellExtra* extra;
};

// A tracked position inside the line being rewrapped.
struct Tracked {
    size_t index;      // into the caller's points
    size_t offset;     // cell offset inside the logical line
    size_t outRow = 0; // result: row in the new ring
    int outCol = 0;
    bool pastEdge = false;
    bool placed = false;
};

} // namespace

void Grid::reflow(int columns, int rows, std::vector<Point>& points)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    restoreOrder(); // the walk below reads the ring in logical order
    const size_t screenStart = m_count - size_t(m_rows);

    std::vector<Row> out;
    out.reserve(m_count + size_t(rows));
    std::vector<LineCell> line;
    std::vector<Tracked> tracked;
    std::vector<size_t> pointRow(points.size(), 0);
    std::vector<int> pointCol(points.size(), 0);
    std::vector<bool> pointPast(points.size(), false);

    size_t i = 0;
    while (i < m_count) {
        line.clear();
        tracked.clear();
        bool mark = false;
        size_t j = i;
        for (;;) {
            const Row& r = m_ring[slot(j)];
            mark = mark || r.promptMark();
            for (size_t p = 0; p < points.size(); ++p) {
                if (screenStart + size_t(std::max(points[p].row, 0)) == j)
                    tracked.push_back({p, line.size() + size_t(std::max(points[p].col, 0))});
            }
            const bool continues = r.wrapped() && j + 1 < m_count;
            int len = continues ? r.size() : r.contentLength();
            if (continues && len > 0) {
                // The blank left at the edge where a wide character did not fit is not content.
                const Row& next = m_ring[slot(j + 1)];
                const Cell& last = r[len - 1];
                if (last.cp == 0 && !last.spacer() && next.size() > 0 && next[0].wide())
                    --len;
            }
            for (int c = 0; c < len; ++c)
                line.push_back({r[c], r.extra(c)});
            if (!continues)
                break;
            ++j;
        }

        const size_t lineStart = out.size();
        Row row(columns, Cell{});
        int col = 0;
        for (size_t k = 0; k < line.size(); ++k) {
            Cell cell = line[k].cell;
            if (cell.spacer())
                continue; // written together with its wide character
            int w = cell.wide() ? 2 : 1;
            if (w == 2 && columns < 2) {
                cell.attrs &= uint16_t(~Attr::Wide);
                w = 1;
            }
            if (col + w > columns) {
                row.setWrapped(true);
                out.push_back(std::move(row));
                row = Row(columns, Cell{});
                col = 0;
            }
            for (Tracked& t : tracked) {
                if (!t.placed && (t.offset == k || (w == 2 && t.offset == k + 1))) {
                    t.outRow = out.size();
                    t.outCol = col + int(t.offset - k);
                    t.placed = true;
                }
            }
            cell.extra = line[k].extra ? row.addExtra(*line[k].extra) : 0;
            row[col] = cell;
            if (w == 2) {
                Cell spacer = cell;
                spacer.cp = 0;
                // the right half answers for the link and underline colour, never for the marks
                const CellExtra* ex = line[k].extra;
                spacer.extra = ex && (ex->link || ex->hasUnderlineColor)
                                   ? row.penExtra(ex->link, ex->hasUnderlineColor, ex->underlineColor)
                                   : 0;
                spacer.attrs = uint16_t((cell.attrs & ~Attr::Wide) | Attr::Spacer);
                row[col + 1] = spacer;
            }
            col += w;
        }
        for (Tracked& t : tracked) {
            if (t.placed)
                continue;
            // Past the end of the text (a cursor after a prompt): same distance, on the last row.
            t.outRow = out.size();
            const int want = col + int(t.offset - line.size());
            t.outCol = std::min(want, columns - 1);
            t.pastEdge = want >= columns;
        }
        out.push_back(std::move(row));
        if (mark)
            out[lineStart].setPromptMark(true);
        for (const Tracked& t : tracked) {
            pointRow[t.index] = t.outRow;
            pointCol[t.index] = t.outCol;
            pointPast[t.index] = t.pastEdge;
        }
        i = j + 1;
    }

    // Blank rows below every tracked position are the unused bottom of the old screen.
    size_t lowest = 0;
    for (size_t r : pointRow)
        lowest = std::max(lowest, r);
    size_t keep = out.size();
    while (keep > lowest + 1 && out[keep - 1].isBlank() && !out[keep - 1].wrapped() && !out[keep - 1].promptMark())
        --keep;
    out.resize(keep);
    while (out.size() < size_t(rows))
        out.emplace_back(columns, Cell{});

    // The cursor must stay on the screen: when text below it would push it off the top, the rows
    // past the new bottom are cut.
    const size_t cursorRow = points.empty() ? out.size() - 1 : pointRow[0];
    if (out.size() - size_t(rows) > cursorRow)
        out.resize(cursorRow + size_t(rows));

    const size_t maxKept = m_limit + size_t(rows);
    const size_t evict = out.size() > maxKept ? out.size() - maxKept : 0;
    const size_t newScreenStart = out.size() - size_t(rows);

    m_columns = columns;
    m_rows = rows;
    rebuild(std::move(out), evict);

    for (size_t p = 0; p < points.size(); ++p) {
        const int64_t r = int64_t(pointRow[p]) - int64_t(newScreenStart);
        points[p].row = int(std::clamp<int64_t>(r, 0, rows - 1));
        points[p].col = std::clamp(pointCol[p], 0, columns - 1);
        points[p].pastEdge = pointPast[p] && r >= 0 && r < rows;
    }
}

} // namespace vt
