// Text out of the buffer: lines, the screen, the whole buffer and the selection, as UTF-8.
#include "vt/parser/Utf8.h"
#include "vt/screen/TerminalImpl.h"

#include <algorithm>

namespace vt {

namespace {

// A spacer is never blank: it is the right half of a wide character.
bool isBlankText(const Cell& c, const CellExtra* e)
{
    return (c.cp == 0 || c.cp == U' ') && !c.spacer() && (!e || e->marks.empty());
}

// Normalised selection: start <= end in reading order.
std::pair<CellPos, CellPos> ordered(CellPos a, CellPos b)
{
    return a <= b ? std::pair{a, b} : std::pair{b, a};
}

} // namespace

// Cells [from, to) of a row as text. Spacers give nothing, empty cells give spaces, marks follow
// their base. `trim` drops trailing blanks; otherwise (a row continuing on the next) only the empty
// cells at the very end go, since typed spaces there are part of the line.
void Terminal::Impl::appendRowText(std::string& out, const Row& row, int from, int to, bool trim) const
{
    from = std::clamp(from, 0, row.size());
    to = std::clamp(to, from, row.size());
    int end = to;
    if (trim) {
        while (end > from && isBlankText(row[end - 1], row.extra(end - 1)))
            --end;
    } else {
        while (end > from && row[end - 1].cp == 0 && !row[end - 1].spacer() && !row.extra(end - 1))
            --end;
    }
    for (int c = from; c < end; ++c) {
        const Cell& cell = row[c];
        if (cell.spacer())
            continue;
        appendUtf8(out, cell.cp == 0 ? U' ' : cell.cp);
        if (const CellExtra* e = row.extra(c)) {
            for (char32_t m : e->marks)
                appendUtf8(out, m);
        }
    }
}

std::string Terminal::text(AbsRow from, AbsRow to, TextJoin join) const
{
    const Grid& g = *d->m_grid;
    from = std::max(from, g.firstRow());
    to = std::min(to, g.endRow());
    std::string out;
    for (AbsRow r = from; r < to; r = r + 1) {
        const Row& row = *g.rowAt(r);
        const bool joinNext = join == TextJoin::JoinWrapped && row.wrapped() && r + 1 < to;
        d->appendRowText(out, row, 0, row.size(), !joinNext);
        if (r + 1 < to && !joinNext)
            out += '\n';
    }
    return out;
}

std::string Terminal::screenText() const
{
    return text(topVisibleRow(), endRow(), TextJoin::PerRow);
}

std::string Terminal::bufferText() const
{
    const Grid& g = *d->m_grid;
    std::string out;
    for (AbsRow r = g.firstRow(); r < g.endRow(); r = r + 1) {
        const Row& row = *g.rowAt(r);
        d->appendRowText(out, row, 0, row.size(), true);
        out += '\n';
    }
    return out;
}

// ---- selection ----

void Terminal::Impl::dropSelectionOver(int firstRow, int left, int lastRow, int right)
{
    const AbsRow top = m_grid->topVisibleRow();
    const auto [start, end] = ordered(m_selAnchor, m_selHead);
    const CellPos from{top + firstRow, Column(left)};
    const CellPos to{top + lastRow, Column(right)};
    if (to < start || end < from)
        return;
    m_hasSelection = false;
    touchAll();
}

void Terminal::setSelection(CellPos anchor, CellPos head)
{
    d->m_selAnchor = anchor;
    d->m_selHead = head;
    d->m_hasSelection = true;
    d->touchAll();
    ++d->m_generation;
}

void Terminal::selectAll()
{
    const Grid& g = *d->m_grid;
    setSelection({g.firstRow(), Column(0)}, {g.endRow() - 1, Column(g.columns() - 1)});
}

void Terminal::clearSelection()
{
    if (!d->m_hasSelection)
        return;
    d->m_hasSelection = false;
    d->touchAll();
    ++d->m_generation;
}

bool Terminal::hasSelection() const
{
    return d->m_hasSelection;
}

bool Terminal::isSelected(AbsRow row, int col) const
{
    if (!d->m_hasSelection)
        return false;
    const auto [start, end] = ordered(d->m_selAnchor, d->m_selHead);
    const CellPos p{row, Column(col)};
    return start <= p && p <= end;
}

std::optional<std::string> Terminal::selectedText() const
{
    if (!d->m_hasSelection)
        return std::nullopt;
    const Grid& g = *d->m_grid;
    auto [start, end] = ordered(d->m_selAnchor, d->m_selHead);
    // Rows evicted since the selection was made are simply gone from it.
    if (end.row < g.firstRow() || start.row >= g.endRow())
        return std::nullopt;
    if (start.row < g.firstRow())
        start = {g.firstRow(), Column(0)};
    if (end.row >= g.endRow())
        end = {g.endRow() - 1, Column(g.columns() - 1)};

    std::string out;
    for (AbsRow r = start.row; r <= end.row; r = r + 1) {
        const Row& row = *g.rowAt(r);
        int from = r == start.row ? start.col.value : 0;
        const int to = r == end.row ? end.col.value + 1 : row.size();
        if (from > 0 && from < row.size() && row[from].spacer())
            --from; // started on a wide char's right half
        const bool joinNext = row.wrapped() && r < end.row;
        d->appendRowText(out, row, from, to, !joinNext);
        if (r < end.row && !joinNext)
            out += '\n';
    }
    return out;
}

} // namespace vt
