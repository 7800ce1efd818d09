/*
 * Feeds byte strings to vt::Parser and compares the handler calls it makes, logged as short
 * strings by Recorder, with the expected list. The table in cases() is run whole, cut in two at
 * each position, and one byte at a time, and must give the same events each way. Further tests
 * cover long UTF-8 text, reset(), the size limit on OSC payloads, seed files read from disk, and
 * random streams on which the fast paths must match the state machine. Each run builds a new
 * Recorder and Parser, because an unfinished sequence carries over from one feed() to the next.
 */
#include "vt/parser/Parser.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Logs parser events as short strings. Adjacent prints are merged, since how a run is cut into
// print() calls depends on how the bytes arrived.
class Recorder : public vt::ParserHandler {
public:
    std::vector<std::string> events;
    std::u32string printed; // every code point printed, in order
    // Counts raw calls before any merging; events cannot show how a run was cut.
    int printCalls = 0;

    // Printable ASCII is logged as it is and other code points as upper-case hex in angle
    // brackets, so U+20AC becomes <20AC>. DEL falls in the second group, so one that was wrongly
    // printed would show as <7F>.
    void print(std::u32string_view run) override
    {
        ++printCalls;
        printed.append(run);
        std::string text;
        for (char32_t c : run) {
            if (c >= 0x20 && c < 0x7F) {
                text += static_cast<char>(c);
            } else {
                // The longest result is 8 hex digits, two brackets and the terminator, 11 bytes in
                // all.
                char buf[16];
                std::snprintf(buf, sizeof buf, "<%X>", static_cast<unsigned>(c));
                text += buf;
            }
        }
        // Only the last event is looked at, so text on either side of a control or sequence stays
        // in separate entries: ab, ESC [1m, cd logs three events.
        if (!events.empty() && events.back().starts_with("print:"))
            events.back() += text;
        else
            events.push_back("print:" + text);
    }

    // Writes two lower-case hex digits, so carriage return is exec:0d. The escapes in
    // oscDispatch() are upper-case, and expected strings have to follow each style.
    void execute(uint8_t control) override
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "exec:%02x", control);
        events.push_back(buf);
    }

    // Puts the intermediates before the bar and the final byte after it: ESC ( B becomes esc:(|B.
    void escDispatch(const vt::Intermediates& im, uint8_t final) override
    {
        events.push_back("esc:" + intermediates(im) + "|" + static_cast<char>(final));
    }

    // Logs four fields split by bars: private marker, parameters, intermediates, final byte. ESC
    // [?1$p becomes csi:?|1|$|p, and a field with nothing in it stays empty, as in csi:|||m.
    void csiDispatch(char prefix, const vt::CsiParams& params, const vt::Intermediates& im, uint8_t final) override
    {
        std::string e = "csi:";
        // Zero means that no marker was given; appending it would put a NUL into the log string.
        if (prefix != 0)
            e += prefix;
        e += '|';
        for (int i = 0; i < params.count; ++i) {
            // isSub[i] tells which separator stood before parameter i, so entry 0 is not
            // consulted. In ESC [:1m the first parameter is omitted and the second is a
            // sub-parameter, which logs as :1.
            if (i > 0)
                e += params.isSub[static_cast<size_t>(i)] ? ':' : ';';
            // An omitted value logs as nothing and an explicit zero as 0, which keeps 0;;5
            // distinct from 0;0;5. A lone omitted parameter and an empty list look the same in the
            // log.
            if (params.values[static_cast<size_t>(i)] != vt::CsiParams::kOmitted)
                e += std::to_string(params.values[static_cast<size_t>(i)]);
        }
        e += '|' + intermediates(im) + '|' + static_cast<char>(final);
        events.push_back(e);
    }

    // The payload is logged byte by byte and not decoded, so é appears as \xC3\xA9. The label
    // tells a BEL ending apart from the others.
    void oscDispatch(std::string_view payload, vt::StringEnd end) override
    {
        std::string e = end == vt::StringEnd::bel ? "osc(BEL):" : "osc:";
        for (unsigned char c : payload) {
            if (c >= 0x20 && c < 0x7F) {
                e += static_cast<char>(c);
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                e += buf;
            }
        }
        events.push_back(e);
    }

