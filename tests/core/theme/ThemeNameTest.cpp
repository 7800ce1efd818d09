// How a theme's name is shown: one line, in the order it was written, never empty.
#include "core/theme/ThemeName.h"

#include "core/theme/CyberTheme.h"

#include <gtest/gtest.h>
#include <vector>

// Line breaks and tabs turn into blanks, runs of blanks become one, and characters that steer the
// terminal or the writing direction are dropped. If nothing is left, the theme's id is shown.
TEST(ThemeName, ShownKeepsOneLineInWrittenOrder)
{
    struct Case {
        const char* what;
        QString name;
        QString shown;
    };
    // Escape sequences go as a whole: in the second case "[31m" disappears together with its
    // escape character, and the line break becomes the blank before "X". The single-character form
    // U+009B is treated alike. Letters that run right to left are ordinary text and stay.
    const std::vector<Case> cases{
        {"plain", QStringLiteral("Green Rain"), QStringLiteral("Green Rain")},
        {"line break, escape and override", QStringLiteral("Evil\n\u001B[31mX \u202EEMAN"),
         QStringLiteral("Evil X EMAN")},
        {"isolates and marks", QStringLiteral("\u2067Neon\u2069 \u200FTokyo\u061C"), QStringLiteral("Neon Tokyo")},
        {"C1 controls", QStringLiteral("Neon\u009B31m\u0085Tokyo"), QStringLiteral("Neon Tokyo")},
        {"tabs", QStringLiteral("Neon\t\tTokyo"), QStringLiteral("Neon Tokyo")},
        {"right-to-left letters stay", QStringLiteral("\u05E9\u05DC\u05D5\u05DD"),
         QStringLiteral("\u05E9\u05DC\u05D5\u05DD")},
        {"blanks left at the ends", QStringLiteral("\u202E Neon \u202C"), QStringLiteral("Neon")},
        {"nothing printable", QStringLiteral("\n\r\n\u001B[0m\u202E"), QStringLiteral("evil-theme")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CyberTheme theme;
        // Serves as the expected text in the last case, where the name has nothing to show.
        theme.id = QStringLiteral("evil-theme");
        theme.name = c.name;
        EXPECT_EQ(ThemeName::shown(theme), c.shown);
        EXPECT_EQ(theme.name, c.name); // kept as the file has it
    }
}
