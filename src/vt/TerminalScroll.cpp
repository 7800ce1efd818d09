// Line feeds, reverse index and scrolling inside the DECSTBM region. Only a scroll of the whole
// main screen feeds the scrollback; a region scroll drops the rows that leave it, as xterm does.
#include "vt/TerminalImpl.h"

#include <algorithm>

namespace vt {

void Terminal::Impl::index()
{
    m_pendingWrap = false;
    if (m_row == m_bottom)
        scrollUp(1);
    else if (m_row < m_grid->rows() - 1)
        ++m_row;
}

void Terminal::Impl::lineFeed()
{
    index();
    if (m_modes.newline)
        m_col = 0;
}

void Terminal::Impl::reverseIndex()
{
    m_pendingWrap = false;
    if (m_row == m_top)
        scrollDown(1);
    else if (m_row > 0)
        --m_row;
}

void Terminal::Impl::scrollUp(int n)
{
    const bool keep = !altActive() && fullScreenRegion();
    m_grid->scrollUp(m_top, m_bottom, n, blank(), keep);
    m_changed = true;
}

void Terminal::Impl::scrollDown(int n)
{
    m_grid->scrollDown(m_top, m_bottom, n, blank());
    m_changed = true;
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
