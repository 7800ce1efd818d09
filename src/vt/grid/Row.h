#pragma once
// One row of cells plus its side table. Cells stay 16 bytes; the rare extras (combining marks, a
// hyperlink, an underline colour) live in m_extras and a cell reaches its entry through Cell::extra
// (1-based, 0 = none). Entries without marks may be shared by neighbouring cells written with the
// same pen, so such an entry is never edited in place: a change makes a new one. Entries orphaned by overwrites are
// reclaimed by compact() when the table grows past the row's width.
#include "vt/grid/Cell.h"
#include "vt/grid/CellPool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

struct CellExtra {
    std::u32string marks; // combining marks after the base character, in arrival order
    uint16_t link = 0;    // hyperlink id (1-based into the terminal's table), 0 = none
    bool hasUnderlineColor = false;
    Color underlineColor;
    bool operator==(const CellExtra&) const = default;
};

class Row {
public:
    using Cells = std::vector<Cell, CellAllocator<Cell>>;

    static constexpr size_t kMaxMarks = 16; // a flood of combining marks must not grow a cell forever

    Row() = default;
    Row(int columns, const Cell& fill) : m_cells(size_t(columns), fill) {}

    int size() const { return int(m_cells.size()); }
    Cell* data() { return m_cells.data(); }
    const Cell* data() const { return m_cells.data(); }
    Cell& operator[](int col) { return m_cells[size_t(col)]; }
    const Cell& operator[](int col) const { return m_cells[size_t(col)]; }
    const Cells& cells() const { return m_cells; }

    bool wrapped() const { return m_flags & kWrapped; }
    void setWrapped(bool on) { m_flags = on ? (m_flags | kWrapped) : (m_flags & ~kWrapped); }
    bool promptMark() const { return m_flags & kPromptMark; }
    void setPromptMark(bool on) { m_flags = on ? (m_flags | kPromptMark) : (m_flags & ~kPromptMark); }

    // Every cell becomes `fill`, flags and side table are dropped; the width becomes `columns`.
    void reset(int columns, const Cell& fill);
    // Width change without reflow: cut or extend; a wide character cut in half is blanked.
    void resize(int columns, const Cell& fill);
    // Cells [from, to) become `fill`; wide characters cut at either edge lose their other half.
    void erase(int from, int to, const Cell& fill);
    // As erase(), but cells with Attr::Protected stay.
    void eraseUnprotected(int from, int to, const Cell& fill);
    // Insert n copies of fill at col, pushing the rest right and off the end.
    void insertCells(int col, int n, const Cell& fill);
    // Delete n cells at col, pulling the rest left and filling the end.
    void deleteCells(int col, int n, const Cell& fill);
    // Before cells [from, to) are overwritten: blank the outside half of a wide char cut at an edge.
    void splitWideAt(int from, int to)
    {
        Cell* c = m_cells.data();
        const int n = size();
        if (from > 0 && from < n && (c[from].attrs & Attr::Spacer))
            blankHalf(from - 1);
        if (to > 0 && to < n && (c[to - 1].attrs & Attr::Wide))
            blankHalf(to);
    }

    // After cells up to col were overwritten: a spacer left at col has lost its wide character.
    void dropOrphanSpacer(int col)
    {
        if (col > 0 && col < size() && (m_cells[size_t(col)].attrs & Attr::Spacer) &&
            !(m_cells[size_t(col - 1)].attrs & Attr::Wide))
            blankHalf(col);
    }

    const CellExtra* extra(int col) const
    {
        const uint16_t e = m_cells[size_t(col)].extra;
        return e == 0 || e > m_extras.size() ? nullptr : &m_extras[e - 1];
    }
    // The entry to stamp on cells written with this pen: reuses the newest one when it matches.
    uint16_t penExtra(uint16_t link, bool hasUnderlineColor, Color underlineColor);
    uint16_t addExtra(const CellExtra& e);
    uint16_t addExtra(CellExtra&& e);
    void addMark(int col, char32_t mark);

    // Drops side-table entries no cell refers to.
    void compactExtras() { compact(); }
    template <typename Fn> void forEachExtra(Fn&& fn)
    {
        for (CellExtra& e : m_extras)
            fn(e);
    }

    // True when no cell holds anything but the default blank.
    bool isBlank() const;
    // Number of cells up to and including the last that is not a default blank.
    int contentLength() const;

private:
    enum : uint8_t { kWrapped = 1, kPromptMark = 2 };
    static constexpr size_t kFirstExtras = 8;
    void blankHalf(int col);
    void compact();

    Cells m_cells;
    std::vector<CellExtra> m_extras;
    uint8_t m_flags = 0;
};

// A cell with no character, default colours and no attributes.
inline bool isDefaultBlank(const Cell& c)
{
    return c.cp == 0 && c.attrs == 0 && c.extra == 0 && c.bg.kind() == Color::Default;
}

} // namespace vt
