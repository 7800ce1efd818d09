#include "vt/grid/Grid.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vt {

Grid::Grid(int columns, int rows, size_t scrollbackLimit, bool pinned)
    : m_limit(scrollbackLimit), m_columns(std::max(columns, 1)), m_rows(std::max(rows, 1)), m_pinned(pinned)
{
    m_ring.reserve(size_t(m_rows));
    for (int r = 0; r < m_rows; ++r)
        m_ring.emplace_back(m_columns, Cell{});
    m_count = size_t(m_rows);
    resetOrder();
    m_damage.assign(size_t(m_rows), RowDamage{});
}

void Grid::resetOrder()
{
    m_order.resize(size_t(m_rows));
    std::iota(m_order.begin(), m_order.end(), 0u);
    m_ordered = true;
}

void Grid::restoreOrder()
{
    if (m_ordered)
        return;
    const size_t start = screenStart();
    m_scratch.resize(size_t(m_rows));
    for (size_t r = 0; r < size_t(m_rows); ++r)
        m_scratch[r] = std::move(m_ring[slot(start + m_order[r])]);
    for (size_t r = 0; r < size_t(m_rows); ++r)
        m_ring[slot(start + r)] = std::move(m_scratch[r]);
    resetOrder();
}

const Row* Grid::rowAt(AbsRow row) const
{
    if (row < m_firstAbs || row >= endRow())
        return nullptr;
    const size_t logical = size_t(row - m_firstAbs);
    const size_t start = screenStart();
    if (logical >= start)
        return &m_ring[slot(start + m_order[logical - start])];
    return &m_ring[slot(logical)];
}

Row* Grid::rowAt(AbsRow row)
{
    return const_cast<Row*>(std::as_const(*this).rowAt(row));
}

void Grid::setScrollbackLimit(size_t lines)
{
    m_limit = lines;
    if (scrollbackSize() > lines) {
        const size_t drop = scrollbackSize() - lines;
        for (size_t i = 0; i < drop; ++i)
            m_ring[slot(i)] = Row();
        m_head = slot(drop);
        m_count -= drop;
        if (!m_pinned)
            m_firstAbs = m_firstAbs + int64_t(drop);
    }
    if (m_ring.size() > capacity()) {
        std::vector<Row> kept;
        kept.reserve(m_count);
        for (size_t i = 0; i < m_count; ++i)
            kept.push_back(std::move(m_ring[slot(i)]));
        m_ring = std::move(kept);
        m_head = 0;
    }
}

void Grid::pushBlankRow(const Cell& blank)
{
    if (m_count < m_ring.size()) {
        m_ring[slot(m_count)].reset(m_columns, blank);
        ++m_count;
    } else if (m_ring.size() < capacity()) {
        // Still growing towards the limit: make the ring contiguous once, then append.
        if (m_head != 0) {
            std::rotate(m_ring.begin(), m_ring.begin() + std::ptrdiff_t(m_head), m_ring.end());
            m_head = 0;
        }
        // Doubling, but never past the ring's final size: a 10,000-line ring would otherwise end in
        // room for 16,384 rows (and copy them all once more on the way).
        if (m_ring.size() == m_ring.capacity())
            m_ring.reserve(std::min(capacity(), std::max<size_t>(2 * m_ring.size(), 64)));
        m_ring.emplace_back(m_columns, blank);
        ++m_count;
    } else {
        // Full: the oldest row's slot becomes the new bottom row.
        m_ring[m_head].reset(m_columns, blank);
        m_head = m_head + 1 == m_ring.size() ? 0 : m_head + 1;
        if (!m_pinned)
            m_firstAbs = m_firstAbs + 1;
        // The rows recycled next were last written a whole scrollback ago and are out of cache:
        // fetch one a few scrolls ahead, so clearing and writing it does not wait on memory.
        const Row& next = m_ring[slot(std::min(kPrefetchAhead, m_ring.size() - 1))];
        const auto* bytes = reinterpret_cast<const char*>(next.data());
        for (size_t at = 0; at < size_t(next.size()) * sizeof(Cell); at += 64)
            __builtin_prefetch(bytes + at, 1);
    }
}

