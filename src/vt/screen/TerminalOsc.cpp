// Operating-system commands: titles, palette and dynamic colours, hyperlinks, and the shell
// integration codes handed to the observer. Clipboard access (52) is refused by design.
#include "vt/screen/ColorText.h"
#include "vt/screen/TerminalImpl.h"

#include <charconv>
#include <functional>

namespace vt {

namespace {

constexpr size_t kMaxLinkBytes = 8192; // a longer URI is not a link anyone clicks

std::optional<int> number(std::string_view s)
{
    if (s.empty() || s.size() > 6)
        return std::nullopt;
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || v < 0)
        return std::nullopt;
    return v;
}

// Splits at ';' one field at a time.
std::string_view nextField(std::string_view& rest)
{
    const size_t semi = rest.find(';');
    std::string_view field = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    return field;
}

} // namespace

void Terminal::Impl::oscDispatch(std::string_view payload, StringEnd end)
{
    const std::string_view terminator = end == StringEnd::bel ? "\a" : "\x1b\\";
    m_lastChar = 0;
    m_clusterPrev = 0;
    const size_t semi = payload.find(';');
    const auto code = number(payload.substr(0, semi));
    if (!code)
        return;
    const std::string_view body = semi == std::string_view::npos ? std::string_view{} : payload.substr(semi + 1);
    switch (*code) {
    case 0:
        m_iconName = body;
        setTitle(body, true);
        break;
    case 1:
        m_iconName = body;
        break;
    case 2:
        setTitle(body, true);
        break;
    case 4:
        oscPalette(body, terminator);
        break;
    case 8:
        oscHyperlink(body);
        break;
    case 10:
    case 11:
    case 12:
    case 17:
    case 19:
        oscDynamicColor(*code, body, terminator);
        break;
    case 104:
        oscPaletteReset(body);
        break;
    case 110:
        m_palette.live.fg = m_palette.theme.fg;
        touchAll();
        break;
    case 111:
        m_palette.live.bg = m_palette.theme.bg;
        touchAll();
        break;
    case 112:
        m_palette.live.cursor = m_palette.theme.cursor;
        m_changed = true;
        break;
    case 117:
        m_palette.live.highlight.reset();
        break;
    case 119:
        m_palette.live.highlightText.reset();
        break;
    case 7:
    case 133:
    case 1337:
    case 7717:
        observe(*code, body);
        break;
    default:
        break; // 52 (clipboard) and everything unknown: ignored, no reply
    }
}

void Terminal::Impl::setTitle(std::string_view title, bool notify)
{
    m_title = title;
    if (notify)
        m_events->titleReceived(m_title);
}

void Terminal::Impl::oscPalette(std::string_view body, std::string_view terminator)
{
    // "i;spec;i;spec..." where spec "?" asks for the current value
    while (!body.empty()) {
        const auto index = number(nextField(body));
        const std::string_view spec = nextField(body);
        if (!index || *index > 255)
            continue;
        if (spec == "?") {
            reply("\x1b]4;" + std::to_string(*index) + ";" + ColorText::format(m_palette.live.indexed[size_t(*index)]) +
                  std::string(terminator));
        } else if (const auto c = ColorText::parse(spec)) {
            m_palette.live.indexed[size_t(*index)] = *c;
            touchAll();
        }
    }
}

void Terminal::Impl::oscPaletteReset(std::string_view body)
{
    if (body.empty()) {
        m_palette.live.indexed = m_palette.theme.indexed;
    } else {
        while (!body.empty()) {
            const auto index = number(nextField(body));
            if (index && *index <= 255)
                m_palette.live.indexed[size_t(*index)] = m_palette.theme.indexed[size_t(*index)];
        }
    }
    touchAll();
}

