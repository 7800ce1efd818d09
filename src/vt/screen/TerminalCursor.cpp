// Cursor motion, tab stops and save/restore. Every explicit move ends a pending wrap.
#include "vt/screen/TerminalImpl.h"

#include <algorithm>

namespace vt {

void Terminal::Impl::moveTo(int row, int col)
{
    m_row = std::clamp(row, 0, m_grid->rows() - 1);
    m_col = std::clamp(col, 0, m_grid->columns() - 1);
    m_pendingWrap = false;
}

void Terminal::Impl::cursorPosition(int row, int col)
{
    if (m_modes.originMode)
        moveTo(std::clamp(row + m_top, m_top, m_bottom), col);
    else
        moveTo(row, col);
}

void Terminal::Impl::setRowOrigin(int row)
{
    cursorPosition(row, m_col);
}

// Vertical moves stop at the margin when they start inside the region, else at the screen edge.
void Terminal::Impl::cursorUp(int n)
{
    const int limit = m_row >= m_top ? m_top : 0;
    moveTo(std::max(limit, m_row - n), m_col);
}

void Terminal::Impl::cursorDown(int n)
{
    const int limit = m_row <= m_bottom ? m_bottom : m_grid->rows() - 1;
    moveTo(std::min(limit, m_row + n), m_col);
}

void Terminal::Impl::cursorForward(int n)
{
    moveTo(m_row, m_col + n);
}

void Terminal::Impl::cursorBack(int n)
{
    moveTo(m_row, m_col - n);
}

void Terminal::Impl::carriageReturn()
{
    m_col = 0;
    m_pendingWrap = false;
}

void Terminal::Impl::backspace()
{
    moveTo(m_row, m_col - 1);
}

void Terminal::Impl::tabForward(int n)
{
    const int cols = m_grid->columns();
    int c = m_col;
    for (int i = 0; i < n && c < cols - 1; ++i) {
        ++c;
        while (c < cols - 1 && !m_tabs[size_t(c)])
            ++c;
    }
    m_col = std::min(c, cols - 1);
    // A pending wrap survives: xterm lets a tab at the last column leave it in place.
}

void Terminal::Impl::tabBack(int n)
{
    int c = m_col;
    for (int i = 0; i < n && c > 0; ++i) {
        --c;
        while (c > 0 && !m_tabs[size_t(c)])
            --c;
    }
    m_col = c;
    m_pendingWrap = false;
}

void Terminal::Impl::setTabStop()
{
    m_tabs[size_t(m_col)] = 1;
}

void Terminal::Impl::clearTabStops(int mode)
{
    if (mode == 0)
        m_tabs[size_t(m_col)] = 0;
    else if (mode == 3)
        std::fill(m_tabs.begin(), m_tabs.end(), 0);
}

void Terminal::Impl::resetTabStops()
{
    m_tabs.assign(size_t(m_grid->columns()), 0);
    for (size_t c = 8; c < m_tabs.size(); c += 8)
        m_tabs[c] = 1;
}

void Terminal::Impl::saveCursor()
{
    SavedCursor& s = savedSlot();
    s.row = m_row;
    s.col = m_col;
    s.pendingWrap = m_pendingWrap;
    s.pen = m_pen;
    s.charsets = m_charsets;
    s.gl = m_gl;
    s.originMode = m_modes.originMode;
}

void Terminal::Impl::restoreCursor()
{
    const SavedCursor& s = savedSlot();
    const uint16_t link = m_pen.link; // a hyperlink is not part of the saved rendition
    m_pen = s.pen;
    m_pen.link = link;
    m_charsets = s.charsets;
    m_gl = s.gl;
    m_modes.originMode = s.originMode;
    moveTo(s.row, s.col);
    m_pendingWrap = s.pendingWrap && m_col == m_grid->columns() - 1;
}

} // namespace vt
