#include "AppTestSupport.h"
#include "core/app/ChromeText.h"
#include "core/app/SingleInstance.h"
#include "core/base/AppIdentity.h"
#include "core/term/ShellSetup.h"
#include "ui/chrome/AppFooter.h"
#include "ui/chrome/StatusBar.h"
#include "ui/chrome/TitleBar.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/window/MainPane.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct LaunchCommandTest : AppTest::LaunchFixture {
    // Folders where the program finds a channel of its own: a copy started with them as its temporary
    // and run-time folders is the first, or asks this process when it runs as the first (first()).
    QTemporaryDir sockets;

    QProcessEnvironment laterEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), sockets.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sockets.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    // This process as the running copy, on the channel a later start with laterEnvironment() finds.
    std::unique_ptr<QuorTermApp> first()
    {
        QString name;
        {
            AppIdentity::resetForTesting(); // the program runs as the release
            ShellTest::ScopedEnv tmp("TMPDIR", sockets.path().toUtf8());
            ShellTest::ScopedEnv run("XDG_RUNTIME_DIR", sockets.path().toUtf8());
            name = SingleInstance::defaultName();
            if (!QDir::isAbsolutePath(name))
                name = QDir(QDir::tempPath()).filePath(name);
        }
        QuorTermApp::Options o = options();
        o.singleInstance = true;
        o.instanceName = name;
        auto app = std::make_unique<QuorTermApp>(o);
        EXPECT_FALSE(app->alreadyRunning());
        app->launch();
        return app;
    }

    // The program started for real, as a caller would start it.
    bool startLater(QProcess& later, const QStringList& arguments, const QProcessEnvironment& env, const QString& cwd)
    {
        later.setProcessEnvironment(env);
        later.setWorkingDirectory(cwd);
        later.start(QStringLiteral(QUORTERM_BINARY_DIR "/quorterm"), arguments);
        return later.waitForStarted();
    }
};

QString readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

std::shared_ptr<TermSession> sessionRunning(TabCenter& tabs, const QString& program)
{
    for (const std::shared_ptr<TermSession>& session : tabs.all())
        if (session->command().value(0) == program)
            return session;
    return nullptr;
}

// Lets everything already queued run: a close asked for before this is done once it returns.
void settle()
{
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    TestLoop::waitUntil([&reached] { return reached; });
}

} // namespace

// The real program, started while this process runs as the first copy: its -e command must run here,
// in a new tab window, and the later start must end.
TEST_F(LaunchCommandTest, ALaterStartWithACommandRunsItInANewTabWindowOfTheFirst)
{
    QTemporaryDir work;
    ASSERT_TRUE(sockets.isValid() && work.isValid());
    const std::unique_ptr<QuorTermApp> app = first();
    const qsizetype before = app->tabs().all().size();

    const QString out = work.filePath(QStringLiteral("out"));
    QProcess later;
    ASSERT_TRUE(startLater(later,
                           {QStringLiteral("--working-directory"), work.path(), QStringLiteral("-T"),
                            QStringLiteral("job"), QStringLiteral("--hold"), QStringLiteral("-e"), QStringLiteral("sh"),
                            QStringLiteral("-c"), QStringLiteral("echo \"$PPID $(pwd)\" > out.tmp && mv out.tmp out")},
                           laterEnvironment(), QDir::homePath()));

    // The later start hands the command over and ends at once.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();

    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == before + 1; }, 30000));
    const std::shared_ptr<TermSession> tab = app->tabs().all().last();
    auto* window = qobject_cast<TabWindow*>(app->tabs().window(*tab));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window, static_cast<QWidget*>(app->mainWindow()));
    EXPECT_EQ(tab->command().value(0), QStandardPaths::findExecutable(QStringLiteral("sh")));
    EXPECT_EQ(tab->customName(), QStringLiteral("job"));

    // Run by this process (the shell's parent), in the folder asked for.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(out); }, 30000));
    EXPECT_EQ(readTrimmed(out), QStringLiteral("%1 %2").arg(QCoreApplication::applicationPid()).arg(work.path()));
    // The main window kept its login shell.
    EXPECT_TRUE(app->tabs().mainSession()->command().isEmpty());
    // The file may appear before sh has ended; closing a window whose command still runs asks first.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return tab->ctx().shellExitCode().has_value(); }, 30000));
    app->tabs().closeTab(tab->id());
}