void Terminal::Impl::oscDynamicColor(int code, std::string_view body, std::string_view terminator)
{
    // Several values in one sequence address the following codes in turn (10;fg;bg), as far as 19. The
    // pointer and Tektronix colours (13-16, 18) are not kept: they are passed over.
    Palette::Colors& live = m_palette.live;
    for (; code <= 19 && !body.empty(); ++code) {
        const std::string_view spec = nextField(body);
        if (code == 17 || code == 19) {
            std::optional<Rgb>& target = code == 17 ? live.highlight : live.highlightText;
            if (spec == "?")
                reply("\x1b]" + std::to_string(code) + ";" +
                      ColorText::format(target.value_or(code == 17 ? live.fg : live.bg)) + std::string(terminator));
            else if (const auto c = ColorText::parse(spec))
                target = *c;
            continue;
        }
        if (code > 12)
            continue;
        Rgb& target = code == 10 ? live.fg : code == 11 ? live.bg : live.cursor;
        if (spec == "?") {
            reply("\x1b]" + std::to_string(code) + ";" + ColorText::format(target) + std::string(terminator));
        } else if (const auto c = ColorText::parse(spec)) {
            target = *c;
            touchAll();
        }
    }
}

void Terminal::Impl::oscHyperlink(std::string_view body)
{
    // "params;uri"; an empty uri closes the link
    const size_t semi = body.find(';');
    if (semi == std::string_view::npos) {
        m_pen.link = 0;
        return;
    }
    const std::string_view params = body.substr(0, semi);
    const std::string_view uri = body.substr(semi + 1);
    if (uri.empty() || uri.size() > kMaxLinkBytes || params.size() > kMaxLinkBytes) {
        m_pen.link = 0;
        return;
    }
    m_pen.link = linkId(params, uri);
}

uint16_t Terminal::Impl::linkId(std::string_view params, std::string_view uri)
{
    if (const uint16_t id = m_links.find(params, uri))
        return id;
    if (m_links.size() >= HyperlinkTable::kMaxLinks)
        collectLinks();
    return m_links.add(); // 0 when every id is still in use: the text stays, unlinked
}

// Ids are 16 bits, so a long session that prints many distinct links runs out of them: the links
// still on a row (or in the pen) are renumbered densely and the rest are forgotten. When more than
// half the ids are still on rows (a flood of links that all stay in scrollback), the oldest of them
// are retired too, and their text stays unlinked: every collection frees half the table, so its
// scan of the rows is paid for by the next 32,768 new links instead of by each one.
void Terminal::Impl::collectLinks()
{
    constexpr size_t kMaxLinks = HyperlinkTable::kMaxLinks;
    std::vector<uint16_t> remap(m_links.size() + 1, 0);
    // Entries orphaned by overwrites count as live until their row compacts itself: at most a row's
    // width of them, and compacting every row here would double the cost of the scan.
    auto mark = [&remap](Row& row) {
        row.forEachExtra([&remap](CellExtra& e) {
            if (e.link < remap.size())
                remap[e.link] = 1;
        });
    };
    m_main.forEachRow(mark);
    m_alt.forEachRow(mark);
    size_t live = 0;
    for (size_t id = 1; id < remap.size(); ++id)
        live += remap[id];
    for (size_t id = 1; id < remap.size() && live > kMaxLinks / 2; ++id) {
        if (remap[id] && id != m_pen.link) {
            remap[id] = 0;
            --live;
        }
    }
    if (m_pen.link < remap.size())
        remap[m_pen.link] = 1;
    remap[0] = 0; // a cell or pen without a link keeps none
    m_links.compact(remap);
    auto apply = [&remap](Row& row) {
        row.forEachExtra([&remap](CellExtra& e) { e.link = e.link < remap.size() ? remap[e.link] : 0; });
    };
    m_main.forEachRow(apply);
    m_alt.forEachRow(apply);
    m_pen.link = m_pen.link < remap.size() ? remap[m_pen.link] : 0;
    for (SavedCursor& s : m_saved)
        s.pen.link = 0;
}

void Terminal::Impl::observe(int code, std::string_view payload)
{
    if (code == 133 && payload.starts_with('A')) {
        cursorRow().setPromptMark(true);
        m_changed = true;
    }
    if (m_events == &m_noEvents)
        return;
    OscReport report;
    report.code = code;
    report.payload = payload;
    report.cursorColumn = Column(m_cursor.col);
    report.cursorRow = m_grid->topVisibleRow() + m_cursor.row;
    report.screenClears = m_screenClears;
    report.clearedTop = m_clearedTop;
    m_events->escapeReport(report);
}

} // namespace vt
