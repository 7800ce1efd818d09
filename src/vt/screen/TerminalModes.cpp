// ANSI and DEC private modes, the alternate screen, cursor style and the two resets.
#include "vt/screen/TerminalImpl.h"

namespace vt {

void Terminal::Impl::setAnsiMode(int mode, bool on)
{
    switch (mode) {
    case 4:
        m_modes.insert = on;
        break;
    case 20:
        m_modes.newline = on;
        break;
    default:
        break;
    }
}

void Terminal::Impl::setDecMode(int mode, bool on)
{
    switch (mode) {
    case 1:
        m_modes.appCursorKeys = on;
        break;
    case 5:
        if (m_modes.reverseVideo != on)
            touchAll();
        m_modes.reverseVideo = on;
        break;
    case 6:
        m_modes.originMode = on;
        cursorPosition(0, 0);
        break;
    case 7:
        m_modes.autowrap = on;
        if (!on)
            m_cursor.pendingWrap = false;
        break;
    case 12:
        m_modes.cursorBlink = on;
        m_cursor.blinking = on;
        m_changed = true;
        break;
    case 25:
        m_cursor.visible = on;
        m_changed = true;
        break;
    case 47:
        switchScreen(on, false);
        break;
    case 1047:
        // Leaving clears the alternate screen first, so the next visit starts blank.
        if (!on && altActive())
            m_alt.clearAll(blank());
        switchScreen(on, false);
        break;
    case 1048:
        if (on)
            saveCursor();
        else
            restoreCursor();
        break;
    case 1049:
        // As xterm: the cursor is saved and restored whichever screen is shown, so a program that
        // leaves twice (dialog does) still gets back the cursor it saved.
        if (on) {
            saveCursor();
            switchScreen(true, true);
        } else {
            switchScreen(false, false);
            restoreCursor();
        }
        break;
    case 1000:
        m_modes.mouse = on ? MouseTracking::Click : MouseTracking::None;
        break;
    case 1002:
        m_modes.mouse = on ? MouseTracking::Drag : MouseTracking::None;
        break;
    case 1003:
        m_modes.mouse = on ? MouseTracking::Any : MouseTracking::None;
        break;
    case 1004:
        m_modes.focusReporting = on;
        break;
    case 1006:
        m_modes.sgrMouse = on;
        break;
    case 1015:
        m_modes.urxvtMouse = on;
        break;
    case 2004:
        m_modes.bracketedPaste = on;
        break;
    case 2026:
        m_modes.synchronizedOutput = on;
        m_changed = true;
        break;
    case 2027:
        m_modes.graphemeClusters = on;
        m_clusterPrev = 0;
        break;
    default:
        break;
    }
}

void Terminal::Impl::switchScreen(bool alt, bool clearAlt)
{
    if (alt && clearAlt) {
        m_alt.clearAll(blank());
        m_hasSelection = m_hasSelection && !altActive();
    }
    if (alt == altActive())
        return;
    if (alt)
        m_alt.setBase(m_main.topVisibleRow());
    m_grid = alt ? &m_alt : &m_main;
    // The cursor keeps its place; both screens have the same size.
    moveTo(m_cursor.row, m_cursor.col);
    m_hasSelection = false; // it named rows of the other buffer
    touchAll();
}

void Terminal::Impl::setCursorStyle(int ps)
{
    switch (ps) {
    case 0:
    case 1:
        m_cursor.shape = CursorShape::Block;
        break;
    case 2:
        m_cursor.shape = CursorShape::Block;
        break;
    case 3:
    case 4:
        m_cursor.shape = CursorShape::Underline;
        break;
    case 5:
    case 6:
        m_cursor.shape = CursorShape::Bar;
        break;
    default:
        return;
    }
    m_cursor.blinking = ps == 0 || ps % 2 == 1;
    m_changed = true;
}

void Terminal::Impl::softReset()
{
    m_cursor.visible = true;
    m_modes.insert = false;
    m_modes.originMode = false;
    m_modes.autowrap = true;
    m_modes.appCursorKeys = false;
    m_modes.appKeypad = false;
    m_top = 0;
    m_bottom = m_grid->rows() - 1;
    m_pen = Pen{};
    m_charsets = {Charset::Ascii, Charset::Ascii};
    m_gl = 0;
    savedSlot() = SavedCursor{};
    m_cursor.pendingWrap = false;
    m_changed = true;
}

void Terminal::Impl::fullReset()
{
    // The scrollback is the user's history and stays; the screens, modes and state start over.
    switchScreen(false, false);
    noteScreenCleared();
    m_alt.clearAll(Cell{});
    for (int r = 0; r < m_main.rows(); ++r)
        m_main.screenRow(r).reset(m_main.columns(), Cell{});
    m_modes = Modes{};
    m_pen = Pen{};
    m_cursor.visible = true;
    m_cursor.shape = CursorShape::Block;
    m_cursor.blinking = true;
    m_saved = {};
    m_top = 0;
    m_bottom = m_grid->rows() - 1;
    m_charsets = {Charset::Ascii, Charset::Ascii};
    m_gl = 0;
    m_lastChar = 0;
    m_clusterPrev = 0;
    m_titleStack.clear();
    m_palette.reset();
    m_hasSelection = false;
    resetTabStops();
    moveTo(0, 0);
    touchAll();
}

} // namespace vt
