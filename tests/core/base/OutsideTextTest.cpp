/*
 * Compares what OutsideText makes of text from peers with the exact result wanted. The functions
 * differ in how much they take away: withoutEscapes() removes escape sequences alone, clean() also
 * folds breaks and tabs into spaces and drops other controls and bidi marks, and cleanLines() does
 * so line by line. forButton() prepares a label, and isControl() sorts single code points.
 */
#include "core/base/OutsideText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(OutsideText, CleansWhatAPeerSends)
{
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: \x07b would
    // be the one character 0x7b, not BEL and then b. In the row with "line", two tabs and a space
    // come out as two spaces, and the breaks at both ends add nothing to the spaces already there.
    const Case cases[] = {
        {u"", u""},
        {u"plain text, ünïcödé 漢字 🙂", u"plain text, ünïcödé 漢字 🙂"},
        // escape sequences go whole, in both forms, finished or not
        {u"\x1b[31mred\x1b[0m", u"red"},
        {u"\x1b[?25l\x1b[38;2;1;2;3mx", u"x"},
        {u"a\x1b]0;title\x07"
         u"b",
         u"ab"},
        {u"a\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\b", u"alinkb"},
        {u"a\x1bP1$r0m\x1b\\b", u"ab"},
        {u"a\x1b_apc\x1b\\b\x1b^pm\x1b\\c\x1bXsos\x1b\\d", u"abcd"},
        {u"a\x1b(Bb\x1b"
         u"7c\x1b=d",
         u"abcd"},
        {u"a\u009b31mb\u009d0;t\u009cc", u"abc"},
        {u"a\x1b]0;never ends", u"a"},
        {u"a\x1b", u"a"},
        // controls: breaks and tabs become one space, the rest go
        {u"a\tb\nc\r\nd\re", u"a b c d e"},
        {u"title\u2028artist\u2029album", u"title artist album"},
        {u"\r\n line\t\t end \r\n", u" line  end "},
        {u"a\x07\x08\x7f\u0085b", u"a b"},
        {u"a\u0080\u0081\u0099b", u"ab"},
        {u"a\u009fapc to the end", u"a"},
        // bidi controls go, so the text reads as it was written
        {u"#fake\u202Edrow", u"#fakedrow"},
        {u"Invoice \u202Eexe.pdf\u202C ready", u"Invoice exe.pdf ready"},
        {u"\u2066a\u2067b\u2068c\u2069\u202A\u202B\u202D\u200E\u200F\u061Cd", u"abcd"},
        // joiners build emoji and scripts: they stay
        {u"👨\u200D👩\u200D👧", u"👨\u200D👩\u200D👧"},
        {u"<img src=x>&amp;", u"<img src=x>&amp;"},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(OutsideText::clean(in), QString::fromUtf16(c.out)) << in.toStdString();
    }
}

// A chat answer keeps its lines, each cleaned as one text.
TEST(OutsideText, TextOfSeveralLinesKeepsItsLines)
{
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // An unfinished sequence takes only the rest of its own line, so "b" survives in the fourth
    // row. CR LF comes out as a plain line feed, and empty lines and the final break stay.
    const Case cases[] = {
        {u"", u""},
        {u"one\ntwo\r\n\nthree\n", u"one\ntwo\n\nthree\n"},
        {u"$ ls\n\tfile\x1b[31m red\x1b[0m\n", u"$ ls\n file red\n"},
        {u"a\x1b]0;title never ends\nb", u"a\nb"},
        {u"Invoice \u202Eexe.pdf\u202C\nready", u"Invoice exe.pdf\nready"},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(OutsideText::cleanLines(in), QString::fromUtf16(c.out)) << in.toStdString();
    }
}

// For a reader with rules of its own for the rest: only the sequences go.
TEST(OutsideText, EscapesAloneCanGo)
{
    // The tab, \x03, the bidi override and the line feed must all pass through untouched.
    EXPECT_EQ(OutsideText::withoutEscapes(u"\x1b[31mred\x1b[0m\t\x03"
                                          u"4,1x\u202E\n"),
              QString::fromUtf16(u"red\t\x03"
                                 u"4,1x\u202E\n"));
    EXPECT_EQ(OutsideText::withoutEscapes(u"a\u009b1mb\u0085c\x1b]8;;x\x07"), QString::fromUtf16(u"a\u009b1mb\u0085c"));
}

TEST(OutsideText, ButtonTextsShowTheirAmpersands)
{
    // A button takes a single ampersand as the mark of its shortcut key, so each one is doubled:
    // two in the text become four.
    EXPECT_EQ(OutsideText::forButton(u"&chan"), QStringLiteral("&&chan"));
    EXPECT_EQ(OutsideText::forButton(u"#a&&b\x1b[1m"), QStringLiteral("#a&&&&b"));
}

TEST(OutsideText, TheControlClassCoversFormatCharacters)
{
    // The joiner U+200D counts as a control here although clean() keeps it, so the two do not
    // follow the same rule.
    for (const char32_t c : {U'\0', U'\x1b', U'\x7f', U'\u0085', U'\u200B', U'\u200D', U'\u202E', U'\u2066', U'\uFEFF',
                             U'\u00AD', U'\U000E0001'})
        EXPECT_TRUE(OutsideText::isControl(c)) << unsigned(c);
    // The no-break space and a letter of a right-to-left script are ordinary text.
    for (const char32_t c : {U' ', U'a', U'\u00A0', U'\u05D0', U'\U0001F642'})
        EXPECT_FALSE(OutsideText::isControl(c)) << unsigned(c);
}
