/*
 * Runs real child programs on a pty behind a TerminalView and checks what comes back: text in the
 * view's buffer and exit codes from childExited. Output and exits arrive some time after
 * startChild or sendInput returns, so the tests poll with waitUntil before they judge a result.
 * Where the grid size matters, the view is sized before the child starts. Exit codes are collected
 * in a vector, so a repeated signal can be told from a single one.
 */
#include "TestApp.h"
#include "ui/term/TerminalView.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct Shell {
    const char* path;
    QStringList interactiveArgs;
};

std::vector<Shell> shells()
{
    std::vector<Shell> out{{"/bin/sh", {"-i"}}};
    // zsh is tested only where it is installed. Its -f skips the user's startup files, whose
    // prompt or aliases could change the output.
    if (QFileInfo::exists("/usr/bin/zsh"))
        out.push_back({"/usr/bin/zsh", {"-f", "-i"}});
    return out;
}

} // namespace

TEST(TerminalViewChild, ShellsEchoThroughThePtyAndReportTheirExit)
{
    for (const Shell& shell : shells()) {
        SCOPED_TRACE(shell.path);
        TerminalView view;
        view.resize(view.sizeForCells(60, 12));
        EXPECT_EQ(view.childPid(), 0);
        std::vector<std::optional<int>> exits;
        QObject::connect(&view, &TerminalView::childExited, [&](std::optional<int> code) { exits.push_back(code); });

        ASSERT_TRUE(view.startChild(shell.path, shell.interactiveArgs, TestApp::childEnvironment(),
                                    QFileInfo(shell.path).fileName(), "/tmp"));
        EXPECT_GT(view.childPid(), 0);
        // The shell must do the sum: the echoed keystrokes still read $((6*7)), so finding 42
        // proves that the command ran and not merely that typing was echoed.
        view.sendInput("echo round-$((6*7))-trip\n");
        ASSERT_TRUE(TestApp::waitUntil([&] { return view.bufferText().contains("round-42-trip\n"); }))
            << view.bufferText().toStdString();
        view.sendInput("pwd\n");
        // The newlines on both sides demand a line of its own, so a path inside a prompt or
        // command does not match.
        ASSERT_TRUE(TestApp::waitUntil([&] { return view.bufferText().contains("\n/tmp\n"); }));

        view.sendInput("exit 7\n");
        ASSERT_TRUE(TestApp::waitUntil([&] { return !exits.empty(); }));
        // Comparing the whole vector also checks that the exit was announced once.
        EXPECT_EQ(exits, (std::vector<std::optional<int>>{7}));
        EXPECT_EQ(view.childPid(), 0);
    }
}

TEST(TerminalViewChild, ASecondChildRunsInTheSameView)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    std::vector<std::optional<int>> exits;
    QObject::connect(&view, &TerminalView::childExited, [&](std::optional<int> code) { exits.push_back(code); });
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", "echo one; exit 3"}, TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return exits.size() == 1; }));
    // $$ is the shell's own pid, so this child dies by SIGTERM instead of exiting with a code.
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", "echo two; kill -TERM $$"}, TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return exits.size() == 2; }));
    EXPECT_EQ(exits[0], 3);
    EXPECT_EQ(exits[1], 128 + 15); // a death by a signal reads as 128 + its number
    const QString text = view.bufferText();
    EXPECT_LT(text.indexOf("one"), text.indexOf("two"));
}

TEST(TerminalViewChild, EnvironmentArgvZeroAndSizeAreExactlyAsGiven)
{
    // Set in the test's own process, not added to the child's list: if the child inherited this
    // environment, it would print leaked instead of none.
    qputenv("QUORTERM_TEST_LEAK", "leaked");
    TerminalView view;
    view.resize(view.sizeForCells(70, 15));
    QStringList env = TestApp::childEnvironment();
    env << "ONLY_THIS=yes";
    // With -c and no further arguments, $0 is argv[0]. The read keeps the child alive between the
    // two size reports, so that the resize happens while it runs.
    ASSERT_TRUE(view.startChild("/bin/sh",
                                {"-c", "echo \"argv0=$0\"; echo \"only=$ONLY_THIS leak=${QUORTERM_TEST_LEAK:-none}\"; "
                                       "echo \"size=$(stty size)\"; read x; echo \"size=$(stty size)\""},
                                env, "-custom-sh", "/"));
    // stty prints rows before columns, so 70 by 15 cells read as "15 70". This line is printed
    // last, so the two checked below are already in the buffer.
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.bufferText().contains("size=15 70"); }))
        << view.bufferText().toStdString();
    EXPECT_TRUE(view.bufferText().contains("argv0=-custom-sh"));
    EXPECT_TRUE(view.bufferText().contains("only=yes leak=none"));

    // A resize of the widget reaches the pty.
    view.resize(view.sizeForCells(50, 9));
    EXPECT_EQ(view.columns(), 50);
    // Ends the child's read, and only after the resize, so the second stty sees the new size.
    view.sendInput("\n");
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.bufferText().contains("size=9 50"); }))
        << view.bufferText().toStdString();
    qunsetenv("QUORTERM_TEST_LEAK");
}

TEST(TerminalViewChild, DefaultEnvironmentNamesTheTerminal)
{
    const QStringList env = TerminalView::defaultEnvironment("xterm-256color", true);
    EXPECT_TRUE(env.contains("TERM=xterm-256color"));
    EXPECT_TRUE(env.contains("COLORTERM=truecolor"));
    // Joined into one string because the list's contains() matches whole entries, and here no
    // value at all is allowed.
    EXPECT_FALSE(TerminalView::defaultEnvironment("xterm", false).join('\n').contains("COLORTERM="));
}

TEST(TerminalViewChild, AMissingProgramEndsWithStatus127)
{
    TerminalView view;
    std::vector<std::optional<int>> exits;
    QObject::connect(&view, &TerminalView::childExited, [&](std::optional<int> code) { exits.push_back(code); });
    // Starting succeeds even though the program does not exist; the failure arrives later as an
    // ordinary exit, with the shell's status for a command not found.
    ASSERT_TRUE(view.startChild("/nonexistent/program", {}, TestApp::childEnvironment(), "x", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return !exits.empty(); }));
    EXPECT_EQ(exits[0], 127);
    EXPECT_EQ(view.childPid(), 0);
}

TEST(TerminalViewChild, DeviceQueriesAreAnsweredToTheChild)
{
    // The child asks for the cursor position; the reply comes back on its stdin.
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    // Raw mode lets dd read a reply that has no newline, and -echo keeps it off the screen. After
    // "abc" the cursor is at row 1, column 4, so the reply is ESC[1;4R: six bytes, as dd counts.
    ASSERT_TRUE(view.startChild(
        "/bin/sh",
        {"-c", "stty raw -echo; printf 'abc\\033[6n'; r=$(dd bs=1 count=6 2>/dev/null | od -An -c | tr -d ' '); "
               "stty sane; echo; echo \"reply=$r\""},
        TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.bufferText().contains("reply="); }))
        << view.bufferText().toStdString();
    // od -c shows the ESC byte as 033, and tr removes the padding between the characters.
    EXPECT_TRUE(view.bufferText().contains("reply=033[1;4R")) << view.bufferText().toStdString();
}
