// Replies to the child: device attributes, status and cursor position, mode queries and the
// window size reports of XTWINOPS (plus its title stack).
#include "vt/screen/TerminalImpl.h"

#include <algorithm>

namespace vt {

namespace {
constexpr size_t kTitleStackDepth = 10; // as deep as xterm's
}

void Terminal::Impl::reply(std::string_view bytes)
{
    m_events->replyToChild(bytes);
}

void Terminal::Impl::deviceAttributes(char prefix, const CsiParams& params)
{
    if (params.get(0, 0) != 0)
        return;
    if (prefix == 0)
        reply("\x1b[?62;22c"); // VT220 class with ANSI colour
    else if (prefix == '>')
        reply("\x1b[>1;10;0c");
}

void Terminal::Impl::deviceStatus(char prefix, const CsiParams& params)
{
    const int ps = params.get(0, 0);
    const int row = m_cursor.row + 1 - (m_modes.originMode ? m_top : 0);
    const int col = m_cursor.col + 1;
    if (prefix == 0 && ps == 5) {
        reply("\x1b[0n");
    } else if (prefix == 0 && ps == 6) {
        reply("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "R");
    } else if (prefix == '?' && ps == 6) {
        reply("\x1b[?" + std::to_string(row) + ";" + std::to_string(col) + ";1R");
    }
}

// DECREQTPARM: programs written for the VT100 still ask, and wait for the answer. We report no
// parity, 8 bits, 38400 baud both ways, clock multiplier 1, no flags.
void Terminal::Impl::terminalParameters(const CsiParams& params)
{
    const int ps = params.get(0, 0);
    if (ps == 0)
        reply("\x1b[2;1;1;128;128;1;0x");
    else if (ps == 1)
        reply("\x1b[3;1;1;128;128;1;0x");
}

void Terminal::Impl::requestMode(char prefix, const CsiParams& params)
{
    enum { NotRecognized = 0, Set = 1, Reset = 2, PermanentlyReset = 4 };
    const int mode = params.get(0, 0);
    auto state = [](bool on) { return on ? Set : Reset; };
    int status = NotRecognized;
    if (prefix == 0) {
        switch (mode) {
        case 2:
            status = PermanentlyReset;
            break; // the keyboard is never locked
        case 4:
            status = state(m_modes.insert);
            break;
        case 20:
            status = state(m_modes.newline);
            break;
        default:
            break;
        }
    } else if (prefix == '?') {
        switch (mode) {
        case 1:
            status = state(m_modes.appCursorKeys);
            break;
        case 5:
            status = state(m_modes.reverseVideo);
            break;
        case 6:
            status = state(m_modes.originMode);
            break;
        case 7:
            status = state(m_modes.autowrap);
            break;
        case 12:
            status = state(m_modes.cursorBlink);
            break;
        case 25:
            status = state(m_cursor.visible);
            break;
        case 47:
        case 1047:
        case 1049:
            status = state(altActive());
            break;
        case 1000:
            status = state(m_modes.mouse == MouseTracking::Click);
            break;
        case 1002:
            status = state(m_modes.mouse == MouseTracking::Drag);
            break;
        case 1003:
            status = state(m_modes.mouse == MouseTracking::Any);
            break;
        case 1004:
            status = state(m_modes.focusReporting);
            break;
        case 1006:
            status = state(m_modes.sgrMouse);
            break;
        case 2004:
            status = state(m_modes.bracketedPaste);
            break;
        case 2026:
            status = state(m_modes.synchronizedOutput);
            break;
        case 2027:
            status = state(m_modes.graphemeClusters);
            break;
        // known, never offered: 132 columns, smooth scroll, reverse wrap, the older mouse encodings
        case 3:
        case 4:
        case 45:
        case 1005:
        case 1015:
            status = PermanentlyReset;
            break;
        default:
            break;
        }
    } else {
        return;
    }
    reply(std::string("\x1b[") + (prefix == '?' ? "?" : "") + std::to_string(mode) + ";" + std::to_string(status) +
          "$y");
}

void Terminal::Impl::windowOps(const CsiParams& params)
{
    const int rows = m_grid->rows();
    const int cols = m_grid->columns();
    const int cw = std::max(m_owner.cellPixelWidth, 0);
    const int ch = std::max(m_owner.cellPixelHeight, 0);
    switch (params.get(0, 0)) {
    case 14:
        reply("\x1b[4;" + std::to_string(int64_t(rows) * ch) + ";" + std::to_string(int64_t(cols) * cw) + "t");
        break;
    case 16:
        reply("\x1b[6;" + std::to_string(ch) + ";" + std::to_string(cw) + "t");
        break;
    case 18:
        reply("\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t");
        break;
    case 22:
        if (params.get(1, 0) == 1)
            break; // icon name only: not kept
        if (m_titleStack.size() >= kTitleStackDepth)
            m_titleStack.erase(m_titleStack.begin());
        m_titleStack.push_back(m_title);
        break;
    case 23:
        if (params.get(1, 0) == 1 || m_titleStack.empty())
            break;
        setTitle(m_titleStack.back(), true);
        m_titleStack.pop_back();
        break;
    default:
        break; // window manipulation is not the program's to do
    }
}

} // namespace vt
