/*
 * Drives a real main window, with a live /bin/sh behind its terminal, through start, shell exit
 * and restart, closing, minimising, clearing and resizing. Most tests show the window, wait for
 * childPid() to turn positive, then send bytes to the shell and poll the terminal's text until the
 * answer appears. Shell and window system answer in their own time, so such results are polled
 * for, while effects that must be immediate are checked on the very next line. ASSERT guards the
 * states that later steps depend on.
 */
#include "ui/window/MainWindow.h"

#include "AppTestSupport.h"
#include "core/shell/LocalCwd.h"
#include "support/PlainLabels.h"
#include "ui/kit/OutlineButton.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TerminalPane.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Initialised before main() runs, so the environment is registered by the time the tests start.
// GoogleTest owns the object; the pointer is just there to make the call happen.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Members are built in this order and destroyed in reverse: SHELL is set before the window exists,
// and the window is gone before the models it was given. Each test gets a fresh set.
struct MainWindowTest : ::testing::Test {
    AppTest::PrivateFolders folders;
    ShellTest::ScopedEnv shell{"SHELL", "/bin/sh"};
    AppTest::Models models;
    MainWindow w{models.context(), models.keeper()};
    TerminalView& view() { return *w.terminal(); }
};

} // namespace

TEST_F(MainWindowTest, RunsTheLoginShellInADarkWindowOfTheMainSession)
{
    w.show();
    EXPECT_EQ(w.windowTitle(), models.tabs.mainSession()->displayTitle());
    EXPECT_EQ(w.objectName(), QStringLiteral("quorterm-main"));
    EXPECT_EQ(w.content()->session(), models.tabs.mainSession());
    EXPECT_EQ(models.tabs.mainWindow(), &w);
    EXPECT_GE(w.content()->minimumHeight(), 600);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view().childPid() > 0; })) << "the shell never started";

    // The shell has to work out the sum: the typed line echoes as main-$((6*7)), so main-42 can
    // appear only once the command has run. The other echo markers rely on the same trick.
    view().sendInput("echo main-$((6*7))\n");
    EXPECT_TRUE(TestLoop::waitUntil([&] { return view().screenText().contains("main-42"); }))
        << view().screenText().toStdString();

    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_LT(shot.pixelColor(shot.width() - 20, shot.height() - 20).lightness(), 40) << "the window should be dark";
}

TEST_F(MainWindowTest, AnExitedShellShowsTheBannerAndReturnStartsANewOne)
{
    w.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view().childPid() > 0; }));
    MainPane& pane = *w.mainPane();
    EXPECT_FALSE(pane.banner()->isVisible());

    view().sendInput("exit 3\n");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !pane.alive(); }));
    EXPECT_TRUE(pane.banner()->isVisible());
    EXPECT_EQ(pane.banner()->text(), QStringLiteral("[Process exited (3)]"));
    // Said once: by the banner, not again in the terminal under it.
    EXPECT_FALSE(TestLoop::waitUntil([&] { return view().bufferText().contains("Process exited"); }, 1000))
        << view().bufferText().toStdString();
    EXPECT_FALSE(w.content()->shellAlive());
    // Over the bottom of the terminal.
    const QRect banner(pane.banner()->mapTo(&w, QPoint(0, 0)), pane.banner()->size());
    // Both rectangles are mapped into the window's coordinates, since the two widgets' own
    // positions may be relative to different parents.
    const QRect terminal(view().mapTo(&w, QPoint(0, 0)), view().size());
    EXPECT_TRUE(terminal.intersects(banner));
    EXPECT_NEAR(banner.bottom(), terminal.bottom(), 2);

    // sendEvent delivers the key before it returns, so the next checks see the pane's immediate
    // reaction. The new process is waited for separately, and the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&view(), &press);
    EXPECT_TRUE(pane.alive()); // at once, before the new shell is up
    EXPECT_FALSE(pane.banner()->isVisible());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return view().childPid() > 0; }));
}

TEST(ShellExitedBanner, ExitText)
{
    struct Case {
        std::optional<int> code;
        const char* text;
    };
    // An exit code that is not known has its own text, a question mark, so it cannot be mistaken
    // for exit code 0.
    for (const Case& row : {Case{0, "[Process exited (0)]"}, Case{127, "[Process exited (127)]"},
                            Case{std::nullopt, "[Process exited (?)]"}})
        EXPECT_EQ(ShellExitedBanner::exitText(row.code), QString::fromUtf8(row.text));
}