void Grid::scrollUp(int top, int bottom, int n, const Cell& blank, bool keep)
{
    top = std::clamp(top, 0, m_rows - 1);
    bottom = std::clamp(bottom, top, m_rows - 1);
    n = std::min(n, bottom - top + 1);
    if (n <= 0)
        return;
    if (top == 0 && bottom == m_rows - 1 && (keep || (m_pinned && m_limit == 0))) {
        // Row 0 must be the oldest screen row when the ring moves on: it becomes scrollback (or is
        // recycled), so a screen left out of order by region scrolls is put back first.
        restoreOrder();
        for (int i = 0; i < n; ++i)
            pushBlankRow(blank);
        m_fullDamage = true;
        return;
    }
    // The rows that leave the region stay where they lie and become its new blank rows.
    const auto first = m_order.begin() + top;
    std::rotate(first, first + n, m_order.begin() + bottom + 1);
    m_ordered = m_ordered && n == bottom - top + 1;
    for (int r = bottom - n + 1; r <= bottom; ++r)
        screenRow(r).reset(m_columns, blank);
    touchRows(top, bottom);
}

void Grid::scrollDown(int top, int bottom, int n, const Cell& blank)
{
    top = std::clamp(top, 0, m_rows - 1);
    bottom = std::clamp(bottom, top, m_rows - 1);
    n = std::min(n, bottom - top + 1);
    if (n <= 0)
        return;
    const auto first = m_order.begin() + top;
    const auto last = m_order.begin() + bottom + 1;
    std::rotate(first, last - n, last);
    m_ordered = m_ordered && n == bottom - top + 1;
    for (int r = top; r < top + n; ++r)
        screenRow(r).reset(m_columns, blank);
    touchRows(top, bottom);
}

void Grid::clearScrollback()
{
    const size_t drop = scrollbackSize();
    if (drop == 0)
        return;
    for (size_t i = 0; i < drop; ++i)
        m_ring[slot(i)] = Row(); // give the memory back
    m_head = slot(drop);
    m_count -= drop;
    if (!m_pinned)
        m_firstAbs = m_firstAbs + int64_t(drop);
}

void Grid::clearAll(const Cell& blank)
{
    for (size_t i = 0; i < m_count; ++i)
        m_ring[slot(i)].reset(m_columns, blank);
    m_fullDamage = true;
}

void Grid::clearDamage()
{
    std::fill(m_damage.begin(), m_damage.end(), RowDamage{});
    m_fullDamage = false;
}

void Grid::rebuild(std::vector<Row>&& rows, size_t firstKept)
{
    if (firstKept > 0)
        rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(firstKept));
    if (!m_pinned)
        m_firstAbs = m_firstAbs + int64_t(firstKept);
    m_ring = std::move(rows);
    m_head = 0;
    m_count = m_ring.size();
    resetOrder();
    m_damage.assign(size_t(m_rows), RowDamage{});
    m_fullDamage = true;
}

void Grid::crop(int columns, int rows, Point& cursor)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const int drop = std::max(0, cursor.row - rows + 1);
    const size_t scrollback = scrollbackSize();
    std::vector<Row> out;
    out.reserve(size_t(rows));
    for (int r = drop; r < m_rows && int(out.size()) < rows; ++r) {
        Row row = std::move(screenRow(r));
        row.resize(columns, Cell{});
        out.push_back(std::move(row));
    }
    while (int(out.size()) < rows)
        out.emplace_back(columns, Cell{});
    m_columns = columns;
    m_rows = rows;
    if (m_limit == 0) {
        rebuild(std::move(out), 0);
    } else {
        // Keep scrollback as it stands; only the screen changes shape.
        std::vector<Row> all;
        all.reserve(scrollback + out.size());
        for (size_t i = 0; i < scrollback; ++i)
            all.push_back(std::move(m_ring[slot(i)]));
        for (Row& r : out)
            all.push_back(std::move(r));
        rebuild(std::move(all), 0);
    }
    cursor.row = std::clamp(cursor.row - drop, 0, rows - 1);
    cursor.col = std::clamp(cursor.col, 0, columns - 1);
}

} // namespace vt
