/*
 * Writes control sequences to a terminal and compares the strings it sends back. Two tables pair
 * an input with one expected reply or none, and expectReplies() runs them; the tests beside them
 * cover pixel sizes, the title stack, a terminal with no reply hook and queries cut in two.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>
#include <span>

using vt::test::TestTerminal;

namespace {

struct ReportCase {
    const char* name;
    const char* input; // on an 80x24 screen
    const char* reply; // nullptr: no reply
};

// Replies show the state that the whole input leaves. The star printed in column 80 leaves the
// wrap pending, and the report still says column 80, not 81. In origin mode the row counts from
// the top margin, so row 2 is reported though the margin starts at 5, and resetting the mode homes
// the cursor to 1;1. The text area in pixels is the grid times a cell 16 high and 8 wide: 24 x 16
// = 384 and 80 x 8 = 640. Setting mouse mode 1002 leaves 1000 reported as reset.
const ReportCase kReports[] = {
    {"primary device attributes", "\x1b[c", "\x1b[?62;22c"},
    {"primary device attributes with zero", "\x1b[0c", "\x1b[?62;22c"},
    {"secondary device attributes", "\x1b[>c", "\x1b[>1;10;0c"},
    {"secondary device attributes with zero", "\x1b[>0c", "\x1b[>1;10;0c"},
    {"device attributes with a bad parameter", "\x1b[5c", nullptr},
    {"status report", "\x1b[5n", "\x1b[0n"},
    {"cursor position", "\x1b[3;5H\x1b[6n", "\x1b[3;5R"},
    {"cursor position at a pending wrap", "\x1b[80G*\x1b[6n", "\x1b[1;80R"},
    {"cursor position in origin mode", "\x1b[5;10r\x1b[?6h\x1b[2;3H\x1b[6n", "\x1b[2;3R"},
    {"cursor position after origin mode", "\x1b[5;10r\x1b[?6h\x1b[2;3H\x1b[?6l\x1b[6n", "\x1b[1;1R"},
    // No page: DA reports a VT220, which has none (xterm adds one only at the VT400 level and above).
    {"dec cursor position without a page, as the VT220 that DA reports", "\x1b[4;7H\x1b[?6n", "\x1b[?4;7R"},
    {"dec cursor position in origin mode", "\x1b[5;10r\x1b[?6h\x1b[2;3H\x1b[?6n", "\x1b[?2;3R"},
    {"key modifier query: modifyKeyboard", "\x1b[?0m", "\x1b[>0;0m"},
    {"key modifier query: modifyCursorKeys", "\x1b[?1m", "\x1b[>1;2m"},
    {"key modifier query: modifyFunctionKeys", "\x1b[?2m", "\x1b[>2;2m"},
    {"key modifier query: modifyOtherKeys", "\x1b[?4m", "\x1b[>4;0m"},
    {"key modifier query of no resource", "\x1b[?9m", nullptr},
    {"key modifier query without a resource", "\x1b[?m", nullptr},
    {"unknown status request", "\x1b[99n", nullptr},
    {"terminal parameters, unsolicited", "\x1b[x", "\x1b[2;1;1;128;128;1;0x"},
    {"terminal parameters, solicited", "\x1b[1x", "\x1b[3;1;1;128;128;1;0x"},
    {"terminal parameters, bad request", "\x1b[2x", nullptr},
    {"ansi mode reset", "\x1b[4$p", "\x1b[4;2$y"},
    {"ansi mode set", "\x1b[4h\x1b[4$p", "\x1b[4;1$y"},
    {"line feed mode", "\x1b[20h\x1b[20$p", "\x1b[20;1$y"},
    {"keyboard action mode is reset, as xterm answers", "\x1b[2$p", "\x1b[2;2$y"},
    {"unknown ansi mode", "\x1b[77$p", "\x1b[77;0$y"},
    {"autowrap is set by default", "\x1b[?7$p", "\x1b[?7;1$y"},
    {"autowrap reset", "\x1b[?7l\x1b[?7$p", "\x1b[?7;2$y"},
    {"cursor visible", "\x1b[?25$p", "\x1b[?25;1$y"},
    {"alternate screen off", "\x1b[?1049$p", "\x1b[?1049;2$y"},
    {"alternate screen on", "\x1b[?1049h\x1b[?1049$p", "\x1b[?1049;1$y"},
    {"bracketed paste", "\x1b[?2004h\x1b[?2004$p", "\x1b[?2004;1$y"},
    {"mouse drag", "\x1b[?1002h\x1b[?1000$p", "\x1b[?1000;2$y"},
    {"urxvt mouse reports", "\x1b[?1015h\x1b[?1015$p", "\x1b[?1015;1$y"},
    {"synchronized output", "\x1b[?2026h\x1b[?2026$p", "\x1b[?2026;1$y"},
    {"132 columns is reset, as xterm answers", "\x1b[?3$p", "\x1b[?3;2$y"},
    {"unknown dec mode", "\x1b[?9999$p", "\x1b[?9999;0$y"},
    {"text area in characters", "\x1b[18t", "\x1b[8;24;80t"},
    {"text area in pixels", "\x1b[14t", "\x1b[4;384;640t"},
    {"cell size in pixels", "\x1b[16t", "\x1b[6;16;8t"},
    {"window moves are not done", "\x1b[3;10;10t", nullptr},
    {"clipboard is refused", "\x1b]52;c;?\a", nullptr},
};

void expectReplies(std::span<const ReportCase> cases)
{
    for (const ReportCase& c : cases) {
        // Each case gets its own terminal, so modes, margins and titles set by one don't reach the
        // next.
        TestTerminal t(80, 24);
        t << c.input;
        if (c.reply) {
            // The size has to be right before replies[0] is read. As an ASSERT it ends this
            // function, so the cases after a wrong count aren't run.
            ASSERT_EQ(t.replies.size(), 1u) << c.name;
            EXPECT_EQ(t.replies[0], c.reply) << c.name;
        } else {
            // A null reply means silence: unknown, malformed or refused requests in the tables
            // must not draw even an empty answer.
            EXPECT_TRUE(t.replies.empty()) << c.name;
        }
    }
}

TEST(ScreenReports, RepliesGoToTheChild)
{
    expectReplies(kReports);
}

// The answers of the queries programs send, in xterm's words (xterm 379 gave the same, but for its name,
// its VT420 level and the defaults it differs in: its steady cursor, its TN "xterm").
const ReportCase kQueries[] = {
    {"tertiary device attributes", "\x1b[=c", "\x1bP!|00000000\x1b\\"},
    {"version", "\x1b[>q", "\x1bP>|QuorTerm(" QUORTERM_TEST_VERSION ")\x1b\\"},
    {"version with zero", "\x1b[>0q", "\x1bP>|QuorTerm(" QUORTERM_TEST_VERSION ")\x1b\\"},
    {"status string: plain rendition", "\x1bP$qm\x1b\\", "\x1bP1$r0m\x1b\\"},
    {"status string: rendition", "\x1b[1;4;31;48;5;100;38;2;1;2;3m\x1bP$qm\x1b\\",
     "\x1bP1$r0;1;4;38:2::1:2:3;48:5:100m\x1b\\"},
    {"status string: attributes in xterm's order", "\x1b[2;3;5;7;8;9;21m\x1bP$qm\x1b\\",
     "\x1bP1$r0;5;7;8;2;3;9;21m\x1b\\"},
    {"status string: bright colours", "\x1b[91;104m\x1bP$qm\x1b\\", "\x1bP1$r0;91;104m\x1b\\"},
    {"status string: underline style and colour", "\x1b[4:3;58:2::1:2:3m\x1bP$qm\x1b\\",
     "\x1bP1$r0;4:3;58:2::1:2:3m\x1b\\"},
    {"status string: margins", "\x1bP$qr\x1b\\", "\x1bP1$r1;24r\x1b\\"},
    {"status string: set margins", "\x1b[3;10r\x1bP$qr\x1b\\", "\x1bP1$r3;10r\x1b\\"},
    {"status string: left and right margins", "\x1bP$qs\x1b\\", "\x1bP1$r1;80s\x1b\\"},
    {"status string: cursor style", "\x1b[5 q\x1bP$q q\x1b\\", "\x1bP1$r5 q\x1b\\"},
    {"status string: steady underline", "\x1b[4 q\x1bP$q q\x1b\\", "\x1bP1$r4 q\x1b\\"},
    {"status string: protection", "\x1bP$q\"q\x1b\\", "\x1bP1$r0\"q\x1b\\"},
    {"status string: protected", "\x1b[1\"q\x1bP$q\"q\x1b\\", "\x1bP1$r1\"q\x1b\\"},
    {"status string: conformance level", "\x1bP$q\"p\x1b\\", "\x1bP1$r62;1\"p\x1b\\"},
    {"status string: lines per page", "\x1bP$qt\x1b\\", "\x1bP1$r24t\x1b\\"},
    {"status string: lines per screen", "\x1bP$q*|\x1b\\", "\x1bP1$r24*|\x1b\\"},
    {"status string: unknown", "\x1bP$qzz\x1b\\", "\x1bP0$r\x1b\\"},
    {"status string: a BEL inside is passed over", "\x1bP$qm\a\x1b\\", "\x1bP1$r0m\x1b\\"},
    {"status string with parameters is no query", "\x1bP1$qm\x1b\\", nullptr},
    {"status string cut by CAN", "\x1bP$qm\x18", nullptr},
    {"termcap: name", "\x1bP+q544e\x1b\\", "\x1bP1+r544e=787465726D2D323536636F6C6F72\x1b\\"},
    {"termcap: colours", "\x1bP+q436f\x1b\\", "\x1bP1+r436f=323536\x1b\\"},
    {"termcap: direct colour bits", "\x1bP+q524742\x1b\\", "\x1bP1+r524742=38\x1b\\"},
    {"termcap: upper-case hex is echoed", "\x1bP+q544E\x1b\\", "\x1bP1+r544E=787465726D2D323536636F6C6F72\x1b\\"},
    {"termcap: two at once", "\x1bP+q544e;436f\x1b\\", "\x1bP1+r544e=787465726D2D323536636F6C6F72;436f=323536\x1b\\"},
    {"termcap: an unknown one ends the answer", "\x1bP+q436f;7a7a;544e\x1b\\", "\x1bP1+r436f=323536;\x1b\\"},
    {"termcap: unknown", "\x1bP+q7a7a\x1b\\", "\x1bP0+r\x1b\\"},
    {"termcap: not hex", "\x1bP+q544\x1b\\", "\x1bP0+r\x1b\\"},
    {"termcap: up arrow", "\x1bP+q6b63757531\x1b\\", "\x1bP1+r6b63757531=1B5B41\x1b\\"},
    {"termcap: up arrow, application keys", "\x1b[?1h\x1bP+q6b63757531\x1b\\", "\x1bP1+r6b63757531=1B4F41\x1b\\"},
    {"termcap: F1", "\x1bP+q6b6631\x1b\\", "\x1bP1+r6b6631=1B4F50\x1b\\"},
    {"termcap: backspace", "\x1bP+q6b6273\x1b\\", "\x1bP1+r6b6273=7F\x1b\\"},
    {"termcap: shifted delete", "\x1bP+q6b4443\x1b\\", "\x1bP1+r6b4443=1B5B333B327E\x1b\\"},
    {"termcap: ctrl+up", "\x1bP+q6b555035\x1b\\", "\x1bP1+r6b555035=1B5B313B3541\x1b\\"},
    {"termcap: back tab", "\x1bP+q6b636274\x1b\\", "\x1bP1+r6b636274=1B5B5A\x1b\\"},
    {"termcap: keypad home", "\x1bP+q6b6131\x1b\\", "\x1bP1+r6b6131=1B5B48\x1b\\"},
    {"termcap: shift+F1 is kf13", "\x1bP+q6b663133\x1b\\", "\x1bP1+r6b663133=1B5B313B3250\x1b\\"},
    {"termcap: carriage return is no key", "\x1bP+q6372\x1b\\", "\x1bP0+r\x1b\\"},
    {"dec mode xterm keeps set", "\x1b[?1034$p", "\x1b[?1034;1$y"},
    {"dec mode xterm keeps reset", "\x1b[?1001$p", "\x1b[?1001;2$y"},
    {"dec mode permanently reset", "\x1b[?8$p", "\x1b[?8;4$y"},
    {"dec mode permanently set", "\x1b[?14$p", "\x1b[?14;3$y"},
    {"ansi mode permanently reset", "\x1b[1$p", "\x1b[1;4$y"},
    {"send/receive mode is set", "\x1b[12$p", "\x1b[12;1$y"},
    {"application keypad", "\x1b=\x1b[?66$p", "\x1b[?66;1$y"},
    {"ansi mode xterm does not know", "\x1b[30$p", "\x1b[30;0$y"},
};

// In a status string reply, 1 before $r means the request was understood and 0 that it wasn't. The
// rendition is rebuilt, not echoed: 1;4;31;48;5;100;38;2;1;2;3 comes back as
// 0;1;4;38:2::1:2:3;48:5:100, because the direct colour replaced 31, foreground precedes
// background and colours use colons. Termcap names and values travel as pairs of hex digits, so
// the three digits 544 aren't a name. In 436f;7a7a;544e the second name is unknown, so the answer
// stops after the first one and its semicolon.
TEST(ScreenReports, QueriesAreAnsweredAsXtermAnswers)
{
    expectReplies(kQueries);
}

TEST(ScreenReports, PixelReportsFollowTheView)
{
    TestTerminal t(80, 24);
    // The reports must use these sizes in place of the defaults. Height comes first: 24 x 20 =
    // 480, then 80 x 10 = 800.
    t.term.cellPixelWidth = 10;
    t.term.cellPixelHeight = 20;
    t << "\x1b[14t\x1b[16t";
    ASSERT_EQ(t.replies.size(), 2u);
    EXPECT_EQ(t.replies[0], "\x1b[4;480;800t");
    EXPECT_EQ(t.replies[1], "\x1b[6;20;10t");
}

TEST(ScreenReports, TitleStackPushesAndPops)
{
    TestTerminal t(80, 24);
    // The stack holds one, then two, while three is the current title. The pops bring them back in
    // reverse order, and a second parameter of 0 acts the same as leaving it out.
    t << "\x1b]2;one\a\x1b[22;0t\x1b]2;two\a\x1b[22t\x1b]2;three\a";
    t << "\x1b[23t";
    EXPECT_EQ(t.term.title(), "two");
    t << "\x1b[23;0t";
    EXPECT_EQ(t.term.title(), "one");
    t << "\x1b[23t";
    EXPECT_EQ(t.term.title(), "one") << "popping an empty stack changes nothing";
    EXPECT_EQ(t.titles.back(), "one");
}

TEST(ScreenReports, NoReplyWithoutAHook)
{
    // This terminal has no reply hook set, unlike TestTerminal, which collects replies. The three
    // queries must still be consumed: the screen text holds nothing but line feeds, so neither a
    // query nor its answer was printed.
    vt::Terminal t(80, 24);
    t.write("\x1b[c\x1b[6n\x1b]4;1;?\a");
    EXPECT_EQ(t.screenText().find_first_not_of('\n'), std::string::npos);
}

} // namespace

TEST(ScreenReports, AQueryCutAcrossReadsIsAnsweredOnce)
{
    // Two queries stand back to back, so the second also shows that the first one left the parser
    // ready for more.
    const std::string query = "\x1bP$q\"p\x1b\\\x1bP+q436f\x1b\\";
    // The cut runs from 1 to size - 1, which keeps both parts non-empty and also falls between the
    // ESC and the backslash that end a string. Comparing the whole vector rules out a reply sent
    // twice, one lost or a changed order.
    for (size_t cut = 1; cut < query.size(); ++cut) {
        TestTerminal t(80, 24);
        t << query.substr(0, cut);
        t << query.substr(cut);
        EXPECT_EQ(t.replies, (std::vector<std::string>{"\x1bP1$r62;1\"p\x1b\\", "\x1bP1+r436f=323536\x1b\\"}))
            << "cut at " << cut;
    }
}
