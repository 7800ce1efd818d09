#include "vt/grid/Row.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vt {

static_assert(std::is_trivially_copyable_v<Cell>, "rows are cleared with memset");

void Row::reset(int columns, const Cell& fill)
{
    const size_t n = size_t(std::max(columns, 0));
    if (n == m_cells.size() && fill == Cell{}) {
        // the common case (scrolling with the default background): a blank cell is all zero bytes
        std::memset(static_cast<void*>(m_cells.data()), 0, n * sizeof(Cell));
    } else {
        m_cells.assign(n, fill);
    }
    m_extras.clear();
    m_flags = 0;
}

void Row::resize(int columns, const Cell& fill)
{
    columns = std::max(columns, 0);
    if (columns < size() && columns > 0 && (m_cells[size_t(columns - 1)].attrs & Attr::Wide))
        blankHalf(columns - 1);
    m_cells.resize(size_t(columns), fill);
}

void Row::erase(int from, int to, const Cell& fill)
{
    from = std::clamp(from, 0, size());
    to = std::clamp(to, from, size());
    if (from == to)
        return;
    splitWideAt(from, to);
    if (fill == Cell{})
        std::memset(static_cast<void*>(m_cells.data() + from), 0, size_t(to - from) * sizeof(Cell));
    else
        std::fill(m_cells.begin() + from, m_cells.begin() + to, fill);
}

void Row::eraseUnprotected(int from, int to, const Cell& fill)
{
    from = std::clamp(from, 0, size());
    to = std::clamp(to, from, size());
    // Both halves of a wide character carry the same protection, so runs only cut wide characters
    // at the range's own edges, as erase() does.
    int c = from;
    while (c < to) {
        while (c < to && (m_cells[size_t(c)].attrs & Attr::Protected))
            ++c;
        const int start = c;
        while (c < to && !(m_cells[size_t(c)].attrs & Attr::Protected))
            ++c;
        erase(start, c, fill);
    }
}

void Row::insertCells(int col, int n, const Cell& fill)
{
    const int w = size();
    if (col < 0 || col >= w || n <= 0)
        return;
    n = std::min(n, w - col);
    splitWideAt(col, col);
    if (m_cells[size_t(col)].attrs & Attr::Spacer)
        blankHalf(col);
    std::move_backward(m_cells.begin() + col, m_cells.end() - n, m_cells.end());
    std::fill(m_cells.begin() + col, m_cells.begin() + col + n, fill);
    // a wide character pushed to the edge lost its spacer
    if (m_cells[size_t(w - 1)].attrs & Attr::Wide)
        blankHalf(w - 1);
}

void Row::deleteCells(int col, int n, const Cell& fill)
{
    const int w = size();
    if (col < 0 || col >= w || n <= 0)
        return;
    n = std::min(n, w - col);
    splitWideAt(col, col + n);
    std::move(m_cells.begin() + col + n, m_cells.end(), m_cells.begin() + col);
    std::fill(m_cells.end() - n, m_cells.end(), fill);
}

void Row::blankHalf(int col)
{
    Cell& c = m_cells[size_t(col)];
    c.cp = 0;
    c.attrs = 0;
    c.extra = 0;
}

uint16_t Row::penExtra(uint16_t link, bool hasUnderlineColor, Color underlineColor)
{
    if (!m_extras.empty()) {
        const CellExtra& last = m_extras.back();
        if (last.marks.empty() && last.link == link && last.hasUnderlineColor == hasUnderlineColor &&
            last.underlineColor == underlineColor)
            return uint16_t(m_extras.size());
    }
    CellExtra e;
    e.link = link;
    e.hasUnderlineColor = hasUnderlineColor;
    e.underlineColor = underlineColor;
    return addExtra(e);
}

uint16_t Row::addExtra(const CellExtra& e)
{
    return addExtra(CellExtra(e));
}

uint16_t Row::addExtra(CellExtra&& e)
{
    const size_t soft = std::max<size_t>(m_cells.size() * 2, 64);
    if (m_extras.size() >= soft)
        compact();
    if (m_extras.size() >= 0xffff)
        return 0; // no room: the cell simply goes without
    if (m_extras.capacity() == 0)
        m_extras.reserve(kFirstExtras); // a row with one extra usually gets more: skip the smallest steps
    m_extras.push_back(std::move(e));
    return uint16_t(m_extras.size());
}

void Row::addMark(int col, char32_t mark)
{
    if (col < 0 || col >= size())
        return;
    const uint16_t id = m_cells[size_t(col)].extra;
    const CellExtra* old = id != 0 && id <= m_extras.size() ? &m_extras[id - 1u] : nullptr;
    if (old && !old->marks.empty()) {
        // An entry with marks belongs to its one cell (pens never share one), so it grows in place:
        // a long cluster does not leave an entry behind for every code point.
        std::u32string& marks = m_extras[id - 1u].marks;
        if (marks.size() < kMaxMarks)
            marks.push_back(mark);
        return;
    }
    // The cell's pen entry (if any) may be shared, so the marks go into a copy of it.
    CellExtra e;
    if (old) {
        e.link = old->link;
        e.hasUnderlineColor = old->hasUnderlineColor;
        e.underlineColor = old->underlineColor;
    }
    e.marks.assign(1, mark);
    const uint16_t fresh = addExtra(std::move(e));
    if (fresh != 0)
        m_cells[size_t(col)].extra = fresh;
}

void Row::compact()
{
    std::vector<uint16_t> remap(m_extras.size() + 1, 0);
    std::vector<CellExtra> kept;
    for (Cell& c : m_cells) {
        if (c.extra == 0)
            continue;
        if (c.extra > m_extras.size()) {
            c.extra = 0;
            continue;
        }
        uint16_t& to = remap[c.extra];
        if (to == 0) {
            kept.push_back(std::move(m_extras[c.extra - 1u]));
            to = uint16_t(kept.size());
        }
        c.extra = to;
    }
    m_extras = std::move(kept);
}

bool Row::isBlank() const
{
    return contentLength() == 0;
}

int Row::contentLength() const
{
    int n = size();
    while (n > 0 && isDefaultBlank(m_cells[size_t(n - 1)]))
        --n;
    return n;
}

} // namespace vt