private:
    // The length comes from count, so the text does not depend on a terminator in the array.
    static std::string intermediates(const vt::Intermediates& im)
    {
        return std::string(im.bytes.data(), static_cast<size_t>(im.count));
    }
};

// Feeds the chunks in order to a single parser, so state left by one chunk meets the start of the
// next. Input that is still unfinished after the last chunk adds no event.
std::vector<std::string> parse(const std::vector<std::string_view>& chunks)
{
    // Declared before the parser that reports to it, so it is destroyed after it.
    Recorder rec;
    vt::Parser parser(rec);
    for (std::string_view c : chunks)
        parser.feed(c);
    return rec.events;
}

std::vector<std::string> parse(std::string_view input)
{
    return parse(std::vector<std::string_view>{input});
}

// The harshest way to cut input: each multi-byte character and each escape sequence crosses a
// feed() boundary. Empty input gives no chunks, so feed() is not called at all.
std::vector<std::string> parseBytewise(std::string_view input)
{
    std::vector<std::string_view> chunks;
    for (size_t i = 0; i < input.size(); ++i)
        chunks.push_back(input.substr(i, 1));
    return parse(chunks);
}

// Encodes one code point independently of the parser. U+20AC takes the three-byte branch: 0xE0 |
// 2, 0x80 | 2, 0x80 | 0x2C, giving E2 82 AC. Surrogates and values past U+10FFFF are not rejected
// here, so callers must leave them out.
std::string utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Joins an inclusive range with semicolons, so 1 to 3 gives 1;2;3. A range whose start is past its
// end gives an empty string.
std::string numberList(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; ++i)
        s += (i > from ? ";" : "") + std::to_string(i);
    return s;
}

struct Case {
    const char* name;
    // A std::string can hold a NUL byte, but a literal containing one needs the s suffix, or its
    // conversion stops at the NUL.
    std::string input;
    std::vector<std::string> expected;
};

