// Line feeds, reverse index and scrolling inside the DECSTBM region. Only a scroll of the whole
// main screen feeds the scrollback; a region scroll drops the rows that leave it, as xterm does.
#include "vt/screen/TerminalImpl.h"

#include <algorithm>

namespace vt {

void Terminal::Impl::index()
{
    m_cursor.pendingWrap = false;
    if (m_cursor.row == m_bottom)
        scrollUp(1);
    else if (m_cursor.row < m_grid->rows() - 1)
        ++m_cursor.row;
}

void Terminal::Impl::lineFeed()
{
    index();
    if (m_modes.newline)
        m_cursor.col = 0;
}

void Terminal::Impl::reverseIndex()
{
    m_cursor.pendingWrap = false;
    if (m_cursor.row == m_top)
        scrollDown(1);
    else if (m_cursor.row > 0)
        --m_cursor.row;
}

void Terminal::Impl::scrollUp(int n)
{
    // Rows that go to the scrollback keep their numbers, so a selection over them stays put; any
    // other scroll changes the text under the region's row numbers.
    const bool keep = !altActive() && fullScreenRegion();
    m_grid->scrollUp(m_top, m_bottom, n, blank(), keep);
    if (!keep && m_hasSelection)
        dropSelectionOver(m_top, 0, m_bottom, m_grid->columns() - 1);
    m_changed = true;
}

void Terminal::Impl::scrollDown(int n)
{
    m_grid->scrollDown(m_top, m_bottom, n, blank());
    if (m_hasSelection)
        dropSelectionOver(m_top, 0, m_bottom, m_grid->columns() - 1);
    m_changed = true;
}

// SL and SR: every row of the scroll region moves sideways, as if DCH or ICH were done at its left
// edge; the cursor stays. xterm does nothing while the cursor is outside the region.
void Terminal::Impl::shiftColumns(int n, bool left)
{
    if (m_cursor.row < m_top || m_cursor.row > m_bottom)
        return;
    n = std::max(n, 1);
    for (int r = m_top; r <= m_bottom; ++r) {
        Row& row = m_grid->screenRow(r);
        if (left)
            row.deleteCells(0, n, blank());
        else
            row.insertCells(0, n, blank());
        touchRow(r);
    }
}

void Terminal::Impl::setMargins(int top, int bottom)
{
    const int rows = m_grid->rows();
    top = std::max(top, 0);
    bottom = std::min(bottom, rows - 1);
    if (top >= bottom)
        return; // a region of one row (or an inverted one) is refused
    m_top = top;
    m_bottom = bottom;
    cursorPosition(0, 0);
}

} // namespace vt
