// Cursor motion, tab stops and save/restore. Every explicit move ends a pending wrap.
#include "vt/screen/TerminalImpl.h"

#include <algorithm>

namespace vt {

void Terminal::Impl::moveTo(int row, int col)
{
    m_cursor.row = std::clamp(row, 0, m_grid->rows() - 1);
    m_cursor.col = std::clamp(col, 0, m_grid->columns() - 1);
    m_cursor.pendingWrap = false;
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
    cursorPosition(row, m_cursor.col);
}

// Vertical moves stop at the margin when they start inside the region, else at the screen edge.
void Terminal::Impl::cursorUp(int n)
{
    const int limit = m_cursor.row >= m_top ? m_top : 0;
    moveTo(std::max(limit, m_cursor.row - n), m_cursor.col);
}

void Terminal::Impl::cursorDown(int n)
{
    const int limit = m_cursor.row <= m_bottom ? m_bottom : m_grid->rows() - 1;
    moveTo(std::min(limit, m_cursor.row + n), m_cursor.col);
}

void Terminal::Impl::cursorForward(int n)
{
    moveTo(m_cursor.row, m_cursor.col + n);
}

void Terminal::Impl::cursorBack(int n)
{
    moveTo(m_cursor.row, m_cursor.col - n);
}

void Terminal::Impl::carriageReturn()
{
    m_cursor.col = 0;
    m_cursor.pendingWrap = false;
}

void Terminal::Impl::backspace()
{
    moveTo(m_cursor.row, m_cursor.col - 1);
}

void Terminal::Impl::tabForward(int n)
{
    m_cursor.col = m_tabs.next(m_cursor.col, n);
    // A pending wrap survives: xterm lets a tab at the last column leave it in place.
}

void Terminal::Impl::tabBack(int n)
{
    m_cursor.col = m_tabs.previous(m_cursor.col, n);
    m_cursor.pendingWrap = false;
}

void Terminal::Impl::setTabStop()
{
    m_tabs.set(m_cursor.col);
}

void Terminal::Impl::clearTabStops(int mode)
{
    if (mode == 0)
        m_tabs.clear(m_cursor.col);
    else if (mode == 3)
        m_tabs.clearAll();
}

void Terminal::Impl::resetTabStops()
{
    m_tabs.reset(m_grid->columns());
}

void Terminal::Impl::saveCursor()
{
    SavedCursor& s = savedSlot();
    s.row = m_cursor.row;
    s.col = m_cursor.col;
    s.pendingWrap = m_cursor.pendingWrap;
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
    m_cursor.pendingWrap = s.pendingWrap && m_cursor.col == m_grid->columns() - 1;
}

} // namespace vt