// Shared by the whole-input test and the split test, so a new row is checked under each cut
// without further work. The list is built on the first call and lives until the program ends,
// which lets callers keep views into it.
const std::vector<Case>& cases()
{
    // Some literals are written in two pieces because a hex escape swallows all hex digits after
    // it: \x7F followed directly by b would be read as one escape. For bad UTF-8, a valid but
    // cut-off prefix becomes one U+FFFD, so E2 82 before a letter gives one, while E0 80 AF gives
    // three because 80 may not follow E0. Parameters stop at 65535 and at 32 entries, and the
    // sequence is still dispatched.
    static const std::vector<Case> table = {
        // text and C0
        {"plain text", "hello, world", {"print:hello, world"}},
        {"controls split text", "a\tb\r\n", {"print:a", "exec:09", "print:b", "exec:0d", "exec:0a"}},
        {"NUL is a control", "a\0b"s, {"print:a", "exec:00", "print:b"}},
        {"BEL in ground", "\a", {"exec:07"}},
        {"DEL ignored in text",
         "a\x7F"
         "b",
         {"print:ab"}},
        {"CAN and SUB alone do nothing",
         "a\x18\x1A"
         "b",
         {"print:ab"}},
        {"empty input", "", {}},

        // UTF-8
        {"two-byte", "\xC3\xA9", {"print:<E9>"}},
        {"three-byte", "x\xE2\x82\xACy", {"print:x<20AC>y"}},
        {"four-byte", "\xF0\x9F\x98\x80", {"print:<1F600>"}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {"print:<10FFFF>"}},
        {"lone continuation bytes",
         "a\x80\xBF"
         "b",
         {"print:a<FFFD><FFFD>b"}},
        {"C1 byte is not a control",
         "\x9B"
         "1m",
         {"print:<FFFD>1m"}},
        {"encoded C1 is text",
         "\xC2\x9B"
         "1m",
         {"print:<9B>1m"}},
        {"overlong two-byte", "\xC0\xAF\xC1\xBF", {"print:<FFFD><FFFD><FFFD><FFFD>"}},
        {"overlong three-byte", "\xE0\x80\xAF", {"print:<FFFD><FFFD><FFFD>"}},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", {"print:<FFFD><FFFD><FFFD><FFFD>"}},
        {"surrogate",
         "\xED\xA0\x80"
         "a",
         {"print:<FFFD><FFFD><FFFD>a"}},
        {"last before surrogates", "\xED\x9F\xBF", {"print:<D7FF>"}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {"print:<FFFD><FFFD><FFFD><FFFD>"}},
        {"never-valid leads", "\xF5\x80\xFE\xFF", {"print:<FFFD><FFFD><FFFD><FFFD>"}},
        {"truncated three-byte then ASCII",
         "\xE2\x82"
         "a",
         {"print:<FFFD>a"}},
        {"truncated then a long ASCII run",
         "\xE2\x82"
         "abcdefghijklmnopqrstuvwxyz",
         {"print:<FFFD>abcdefghijklmnopqrstuvwxyz"}},
        {"truncated then bad continuation", "\xE2\x28\xA1", {"print:<FFFD>(<FFFD>"}},
        {"truncated four-byte then lead", "\xF0\x9F\x98\xC3\xA9", {"print:<FFFD><E9>"}},
        {"truncated by control", "\xF0\x9F\x98\n", {"print:<FFFD>", "exec:0a"}},
        {"truncated by DEL",
         "\xC3\x7F"
         "a",
         {"print:<FFFD>a"}},
        {"truncated by ESC", "\xE2\x82\x1B[m", {"print:<FFFD>", "csi:|||m"}},
        {"unfinished at the end waits", "a\xF0\x9F", {"print:a"}},

        // ESC sequences
        {"ESC final",
         "\x1B"
         "7",
         {"esc:|7"}},
        {"ESC RIS",
         "\x1B"
         "c",
         {"esc:|c"}},
        {"ESC charset", "\x1B(B", {"esc:(|B"}},
        {"ESC two intermediates", "\x1B(%5", {"esc:(%|5"}},
        {"ESC three intermediates ignored", "\x1B( !BX", {"print:X"}},
        {"ESC with control inside", "\x1B\n7", {"exec:0a", "esc:|7"}},
        {"ESC with DEL inside",
         "\x1B\x7F"
         "7",
         {"esc:|7"}},
        {"ESC ESC restarts",
         "\x1B\x1B"
         "8",
         {"esc:|8"}},
        {"ESC backslash alone", "\x1B\\", {"esc:|\\"}},
        {"ESC then UTF-8 drops the ESC", "\x1B\xC3\xA9", {"print:<E9>"}},
        {"ESC aborted by CAN",
         "\x1B(\x18"
         "B",
         {"print:B"}},

        // CSI parameters
        {"CSI no params", "\x1B[m", {"csi:|||m"}},
        {"CSI omitted params", "\x1B[;m", {"csi:|;||m"}},
        {"CSI zero is not omitted", "\x1B[0;;5H", {"csi:|0;;5||H"}},
        {"CSI leading zeros", "\x1B[007m", {"csi:|7||m"}},
        {"CSI sub-parameters", "\x1B[38:2::10:20:30;1m", {"csi:|38:2::10:20:30;1||m"}},
        {"CSI underline style", "\x1B[4:3m", {"csi:|4:3||m"}},
        {"CSI leading colon", "\x1B[:1m", {"csi:|:1||m"}},
        {"CSI largest value", "\x1B[65535m", {"csi:|65535||m"}},
        {"CSI value saturates", "\x1B[65536;99999999999999999999m", {"csi:|65535;65535||m"}},
        {"CSI 32 params", "\x1B[" + numberList(1, 32) + "m", {"csi:|" + numberList(1, 32) + "||m"}},
        {"CSI past 32 params", "\x1B[" + numberList(1, 40) + "m", {"csi:|" + numberList(1, 32) + "||m"}},
        {"CSI past 32 with trailing separators",
         "\x1B[" + numberList(1, 32) + ";;;:7m",
         {"csi:|" + numberList(1, 32) + "||m"}},
        {"CSI tilde final", "\x1B[3~", {"csi:|3||~"}},

        // private markers
        {"CSI DEC private", "\x1B[?25h", {"csi:?|25||h"}},
        {"CSI greater-than", "\x1B[>c", {"csi:>|||c"}},
        {"CSI less-than", "\x1B[<0;10;20M", {"csi:<|0;10;20||M"}},
        {"CSI equals", "\x1B[=5u", {"csi:=|5||u"}},
        {"CSI marker after a param", "\x1B[1?hX", {"print:X"}},
        {"CSI second marker", "\x1B[??hX", {"print:X"}},
        {"CSI marker later", "\x1B[?1;>2hX", {"print:X"}},

        // intermediates
        {"CSI intermediate", "\x1B[2 q", {"csi:|2| |q"}},
        {"CSI intermediate only", "\x1B[!p", {"csi:||!|p"}},
        {"CSI private with intermediate", "\x1B[?1$p", {"csi:?|1|$|p"}},
        {"CSI two intermediates", "\x1B[1 !p", {"csi:|1| !|p"}},
        {"CSI three intermediates ignored", "\x1B[1 !\"pX", {"print:X"}},
        {"CSI param after intermediate", "\x1B[ 1qX", {"print:X"}},

        // controls and aborts inside CSI
        {"CSI with LF inside", "\x1B[1\n;2H", {"exec:0a", "csi:|1;2||H"}},
        {"CSI with BS and CR inside", "\x1B[\b2\rA", {"exec:08", "exec:0d", "csi:|2||A"}},
        {"CSI with DEL inside", "\x1B[1\x7F;2H", {"csi:|1;2||H"}},
        {"CSI aborted by CAN", "\x1B[1;2\x18m", {"print:m"}},
        {"CSI aborted by SUB", "\x1B[1\x1Am", {"print:m"}},
        {"CSI restarted by ESC", "\x1B[1;2\x1B[3m", {"csi:|3||m"}},
        {"CSI with UTF-8 inside ignored", "\x1B[1\xC3\xA9mX", {"print:X"}},
        {"CSI ignore still executes", "\x1B[1?\n5hX", {"exec:0a", "print:X"}},
        {"CSI between text", "ab\x1B[1mcd", {"print:ab", "csi:|1||m", "print:cd"}},

        // OSC
        {"OSC ended by BEL", "\x1B]0;title\a", {"osc(BEL):0;title"}},
        {"OSC ended by ST", "\x1B]0;title\x1B\\", {"osc:0;title"}},
        {"OSC empty", "\x1B]\a", {"osc(BEL):"}},
        {"OSC keeps UTF-8 bytes", "\x1B]2;t\xC3\xA9\xFF\a", {"osc(BEL):2;t\\xC3\\xA9\\xFF"}},
        {"OSC ignores C0 and DEL",
         "\x1B]0;a\x01\x7F"
         "b\r\a",
         {"osc(BEL):0;ab"}},
        {"OSC ended by ESC of a new sequence", "\x1B]0;a\x1B[m", {"osc:0;a", "csi:|||m"}},
        {"OSC aborted by CAN", "\x1B]0;ti\x18tle\a", {"print:tle", "exec:07"}},
        {"OSC aborted by SUB",
         "\x1B]0;ti\x1A"
         "x",
         {"print:x"}},
        {"OSC then a second backslash is text", "\x1B]7;x\x1B\\\\", {"osc:7;x", "print:\\"}},
        {"OSC 8 link around text",
         "\x1B]8;;http://x\x1B\\link\x1B]8;;\x1B\\",
         {"osc:8;;http://x", "print:link", "osc:8;;"}},
        {"OSC 133 marks", "\x1B]133;A\a$ \x1B]133;B\a", {"osc(BEL):133;A", "print:$ ", "osc(BEL):133;B"}},

        // DCS, SOS, PM, APC
        {"DCS request ignored", "\x1BP$qm\x1B\\X", {"print:X"}},
        {"DCS sixel ignored", "\x1BPq#0;2;0;0;0#0~~-\x1B\\", {}},
        {"DCS with params and intermediates", "\x1BP1;2 |data\x1B\\X", {"print:X"}},
        {"DCS with controls in data", "\x1BPqa\nb\ac\x1B\\X", {"print:X"}},
        {"DCS with UTF-8 in header", "\x1BP\xC3q\x1B\\X", {"print:X"}},
        {"DCS with UTF-8 in data", "\x1BPq\xE2\x82\xAC\x1B\\X", {"print:X"}},
        {"DCS bad header", "\x1BP1?q:x\x1B\\X", {"print:X"}},
        {"DCS aborted by CAN", "\x1BPqab\x18X", {"print:X"}},
        {"DCS ended by a new sequence", "\x1BPqab\x1B[mX", {"csi:|||m", "print:X"}},
        {"APC ignored, BEL does not end it", "\x1B_apc\astuff\x1B\\X", {"print:X"}},
        {"PM ignored", "\x1B^pm\x1B\\X", {"print:X"}},
        {"SOS ignored", "\x1BXsos\x1B\\X", {"print:X"}},
    };
    return table;
}

