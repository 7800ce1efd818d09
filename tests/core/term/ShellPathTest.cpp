/*
 * Checks how the PATH of a new shell is chosen. One function takes the value out of the text of
 * login.defs, and another tries the program's own PATH first, then that file, then a built-in
 * default. Both tests push a table of cases through these static functions and print the case name
 * when one fails. The first works on strings alone, while the second needs a real file, as the
 * chooser is given a file path and not a text.
 */
#include "core/term/ShellPath.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ShellPath, LoginDefsGivesThePathForRootOrEveryoneElse)
{
    // Root reads ENV_SUPATH and everyone else ENV_PATH. The value starts after "PATH=", which is
    // not part of the result.
    const QString debian = QStringLiteral("# comment\nENV_SUPATH\tPATH=/usr/local/sbin:/usr/sbin:/sbin\n"
                                          "ENV_PATH\tPATH=/usr/local/bin:/usr/bin:/usr/games\n");
    struct Case {
        const char* name;
        QString text;
        bool root;
        std::optional<QString> path;
    };
    // An absent optional means no usable value, so "ENV_PATH PATH=" with nothing behind it gives
    // the same answer as no line at all. A missing line for root does not fall back to ENV_PATH.
    // With /a and then /b under one key the answer is /b.
    const Case cases[] = {
        {"Debian's lines, a user", debian, false, QStringLiteral("/usr/local/bin:/usr/bin:/usr/games")},
        {"Debian's lines, root", debian, true, QStringLiteral("/usr/local/sbin:/usr/sbin:/sbin")},
        {"a bare list, blanks around", QStringLiteral("  ENV_PATH   /bin:/usr/bin  \n"), false,
         QStringLiteral("/bin:/usr/bin")},
        {"commented out", QStringLiteral("#ENV_PATH PATH=/x\n"), false, std::nullopt},
        {"root's line missing", QStringLiteral("ENV_PATH PATH=/x\n"), true, std::nullopt},
        {"an empty value", QStringLiteral("ENV_PATH PATH=\n"), false, std::nullopt},
        {"a longer key is another key", QStringLiteral("ENV_PATHS PATH=/x\n"), false, std::nullopt},
        {"the last line wins", QStringLiteral("ENV_PATH PATH=/a\nENV_PATH PATH=/b\n"), false, QStringLiteral("/b")},
        {"nothing", QString(), false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellPath::fromLoginDefs(c.text, c.root), c.path) << c.name;
}

TEST(ShellPath, TheProgramsOwnPathElseLoginDefsElseDebiansDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString defs = dir.filePath(QStringLiteral("login.defs"));
    QFile file(defs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ENV_SUPATH\tPATH=/root/bin:/usr/sbin\nENV_PATH\tPATH=/usr/bin:/usr/games\n");
    // Closing flushes the buffered bytes, so the chooser finds the full text when it opens the
    // file by path.
    file.close();
    // Never created, so reading it fails and the built-in defaults get their turn.
    const QString missing = dir.filePath(QStringLiteral("missing"));

    struct Case {
        const char* name;
        std::optional<QString> own;
        bool root;
        QString loginDefs;
        QString path;
    };
    // QString() makes an optional that is set but holds an empty text, which is a different input
    // from std::nullopt. Both must lead on to login.defs. The program's own path wins for root as
    // well, even though the file has a line for root.
    const Case cases[] = {
        {"the program's own", QStringLiteral("/opt/x:/usr/bin"), false, defs, QStringLiteral("/opt/x:/usr/bin")},
        {"the program's own, for root too", QStringLiteral("/opt/x"), true, defs, QStringLiteral("/opt/x")},
        {"none: login.defs", std::nullopt, false, defs, QStringLiteral("/usr/bin:/usr/games")},
        {"none, root: login.defs", std::nullopt, true, defs, QStringLiteral("/root/bin:/usr/sbin")},
        {"an empty one counts as none", QString(), false, defs, QStringLiteral("/usr/bin:/usr/games")},
        {"no login.defs", std::nullopt, false, missing, ShellPath::debianUserPath},
        {"no login.defs, root", std::nullopt, true, missing, ShellPath::debianRootPath},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellPath::value(c.own, c.root, c.loginDefs), c.path) << c.name;
    EXPECT_EQ(ShellPath::entry(QStringLiteral("/a:/b")), QStringLiteral("PATH=/a:/b"));
}