TEST_F(LaunchCommandTest, TheFirstStartRunsItsCommandInTheMainWindow)
{
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QuorTermApp::Options o = options();
    o.launch = {{QStandardPaths::findExecutable(QStringLiteral("sh")), QStringLiteral("-c"),
                 QStringLiteral("{ pwd; echo \"$PATH\"; } > out.tmp && mv out.tmp out")},
                work.path()};
    QuorTermApp app(o);
    app.launch();
    const std::shared_ptr<TermSession>& main = app.tabs().mainSession();
    EXPECT_EQ(main->command(), o.launch.command);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(out); }, 30000));
    // With the program's PATH, which no login shell builds for it.
    EXPECT_EQ(readTrimmed(out), work.path() + u'\n' + qEnvironmentVariable("PATH"));
}

TEST_F(LaunchCommandTest, APromptChangeLeavesACommandAlone)
{
    QTemporaryDir work;
    QuorTermApp::Options o = options();
    o.launch = {{QStandardPaths::findExecutable(QStringLiteral("sleep")), QStringLiteral("60")}, work.path()};
    QuorTermApp app(o);
    app.launch();
    const std::shared_ptr<TermSession>& main = app.tabs().mainSession();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->ctx().shellPID() > 0; }));
    const qint32 pid = main->ctx().shellPID();
    ShellSetup::restartShellForPromptChange(true, *main);
    TestLoop::spin(200);
    EXPECT_EQ(main->ctx().shellPID(), pid);
    EXPECT_FALSE(main->pendingPromptRestart());
}

TEST_F(LaunchCommandTest, AZshCommandStillGetsTheIntegration)
{
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "zsh is not installed";
    QTemporaryDir work;
    QuorTermApp::Options o = options();
    o.launch = {{QStringLiteral("/usr/bin/zsh")}, work.path()};
    QuorTermApp app(o);
    app.launch();
    const std::shared_ptr<TermSession>& main = app.tabs().mainSession();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->view() && main->ctx().shellPID() > 0; }));
    // The integration reports the command's end, and the directory it runs in.
    ASSERT_TRUE(AppTest::type(*main, "true"));
    EXPECT_EQ(main->ctx().cwd(), work.path());
}

// What x-terminal-emulator callers expect of -e, with a copy already running: the command sees the
// caller's environment (not the running copy's), and its window closes when it ends.
TEST_F(LaunchCommandTest, ALaterStartsCommandRunsWithTheCallersEnvironmentAndItsWindowGoesWithIt)
{
    QTemporaryDir work;
    ASSERT_TRUE(sockets.isValid() && work.isValid());
    ASSERT_FALSE(qEnvironmentVariableIsSet("QUOR_CALLER_ONLY"));
    const std::unique_ptr<QuorTermApp> running = first();
    const qsizetype before = running->tabs().all().size();

    QProcessEnvironment env = laterEnvironment();
    env.insert(QStringLiteral("QUOR_CALLER_ONLY"), QStringLiteral("from the caller"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/opt/quor-caller"));
    env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    QProcess later;
    ASSERT_TRUE(startLater(later,
                           {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("echo \"$PPID|$QUOR_CALLER_ONLY|$PATH|$TERM|$TERM_PROGRAM\" > out.tmp && mv "
                                           "out.tmp out")},
                           env, work.path()));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();

    const QString out = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(out); }, 30000));
    EXPECT_EQ(readTrimmed(out),
              QStringLiteral("%1|from the caller|/usr/bin:/bin:/opt/quor-caller|xterm-256color|QuorTerm")
                  .arg(QCoreApplication::applicationPid()));
    // The command has ended: its tab window goes, and the main window stays.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return running->tabs().all().size() == before; }, 30000));
    EXPECT_EQ(sessionRunning(running->tabs(), QStandardPaths::findExecutable(QStringLiteral("sh"))), nullptr);
    EXPECT_TRUE(running->mainWindow() && running->mainWindow()->isVisible());
}