// Makes the raw input readable in failure messages, with bytes outside printable ASCII as two hex
// digits.
std::string describe(const std::string& input)
{
    std::string out;
    for (unsigned char c : input) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

} // namespace

TEST(Parser, ProducesExpectedEvents)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + describe(c.input));
        EXPECT_EQ(parse(c.input), c.expected);
    }
}

// Guards against state lost between feed() calls: where input is cut must not change the events.
TEST(Parser, EverySplitGivesTheSameEvents)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + describe(c.input));
        const std::string_view in = c.input;
        // The bound is inclusive, so the first and last cuts pass an empty chunk before or after
        // the full input. ESC [m has 3 bytes and gets 4 cuts.
        for (size_t k = 0; k <= in.size(); ++k) {
            SCOPED_TRACE("split at " + std::to_string(k));
            EXPECT_EQ(parse({in.substr(0, k), in.substr(k)}), c.expected);
        }
        EXPECT_EQ(parseBytewise(in), c.expected);
    }
}

// Checks the call count directly, since the merged log would look the same if the run were broken
// up. The two non-ASCII characters must not end the run.
TEST(Parser, PrintsARunInOneCall)
{
    Recorder rec;
    vt::Parser parser(rec);
    parser.feed("plain text with caf\xC3\xA9 and \xE2\x82\xAC");
    EXPECT_EQ(rec.printCalls, 1);
    EXPECT_EQ(rec.printed, U"plain text with caf\u00E9 and \u20AC");
}