TEST_F(MainWindowTest, ClosingOnlyHidesTheWindowAndItsShellKeepsRunning)
{
    w.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view().childPid() > 0; }));
    const qint64 pid = view().childPid();
    view().sendInput("echo before-$((2*21))\n");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view().bufferText().contains("before-42"); }));
    int hidden = 0;
    QObject::connect(&w, &MainWindow::hiddenByClose, [&] { ++hidden; });

    EXPECT_FALSE(w.close()); // refused: the window stays
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(hidden, 1);

    // Output keeps arriving while nobody sees it.
    view().sendInput("echo during-$((2*21))\n");
    EXPECT_TRUE(TestLoop::waitUntil([&] { return view().bufferText().contains("during-42"); }));
    // The same pid proves that the shell survived the close, rather than being replaced by a new
    // one.
    EXPECT_EQ(view().childPid(), pid);

    w.showMain();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(view().childPid(), pid);
    EXPECT_TRUE(view().bufferText().contains("before-42"));
}

TEST_F(MainWindowTest, ShowingAMinimisedWindowRestoresIt)
{
    w.show();
    w.showMinimized();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return w.isMinimized(); }, 5000));
    w.showMain();
    // windowState() is a set of flags, so just the minimised bit is tested; others may be set as
    // well.
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, TheHeaderShowsTheDirectoryAndClearEmptiesTheTerminal)
{
    w.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view().childPid() > 0; }));
    // The directory is set on the session's context, not by a cd in the shell. The header is read
    // straight afterwards without a wait, so it has to follow the change synchronously, with the
    // home folder shortened to ~.
    models.tabs.mainSession()->ctx().setCwd(QDir::homePath() + QStringLiteral("/projects/quor"));
    EXPECT_EQ(w.mainPane()->cwdText(), QStringLiteral("~/projects/quor"));

    view().sendInput("echo gone-$((2*21))\n");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view().bufferText().contains("gone-42"); }));
    w.mainPane()->clearButton()->click();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !view().bufferText().contains("gone-42"); }))
        << view().bufferText().toStdString();
}

// A folder named like markup, reported by a program that merely printed an OSC 7 (cat of a file): the
// header shows the name as written, and no label of the window reads it as rich text.
TEST_F(MainWindowTest, AFolderNamedLikeMarkupShowsAsWrittenInTheHeader)
{
    w.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view().childPid() > 0; }));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(PlainLabels::hostile);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile report(dir.filePath(QStringLiteral("report")));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    // ESC ]7; opens the report and BEL ends it; between them stands a file URL with this machine's
    // host name and the raw folder path, not percent-encoded.
    report.write("\x1b]7;file://" + LocalCwd::hostName().toUtf8() + folder.toUtf8() + "\x07");
    report.close();
    view().sendInput(QStringLiteral("cat '%1'\n").arg(report.fileName()).toUtf8());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return w.mainPane()->cwdText().endsWith(PlainLabels::hostile); }))
        << w.mainPane()->cwdText().toStdString();
    EXPECT_EQ(PlainLabels::offenders(&w), QStringList());
}

// With the drawer closed the window is as narrow as the terminal and the bars allow, so a half-screen tile
// on a 1920-pixel screen fits; the open drawer's width comes on top.
TEST_F(MainWindowTest, ClosedDrawerLetsTheWindowTileAtHalfAScreen)
{
    // The drawer may start in either state, and toggle() only flips it, so it is closed first to
    // get a known baseline.
    if (models.drawer.isOpen())
        models.drawer.toggle();
    w.show();
    TestLoop::flush();
    EXPECT_GE(w.content()->minimumHeight(), 600);
    const int closed = w.content()->minimumSizeHint().width();
    EXPECT_LE(closed, 960);
    w.resize(960, 800);
    TestLoop::flush();
    // A resize below the minimum would be widened, so a width of exactly 960, half of 1920, shows
    // that the closed layout really fits.
    EXPECT_EQ(w.width(), 960);

    models.drawer.toggle();
    TestLoop::flush();
    // If the closed minimum were 900, the open one would have to be at least 1200, and the window,
    // last set to 960, must have grown to hold it.
    EXPECT_GE(w.content()->minimumSizeHint().width(), closed + 300);
    EXPECT_GE(w.width(), w.content()->minimumSizeHint().width());
}
