// The run under a window manager that a test starts: a run that overruns its guard is ended whole, its
// display server and window manager included.
#include "support/WindowManagerRun.h"

#include "UiLoop.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The parent of `pid` and its state letter from /proc; no parent once it is gone.
struct Stat {
    pid_t parent = 0;
    char state = 0;
};

std::optional<Stat> statOf(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    // After the command's name in parentheses, which may hold spaces and parentheses of its own.
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 2 || rest[0].isEmpty())
        return std::nullopt;
    return Stat{pid_t(rest[1].toInt()), rest[0][0]};
}

// Still running: a zombie no one reaps has ended.
bool alive(pid_t pid)
{
    const std::optional<Stat> stat = statOf(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

// The processes of the run: this one, its forebears up to the test that started the run, and every
// child of those (the display server beside the manager).
QList<pid_t> processesOfTheRun(pid_t starter)
{
    QList<pid_t> run;
    for (pid_t pid = ::getpid(); pid > 1 && pid != starter;) {
        run << pid;
        const std::optional<Stat> stat = statOf(pid);
        pid = stat ? stat->parent : 0;
    }
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : all) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number || run.contains(pid))
            continue;
        const std::optional<Stat> stat = statOf(pid);
        if (stat && run.contains(stat->parent))
            run << pid;
    }
    return run;
}

} // namespace

TEST(WindowManagerRun, ARunPastItsGuardLeavesNoProcessBehind)
{
    UiLoop::app();
    if (WindowManagerRun::inChild()) {
        QFile list(qEnvironmentVariable("QUORTERM_GUARD_TEST_PIDS"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        for (const pid_t pid : processesOfTheRun(pid_t(qEnvironmentVariableIntValue("QUORTERM_GUARD_TEST_STARTER"))))
            list.write(QByteArray::number(pid) + '\n');
        list.close();
        // A run that hangs.
        for (;;)
            QThread::sleep(60);
    }
    const QString missing = WindowManagerRun::missingTools();
    if (!missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    QTemporaryDir dir;
    const QString pids = dir.filePath(QStringLiteral("pids"));
    qputenv("QUORTERM_GUARD_TEST_PIDS", pids.toUtf8());
    qputenv("QUORTERM_GUARD_TEST_STARTER", QByteArray::number(::getpid()));
    qputenv("QUORTERM_WM_GUARD_SECONDS", "20");
    const WindowManagerRun::Outcome outcome = WindowManagerRun::runChild(WindowManagerRun::currentTest());
    qunsetenv("QUORTERM_WM_GUARD_SECONDS");
    qunsetenv("QUORTERM_GUARD_TEST_STARTER");
    qunsetenv("QUORTERM_GUARD_TEST_PIDS");
    EXPECT_NE(outcome.exitCode, 0);

    QFile list(pids);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << "the run never started its test: " << outcome.output.toStdString();
    QList<pid_t> run;
    for (const QByteArray& line : list.readAll().split('\n'))
        if (!line.isEmpty())
            run << pid_t(line.toInt());
    // The test, the script around it, the manager, the script that started both and the display server.
    ASSERT_GE(run.size(), 5);
    const auto left = [&] {
        QStringList names;
        for (const pid_t pid : run)
            if (alive(pid))
                names << QString::number(pid);
        return names;
    };
    EXPECT_TRUE(UiLoop::waitUntil([&] { return left().isEmpty(); }))
        << "still running: " << left().join(u' ').toStdString();
    for (const pid_t pid : run)
        if (alive(pid))
            ::kill(pid, SIGKILL);
}
