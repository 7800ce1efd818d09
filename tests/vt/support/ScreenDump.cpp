/*
 * Turns a terminal's state into plain text and compares that text with a saved dump file.
 * screenDump writes size, cursor, title, screen and modes first, then the text of the visible
 * rows, then runs of cells with an unusual look. matchesReviewedDump either compares this with the
 * file or, when blessing is on, rewrites the file and keeps its leading notes. On a mismatch
 * dumpDiff lists the changed lines with a little context.
 */
#include "ScreenDump.h"

#include "vt/parser/Utf8.h"
#include "vt/screen/Terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

namespace vt::test {
namespace {

// Controls never belong in a cell; if one gets there it must be visible in the dump, not garble it.
// A no-break space would look like a plain one, so it is spelled out too.
void appendVisible(std::string& out, char32_t cp)
{
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp > 0x10FFFF) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%X}", unsigned(cp));
        out += buf;
    } else {
        vt::appendUtf8(out, cp);
    }
}

std::string quoted(const std::string& s)
{
    std::string out = "\"";
    // Read as unsigned char so that UTF-8 bytes of 0x80 and up do not turn negative and pass the
    // test for controls. They go out unchanged, while ESC becomes \x1B.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Palette entry 2 gives "i2" and rgb(1, 2, 3) gives "#010203". The local buffer is copied into the
// returned string before it goes away.
std::string colorText(Color c)
{
    char buf[16];
    switch (c.kind()) {
    case Color::Indexed:
        std::snprintf(buf, sizeof buf, "i%u", unsigned(c.index()));
        return buf;
    case Color::Rgb:
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r(), c.g(), c.b());
        return buf;
    default:
        return "default";
    }
}

// Everything about a cell's look except its character. Wide/spacer are shape, shown by the text.
struct Look {
    Color fg;
    Color bg;
    uint16_t attrs = 0;
    std::optional<Color> underlineColor;
    std::optional<std::string> link;

    // Must test each field: a look taken for default is left out of the dump, so a difference in a
    // forgotten field would not show.
    bool isDefault() const { return fg == Color{} && bg == Color{} && attrs == 0 && !underlineColor && !link; }
    // Compares all fields, so a new one splits runs by itself, but isDefault and describe must be
    // extended by hand.
    bool operator==(const Look&) const = default;

    std::string describe() const
    {
        static constexpr struct {
            uint16_t bit;
            const char* name;
        } kFlags[] = {
            {Attr::Bold, "bold"},     {Attr::Dim, "dim"},           {Attr::Italic, "italic"},
            {Attr::Blink, "blink"},   {Attr::Inverse, "inverse"},   {Attr::Invisible, "invisible"},
            {Attr::Strike, "strike"}, {Attr::Overline, "overline"}, {Attr::Protected, "protected"},
        };
        // Indexed by the number in the underline bits, so the order must follow the style values.
        static constexpr const char* kUnderline[] = {"none", "single", "double", "curly", "dotted", "dashed"};
        std::string out;
        if (fg != Color{})
            out += " fg=" + colorText(fg);
        if (bg != Color{})
            out += " bg=" + colorText(bg);
        for (const auto& f : kFlags)
            if (attrs & f.bit)
                out += std::string(" ") + f.name;
        // Style 0 writes nothing. A number beyond the table is written as digits, so that an
        // unknown style still shows up in the dump.
        if (unsigned ul = (attrs & Attr::UnderlineMask) >> Attr::UnderlineShift) {
            out += " ul=";
            out += ul < std::size(kUnderline) ? kUnderline[ul] : std::to_string(ul).c_str();
        }
        if (underlineColor)
            out += " ulc=" + colorText(*underlineColor);
        if (link)
            out += " link=" + quoted(*link);
        return out;
    }
};

