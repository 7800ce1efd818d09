// Reading a tool's output when a helper it left behind still holds the pipe.
#include "core/base/Run.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

TEST(RunAfterExit, StopsReadingOnceTheChildHasGone)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("helper.pid"));
    // The helper leaves the child's session, so neither the exit nor the time-out's group signal reaches
    // it, and it keeps the output pipe open.
    const QString script = QStringLiteral("setsid sh -c 'echo $$ > %1; exec sleep 60' & "
                                          "while [ ! -s %1 ]; do sleep 0.01; done; echo done")
                               .arg(pidFile);
    const Run::Result result =
        Run::captureBlocking(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, std::nullopt, 120, 0.3);
    QFile file(pidFile);
    if (file.open(QIODevice::ReadOnly))
        ::kill(file.readAll().trimmed().toInt(), SIGKILL);
    EXPECT_EQ(result, (Run::Result{QStringLiteral("done\n"), true}));
}
