/*
 * Pins how TitlePolicy::sanitize prepares a window title: it drops control and direction
 * characters, trims the ends and limits the length. The length is counted in visible characters,
 * which the second test checks with flags.
 */
#include "core/shell/TitlePolicy.h"

#include "ShellPrinters.h"
#include "core/base/Graphemes.h"

#include <gtest/gtest.h>
#include <vector>

TEST(TitlePolicy, Sanitize)
{
    struct Case {
        const char* name;
        QString title;
        QString expected;
    };
    const QString letters200(200, u'a');
    // Dropped controls leave no blank behind, so "one\ntwo" becomes "onetwo", and inner runs of
    // blanks stay as they are. Trimming has to come after dropping, or the blanks next to a
    // removed control would survive. The ellipsis comes on top of the 200 characters kept, so a
    // cut title has 201.
    const std::vector<Case> cases{
        {"escape and bell go", QStringLiteral("vim\u001B[31m\u0007 main.c"), QStringLiteral("vim[31m main.c")},
        {"C1 controls and DEL go", QStringLiteral("a\u0085b\u009Bc\u007Fd"), QStringLiteral("abcd")},
        {"line breaks go", QStringLiteral("one\ntwo\r\n"), QStringLiteral("onetwo")},
        {"outer blanks go, inner stay", QStringLiteral("  \t make  all \u3000"), QStringLiteral("make  all")},
        {"blanks revealed by dropped controls go", QStringLiteral("\u001B title \u0007"), QStringLiteral("title")},
        {"exactly 200 characters", letters200, letters200},
        {"300 letters", QString(300, u'b'), QString(200, u'b') + QChar(0x2026)},
        {"201 characters", letters200 + u'z', letters200 + QChar(0x2026)},
        {"only controls", QStringLiteral("\u001B\u0007"), QString()},
        {"direction override goes", QStringLiteral("vim \u202Etxt.exe\u202C notes"),
         QStringLiteral("vim txt.exe notes")},
        {"embeddings, isolates and marks go", QStringLiteral("\u202Ba\u202C\u2066b\u2069\u200E\u200Fc\u061C"),
         QStringLiteral("abc")},
        {"blanks revealed by dropped overrides go", QStringLiteral("\u202E title \u202C"), QStringLiteral("title")},
        {"letters of right-to-left scripts stay", QStringLiteral("\u05E9\u05DC\u05D5\u05DD vim"),
         QStringLiteral("\u05E9\u05DC\u05D5\u05DD vim")},
        {"empty", QString(), QString()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TitlePolicy::sanitize(row.title), row.expected);
    }
}

TEST(TitlePolicy, CountsCharactersNotUnits)
{
    QString flags;
    for (int i = 0; i < 250; ++i)
        flags += QStringLiteral("\U0001F1E9\U0001F1EA"); // one flag, four UTF-16 units
    // 250 flags are 1000 units. 200 flags and the ellipsis must remain, hence the count of 201
    // below.
    const QString out = TitlePolicy::sanitize(flags);
    EXPECT_EQ(Graphemes::count(out), 201);
    EXPECT_TRUE(out.endsWith(QChar(0x2026)));
    // Without its ellipsis, the result must be an unchanged beginning of the input.
    EXPECT_TRUE(flags.startsWith(out.chopped(1)));

    // 600 units would be over a limit of 200 units, so this passes uncut only if characters are
    // counted.
    const QString fewFlags = flags.left(150 * 4); // 600 units, 150 characters
    EXPECT_EQ(TitlePolicy::sanitize(fewFlags), fewFlags);
}