// Modes that differ from a fresh terminal; reverse video changes the whole screen's look, the
// others change how input is encoded, so a regression in any of them matters.
std::string modesText(const Modes& m)
{
    const Modes fresh;
    std::string out;
    // Writes a name only when the mode has changed: " insert" for one that was switched on, "
    // no-insert" for one that starts on and is now off.
    auto flag = [&](bool now, bool was, const char* name) {
        if (now != was)
            out += std::string(" ") + (now ? "" : "no-") + name;
    };
    flag(m.autowrap, fresh.autowrap, "autowrap");
    flag(m.originMode, fresh.originMode, "origin");
    flag(m.insert, fresh.insert, "insert");
    flag(m.newline, fresh.newline, "newline");
    flag(m.appCursorKeys, fresh.appCursorKeys, "app-cursor");
    flag(m.appKeypad, fresh.appKeypad, "app-keypad");
    flag(m.reverseVideo, fresh.reverseVideo, "reverse-video");
    flag(m.cursorBlink, fresh.cursorBlink, "cursor-blink");
    flag(m.bracketedPaste, fresh.bracketedPaste, "bracketed-paste");
    flag(m.focusReporting, fresh.focusReporting, "focus");
    flag(m.sgrMouse, fresh.sgrMouse, "sgr-mouse");
    flag(m.urxvtMouse, fresh.urxvtMouse, "urxvt-mouse");
    flag(m.synchronizedOutput, fresh.synchronizedOutput, "sync-output");
    flag(m.graphemeClusters, fresh.graphemeClusters, "grapheme-clusters");
    // Indexed by the numeric value of the mouse mode, so a new mode needs a name here in the same
    // place.
    static constexpr const char* kMouse[] = {"none", "click", "drag", "any"};
    if (m.mouse != fresh.mouse)
        out += std::string(" mouse=") + kMouse[int(m.mouse)];
    return out.empty() ? " default" : out;
}

} // namespace

// One pass over the visible rows fills both the text part and the look part, which are kept in
// separate strings so that all text comes before all looks. Row labels count from 0 at the top of
// the screen, not from the start of history.
std::string screenDump(const Terminal& term)
{
    std::ostringstream out;
    const CursorState cur = term.cursor();
    out << "size " << term.columns() << 'x' << term.rows() << '\n';
    out << "cursor row=" << cur.screenRow << " col=" << cur.col.value << (cur.visible ? " visible" : " hidden") << '\n';
    out << "title " << quoted(term.title()) << '\n';
    out << "screen " << (term.altScreenActive() ? "alt" : "main") << '\n';
    out << "modes" << modesText(term.modes()) << '\n';

    std::string rowsText = "rows\n";
    std::string attrsText = "attrs\n";
    const AbsRow top = term.topVisibleRow();
    for (int r = 0; r < term.rows(); ++r) {
        const AbsRow abs = top + r;
        const std::vector<Cell> cells = term.rowCells(abs);

        std::string line;
        for (size_t c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            // The cell before already gave the wide character, so its second half adds nothing.
            // Positions in the text can therefore lag behind column numbers.
            if (cell.spacer())
                continue;
            // A code point of 0 is an empty cell. It is written as a space to keep later text in
            // place, and is trimmed if nothing follows.
            appendVisible(line, cell.cp == 0 ? U' ' : cell.cp);
            // Combining marks are stored apart from the cell and must come right after its
            // character.
            for (char32_t mark : term.combiningAt(abs, int(c)))
                appendVisible(line, mark);
        }
        // For a row of blanks the search returns npos, and adding 1 wraps it to 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        char label[16];
        // A plus sign marks a row that runs on into the next: row 0 reads " 0+|" when wrapped and
        // " 0 |" when not. The bar makes leading spaces visible.
        std::snprintf(label, sizeof label, "%2d%c|", r, term.rowWrapped(abs) ? '+' : ' ');
        rowsText += label + line + '\n';

        // Runs of equal, non-default looks.
        std::optional<Look> run;
        size_t runStart = 0;
        // Writes the run that stops just before end: start 0 and end 3 give "c0-2", and a run of
        // one cell gives a single column. Default looks are skipped.
        auto flush = [&](size_t end) {
            if (!run || run->isDefault())
                return;
            attrsText += "r" + std::to_string(r) + " c" + std::to_string(runStart);
            if (end - 1 != runStart)
                attrsText += "-" + std::to_string(end - 1);
            attrsText += run->describe() + '\n';
        };
        for (size_t c = 0; c < cells.size(); ++c) {
            Look look;
            look.fg = cells[c].fg;
            look.bg = cells[c].bg;
            // Both halves of a wide character should fall into one run, so the two bits that tell
            // them apart are removed.
            look.attrs = cells[c].attrs & ~(Attr::Wide | Attr::Spacer);
            look.underlineColor = term.underlineColorAt(abs, int(c));
            if (auto link = term.hyperlinkAt(abs, int(c)))
                look.link = link->uri;
            // On the first cell there is no run yet. flush then returns at once, before it can
            // compute end - 1 from 0.
            if (!run || !(look == *run)) {
                flush(c);
                run = look;
                runStart = c;
            }
        }
        // No change of look follows the last cell, so the run that reaches the row's edge is
        // written here.
        flush(cells.size());
    }
    out << rowsText << attrsText;
    return out.str();
}

