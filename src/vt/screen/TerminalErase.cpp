// Erase, insert and delete of characters and lines. Erased cells take the current background.
#include "vt/screen/TerminalImpl.h"

#include <algorithm>

namespace vt {

namespace {
// Cells [from, to) of a row erased; a selective erase keeps the protected ones.
void eraseCells(Row& row, int from, int to, const Cell& fill, bool selective)
{
    if (selective)
        row.eraseUnprotected(from, to, fill);
    else
        row.erase(from, to, fill);
}
} // namespace

// Changes the pen, not cells already written. Values other than 0, 1 and 2 leave the protection as
// it was.
void Terminal::Impl::setProtection(int ps)
{
    if (ps == 1)
        m_pen.attrs |= Attr::Protected;
    else if (ps == 0 || ps == 2)
        m_pen.attrs &= uint16_t(~Attr::Protected);
}

void Terminal::Impl::eraseInLine(int mode, bool selective)
{
    const int cols = m_grid->columns();
    Row& row = cursorRow();
    m_cursor.pendingWrap = false;
    switch (mode) {
    case 0:
        eraseCells(row, m_cursor.col, cols, blank(), selective);
        // Modes 0 and 2 clear the end of the row, so its text no longer runs on into the next one.
        // Mode 1 leaves the end standing and keeps the wrap flag.
        row.setWrapped(false);
        // Erase ranges exclude their end while touch() includes it. At column 10 of 80, cells 10
        // to 79 are erased and 9 to 79 marked; the extra column covers a wide character cut at the
        // edge.
        touch(m_cursor.row, std::max(m_cursor.col - 1, 0), cols - 1);
        break;
    case 1:
        eraseCells(row, 0, m_cursor.col + 1, blank(), selective);
        touch(m_cursor.row, 0, std::min(m_cursor.col + 1, cols - 1));
        break;
    case 2:
        eraseCells(row, 0, cols, blank(), selective);
        row.setWrapped(false);
        touchRow(m_cursor.row);
        break;
    default:
        break;
    }
}

void Terminal::Impl::eraseInDisplay(int mode, bool selective)
{
    const int cols = m_grid->columns();
    const int rows = m_grid->rows();
    auto eraseRow = [&](int r) {
        Row& row = m_grid->screenRow(r);
        if (selective) {
            row.eraseUnprotected(0, cols, blank());
            // A selective erase works on the existing cells, so the soft wrap is ended explicitly.
            row.setWrapped(false);
        } else {
            row.reset(cols, blank());
        }
        touchRow(r);
    };
    switch (mode) {
    case 0:
        // Erasing to the end from the home position empties the whole screen, so it counts as a
        // clear just like mode 2.
        if (m_cursor.row == 0 && m_cursor.col == 0)
            noteScreenCleared();
        eraseInLine(0, selective);
        for (int r = m_cursor.row + 1; r < rows; ++r)
            eraseRow(r);
        break;
    case 1:
        eraseInLine(1, selective);
        for (int r = 0; r < m_cursor.row; ++r)
            eraseRow(r);
        break;
    case 2:
        noteScreenCleared();
        m_cursor.pendingWrap = false;
        for (int r = 0; r < rows; ++r)
            eraseRow(r);
        touchAll();
        break;
    case 3:
        // The history goes; the screen stays. xterm clears the main screen's history from either.
        m_main.clearScrollback();
        if (!altActive())
            touchAll();
        // Under the alternate screen no visible row was touched, yet the buffer did change; the
        // flag makes write() raise the generation in both cases.
        m_changed = true;
        break;
    default:
        break;
    }
}

void Terminal::Impl::noteScreenCleared()
{
    // The alternate screen's text is another program's and never in the main buffer's rows.
    if (altActive())
        return;
    ++m_screenClears;
    // Kept as an absolute row, so it still names the same place after later output has scrolled
    // the screen.
    m_clearedTop = m_main.topVisibleRow();
}

void Terminal::Impl::eraseChars(int n)
{
    const int cols = m_grid->columns();
    // At column 75 of 80, a count of 10 stops at 80. This erase ignores protection and leaves the
    // row's wrap flag alone.
    const int end = std::min(cols, m_cursor.col + std::max(n, 1));
    cursorRow().erase(m_cursor.col, end, blank());
    touch(m_cursor.row, std::max(m_cursor.col - 1, 0), std::min(end, cols - 1));
    m_cursor.pendingWrap = false;
}

void Terminal::Impl::insertChars(int n)
{
    cursorRow().insertCells(m_cursor.col, std::max(n, 1), blank());
    // Cells from the cursor to the right edge shift, so the damage runs to the last column
    // whatever the count.
    touch(m_cursor.row, std::max(m_cursor.col - 1, 0), m_grid->columns() - 1);
    m_cursor.pendingWrap = false;
}

void Terminal::Impl::deleteChars(int n)
{
    cursorRow().deleteCells(m_cursor.col, std::max(n, 1), blank());
    touch(m_cursor.row, std::max(m_cursor.col - 1, 0), m_grid->columns() - 1);
    m_cursor.pendingWrap = false;
}

void Terminal::Impl::insertLines(int n)
{
    // Outside the scroll region nothing happens, and the cursor does not move either.
    if (m_cursor.row < m_top || m_cursor.row > m_bottom)
        return;
    // The scroll starts at the cursor's row, not the top margin. With the cursor on row 5, the
    // bottom margin at 20 and n = 2, rows 5 to 18 move to 7 to 20, and 5 and 6 become blank.
    m_grid->scrollDown(m_cursor.row, m_bottom, std::max(n, 1), blank());
    if (m_hasSelection)
        dropSelectionOver(m_cursor.row, 0, m_bottom, m_grid->columns() - 1);
    m_changed = true;
    m_cursor.col = 0;
    m_cursor.pendingWrap = false;
}

void Terminal::Impl::deleteLines(int n)
{
    if (m_cursor.row < m_top || m_cursor.row > m_bottom)
        return;
    // The reverse of insertLines(): with the same numbers, rows 7 to 20 move up to 5 to 18, and 19
    // and 20 become blank.
    m_grid->scrollUp(m_cursor.row, m_bottom, std::max(n, 1), blank(), false);
    if (m_hasSelection)
        dropSelectionOver(m_cursor.row, 0, m_bottom, m_grid->columns() - 1);
    m_changed = true;
    m_cursor.col = 0;
    m_cursor.pendingWrap = false;
}

void Terminal::Impl::screenAlignment()
{
    const int cols = m_grid->columns();
    // A default cell rather than blank(), so the pattern does not take the pen's current
    // background.
    Cell e;
    e.cp = U'E';
    for (int r = 0; r < m_grid->rows(); ++r) {
        m_grid->screenRow(r).reset(cols, e);
        touchRow(r);
    }
    m_top = 0;
    m_bottom = m_grid->rows() - 1;
    m_modes.originMode = false;
    moveTo(0, 0);
    touchAll();
}

} // namespace vt