TEST(Parser, DecodesLongMixedText)
{
    // Long enough to cross the internal text chunk several times, mixing the ASCII block path with
    // multi-byte sequences at every alignment.
    const std::u32string alphabet = U"abcdefghijklmnopqrstuvwxyz0123456789 \u00E9\u0416\u20AC\u4E2D\U0001F600";
    std::u32string expected;
    std::string input;
    for (size_t i = 0; i < 20000; ++i) {
        // The alphabet has 42 characters, so i * 7 alone would reach only 6 of them. Adding i / 13
        // shifts the pick by one every 13 steps, which brings in the rest and varies the
        // neighbours.
        const char32_t c = alphabet[(i * 7 + i / 13) % alphabet.size()];
        expected += c;
        input += utf8(c);
    }
    // The first size feeds everything at once, and size 1 splits each multi-byte character. With
    // 17, the cuts drift through the text and land at varying offsets inside characters.
    for (size_t chunk : {input.size(), size_t{4096}, size_t{17}, size_t{1}}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        Recorder rec;
        vt::Parser parser(rec);
        for (size_t i = 0; i < input.size(); i += chunk)
            parser.feed(std::string_view(input).substr(i, chunk));
        EXPECT_EQ(rec.printed, expected);
        // Merged prints leave one entry; a second would mean that a control or a sequence was seen
        // in plain text.
        EXPECT_EQ(rec.events.size(), 1u);
    }
}

