// Routing of the parser's controls, escape and control sequences to the handler families.
#include "vt/screen/TerminalImpl.h"

namespace vt {

// REP repeats only a graphic character printed just before it: every control function, escape
// sequence and string in between forgets it (ECMA-48 8.3.103).
void Terminal::Impl::execute(uint8_t control)
{
    m_lastChar = 0;
    m_clusterPrev = 0;
    switch (control) {
    case 0x07:
        m_events->bell();
        break;
    case 0x08:
        backspace();
        break;
    case 0x09:
        tabForward(1);
        break;
    case 0x0a:
    case 0x0b:
    case 0x0c:
        lineFeed();
        break;
    case 0x0d:
        carriageReturn();
        break;
    case 0x0e:
        m_gl = 1;
        break; // SO: G1 into GL
    case 0x0f:
        m_gl = 0;
        break; // SI: G0 into GL
    default:
        break;
    }
}

// Sequences without an intermediate byte are handled first, then those with exactly one; two or
// more are ignored. Even an ignored sequence has already cleared m_lastChar, so a REP after it has
// nothing to repeat.
void Terminal::Impl::escDispatch(const Intermediates& im, uint8_t final)
{
    m_lastChar = 0;
    m_clusterPrev = 0;
    if (im.empty()) {
        switch (final) {
        case 'D':
            index();
            break;
        case 'E':
            index();
            carriageReturn();
            break;
        case 'H':
            setTabStop();
            break;
        case 'M':
            reverseIndex();
            break;
        case '7':
            // ESC 7 and ESC 8 use the same saved state as CSI s and CSI u, so one form can restore
            // what the other saved.
            saveCursor();
            break;
        case '8':
            restoreCursor();
            break;
        case '=':
            m_modes.appKeypad = true;
            break;
        case '>':
            m_modes.appKeypad = false;
            break;
        case 'c':
            fullReset();
            break;
        default:
            break;
        }
        return;
    }
    if (im.count != 1)
        return;
    switch (im.bytes[0]) {
    case '#':
        if (final == '8')
            screenAlignment();
        break;
    case '(':
        designate(0, final);
        break;
    case ')':
        designate(1, final);
        break;
    default:
        break; // G2/G3 and the rest are not used
    }
}

// The tests run from the most specific form to the plain one, and each stage returns. This keeps
// equal final bytes apart: CSI J erases the display, CSI ? J spares protected cells, and neither
// reaches the other's case.
void Terminal::Impl::csiDispatch(char prefix, const CsiParams& p, const Intermediates& im, uint8_t final)
{
    // counts: omitted or 0 mean 1
    auto n = [&p](int i = 0) { return p.get(i, 1, true); };
    // Copied before the reset below, because REP (final 'b') is itself a control sequence and
    // still needs the character printed just before it.
    const char32_t last = m_lastChar;
    m_lastChar = 0;
    m_clusterPrev = 0;

    // The two that dominate busy output, ahead of the checks below.
    if (prefix == 0 && im.empty()) {
        if (final == 'm') {
            selectGraphicRendition(p);
            return;
        }
        if (final == 'H') {
            // Parameters count from 1 and the grid from 0: CSI 5;10H gives row 4, column 9, and a
            // bare CSI H gives 0, 0. In origin mode cursorPosition() then adds the top margin.
            cursorPosition(n(0) - 1, n(1) - 1);
            return;
        }
    }

    if (!im.empty()) {
        if (im.count != 1)
            return;
        // The mode request ('$' with 'p') accepts a prefix and passes it on, since DEC and ANSI
        // modes are numbered separately. The others here require that there is none.
        const char i0 = im.bytes[0];
        if (i0 == ' ' && final == 'q' && prefix == 0)
            setCursorStyle(p.get(0, 0));
        else if (i0 == ' ' && (final == '@' || final == 'A') && prefix == 0)
            shiftColumns(n(), final == '@');
        else if (i0 == '"' && final == 'q' && prefix == 0)
            setProtection(p.get(0, 0));
        else if (i0 == '!' && final == 'p' && prefix == 0)
            softReset();
        else if (i0 == '$' && final == 'p')
            requestMode(prefix, p);
        return;
    }

    if (prefix == '?') {
        switch (final) {
        case 'h':
        case 'l':
            // One sequence can switch several modes: CSI ? 7;2004h sets both. The raw values are
            // read here, so omitted parameters must be skipped by hand, as are sub-parameters.
            for (int i = 0; i < p.count; ++i) {
                if (!p.isSub[size_t(i)] && p.values[size_t(i)] != CsiParams::kOmitted)
                    setDecMode(p.values[size_t(i)], final == 'h');
            }
            break;
        case 'n':
            deviceStatus('?', p);
            break;
        case 'm':
            queryKeyModifiers(p);
            break;
        case 'J':
            eraseInDisplay(p.get(0, 0), true); // DECSED
            break;
        case 'K':
            eraseInLine(p.get(0, 0), true); // DECSEL
            break;
        default:
            break;
        }
        return;
    }
    if (prefix == '>') {
        if (final == 'c')
            deviceAttributes('>', p);
        else if (final == 'q' && p.get(0, 0) == 0)
            terminalVersion();
        return;
    }
    if (prefix == '=') {
        if (final == 'c')
            deviceAttributes('=', p);
        return;
    }
    // Any other prefix ends here, so that a private sequence is not carried out as the plain one
    // with the same final byte.
    if (prefix != 0)
        return;

    switch (final) {
    case '@':
        insertChars(n());
        break;
    case 'A':
        cursorUp(n());
        break;
    case 'B':
        cursorDown(n());
        break;
    case 'C':
        cursorForward(n());
        break;
    case 'D':
        cursorBack(n());
        break;
    case 'E':
        // cursorDown() stops at the margin or the screen edge, so unlike a line feed this never
        // scrolls.
        cursorDown(n());
        carriageReturn();
        break;
    case 'F':
        cursorUp(n());
        carriageReturn();
        break;
    case 'G':
    case '`':
        // The cursor's row is already a screen row, so moveTo() is used. cursorPosition() would
        // add the top margin again in origin mode: row 7 with m_top 5 would become 12.
        moveTo(m_cursor.row, n() - 1);
        break;
    case 'H':
    case 'f':
        cursorPosition(n(0) - 1, n(1) - 1);
        break;
    case 'I':
        tabForward(n());
        break;
    case 'J':
        eraseInDisplay(p.get(0, 0));
        break;
    case 'K':
        eraseInLine(p.get(0, 0));
        break;
    case 'L':
        insertLines(n());
        break;
    case 'M':
        deleteLines(n());
        break;
    case 'P':
        deleteChars(n());
        break;
    case 'S':
        scrollUp(n());
        break;
    case 'T':
        if (p.count <= 1)
            scrollDown(n()); // with more parameters it is a mouse-tracking request
        break;
    case 'X':
        eraseChars(n());
        break;
    case 'Z':
        tabBack(n());
        break;
    case 'a':
        cursorForward(n());
        break;
    case 'b':
        repeatLast(last, n());
        break;
    case 'c':
        deviceAttributes(0, p);
        break;
    case 'd':
        // Here the row does come from the program, so it goes through cursorPosition() and counts
        // from the top margin in origin mode.
        setRowOrigin(n() - 1);
        break;
    case 'e':
        cursorDown(n());
        break;
    case 'g':
        clearTabStops(p.get(0, 0));
        break;
    case 'h':
    case 'l':
        for (int i = 0; i < p.count; ++i) {
            // get() turns an omitted parameter into 0, so unlike the DEC loop above only
            // sub-parameters need skipping.
            if (!p.isSub[size_t(i)])
                setAnsiMode(p.get(i, 0), final == 'h');
        }
        break;
    case 'm':
        selectGraphicRendition(p);
        break;
    case 'n':
        deviceStatus(0, p);
        break;
    // Accepted without effect; the cursor style form has a space before the 'q' and was handled
    // above.
    case 'q':
        break;
    case 'r':
        // An omitted or zero bottom means the last row. On 24 rows CSI r gives 0 and 23, and CSI
        // 5;10r gives 4 and 9.
        setMargins(n(0) - 1, p.get(1, m_grid->rows(), true) - 1);
        break;
    case 's':
        // Saves only without parameters; with them the same final byte sets left and right margins
        // in xterm, which is not to be taken for a save.
        if (p.count == 0)
            saveCursor();
        break;
    case 'u':
        if (p.count == 0)
            restoreCursor();
        break;
    case 't':
        windowOps(p);
        break;
    case 'x':
        terminalParameters(p);
        break;
    default:
        break;
    }
}

} // namespace vt
