/*
 * Checks that Graphemes counts and cuts text by what a reader sees as one character, although a
 * QString stores UTF-16 units and one such character may take several.
 */
#include "core/base/Graphemes.h"

#include "core/shell/ShellPrinters.h"

#include <gtest/gtest.h>

TEST(Graphemes, CountsUserPerceivedCharacters)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype count;
    };
    // The family is three emoji and two joiners, eight UTF-16 units in all, yet counts as 1.
    const std::vector<Case> cases{
        {"empty", "", 0},
        {"ASCII", "abc", 3},
        {"combining accent", QStringLiteral("e\u0301"), 1},
        {"astral emoji", QStringLiteral("\U0001F600"), 1},
        {"emoji with skin tone", QStringLiteral("\U0001F44D\U0001F3FD"), 1},
        {"family joined by ZWJ", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1},
        {"CR LF", "\r\n", 1},
        {"mixed", QStringLiteral("a\U0001F600e\u0301"), 3},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Graphemes::count(row.text), row.count);
    }
}

TEST(Graphemes, PrefixNeverSplitsACharacter)
{
    // Four characters in eight UTF-16 units: 1 + 4 + 2 + 1.
    const QString text = QStringLiteral("a\U0001F44D\U0001F3FDe\u0301z");
    EXPECT_EQ(Graphemes::prefix(text, 0), QString());
    EXPECT_EQ(Graphemes::prefix(text, 1), QStringLiteral("a"));
    EXPECT_EQ(Graphemes::prefix(text, 2), QStringLiteral("a\U0001F44D\U0001F3FD"));
    EXPECT_EQ(Graphemes::prefix(text, 3), QStringLiteral("a\U0001F44D\U0001F3FDe\u0301"));
    EXPECT_EQ(Graphemes::prefix(text, 4), text);
    // A count past the end gives the whole text.
    EXPECT_EQ(Graphemes::prefix(text, 99), text);
    EXPECT_EQ(Graphemes::prefix(QString(), 3), QString());
}