TEST(Parser, EveryCodePointRoundTrips)
{
    std::u32string expected;
    std::string input;
    // Takes each code point below 0x800, then every 97th to keep the test quick. As 97 is odd, the
    // low six bits still run through all 64 values. The steps miss U+10FFFF itself, which has its
    // own row in cases().
    for (char32_t c = 0x20; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 97)) {
        // Neither can round-trip: the parser drops DEL, and encoded surrogates come back as
        // U+FFFD.
        if (c == 0x7F || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        expected += c;
        input += utf8(c);
    }
    Recorder rec;
    vt::Parser parser(rec);
    parser.feed(input);
    EXPECT_EQ(rec.printed, expected);
}

// Each row stops in the middle of a sequence, and reset() has to forget it without affecting what
// comes next.
TEST(Parser, ResetDropsPartialState)
{
    struct Reset {
        const char* name;
        std::string before;
    };
    const Reset rows[] = {
        {"partial UTF-8", "\xE2\x82"}, {"partial CSI", "\x1B[1;2"}, {"partial ESC", "\x1B("},
        {"partial OSC", "\x1B]0;tit"}, {"partial DCS", "\x1BPq##"}, {"ESC after a string", "\x1B]0;t\x1B"},
    };
    for (const Reset& r : rows) {
        SCOPED_TRACE(r.name);
        Recorder rec;
        vt::Parser parser(rec);
        parser.feed(r.before);
        // reset() does not clear the recorder, so the position is noted and only later events are
        // judged. No row prints text beforehand; if one did, Recorder would merge the new text
        // into that older entry and the slice would miss it.
        const size_t before = rec.events.size();
        parser.reset();
        // Each of these bytes means something else if state survives: the backslash completes ESC
        // \, m ends a CSI, and BEL ends an OSC. From a fresh start they are two printed characters
        // and a control.
        parser.feed("\\m\a");
        const std::vector<std::string> after(rec.events.begin() + static_cast<long>(before), rec.events.end());
        EXPECT_EQ(after, (std::vector<std::string>{"print:\\m", "exec:07"}));
    }
}

// The limit is inclusive, and it counts payload bytes only, not the introducer or the terminator.
TEST(Parser, OscAtTheLimitIsDispatched)
{
    // Stores just the payload sizes, which also gives the number of dispatches.
    struct Payload : vt::ParserHandler {
        std::vector<size_t> sizes;
        void print(std::u32string_view) override {}
        void execute(uint8_t) override {}
        void escDispatch(const vt::Intermediates&, uint8_t) override {}
        void csiDispatch(char, const vt::CsiParams&, const vt::Intermediates&, uint8_t) override {}
        void oscDispatch(std::string_view p, vt::StringEnd) override { sizes.push_back(p.size()); }
    };
    const std::string payload(vt::Parser::kMaxStringBytes, 'x');
    for (const char* end : {"\a", "\x1B\\"}) {
        Payload rec;
        vt::Parser parser(rec);
        parser.feed("\x1B]");
        parser.feed(payload);
        parser.feed(end);
        // Comparing the whole vector demands exactly one dispatch at full length, so a payload
        // delivered in parts would fail too.
        EXPECT_EQ(rec.sizes, std::vector<size_t>{vt::Parser::kMaxStringBytes});
    }
}

// The payload is 2; plus kMaxStringBytes characters, two over the limit. It must vanish instead of
// arriving shortened, and the CSI, text and short OSC after it must come through as usual.
TEST(Parser, OscOverTheLimitIsDroppedWhole)
{
    const std::string input =
        "\x1B]2;" + std::string(vt::Parser::kMaxStringBytes, 'y') + "\a" + "\x1B[1mok\x1B]0;t\x1B\\";
    const std::vector<std::string> expected = {"csi:|1||m", "print:ok", "osc:0;t"};
    for (size_t chunk : {input.size(), size_t{65536}, size_t{4093}, size_t{7}}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        std::vector<std::string_view> chunks;
        for (size_t i = 0; i < input.size(); i += chunk)
            chunks.push_back(std::string_view(input).substr(i, chunk));
        EXPECT_EQ(parse(chunks), expected);
    }
    // Ended by ST rather than BEL, and split right at the limit.
    const std::string st = "\x1B]2;" + std::string(vt::Parser::kMaxStringBytes - 2, 'z');
    // The first chunk fills the payload to exactly the limit, counting 2; as two bytes, and zz
    // then takes it over. Printing only after shows that ST was still recognised and that its
    // backslash did not leak out as text.
    EXPECT_EQ(parse({st, "zz", "z\x1B\\", "after"}), std::vector<std::string>{"print:after"});
}

