// The real program, started as a user starts it: nothing on stderr when nothing went wrong, neither at
// start nor for a window opened later; QUORTERM_DEBUG=1 brings the diagnostics back.
#include "support/TestLoop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct QuietStartTest : ::testing::Test {
    QTemporaryDir root;
    QString zsh = QStandardPaths::findExecutable(QStringLiteral("zsh"));

    QString path(const QString& name) const { return root.filePath(name); }

    // Folders of its own (settings, data, the single-instance channel), and a .zshrc that marks the first
    // prompt, so the test knows the shell came up with the integration.
    QProcessEnvironment environment(bool debug) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* dir : {"home", "config", "data", "state", "cache", "run"})
            QDir().mkpath(path(QString::fromLatin1(dir)));
        QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("run")));
        env.insert(QStringLiteral("SHELL"), zsh);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (debug)
            env.insert(QStringLiteral("QUORTERM_DEBUG"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("QUORTERM_DEBUG"));
        return env;
    }

    // Starts the program, waits for its shell's first prompt and for a second window's command, ends it
    // with SIGTERM and returns what it wrote on stderr.
    QString stderrOfARun(bool debug)
    {
        const QProcessEnvironment env = environment(debug);
        QFile rc(path(QStringLiteral("home/.zshrc")));
        EXPECT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("precmd() { : > \"$HOME/prompted\" }\n");
        rc.close();
        const QString binary = QStringLiteral(QUORTERM_BINARY_DIR "/quorterm");

        QProcess first;
        first.setProcessEnvironment(env);
        first.setWorkingDirectory(path(QStringLiteral("home")));
        first.start(binary, {});
        EXPECT_TRUE(first.waitForStarted());
        EXPECT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(path(QStringLiteral("home/prompted"))); }, 60000))
            << first.readAllStandardError().toStdString();

        // A later start hands its command to the running copy, which opens a window for it.
        const QString opened = path(QStringLiteral("opened"));
        QProcess later;
        later.setProcessEnvironment(env);
        later.start(binary, {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral(": > '%1'; exec sleep 600").arg(opened)});
        EXPECT_TRUE(later.waitForStarted());
        EXPECT_TRUE(TestLoop::waitUntil([&] { return later.state() == QProcess::NotRunning; }, 60000));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(opened); }, 60000));
        // What the window does once its command runs (the renderer's set-up, its shell's start) has been
        // logged by the time a third command has gone the same way.
        const QString again = path(QStringLiteral("again"));
        QProcess third;
        third.setProcessEnvironment(env);
        third.start(binary, {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral(": > '%1'; exec sleep 600").arg(again)});
        EXPECT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(again); }, 60000));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return third.state() == QProcess::NotRunning; }, 60000));

        first.terminate();
        if (!first.waitForFinished(60000))
            first.kill();
        first.waitForFinished();
        return QString::fromUtf8(first.readAllStandardError() + later.readAllStandardError() +
                                 third.readAllStandardError());
    }
};

} // namespace

TEST_F(QuietStartTest, AStartAndANewWindowPrintNothingOnStderr)
{
    if (zsh.isEmpty())
        GTEST_SKIP() << "zsh is not installed";
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(stderrOfARun(false).toStdString(), "");
}

TEST_F(QuietStartTest, TheDebugSwitchBringsTheDiagnosticsBack)
{
    if (zsh.isEmpty())
        GTEST_SKIP() << "zsh is not installed";
    ASSERT_TRUE(root.isValid());
    const QString said = stderrOfARun(true);
    EXPECT_TRUE(said.contains(QStringLiteral("QuorTerm starting shell w="))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("QuorTerm: native prompt handler ready (pid="))) << said.toStdString();
}
