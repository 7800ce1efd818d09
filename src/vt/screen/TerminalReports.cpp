// Replies to the child: device attributes, version, status and cursor position, mode queries, status
// strings (DECRQSS), termcap queries (XTGETTCAP) and the window size reports of XTWINOPS (plus its title
// stack). Each is answered in xterm's form, as programs that take TERM=xterm-256color expect.
#include "vt/input/KeyEncoder.h"
#include "vt/screen/TerminalImpl.h"

#include <algorithm>
#include <unordered_map>

namespace vt {

namespace {

constexpr size_t kTitleStackDepth = 10; // as deep as xterm's
constexpr std::string_view kTermName = "xterm-256color";

// What xterm answers DECRQM for the modes it knows; the modes we keep are answered from their state.
enum ModeStatus { NotRecognized = 0, Set = 1, Reset = 2, PermanentlySet = 3, PermanentlyReset = 4 };

// requestMode() falls back to this table for ANSI modes that have no state here. Modes 4 and 20
// are listed too, but its switch answers them from m_modes before this is reached, so their
// entries matter only to a caller that comes here directly.
int xtermAnsiMode(int mode)
{
    switch (mode) {
    case 12:
        return Set;
    case 2:
    case 3:
    case 4:
    case 20:
        return Reset;
    case 1:
    case 5:
    case 7:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
        return PermanentlyReset;
    default:
        return NotRecognized;
    }
}

// Fixed answers for DEC private modes whose state is not kept. The map is built once, on the first
// call, and only read afterwards. Many modes listed here (1, 7, 25, 2004 and others) are also
// cases in requestMode(), where the live state wins. Giving a mode real state therefore means
// adding a case there; changing its entry here would not do it.
int xtermDecMode(int mode)
{
    static const std::unordered_map<int, int> modes = [] {
        std::unordered_map<int, int> m;
        for (int set : {2, 7, 25, 35, 1010, 1034, 1035, 1040, 1048, 1070})
            m[set] = Set;
        for (int reset : {1,    3,    4,    5,    6,    9,    12,   13,   18,   19,   30,   38,   40,   41,
                          42,   44,   45,   47,   66,   67,   69,   80,   1000, 1001, 1002, 1003, 1004, 1005,
                          1006, 1007, 1011, 1015, 1016, 1036, 1037, 1039, 1041, 1042, 1043, 1044, 1046, 1047,
                          1049, 1050, 1051, 1060, 1061, 2001, 2002, 2003, 2004, 2005, 2006, 8452})
            m[reset] = Reset;
        m[14] = PermanentlySet;
        m[8] = PermanentlyReset;
        m[46] = PermanentlyReset;
        return m;
    }();
    const auto it = modes.find(mode);
    return it == modes.end() ? NotRecognized : it->second;
}

// An SGR colour as xterm reports it: the 8 and 16 colour forms, else the colon forms.
void appendColor(std::string& out, Color c, int base, int brightBase, int extended)
{
    // A base of 0 turns the short forms off, for colours that have none, such as the underline's.
    // With base 30, brightBase 90 and extended 38, index 1 gives ";31", index 9 gives ";91" and
    // index 100 gives ";38:5:100". A colour that is neither indexed nor RGB appends nothing, which
    // leaves the default from the leading 0 of the report in force.
    if (c.kind() == Color::Indexed && base != 0 && c.index() < 8)
        out += ";" + std::to_string(base + c.index());
    else if (c.kind() == Color::Indexed && base != 0 && c.index() < 16)
        out += ";" + std::to_string(brightBase + c.index() - 8);
    else if (c.kind() == Color::Indexed)
        out += ";" + std::to_string(extended) + ":5:" + std::to_string(c.index());
    else if (c.kind() == Color::Rgb)
        out += ";" + std::to_string(extended) + ":2::" + std::to_string(c.r()) + ":" + std::to_string(c.g()) + ":" +
               std::to_string(c.b());
}

// Two upper-case digits per byte: "256" becomes "323536". The loop variable is unsigned because a
// negative char would shift to a negative index into kHex.
std::string hex(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// The inverse of hex(), taking digits of either case. An odd length or a character that is not a
// hex digit gives nullopt, while empty input gives an empty string, so callers can tell the two
// apart.
std::optional<std::string> unhex(std::string_view s)
{
    if (s.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < s.size(); i += 2) {
        auto digit = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        const int hi = digit(s[i]), lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += char(hi * 16 + lo);
    }
    return out;
}

} // namespace

void Terminal::Impl::reply(std::string_view bytes)
{
    m_events->replyToChild(bytes);
}

// An omitted parameter counts as 0; any other value gets no reply. The 62 in the primary answer
// has to agree with the level that requestStatusString() reports for "\"p".
void Terminal::Impl::deviceAttributes(char prefix, const CsiParams& params)
{
    if (params.get(0, 0) != 0)
        return;
    if (prefix == 0)
        reply("\x1b[?62;22c"); // VT220 class with ANSI colour
    else if (prefix == '>')
        reply("\x1b[>1;10;0c");
    else if (prefix == '=')
        reply("\x1bP!|00000000\x1b\\"); // DA3: the unit id, zero as xterm's
}

void Terminal::Impl::deviceStatus(char prefix, const CsiParams& params)
{
    const int ps = params.get(0, 0);
    // Rows and columns are kept from 0 and reported from 1. In origin mode the row counts from the
    // top margin: with m_top 4 and m_cursor.row 6 the report says 3. The column needs no such
    // shift, as there are no left and right margins.
    const int row = m_cursor.row + 1 - (m_modes.originMode ? m_top : 0);
    const int col = m_cursor.col + 1;
    if (prefix == 0 && ps == 5) {
        reply("\x1b[0n");
    } else if (prefix == 0 && ps == 6) {
        reply("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "R");
    } else if (prefix == '?' && ps == 6) {
        // DECXCPR. Pages belong to the VT400 and later: at the VT220 level that DA reports, xterm
        // answers without one.
        reply("\x1b[?" + std::to_string(row) + ";" + std::to_string(col) + "R");
    }
}

void Terminal::Impl::queryKeyModifiers(const CsiParams& params)
{
    // XTQMODKEYS, answered in the form that sets the option (XTMODKEYS). Keys are encoded as xterm's
    // defaults have them and a program cannot change that: modifyCursorKeys and modifyFunctionKeys 2,
    // modifyKeyboard, modifyKeypadKeys and modifyOtherKeys 0.
    const int pp = params.get(0, -1);
    // The default of -1 makes an omitted parameter fail the range test, so it is not mistaken for
    // option 0.
    if (params.count != 1 || pp < 0 || pp > 4)
        return;
    const int value = pp == 1 || pp == 2 ? 2 : 0;
    reply("\x1b[>" + std::to_string(pp) + ";" + std::to_string(value) + "m");
}

// DECREQTPARM: programs written for the VT100 still ask, and wait for the answer. We report no
// parity, 8 bits, 38400 baud both ways, clock multiplier 1, no flags.
void Terminal::Impl::terminalParameters(const CsiParams& params)
{
    // The first field of the answer is the request plus 2, which tells the program which of the
    // two it is reading. Other values get no reply.
    const int ps = params.get(0, 0);
    if (ps == 0)
        reply("\x1b[2;1;1;128;128;1;0x");
    else if (ps == 1)
        reply("\x1b[3;1;1;128;128;1;0x");
}

// Modes with state are answered from it and the rest from the xterm tables. An unknown mode still
// gets a reply, with status 0, so a program that waits for one is not left hanging. A prefix other
// than none or '?' gets none. With bracketed paste on, a query for 2004 yields "\x1b[?2004;1$y".
void Terminal::Impl::requestMode(char prefix, const CsiParams& params)
{
    const int mode = params.get(0, 0);
    auto state = [](bool on) { return on ? Set : Reset; };
    int status = NotRecognized;
    if (prefix == 0) {
        switch (mode) {
        case 4:
            status = state(m_modes.insert);
            break;
        case 20:
            status = state(m_modes.newline);
            break;
        default:
            status = xtermAnsiMode(mode);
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
        case 66:
            status = state(m_modes.appKeypad);
            break;
        case 47:
        // These three modes share one state, so they report alike whichever of them switched the
        // screen.
        case 1047:
        case 1049:
            status = state(altActive());
            break;
        case 1000:
            // Tracking is a single value, not a flag per mode, so at most one of 1000, 1002 and
            // 1003 reports Set at a time.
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
        case 1015:
            status = state(m_modes.urxvtMouse);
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
        default:
            status = xtermDecMode(mode);
            break;
        }
    } else {
        return;
    }
    reply(std::string("\x1b[") + (prefix == '?' ? "?" : "") + std::to_string(mode) + ";" + std::to_string(status) +
          "$y");
}

void Terminal::Impl::terminalVersion()
{
    // The version macro must expand to a string literal, since it is joined to its neighbours at
    // compile time.
    reply("\x1bP>|QuorTerm(" QUORTERM_VERSION ")\x1b\\");
}

// The intermediate alone selects the query; the final byte is not looked at. A string with neither
// '$' nor '+' is dropped without a reply.
void Terminal::Impl::dcsDispatch(const Intermediates& im, uint8_t, std::string_view data)
{
    if (im.has('$'))
        requestStatusString(data);
    else if (im.has('+'))
        termcapQuery(data);
}

// Returns the parameters without the final "m", which the caller adds. The leading 0 means that a
// program sending the report back gets exactly this pen instead of adding to the current one. Bold
// with foreground index 1 gives "0;1;31".
std::string Terminal::Impl::graphicRenditionReport() const
{
    // xterm's order: the attributes, then the foreground, background and underline colours.
    const uint16_t a = m_pen.attrs;
    // The underline style is a small number packed into the attribute bits, so it has to be masked
    // and shifted out before it is compared; testing the mask as a flag would lose the style.
    const auto underline = UnderlineStyle((a & Attr::UnderlineMask) >> Attr::UnderlineShift);
    std::string out = "0";
    if (a & Attr::Bold)
        out += ";1";
    // Single and double have plain codes, 4 and 21; the other styles go out as "4:n" with the
    // enum's own value. selectGraphicRendition() casts the n of "4:n" straight to UnderlineStyle,
    // so renumbering the enum would change both directions.
    if (underline == UnderlineStyle::Single)
        out += ";4";
    else if (underline != UnderlineStyle::None && underline != UnderlineStyle::Double)
        out += ";4:" + std::to_string(int(underline));
    if (a & Attr::Blink)
        out += ";5";
    if (a & Attr::Inverse)
        out += ";7";
    if (a & Attr::Invisible)
        out += ";8";
    if (a & Attr::Dim)
        out += ";2";
    if (a & Attr::Italic)
        out += ";3";
    if (a & Attr::Strike)
        out += ";9";
    if (underline == UnderlineStyle::Double)
        out += ";21";
    if (a & Attr::Overline)
        out += ";53";
    appendColor(out, m_pen.fg, 30, 90, 38);
    appendColor(out, m_pen.bg, 40, 100, 48);
    if (m_pen.hasUnderlineColor)
        appendColor(out, m_pen.underlineColor, 0, 0, 58);
    return out;
}

// The request names a setting by the characters that end its control sequence, and the answer
// repeats them after the current values. A setting left empty means the request was not recognised
// and selects the "0$r" reply, so each branch must produce some text.
void Terminal::Impl::requestStatusString(std::string_view pt)
{
    std::string setting;
    if (pt == "m") {
        setting = graphicRenditionReport() + "m";
    } else if (pt == "r") {
        // Both margins are inclusive and kept from 0; a full region on 24 rows reports "1;24r".
        setting = std::to_string(m_top + 1) + ";" + std::to_string(m_bottom + 1) + "r";
    } else if (pt == "s") {
        setting = "1;" + std::to_string(m_grid->columns()) + "s"; // no left and right margins
    } else if (pt == " q") {
        // The shape picks the odd, blinking code and a steady cursor adds 1: a blinking underline
        // is 3, a steady bar 6. Shapes other than underline and bar report as a block, 1 or 2.
        const int shape = m_cursor.shape == CursorShape::Underline ? 3 : m_cursor.shape == CursorShape::Bar ? 5 : 1;
        setting = std::to_string(shape + (m_cursor.blinking ? 0 : 1)) + " q";
    } else if (pt == "\"q") {
        setting = (m_pen.attrs & Attr::Protected) ? "1\"q" : "0\"q";
    } else if (pt == "\"p") {
        setting = "62;1\"p"; // the VT220 level of DA1, 7-bit controls
    } else if (pt == "t" || pt == "*|") {
        setting = std::to_string(m_grid->rows()) + std::string(pt);
    }
    reply(setting.empty() ? std::string("\x1bP0$r\x1b\\") : "\x1bP1$r" + setting + "\x1b\\");
}

// Names arrive hex-encoded and separated by ';'. Key capabilities are looked up with the current
// modes, so the answer for a key can depend on them. A name that is not valid hex ends the answer
// just as an unknown one does. If the first name fails, the whole reply is the "0+r" form.
void Terminal::Impl::termcapQuery(std::string_view names)
{
    // As xterm: the capabilities it knows, in order; the first unknown one ends the answer.
    std::string body;
    bool any = false;
    while (true) {
        const size_t semi = names.find(';');
        // For the last name semi is npos, and substr() then takes all that remains.
        const std::string_view asked = names.substr(0, semi);
        const std::optional<std::string> name = unhex(asked);
        std::optional<std::string> value;
        if (name) {
            if (*name == "TN" || *name == "name")
                value = std::string(kTermName);
            else if (*name == "Co" || *name == "colors")
                value = "256";
            else if (*name == "RGB")
                value = "8"; // bits per channel of direct colour
            else
                value = KeyEncoder::termcapKey(*name, KeyModes::from(m_modes));
        }
        if (!value)
            break;
        // The name is echoed as it was sent, not encoded again, so the program finds its own
        // spelling: "436f" for Co is answered "436f=323536".
        body += std::string(asked) + "=" + hex(*value);
        any = true;
        if (semi == std::string_view::npos)
            break;
        body += ';';
        names.remove_prefix(semi + 1);
    }
    reply(any ? "\x1bP1+r" + body + "\x1b\\" : std::string("\x1bP0+r\x1b\\"));
}

void Terminal::Impl::windowOps(const CsiParams& params)
{
    const int rows = m_grid->rows();
    const int cols = m_grid->columns();
    // A negative cell size is reported as 0, so the pixel reports never carry a minus sign.
    const int cw = std::max(m_owner.cellPixelWidth, 0);
    const int ch = std::max(m_owner.cellPixelHeight, 0);
    switch (params.get(0, 0)) {
    case 14:
        // Height comes before width, as in the other size reports. With 24 rows of 16 pixels and
        // 80 columns of 8 it reads "4;384;640t". The products are formed in 64 bits so that large
        // cell sizes cannot overflow an int.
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
        // A full stack gives up its oldest title, so a push always succeeds and the newest titles
        // stay restorable.
        if (m_titleStack.size() >= kTitleStackDepth)
            m_titleStack.erase(m_titleStack.begin());
        m_titleStack.push_back(m_title);
        break;
    case 23:
        // A pop with nothing saved leaves the current title alone. Icon-only pops are skipped to
        // match the pushes; otherwise such a pair would take away a title saved earlier.
        if (params.get(1, 0) == 1 || m_titleStack.empty())
            break;
        // The title is used before the pop, because back() refers to an element that pop_back()
        // destroys.
        setTitle(m_titleStack.back(), true);
        m_titleStack.pop_back();
        break;
    default:
        break; // window manipulation is not the program's to do
    }
}

} // namespace vt
