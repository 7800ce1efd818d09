// SIGTERM and SIGHUP end the program as Quit does, and the tools it started go with it; a tool on a
// long leash (the log tail's ssh) goes even when the program is killed outright. Each case runs this
// test executable again as "the program" (QUORTERM_QUIT_CHILD set) and signals it from outside.
#include "ui/app/QuitSignals.h"

#include "core/base/Run.h"
#include "core/network/SSHStream.h"
#include "support/TestLoop.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

const char* const kTest = "QuitSignals.ToolsEndWithTheProgram";

// Gone, or a zombie nobody has reaped yet.
bool gone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// The program: a tool through Run and an ssh stream (a stand-in ssh that sleeps), their pids on
// standard output, then the event loop until something ends it.
void runAsTheProgram(const QString& dir)
{
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, [](int) { QCoreApplication::exit(0); });
    const QString fakeSsh = dir + QStringLiteral("/ssh");
    SSHStream stream(SSH::Client{fakeSsh, dir});
    stream.start(QStringLiteral("example.invalid"), QStringLiteral("tail -F /var/log/syslog"));
    Run::capture(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1/run.pid'; exec sleep 1000").arg(dir)}, 10000,
                 &quitSignals, [](const Run::Result&) {});
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        return QFileInfo(dir + QStringLiteral("/run.pid")).size() > 0 &&
               QFileInfo(dir + QStringLiteral("/ssh.pid")).size() > 0;
    }));
    std::printf("ready\n");
    std::fflush(stdout);
    QCoreApplication::exec();
    std::printf("quit\n");
    std::fflush(stdout);
}

pid_t readPid(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

} // namespace

TEST(QuitSignals, ToolsEndWithTheProgram)
{
    const QString childDir = qEnvironmentVariable("QUORTERM_QUIT_CHILD");
    if (!childDir.isEmpty()) {
        runAsTheProgram(childDir);
        return;
    }
    struct Case {
        int signal;
        bool cleanExit; // the program quits on its own rather than dying of the signal
    };
    for (const Case& c : {Case{SIGTERM, true}, Case{SIGHUP, true}, Case{SIGKILL, false}}) {
        SCOPED_TRACE(c.signal);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QFile ssh(dir.filePath(QStringLiteral("ssh")));
        ASSERT_TRUE(ssh.open(QIODevice::WriteOnly));
        ssh.write("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/ssh.pid\"\nexec sleep 1000\n");
        ssh.close();
        ssh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORTERM_QUIT_CHILD"), dir.path());
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + kTest});
        ASSERT_TRUE(TestLoop::waitUntil([&] { return program.peek(1 << 16).contains("ready\n"); }, 60000))
            << program.readAll().toStdString();
        const pid_t tool = readPid(dir.filePath(QStringLiteral("run.pid")));
        const pid_t sshPid = readPid(dir.filePath(QStringLiteral("ssh.pid")));
        ASSERT_GT(tool, 0);
        ASSERT_GT(sshPid, 0);
        ASSERT_FALSE(gone(tool));
        ASSERT_FALSE(gone(sshPid));

        ::kill(pid_t(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(60000));
        const QByteArray said = program.readAll();
        if (c.cleanExit) {
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_TRUE(said.contains("quit\n")) << said.toStdString();
            EXPECT_TRUE(TestLoop::waitUntil([&] { return gone(tool); })) << "the tool outlived the program";
        } else {
            ::kill(tool, SIGKILL); // nothing can reach a tool in a session of its own after SIGKILL
        }
        EXPECT_TRUE(TestLoop::waitUntil([&] { return gone(sshPid); })) << "ssh outlived the program";
        ::kill(sshPid, SIGKILL);
    }
}
