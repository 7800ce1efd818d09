/*
 * Checks the filter for prompt symbols in its two forms: a yes or no answer, and a clean-up that
 * drops what is forbidden, keeps at most three characters and uses a fallback if nothing is left.
 * Both work on whole visible characters, so a combining mark or a skin tone belongs to its base.
 */
#include "core/shell/PromptCharPolicy.h"

#include "ShellPrinters.h"

#include <gtest/gtest.h>
#include <vector>

TEST(PromptCharPolicy, IsSafe)
{
    struct Case {
        QString text;
        bool safe;
    };
    // One forbidden character anywhere spoils the text, as in a$b. Empty text passes because it
    // holds nothing forbidden; replacing it is the job of sanitize.
    const std::vector<Case> cases{
        {QStringLiteral("\u276F"), true}, // ❯
        {QStringLiteral("\u03BB"), true}, // λ
        {QStringLiteral(">>>"), true},
        {QStringLiteral("\U0001F44D\U0001F3FD"), true},
        {QString(), true},
        {QStringLiteral("$"), false},
        {QStringLiteral("%"), false},
        {QStringLiteral("`"), false},
        {QStringLiteral("\\"), false},
        {QStringLiteral(" "), false},
        {QStringLiteral("\t"), false},
        {QStringLiteral("\u00A0"), false}, // no-break space
        {QStringLiteral(">\n"), false},
        {QStringLiteral("a$b"), false},
        {QStringLiteral(">\u007F"), false},
        {QStringLiteral("\u001B"), false},
        {QStringLiteral(">\u009B"), false}, // C1 CSI
        {QStringLiteral("\u0085"), false},  // C1 NEL
        // A combining mark does not hide a forbidden character from zsh.
        {QStringLiteral("`\u0301"), false},
        {QStringLiteral("$\u20DD"), false},
        {QStringLiteral("\u0600$"), false}, // a prepended mark makes one character with what follows
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(PromptCharPolicy::isSafe(row.text), row.safe);
    }
}

TEST(PromptCharPolicy, Sanitize)
{
    struct Case {
        QString text;
        QString fallback;
        QString expected;
    };
    // Forbidden characters go before the cut to three: the backquote row loses the backquote with
    // its accent, then the backslash, and still yields abc, whereas cutting first would leave only
    // ab. In the emoji row the three kept characters take 4 + 2 + 2 = 8 UTF-16 units, and x is the
    // fourth character.
    const std::vector<Case> cases{
        {QStringLiteral("$ >"), QStringLiteral(">"), QStringLiteral(">")},
        {QStringLiteral("abcd"), QStringLiteral(">"), QStringLiteral("abc")},
        {QStringLiteral("%%"), QStringLiteral("\u276F"), QStringLiteral("\u276F")},
        {QString(), QStringLiteral(">"), QStringLiteral(">")},
        {QStringLiteral("\u276F\u276F\u276F\u276F"), QStringLiteral(">"), QStringLiteral("\u276F\u276F\u276F")},
        // three characters, not three UTF-16 units
        {QStringLiteral("\U0001F44D\U0001F3FD\U0001F680e\u0301x"), QStringLiteral(">"),
         QStringLiteral("\U0001F44D\U0001F3FD\U0001F680e\u0301")},
        {QStringLiteral("a`\u0301b\\c"), QStringLiteral(">"), QStringLiteral("abc")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(PromptCharPolicy::sanitize(row.text, row.fallback), row.expected);
    }
}
