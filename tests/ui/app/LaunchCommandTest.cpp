#include "AppTestSupport.h"
#include "core/app/SingleInstance.h"
#include "core/shell/AppIdentity.h"
#include "core/term/ShellSetup.h"
#include "ui/app/MainWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TabWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct LaunchCommandTest : AppTest::LaunchFixture {};

QString readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

// The real program, started while this process runs as the first copy: its -e command must run here,
// in a new tab window, and the later start must end.
TEST_F(LaunchCommandTest, ALaterStartWithACommandRunsItInANewTabWindowOfTheFirst)
{
    QTemporaryDir sockets;
    QTemporaryDir work;
    ASSERT_TRUE(sockets.isValid() && work.isValid());

    // The channel the program finds with these folders as its temporary and run-time folders.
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
    QuorTermApp first(o);
    ASSERT_FALSE(first.alreadyRunning());
    first.launch();
    const qsizetype before = TabCenter::shared().all().size();

    const QString out = work.filePath(QStringLiteral("out"));
    QProcess later;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), sockets.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sockets.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    later.setProcessEnvironment(env);
    later.setWorkingDirectory(QDir::homePath());
    later.start(QStringLiteral(QUORTERM_BINARY_DIR "/quorterm"),
                {QStringLiteral("--working-directory"), work.path(), QStringLiteral("-T"), QStringLiteral("job"),
                 QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("echo \"$PPID $(pwd)\" > out.tmp && mv out.tmp out")});
    ASSERT_TRUE(later.waitForStarted());

    // The later start hands the command over and ends at once.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();

    ASSERT_TRUE(TestLoop::waitUntil([&] { return TabCenter::shared().all().size() == before + 1; }, 30000));
    const std::shared_ptr<TermSession> tab = TabCenter::shared().all().last();
    auto* window = qobject_cast<TabWindow*>(TabCenter::shared().window(*tab));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window, static_cast<QWidget*>(first.mainWindow()));
    EXPECT_EQ(tab->command().value(0), QStandardPaths::findExecutable(QStringLiteral("sh")));
    EXPECT_EQ(tab->customName(), QStringLiteral("job"));

    // Run by this process (the shell's parent), in the folder asked for.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(out); }, 30000));
    EXPECT_EQ(readTrimmed(out), QStringLiteral("%1 %2").arg(QCoreApplication::applicationPid()).arg(work.path()));
    // The main window kept its login shell.
    EXPECT_TRUE(TabCenter::shared().mainSession()->command().isEmpty());
    TabCenter::shared().closeTab(tab->id());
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
    const std::shared_ptr<TermSession>& main = TabCenter::shared().mainSession();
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
    const std::shared_ptr<TermSession>& main = TabCenter::shared().mainSession();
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
    const std::shared_ptr<TermSession>& main = TabCenter::shared().mainSession();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->view() && main->ctx().shellPID() > 0; }));
    // The integration reports the command's end, and the directory it runs in.
    ASSERT_TRUE(AppTest::type(*main, "true"));
    EXPECT_EQ(main->ctx().cwd(), work.path());
}
