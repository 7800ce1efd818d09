#pragma once
// Runs one test of the current test executable again in a child process on an X display of its own
// with a real window manager (openbox), as a user's desktop has one: faults of window placement and
// of closing only show where a manager reparents, places and maps the windows. The child finds
// QUORTERM_WM_CHILD set and does the work; elsewhere the same test only starts the child.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace WindowManagerRun {

inline bool inChild()
{
    return qEnvironmentVariableIsSet("QUORTERM_WM_CHILD");
}

// "Suite.Name" of the test that runs now.
inline QString currentTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name()) : QString();
}

// What is missing to run under a window manager; empty when everything is there.
inline QString missingTools()
{
    QStringList missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.join(QLatin1Char(' '));
}

struct Outcome {
    int exitCode = -1;
    QString output;
};

// Runs `<this test binary> --gtest_filter=<test>` under Xvfb and openbox; the child's gtest exit code
// and output. The time-out only guards against a hang.
inline Outcome runChild(const QString& test)
{
    QTemporaryDir dir;
    const QString inner = dir.filePath(QStringLiteral("inner.sh"));
    QFile script(inner);
    script.open(QIODevice::WriteOnly);
    // Started by the window manager once it manages the display; ends it when the test is done.
    script.write("#!/bin/sh\n"
                 "\"$QUORTERM_WM_BIN\" --gtest_filter=\"$QUORTERM_WM_FILTER\" >\"$QUORTERM_WM_DIR/out\" 2>&1\n"
                 "echo $? >\"$QUORTERM_WM_DIR/rc\"\n"
                 "openbox --exit\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A display of its own through -displayfd: xvfb-run -a picks a number by looking for free ones, and
    // two tests starting together can pick the same one.
    const QString outer = dir.filePath(QStringLiteral("outer.sh"));
    QFile outerScript(outer);
    outerScript.open(QIODevice::WriteOnly);
    outerScript.write("#!/bin/sh\n"
                      "Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>\"$QUORTERM_WM_DIR/display\" "
                      "2>\"$QUORTERM_WM_DIR/xvfb.log\" &\n"
                      "xvfb=$!\n"
                      "for _ in $(seq 400); do [ -s \"$QUORTERM_WM_DIR/display\" ] && break; sleep 0.025; done\n"
                      "DISPLAY=:$(head -n1 \"$QUORTERM_WM_DIR/display\")\n"
                      "export DISPLAY\n"
                      "openbox --sm-disable --startup \"$1\"\n"
                      "kill $xvfb\n"
                      "wait $xvfb\n");
    outerScript.close();
    outerScript.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORTERM_WM_CHILD"), QStringLiteral("1"));
    // The child's main() keeps this display (tests/support/TestMain.cpp).
    env.insert(QStringLiteral("QUORTERM_OWN_DISPLAY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUORTERM_WM_BIN"), QCoreApplication::applicationFilePath());
    env.insert(QStringLiteral("QUORTERM_WM_FILTER"), test);
    env.insert(QStringLiteral("QUORTERM_WM_DIR"), dir.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own: a guard that fires ends the display server, the manager and the test with it.
    run.setChildProcessModifier([] { ::setpgid(0, 0); });
    run.start(outer, {inner});
    Outcome out;
    // A longer walk asks for more.
    const int guardSeconds = qEnvironmentVariableIntValue("QUORTERM_WM_GUARD_SECONDS");
    if (!run.waitForFinished(1000 * (guardSeconds > 0 ? guardSeconds : 180))) {
        if (run.processId() > 0)
            ::kill(-pid_t(run.processId()), SIGKILL);
        run.kill();
        run.waitForFinished();
        out.output = QStringLiteral("the run did not end\n");
    }
    QFile rc(dir.filePath(QStringLiteral("rc")));
    if (rc.open(QIODevice::ReadOnly))
        out.exitCode = rc.readAll().trimmed().toInt();
    QFile log(dir.filePath(QStringLiteral("out")));
    if (log.open(QIODevice::ReadOnly))
        out.output += QString::fromUtf8(log.readAll());
    out.output += QString::fromUtf8(run.readAll());
    return out;
}

// Where the window system has the window: its top-left corner on the screen.
inline std::optional<QPoint> screenPosition(WId window)
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window)});
    if (!query.waitForFinished(10000))
        return std::nullopt;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(QString::fromUtf8(query.readAll()));
    if (!m.hasMatch())
        return std::nullopt;
    return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
}

// Asks the window manager to move the window, as a user's drag does.
inline void moveByManager(WId window, QPoint to)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(window),
                                                  QString::number(to.x()), QString::number(to.y())});
}

} // namespace WindowManagerRun

// The body of a test that runs under a window manager; the outer run starts the child. The names must be
// the test's own: under others the child would run no test and pass.
#define QUORTERM_UNDER_WINDOW_MANAGER(suite, name)                                                                     \
    if (!WindowManagerRun::inChild()) {                                                                                \
        ASSERT_EQ(WindowManagerRun::currentTest(), QStringLiteral(#suite "." #name))                                   \
            << "QUORTERM_UNDER_WINDOW_MANAGER names another test";                                                     \
        const QString missing = WindowManagerRun::missingTools();                                                      \
        if (!missing.isEmpty())                                                                                        \
            GTEST_SKIP() << "needs " << missing.toStdString() << " (scripts/install-deps.sh installs them)";           \
        const WindowManagerRun::Outcome outcome = WindowManagerRun::runChild(QStringLiteral(#suite "." #name));        \
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();                                                \
        return;                                                                                                        \
    }
