// The terminal's answers that a program left unread reach the line editor mixed with what the user
// types. The integration knows them by their shape and drops them; what was typed runs as typed.
#include "ZshSession.h"

#include <QByteArray>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using zshtest::ZshSession;

namespace {

std::string times(int n, const std::string& s)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The command line the shell reported for its last command (its first 200 bytes).
std::string lastCommandLine(const ZshSession& zsh)
{
    std::string line;
    for (const zshtest::Report& r : zsh.reports())
        if (r.code == 1337 && r.payload.starts_with("CurrentCommand="))
            line = QByteArray::fromBase64(QByteArray::fromStdString(r.payload.substr(15))).toStdString();
    return line.size() > 200 ? line.substr(0, 200) + "…" : line;
}

} // namespace

TEST(ZshAnswers, AnswersAtThePromptAreDroppedAndTypingStays)
{
    const std::string line = "print -r -- typed-$((6*7))";
    const std::string left = "\x1b[D";
    struct Case {
        const char* name;
        std::string keys; // reach the shell at once, then Return
        bool vi = false;
    };
    const Case cases[] = {
        {"device attributes", "\x1b[?62;22c" + line},
        {"secondary device attributes", "\x1b[>1;10;0c" + line},
        {"cursor position", "\x1b[24;80R\x1b[1;2R" + line},
        {"cursor position, DEC form", "\x1b[?24;80R" + line},
        {"cursor position, DEC form with a page", "\x1b[?24;80;1R" + line},
        {"status", "\x1b[0n" + line},
        {"terminal parameters", "\x1b[2;1;1;128;128;1;0x" + line},
        {"mode reports", "\x1b[?2004;1$y\x1b[4;2$y" + line},
        {"window reports", "\x1b[8;24;80t\x1b[4;384;640t\x1b[6;16;8t" + line},
        {"colour reports, ST and BEL", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\\x1b]4;1;rgb:cdcd/0000/0000\x07" + line},
        {"setting, capability, version and unit reports",
         "\x1bP1$r2 q\x1b\\\x1bP0$r\x1b\\\x1bP1+r436F=323536\x1b\\\x1bP0+r\x1b\\\x1bP>|QuorTerm(0.1.0)\x1b\\"
         "\x1bP!|00000000\x1b\\" +
             line},
        {"a thousand answers", times(1000, "\x1b[?62;22c") + line},
        {"between typed words", "print -r -- \x1b[12;40Rtyped-\x1b[?62;22c$((6*7))\x1b]11;rgb:0000/0000/0000\x1b\\"},
        {"in vi insert mode", "\x1b[?62;22c\x1b[24;80R" + line + "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", true},
        // Keys that begin like answers, and a paste, are still what the user meant.
        {"arrows", "print -r -- yped-$((6*7))" + times(13, left) + "t"},
        {"Delete", "print -r -- typedX-$((6*7))" + times(10, left) + "\x1b[3~"},
        {"Delete in vi insert mode", "print -r -- typedX-$((6*7))" + times(10, left) + "\x1b[3~", true},
        {"a paste", "print -r -- \x1b[200~typed-$((6*7))\x1b[201~"},
    };
    for (const Case& c : cases) {
        ZshSession zsh;
        if (c.vi)
            zsh.writeUserFile(".zshrc", "bindkey -v\n");
        ASSERT_TRUE(zsh.start()) << c.name;
        ASSERT_TRUE(zsh.waitForPrompts(1)) << c.name << ": " << zsh.screenText();
        ASSERT_TRUE(zsh.run(c.keys)) << c.name << ": " << zsh.screenText();
        EXPECT_EQ(lastCommandLine(zsh), line) << c.name;
        EXPECT_NE(zsh.bufferText().find("\ntyped-42"), std::string::npos) << c.name << ": " << zsh.screenText();
    }
}

// A program that asks where the cursor is in the DEC form gets the answer of the VT220 that the device
// attributes report: row and column, no page.
TEST(ZshAnswers, TheDecCursorPositionAnswersAsTheReportedTerminal)
{
    ZshSession zsh;
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
    ASSERT_TRUE(zsh.run("stty -echo; printf '\\e[c\\e[?6n'; IFS= read -rs -t 10 -d c da; IFS= read -rs -t 10 -d R r; "
                        "stty echo; print -r -- \"da=${da#?}c xcpr=${r#?}R\""))
        << zsh.screenText();
    const std::string screen = zsh.screenText();
    const size_t at = screen.find("da=[?62;");
    ASSERT_NE(at, std::string::npos) << screen;
    const std::string line = screen.substr(at, screen.find('\n', at) - at);
    EXPECT_NE(line.find(" xcpr=[?"), std::string::npos) << line;
    // "[?<row>;<column>R": two numbers, not the page a VT400 would add.
    const std::string answer = line.substr(line.find("xcpr=[?") + 7);
    EXPECT_EQ(std::count(answer.begin(), answer.end(), ';'), 1) << line;
    EXPECT_TRUE(answer.ends_with(";1R")) << line; // the cursor was at the line's start
}
