/*
 * Checks the decisions a terminal pane makes around its shell: when to start it, what to log while
 * waiting, which program, directory and environment to use, what to print when it exits and which
 * text to hand on as context. The rules get their inputs as arguments, so no terminal is needed
 * here. The directory rule looks at real files, hence the temporary folder.
 */
#include "core/term/TerminalPaneRules.h"

#include "core/shell/LocalCwd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Rules = TerminalPaneRules;

TEST(TerminalPaneRules, LaunchWaitsForAWindowWiderThan100OrTheLastCheck)
{
    struct Case {
        bool inWindow;
        double width;
        int tries;
        bool launch;
    };
    // The width must exceed 100: at exactly 100 the pane keeps waiting. Try 40 without a window
    // still waits, and try 41 starts the shell whatever the window and width are.
    const Case cases[] = {
        {true, 100.5, 0, true}, {true, 100, 0, false}, {false, 800, 0, false}, {true, 400, 7, true},
        {false, 0, 40, false},  {false, 0, 41, true},  {true, 100, 41, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inWindow << " " << c.width << " " << c.tries);
        EXPECT_EQ(Rules::shouldLaunch(c.inWindow, c.width, c.tries), c.launch);
    }
}

TEST(TerminalPaneRules, WaitLinesEveryTenthCheckWithTheWidthAsWritten)
{
    // Multiples of ten, 0 included, give a line and other counts give none. A whole width keeps
    // one decimal, so 400 is written as 400.0.
    EXPECT_EQ(Rules::waitLogLine(0, false, 400), "QuorTerm term wait tries=0 window=false w=400.0");
    EXPECT_EQ(Rules::waitLogLine(30, true, 100.5), "QuorTerm term wait tries=30 window=true w=100.5");
    for (const int tries : {1, 9, 11, 39, 41})
        EXPECT_EQ(Rules::waitLogLine(tries, true, 1), std::nullopt) << tries;
    EXPECT_EQ(Rules::startLogLine(812), "QuorTerm starting shell w=812.0");
    EXPECT_EQ(Rules::pointText(0), "0.0");
}

TEST(TerminalPaneRules, ExitBannerIsOneRedLineWithTheCode)
{
    // The leading line break keeps the banner off a half-written line. Code 91 switches to bright
    // red and 0 resets it, so the restart hint is printed in the normal colour.
    EXPECT_EQ(Rules::exitBanner(0), QByteArray("\r\n\x1b[91m[Process exited (0)]\x1b[0m Press Return to restart\r\n"));
    EXPECT_EQ(Rules::exitBanner(130),
              QByteArray("\r\n\x1b[91m[Process exited (130)]\x1b[0m Press Return to restart\r\n"));
    // A missing exit code shows as a question mark, so it cannot be mistaken for a clean 0.
    EXPECT_EQ(Rules::exitBanner(std::nullopt),
              QByteArray("\r\n\x1b[91m[Process exited (?)]\x1b[0m Press Return to restart\r\n"));
}

TEST(TerminalPaneRules, ShellAndDirectoryFallBackToSafeDefaults)
{
    EXPECT_EQ(Rules::shellPath(QStringLiteral("/usr/bin/fish")), "/usr/bin/fish");
    EXPECT_EQ(Rules::shellPath(std::nullopt), "/bin/zsh");
    EXPECT_EQ(Rules::shellPath(QString()), "/bin/zsh");
    // A dash in front of argv[0] is how a Unix shell learns that it is a login shell; only the
    // file name follows it, not the path.
    EXPECT_EQ(Rules::loginArgv0("/bin/zsh"), "-zsh");
    EXPECT_EQ(Rules::loginArgv0("/usr/local/bin/fish"), "-fish");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("file");
    // The temporary QFile closes at the end of this statement, leaving an empty file that exists
    // but is no directory.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(Rules::workingDirectory(dir.path(), "/home/x"), dir.path());
    EXPECT_EQ(Rules::workingDirectory(file, "/home/x"), "/home/x");
    EXPECT_EQ(Rules::workingDirectory(dir.filePath("gone"), "/home/x"), "/home/x");
    EXPECT_EQ(Rules::workingDirectory(QString(), "/home/x"), "/home/x");
}

TEST(TerminalPaneRules, TheProgramIsTheCommandsElseTheLoginShells)
{
    struct Case {
        QStringList command;
        std::optional<QString> shell;
        const char* name;
    };
    // Only the first element of a command counts, reduced to its file name, so the arguments of sh
    // do not show. A null and an empty shell both lead to zsh.
    const Case cases[] = {
        {{}, QStringLiteral("/usr/bin/zsh"), "zsh"},
        {{}, QStringLiteral("/bin/bash"), "bash"},
        {{}, std::nullopt, "zsh"},
        {{}, QString(), "zsh"},
        {{"/usr/bin/htop"}, QStringLiteral("/usr/bin/zsh"), "htop"},
        {{"/bin/sh", "-c", "echo hi"}, std::nullopt, "sh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::programName(c.command, c.shell), QString::fromUtf8(c.name))
            << c.command.join(u' ').toStdString();
}

TEST(TerminalPaneRules, ACommandKeepsItsCallersEnvironmentButTheTerminalsOwnEntries)
{
    const QStringList defaults{"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=en_US.UTF-8", "HOME=/home/me"};
    const QStringList caller{
        "FOO=x",          "TERM=dumb", "PATH=/opt/bin:/usr/bin", "LANG=de_DE.UTF-8", "COLORTERM=", "EMPTY=", "=odd",
        "no equals sign", "A=b=c"};
    // TERM and COLORTERM come from the defaults and lead the list, and the caller's values for
    // them are dropped. The other defaults are not merged in: LANG is the caller's, and HOME is
    // absent because the caller has none. Entries without a name or an equals sign are left out,
    // while EMPTY= and A=b=c stay whole.
    EXPECT_EQ(Rules::callerEnvironment(defaults, caller),
              (QStringList{"TERM=xterm-256color", "COLORTERM=truecolor", "FOO=x", "PATH=/opt/bin:/usr/bin",
                           "LANG=de_DE.UTF-8", "EMPTY=", "A=b=c"}));
}

TEST(TerminalPaneRules, TextContextIsTheSelectionTailOrTheLastSixtyLines)
{
    QString selection;
    // Each pass adds one digit ten times, 10,000 characters in all, which is above the limit of
    // 6000, so the start must be cut off.
    for (int i = 0; i < 1000; ++i)
        selection += QStringLiteral("%1").arg(i % 10).repeated(10);
    const QString tail = Rules::textContext(selection, "ignored");
    EXPECT_EQ(tail.size(), 6000);
    EXPECT_EQ(tail, selection.right(6000));
    EXPECT_EQ(Rules::textContext(QStringLiteral("short"), "ignored"), "short");

    QStringList lines;
    for (int i = 0; i < 100; ++i) {
        lines << QStringLiteral("  line %1\t").arg(i);
        lines << QStringLiteral(" \t ");
    }
    QStringList expected;
    for (int i = 40; i < 100; ++i)
        expected << QStringLiteral("line %1").arg(i);
    // An empty selection counts as none.
    EXPECT_EQ(Rules::textContext(QString(), lines.join('\n') + '\n'), expected.join('\n'));
    EXPECT_EQ(Rules::textContext(std::nullopt, QString()), QString());
}
