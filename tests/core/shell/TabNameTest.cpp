/*
 * Pins how TabName::clean turns an optional text into a short one-line name, or into nullopt when
 * nothing printable is left. One table covers blanks, control characters, direction controls and
 * the length limit.
 */
#include "core/shell/TabName.h"

#include <gtest/gtest.h>
#include <ostream>

// Puts quotes around the text so that blanks at its ends show up in a failure message, and an
// empty text differs from none.
inline void PrintTo(const std::optional<QString>& text, std::ostream* os)
{
    *os << (text ? '"' + text->toStdString() + '"' : std::string("none"));
}

TEST(TabName, CleanMakesOneShortPrintableLine)
{
    struct Case {
        const char* name;
        std::optional<QString> input;
        std::optional<QString> expected;
    };
    const QChar ellipsis(0x2026);
    // Control characters become blanks, but direction controls vanish without leaving one. Runs of
    // white space then shrink to one blank, and only after that is the length checked: 20 + 5 + 19
    // characters collapse to 40 and stay whole. 41 are cut to 39 plus the ellipsis. A thumb with a
    // skin tone is four UTF-16 units but counts as one character.
    const std::vector<Case> cases{
        {"none", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt},
        {"blanks only", "   ", std::nullopt},
        {"control characters only", QStringLiteral("\x01\x1b\x7f\u0085\u009f"), std::nullopt},
        {"plain", "api", QStringLiteral("api")},
        {"trimmed", "  api server  ", QStringLiteral("api server")},
        {"inner runs collapse", "api \t\n  server", QStringLiteral("api server")},
        {"escape becomes blank", QStringLiteral("red\x1b[31mtab"), QStringLiteral("red [31mtab")},
        {"C1 becomes blank", QStringLiteral("a\u009bb"), QStringLiteral("a b")},
        {"no-break space is white space", QStringLiteral("a\u00a0\u00a0b"), QStringLiteral("a b")},
        {"unicode kept", QStringLiteral("日本 ✓"), QStringLiteral("日本 ✓")},
        {"direction override goes", QStringLiteral("vim \u202Etxt.exe\u202C notes"),
         QStringLiteral("vim txt.exe notes")},
        {"isolates and marks go", QStringLiteral("\u2067a\u2069\u200Fb\u061C"), QStringLiteral("ab")},
        {"only direction controls", QStringLiteral("\u202E\u202C"), std::nullopt},
        {"40 characters kept", QString(40, u'x'), QString(40, u'x')},
        {"41 characters cut", QString(41, u'x'), QString(39, u'x') + ellipsis},
        {"cut after collapsing", QString(20, u'x') + "     " + QString(19, u'y'),
         QString(20, u'x') + u' ' + QString(19, u'y')},
        {"emoji counted as one", QString(39, u'x') + QStringLiteral("\U0001F44D\U0001F3FD"),
         QString(39, u'x') + QStringLiteral("\U0001F44D\U0001F3FD")},
        {"cut keeps whole emoji", QStringLiteral("\U0001F44D\U0001F3FD").repeated(45),
         QStringLiteral("\U0001F44D\U0001F3FD").repeated(39) + ellipsis},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TabName::clean(row.input), row.expected);
    }
}
