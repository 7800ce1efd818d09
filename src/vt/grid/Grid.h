#pragma once
// Rows of one screen buffer with its scrollback, kept in a ring so that scrolling the whole screen
// moves no rows: the oldest row's slot is cleared and becomes the new bottom row.
//
//   m_ring (capacity grows up to limit + rows, then stays)
//   +------+------+------+------+------+------+------+
//   | s3   | s4   | scr0 | scr1 | scr2 | s1   | s2   |     s = scrollback, scr = screen
//   +------+------+------+------+------+------+------+
//                                       ^ m_head (oldest kept row, absolute number m_firstAbs)
//   logical i lives in slot (m_head + i) % capacity; the screen is the last `rows` logical rows.
//
// Inside the screen, screen row r is the logical row screenStart + m_order[r]. A region scroll only
// rotates that small index table (the rows that leave are cleared where they lie and become the
// region's new blank rows), so no row moves. The table counts from the screen's first row, so
// dropping scrollback leaves it valid; what reads the screen in ring order (reflow, a walk over
// every row) or turns screen row 0 into scrollback puts the screen back in order first.
//
// Absolute row numbers count every row the buffer ever produced: evicting the oldest row bumps
// m_firstAbs, so a number once handed out always means the same row (or nothing once it is gone).
// A pinned grid (the alternate screen) never renumbers: its rows keep the numbers of the main
// screen's visible rows, because it has no scrollback and stands in for those rows while shown.
#include "vt/grid/Row.h"
#include "vt/grid/Types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt {

class Grid {
public:
    // Damage of one screen row, in columns; left > right means clean.
    struct RowDamage {
        int left = 1;
        int right = 0;
        bool dirty() const { return left <= right; }
    };

    Grid(int columns, int rows, size_t scrollbackLimit, bool pinned = false);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    Row& screenRow(int r) { return m_ring[slot(screenStart() + m_order[size_t(r)])]; }
    const Row& screenRow(int r) const { return m_ring[slot(screenStart() + m_order[size_t(r)])]; }
    // A kept row by absolute number; nullptr when evicted or not yet produced.
    const Row* rowAt(AbsRow row) const;
    Row* rowAt(AbsRow row);

    AbsRow firstRow() const { return m_firstAbs; }
    AbsRow topVisibleRow() const { return m_firstAbs + int64_t(m_count - size_t(m_rows)); }
    AbsRow endRow() const { return m_firstAbs + int64_t(m_count); }
    size_t scrollbackSize() const { return m_count - size_t(m_rows); }
    size_t scrollbackLimit() const { return m_limit; }
    void setScrollbackLimit(size_t lines);
    // Pinned grids take their numbers from outside (see the header comment).
    void setBase(AbsRow top) { m_firstAbs = top; }

    // Rows [top, bottom] (whole rows: every column) move up by n; n blank rows appear at the bottom.
    // When the region is the whole screen and `keep` is set the rows that leave go to scrollback,
    // otherwise they are gone.
    void scrollUp(int top, int bottom, int n, const Cell& blank, bool keep);
    // Rows [top, bottom] move down by n; n blank rows appear at the top.
    void scrollDown(int top, int bottom, int n, const Cell& blank);
    void clearScrollback();
    // Every kept row back to blank; numbering continues.
    void clearAll(const Cell& blank);

    // The cursor as reflow sees it: a screen row and column, moved along with its character.
    struct Point {
        int row = 0;
        int col = 0;
        bool pastEdge = false; // out: the position fell just past a full row (a pending wrap)
    };
    // Resize with rewrapping of soft-wrapped lines (main screen). `points` are screen positions that
    // must follow their characters (the cursor, a saved cursor); they come back clamped to the screen.
    void reflow(int columns, int rows, std::vector<Point>& points);
    // Resize by cutting or extending rows and columns (alternate screen). Rows above a cursor that
    // would fall off the bottom are dropped from the top.
    void crop(int columns, int rows, Point& cursor);

    template <typename Fn> void forEachRow(Fn&& fn)
    {
        restoreOrder();
        for (size_t i = 0; i < m_count; ++i)
            fn(m_ring[slot(i)]);
    }

    // ---- damage (screen rows) ----
    void touch(int row, int left, int right)
    {
        RowDamage& d = m_damage[size_t(row)];
        if (left < d.left)
            d.left = left;
        if (right > d.right)
            d.right = right;
    }
    void touchRow(int row) { touch(row, 0, m_columns - 1); }
    // touchRow() for each of rows [top, bottom]: a whole row's damage is the same whatever it was.
    void touchRows(int top, int bottom)
    {
        std::fill(m_damage.begin() + top, m_damage.begin() + bottom + 1, RowDamage{0, m_columns - 1});
    }
    void touchAll() { m_fullDamage = true; }
    bool fullDamage() const { return m_fullDamage; }
    const std::vector<RowDamage>& damage() const { return m_damage; }
    void clearDamage();

private:
    size_t slot(size_t logical) const
    {
        size_t s = m_head + logical;
        return s >= m_ring.size() ? s - m_ring.size() : s;
    }
    size_t capacity() const { return m_limit + size_t(m_rows); }
    size_t screenStart() const { return m_count - size_t(m_rows); }
    // Moves the screen's rows so that screen row r is logical row screenStart() + r again.
    void restoreOrder();
    void resetOrder();
    static constexpr size_t kPrefetchAhead = 2;
    // Appends one blank row at the bottom of the ring, evicting the oldest when full.
    void pushBlankRow(const Cell& blank);
    void rebuild(std::vector<Row>&& rows, size_t firstKept);

    std::vector<Row> m_ring;
    size_t m_head = 0;
    size_t m_count = 0; // kept rows, screen included; always >= m_rows
    size_t m_limit = 0;
    AbsRow m_firstAbs;
    int m_columns = 0;
    int m_rows = 0;
    bool m_pinned = false;
    std::vector<uint32_t> m_order; // screen row -> its place among the screen's logical rows
    bool m_ordered = true;         // m_order is the identity
    std::vector<Row> m_scratch;    // rows in transit while the order is restored
    std::vector<RowDamage> m_damage;
    bool m_fullDamage = true;
};

} // namespace vt
