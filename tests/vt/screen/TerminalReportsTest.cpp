#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::test::TestTerminal;

namespace {

struct ReportCase {
    const char* name;
    const char* input; // on an 80x24 screen
    const char* reply; // nullptr: no reply
};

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
    {"dec cursor position", "\x1b[4;7H\x1b[?6n", "\x1b[?4;7;1R"},
    {"unknown status request", "\x1b[99n", nullptr},
    {"terminal parameters, unsolicited", "\x1b[x", "\x1b[2;1;1;128;128;1;0x"},
    {"terminal parameters, solicited", "\x1b[1x", "\x1b[3;1;1;128;128;1;0x"},
    {"terminal parameters, bad request", "\x1b[2x", nullptr},
    {"ansi mode reset", "\x1b[4$p", "\x1b[4;2$y"},
    {"ansi mode set", "\x1b[4h\x1b[4$p", "\x1b[4;1$y"},
    {"line feed mode", "\x1b[20h\x1b[20$p", "\x1b[20;1$y"},
    {"keyboard action mode is permanently reset", "\x1b[2$p", "\x1b[2;4$y"},
    {"unknown ansi mode", "\x1b[77$p", "\x1b[77;0$y"},
    {"autowrap is set by default", "\x1b[?7$p", "\x1b[?7;1$y"},
    {"autowrap reset", "\x1b[?7l\x1b[?7$p", "\x1b[?7;2$y"},
    {"cursor visible", "\x1b[?25$p", "\x1b[?25;1$y"},
    {"alternate screen off", "\x1b[?1049$p", "\x1b[?1049;2$y"},
    {"alternate screen on", "\x1b[?1049h\x1b[?1049$p", "\x1b[?1049;1$y"},
    {"bracketed paste", "\x1b[?2004h\x1b[?2004$p", "\x1b[?2004;1$y"},
    {"mouse drag", "\x1b[?1002h\x1b[?1000$p", "\x1b[?1000;2$y"},
    {"synchronized output", "\x1b[?2026h\x1b[?2026$p", "\x1b[?2026;1$y"},
    {"132 columns is never offered", "\x1b[?3$p", "\x1b[?3;4$y"},
    {"unknown dec mode", "\x1b[?9999$p", "\x1b[?9999;0$y"},
    {"text area in characters", "\x1b[18t", "\x1b[8;24;80t"},
    {"text area in pixels", "\x1b[14t", "\x1b[4;384;640t"},
    {"cell size in pixels", "\x1b[16t", "\x1b[6;16;8t"},
    {"window moves are not done", "\x1b[3;10;10t", nullptr},
    {"clipboard is refused", "\x1b]52;c;?\a", nullptr},
};

TEST(ScreenReports, RepliesGoToTheChild)
{
    for (const ReportCase& c : kReports) {
        TestTerminal t(80, 24);
        t << c.input;
        if (c.reply) {
            ASSERT_EQ(t.replies.size(), 1u) << c.name;
            EXPECT_EQ(t.replies[0], c.reply) << c.name;
        } else {
            EXPECT_TRUE(t.replies.empty()) << c.name;
        }
    }
}

TEST(ScreenReports, PixelReportsFollowTheView)
{
    TestTerminal t(80, 24);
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
    vt::Terminal t(80, 24);
    t.write("\x1b[c\x1b[6n\x1b]4;1;?\a");
    EXPECT_EQ(t.screenText().find_first_not_of('\n'), std::string::npos);
}

} // namespace