TEST(Parser, FuzzInputsSplitAnywhere)
{
    // The fuzzers' seed inputs and anything they once found troublesome: each must give the same
    // events however it is cut.
    const std::filesystem::path dirs[] = {
        std::filesystem::path(QUORTERM_SOURCE_DIR) / "fuzz" / "seeds" / "parser",
        std::filesystem::path(QUORTERM_FIXTURES) / "fuzz" / "parser",
    };
    // The seed directory has to exist, or the test would pass without reading a file. The second
    // directory is optional and skipped when absent.
    ASSERT_TRUE(std::filesystem::is_directory(dirs[0]));
    for (const auto& dir : dirs) {
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            // Binary mode stops newline translation from altering the bytes.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The files carry no expected events, so the uncut parse serves as the reference. This
            // finds differences between cuts, not events that are wrong in every run.
            const std::vector<std::string> whole = parse(bytes);
            const std::string_view view = bytes;
            // The cost grows with the square of the file size: 1,000 bytes mean 1,001 two-part
            // parses. Inputs added here should stay small.
            for (size_t k = 0; k <= view.size(); ++k)
                EXPECT_EQ(parse({view.substr(0, k), view.substr(k)}), whole) << "split at " << k;
            EXPECT_EQ(parseBytewise(bytes), whole);
        }
    }
}

namespace {

// Random input heavy in what the fast paths take (CSI parameters of every length, ASCII runs,
// UTF-8) and in what makes them hand over to the state machine mid-way (controls, aborts, private
// markers and intermediates in odd places, bytes >= 0x80, numbers too long to convert at once).
std::string randomStream(std::mt19937& rng, size_t bytes)
{
    // Returns 0 to n - 1, so n must be above zero. The raw generator is used with a remainder
    // because the standard fixes the output of mt19937 but not that of its distributions, so one
    // seed gives one stream everywhere.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto number = [&](std::string& s) {
        // One number in ten has 5 to 13 digits, enough to pass 65535; the others have 0 to 4,
        // where 0 leaves the parameter omitted.
        const int digits = pick(10) == 0 ? 5 + pick(9) : pick(5);
        for (int d = 0; d < digits; ++d)
            s += static_cast<char>('0' + pick(10));
    };
    const char* odd[] = {"\n",   "\b", "\x18", "\x1A", "\x1B", "\x7F",  "\xC3\xA9",
                         "\x80", "?",  ">",    " ",    "$",    "\x1B[", "<"};
    std::string s;
    // The last piece is not trimmed, so the result can run a little past the requested size.
    while (s.size() < bytes) {
        // Out of 8 picks, 3 give a CSI sequence, 2 an ASCII run, and 1 each a UTF-8 character, an
        // odd piece and a ready-made sequence.
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: {
            s += "\x1B[";
            if (pick(6) == 0)
                s += "?>=<"[pick(4)];
            // One list in twelve has 20 to 39 parameters, which reaches past the 32 that are kept;
            // the rest have 0 to 6.
            const int params = pick(12) == 0 ? 20 + pick(20) : pick(7);
            for (int i = 0; i < params; ++i) {
                if (i > 0)
                    s += pick(5) == 0 ? ':' : ';';
                if (pick(8) != 0)
                    number(s);
                // Lands between parameters, so the list is interrupted after part of it has been
                // read.
                if (pick(40) == 0)
                    s += odd[pick(static_cast<int>(std::size(odd)))];
            }
            if (pick(15) == 0)
                s += " !\"$"[pick(4)];
            s += "@ABCHJKmhlrqpu~"[pick(15)];
            break;
        }
        case 3:
        case 4:
            // The range ends at 0x7E, which keeps DEL out of these runs.
            for (int k = pick(60); k > 0; --k)
                s += static_cast<char>(0x20 + pick(0x5F));
            break;
        case 5:
            // A third each of two-byte, three-byte and four-byte characters. The ranges avoid the
            // surrogates, which utf8() would encode without complaint.
            s += utf8(static_cast<char32_t>(pick(3) == 0   ? 0x80 + pick(0x780)
                                            : pick(2) == 0 ? 0x4E00 + pick(0x5000)
                                                           : 0x1F600 + pick(0x50)));
            break;
        case 6:
            s += odd[pick(static_cast<int>(std::size(odd)))];
            break;
        default: {
            // The last two entries are cut-off UTF-8, so whatever piece follows has to end them.
            const char* other[] = {"\r\n",
                                   "\x1B]0;title\a",
                                   "\x1B]8;;x\x1B\\",
                                   "\x1BP1$qm\x1B\\",
                                   "\x1B(0",
                                   "\x1B"
                                   "7",
                                   "\xE2\x82",
                                   "\xF0\x9F\x98"};
            s += other[pick(static_cast<int>(std::size(other)))];
            break;
        }
        }
    }
    return s;
}