// --hold keeps the command's window once the command has ended, with the exit banner; the window's labels
// name the command, not zsh.
TEST_F(LaunchCommandTest, WithHoldACommandsWindowStaysAndItsLabelsNameTheCommand)
{
    QTemporaryDir work;
    ASSERT_TRUE(sockets.isValid() && work.isValid());
    const std::unique_ptr<QuorTermApp> running = first();
    QProcess later;
    ASSERT_TRUE(startLater(later,
                           {QStringLiteral("--hold"), QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("echo started > out.tmp && mv out.tmp out && read line")},
                           laterEnvironment(), work.path()));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 30000));

    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    std::shared_ptr<TermSession> tab;
    ASSERT_TRUE(TestLoop::waitUntil(
        [&] {
            tab = sessionRunning(running->tabs(), sh);
            return tab && tab->ctx().shellPID() > 0 && QFile::exists(work.filePath(QStringLiteral("out")));
        },
        30000));
    const QPointer<QWidget> window = running->tabs().window(*tab);
    ASSERT_NE(window, nullptr);
    auto* pane = window->findChild<MainPane*>();
    auto* status = window->findChild<StatusBar*>();
    auto* footer = window->findChild<AppFooter*>();
    auto* title = window->findChild<TitleBar*>();
    ASSERT_TRUE(pane && status && footer && title);
    EXPECT_EQ(tab->ctx().programName(), QStringLiteral("sh"));
    // Not the main window: its header shows its command, without the main window's badge.
    const QString command = QStringLiteral("sh -c echo started > out.tmp && mv out.tmp out && read line");
    const QString header = command.left(ChromeText::paneLabelMax - 1) + QChar(0x2026);
    EXPECT_EQ(pane->titleText(), header);
    EXPECT_FALSE(pane->badge()->isVisible());
    EXPECT_EQ(status->shellState()->text(), QStringLiteral("\u25CF SH ONLINE"));
    EXPECT_EQ(footer->pieces().value(2).text, QStringLiteral("Local sh"));
    EXPECT_TRUE(title->subtitle().startsWith(QStringLiteral("\u2014 sh \u2014 "))) << title->subtitle().toStdString();

    // The command ends; its window stays, with the banner.
    tab->view()->sendInput("\r");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return tab->ctx().shellExitCode().has_value(); }, 30000));
    settle();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(running->tabs().session(tab->id()), tab);
    EXPECT_TRUE(pane->banner()->isVisible());
    EXPECT_EQ(status->shellState()->text(), QStringLiteral("\u25CF SHELL EXITED"));
    EXPECT_EQ(pane->titleText(), header);
    running->tabs().closeTab(tab->id());
}

// A command window is headed by what it runs, whichever copy started it: the first start runs it in the
// main window ("MAIN // " and its program), a later one hands it to the running copy for a window of its
// own, headed by its command.
TEST_F(LaunchCommandTest, ACommandWindowIsHeadedByItsProgramWhicheverCopyStartsIt)
{
    ASSERT_TRUE(sockets.isValid());
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "later start");
        std::unique_ptr<QuorTermApp> app;
        if (firstStart) {
            QuorTermApp::Options o = options();
            o.launch.command = {sleep, QStringLiteral("600")};
            app = std::make_unique<QuorTermApp>(o);
            app->launch();
        } else {
            app = first();
            QProcess later;
            ASSERT_TRUE(startLater(later, {QStringLiteral("-e"), QStringLiteral("sleep"), QStringLiteral("600")},
                                   laterEnvironment(), QDir::homePath()));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 30000));
        }
        std::shared_ptr<TermSession> session;
        ASSERT_TRUE(TestLoop::waitUntil(
            [&] {
                session = sessionRunning(app->tabs(), sleep);
                return session && session->ctx().shellPID() > 0;
            },
            30000));
        QWidget* window = app->tabs().window(*session);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return window->isVisible(); }));
        auto* pane = window->findChild<MainPane*>();
        auto* status = window->findChild<StatusBar*>();
        ASSERT_TRUE(pane && status);
        EXPECT_EQ(status->shellState()->text(), QStringLiteral("\u25CF SLEEP ONLINE"));
        EXPECT_EQ(pane->titleText(), firstStart ? QStringLiteral("MAIN // SLEEP") : QStringLiteral("sleep 600"));
        EXPECT_EQ(pane->badge()->isVisible(), firstStart);
        app.reset();
    }
}