bool blessing()
{
    const char* v = std::getenv("QUORTERM_BLESS");
    // The variable must be exactly "1"; unset, empty or another value leaves blessing off.
    return v && std::string(v) == "1";
}

namespace {

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The final newline ends the last line and does not add an empty one.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The reviewer's notes: the '#' lines a dump file starts with.
std::pair<std::string, std::string> splitNotes(const std::string& file)
{
    size_t pos = 0;
    // Stops at the first line without a leading '#'. A dump starts with "size", so its own text is
    // never taken for notes.
    while (pos < file.size() && file[pos] == '#') {
        const size_t nl = file.find('\n', pos);
        // Notes that end without a newline reach to the end of the file, leaving the second part
        // empty.
        pos = nl == std::string::npos ? file.size() : nl + 1;
    }
    return {file.substr(0, pos), file.substr(pos)};
}

} // namespace

std::string dumpDiff(const std::string& expected, const std::string& actual)
{
    const auto a = splitLines(expected);
    const auto b = splitLines(actual);
    // Longest common subsequence; dumps are a few dozen lines, so the table stays small.
    std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    // Each entry holds the length of the best match between the rest of a from i and the rest of b
    // from j. Filling from the end works because an entry needs only its neighbours further on,
    // and the extra row and column of zeros stand for an exhausted side.
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);

    struct Line {
        char tag;
        // Points into a or b, so both must outlive the script and stay unchanged.
        const std::string* text;
    };
    std::vector<Line> script;
    size_t i = 0, j = 0;
    // Walks both texts from the start, taking equal lines together and otherwise the step that
    // keeps the longer match. A tie goes to removal, so a replaced line shows as '-' and then '+'.
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            script.push_back({' ', &a[i]});
            ++i, ++j;
        } else if (i < a.size() && (j == b.size() || lcs[i + 1][j] >= lcs[i][j + 1])) {
            script.push_back({'-', &a[i++]});
        } else {
            script.push_back({'+', &b[j++]});
        }
    }

    constexpr size_t kContext = 2;
    std::vector<bool> keep(script.size(), false);
    for (size_t k = 0; k < script.size(); ++k) {
        if (script[k].tag == ' ')
            continue;
        const size_t from = k >= kContext ? k - kContext : 0;
        for (size_t m = from; m < std::min(script.size(), k + kContext + 1); ++m)
            keep[m] = true;
    }
    std::string out = "--- expected\n+++ actual\n";
    bool skipped = false;
    for (size_t k = 0; k < script.size(); ++k) {
        if (!keep[k]) {
            skipped = true;
            continue;
        }
        // The dots are written only when another kept line follows, so unchanged lines at the very
        // end are cut without a mark.
        if (skipped)
            out += "  ...\n";
        skipped = false;
        out += script[k].tag;
        out += ' ';
        out += *script[k].text;
        out += '\n';
    }
    return out;
}

testing::AssertionResult matchesReviewedDump(const std::string& actual, const std::filesystem::path& file)
{
    std::string existing;
    bool exists = false;
    // Binary mode keeps line ends as they are for an exact comparison. The stream closes with this
    // block, before the file may be opened again for writing.
    if (std::ifstream in{file, std::ios::binary}) {
        exists = true;
        std::ostringstream ss;
        ss << in.rdbuf();
        existing = ss.str();
    }
    // Notes stay out of the comparison, so editing them cannot fail a test. For a file that does
    // not exist both parts are empty.
    auto [notes, expected] = splitNotes(existing);

    if (blessing()) {
        // A dump that already matches is not written again, which leaves the file untouched and
        // prints nothing.
        if (exists && expected == actual)
            return testing::AssertionSuccess();
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out{file, std::ios::binary | std::ios::trunc};
        // The new dump replaces everything after the notes, which go back in front as they were.
        out << notes << actual;
        if (!out)
            return testing::AssertionFailure() << "could not write " << file;
        std::cout << "[ BLESSED  ] " << file.string() << " (review it before committing)\n";
        return testing::AssertionSuccess();
    }
    if (!exists)
        return testing::AssertionFailure()
               << "no reviewed dump at " << file.string() << "; run `make bless`, then review it. The screen was:\n"
               << actual;
    if (expected == actual)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "screen differs from " << file.string() << "\n"
                                       << dumpDiff(expected, actual)
                                       << "(if the new screen is right: `make bless`, then review the diff)";
}

} // namespace vt::test