std::vector<std::string> parseWith(bool fast, const std::vector<std::string_view>& chunks)
{
    Recorder rec;
    vt::Parser parser(rec);
    // Set before the first feed(), so the whole input is read in one mode.
    parser.setFastPaths(fast);
    for (std::string_view c : chunks)
        parser.feed(c);
    return rec.events;
}

} // namespace

TEST(Parser, FastPathsAgreeWithTheStateMachine)
{
    // The fixed seed makes each run test the same 300 inputs, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string input = randomStream(rng, 3000);
        const std::string_view view = input;
        // The state machine on uncut input is the reference for the other three runs.
        const std::vector<std::string> expected = parseWith(false, {view});
        EXPECT_EQ(parseWith(true, {view}), expected);
        std::vector<std::string_view> chunks;
        for (size_t at = 0; at < view.size();) {
            // Chunks are 1 to 64 bytes long. The added 1 guarantees progress, and the minimum
            // keeps the last chunk inside the input.
            const size_t len = std::min(view.size() - at, size_t{1} + rng() % 64);
            chunks.push_back(view.substr(at, len));
            at += len;
        }
        EXPECT_EQ(parseWith(true, chunks), expected);
        // Helps to place a fault: if this fails as well, the cutting is to blame and not the fast
        // paths.
        EXPECT_EQ(parseWith(false, chunks), expected);
        // Stops at the first bad round and prints its input once, instead of repeating 3,000-byte
        // dumps for later rounds.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << describe(input);
            return;
        }
    }
}

TEST(Parser, LongParameterListsReadLikeShortOnes)
{
    // Parameter lists and numbers around the lengths where reading switches method.
    for (int count = 1; count <= 40; ++count) {
        for (int digits = 1; digits <= 10; ++digits) {
            std::string params;
            std::string expected;
            for (int i = 0; i < count; ++i) {
                // Repeats one digit from 1 to 9, so numbers have no leading zero and neighbours
                // differ: with 5 digits, entry 1 is 22222 and entry 6 is 77777, which is expected
                // as 65535.
                std::string n(static_cast<size_t>(digits), static_cast<char>('1' + (i % 9)));
                // Every third separator is a colon, so both kinds occur at many positions in the
                // list.
                params += (i > 0 ? (i % 3 == 0 ? ":" : ";") : "") + n;
                // All parameters are sent, but those past kMax are left out of the expected text.
                // Ten digits can overflow a 32-bit integer, hence stoll before the cap.
                if (i < vt::CsiParams::kMax)
                    expected +=
                        (i > 0 ? (i % 3 == 0 ? ":" : ";") : "") + std::to_string(std::min(std::stoll(n), 65535LL));
            }
            // The trailing text shows that reading resumes right after the final byte: a position
            // off by one would change the number of x characters.
            const std::string input = "\x1B[" + params + "m" + std::string(48, 'x');
            SCOPED_TRACE(input);
            const std::vector<std::string> want = {"csi:|" + expected + "||m", "print:" + std::string(48, 'x')};
            EXPECT_EQ(parseWith(true, {input}), want);
            EXPECT_EQ(parseWith(false, {input}), want);
        }
    }
}