// -T names the window: its title bar, where a window's title shows, says so, whichever copy started it.
TEST_F(LaunchCommandTest, ATitleFromTheCommandLineShowsInTheWindowsTitleBar)
{
    ASSERT_TRUE(sockets.isValid());
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "later start");
        std::unique_ptr<QuorTermApp> app;
        std::shared_ptr<TermSession> session;
        if (firstStart) {
            QuorTermApp::Options o = options();
            o.launch.title = QStringLiteral("build");
            app = std::make_unique<QuorTermApp>(o);
            app->launch();
            session = app->tabs().mainSession();
        } else {
            app = first();
            QProcess later;
            ASSERT_TRUE(startLater(later, {QStringLiteral("-T"), QStringLiteral("build")}, laterEnvironment(),
                                   QDir::homePath()));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 30000));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2; }, 30000));
            session = app->tabs().all().last();
        }
        QWidget* window = app->tabs().window(*session);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return window->isVisible(); }));
        auto* bar = window->findChild<TitleBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(TestLoop::waitUntil([&] {
            return bar->subtitle().startsWith(QStringLiteral("\u2014 build \u2014 "));
        })) << bar->subtitle().toStdString();
        // Only the main window's header says MAIN; another one says its name.
        auto* pane = window->findChild<MainPane*>();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->titleText(), firstStart ? QStringLiteral("MAIN // SH") : QStringLiteral("build"));
        app.reset();
    }
}

// A login shell that is not zsh is named for what it is (the fixture's shell is sh).
TEST_F(LaunchCommandTest, ANonZshLoginShellIsNamedForWhatItIs)
{
    QuorTermApp app(options());
    app.launch();
    const std::shared_ptr<TermSession>& main = app.tabs().mainSession();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->view() && main->ctx().shellPID() > 0; }));
    MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    auto* pane = window->findChild<MainPane*>();
    auto* status = window->findChild<StatusBar*>();
    auto* footer = window->findChild<AppFooter*>();
    auto* title = window->findChild<TitleBar*>();
    ASSERT_TRUE(pane && status && footer && title);
    EXPECT_EQ(pane->titleText(), QStringLiteral("MAIN // SH"));
    EXPECT_EQ(status->shellState()->text(), QStringLiteral("\u25CF SH ONLINE"));
    EXPECT_EQ(footer->pieces().value(2).text, QStringLiteral("Local sh"));
    EXPECT_TRUE(title->subtitle().startsWith(QStringLiteral("\u2014 sh \u2014 "))) << title->subtitle().toStdString();
}

// The first copy started with -e, as a desktop's x-terminal-emulator call does: the command sees the caller's
// environment, and when it ends its window closes, and with it (no tray, no other window) the program.
TEST_F(LaunchCommandTest, AFirstStartWithACommandRunsItWithTheCallersEnvironmentAndEndsWithIt)
{
    QTemporaryDir work;
    ASSERT_TRUE(sockets.isValid() && work.isValid());
    QProcessEnvironment env = laterEnvironment(); // folders no copy listens in: this one is the first
    env.insert(QStringLiteral("QUOR_CALLER_ONLY"), QStringLiteral("first"));
    QProcess program;
    ASSERT_TRUE(startLater(program,
                           {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("echo \"$QUOR_CALLER_ONLY|$TERM\" > out.tmp && mv out.tmp out")},
                           env, work.path()));
    const QString out = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(out); }, 60000))
        << program.readAllStandardError().toStdString();
    EXPECT_EQ(readTrimmed(out), QStringLiteral("first|xterm-256color"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return program.state() == QProcess::NotRunning; }, 60000))
        << "the program outlived its command's window";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}
