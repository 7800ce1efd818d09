// The globe trace in its panel: a real trace of 127.0.0.1, a target the tool never sees, and a trace
// that is still running when the target changes (a stand-in tool that waits for the test's word).
#include "ui/ambient/GlobeTraceWidget.h"

#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/widgetkit/Poller.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

WidgetContext tracing(const QString& target, bool active = true)
{
    WidgetContext context;
    context.widgetsActive = active;
    context.widgetConfig = {{"traceroute", target}};
    return context;
}

// A tool that notes each start under its target, waits for "go-<target>" and answers with two hops, the
// second being the target itself.
QString standInTool(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("traceroute"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "for last; do :; done\n"
                                "touch '%1/started-'\"$last\"\n"
                                "while [ ! -e '%1/go-'\"$last\" ]; do sleep 0.02; done\n"
                                "echo 'traceroute to '\"$last\"\n"
                                "echo ' 1  10.9.9.9  1.0 ms'\n"
                                "echo ' 2  '\"$last\"'  2.0 ms'\n")
                     .arg(dir.path())
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(GlobeTraceWidget, TracesTheLoopbackAddress)
{
    GlobeTraceWidget widget(ThemeCatalog::originals().front());
    widget.resize(330, 170);
    widget.setContext(tracing(QStringLiteral("127.0.0.1")));
    widget.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.trace().traceStatus() == GlobeTrace::doneStatus; }, 45000));
    ASSERT_FALSE(widget.trace().hops().isEmpty());
    EXPECT_EQ(widget.trace().hops().front().ip, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(widget.trace().hops().front().ms.endsWith(QStringLiteral(" ms")));
    EXPECT_EQ(widget.overlay().first(), QStringLiteral("TRACE 127.0.0.1 · %1 hops").arg(widget.trace().hops().size()));
    EXPECT_EQ(widget.overlay().at(1), QStringLiteral("positions approx."));
    // One answering hop is no route: the demo arcs stay.
    EXPECT_EQ(widget.trace().arcs().size(), 5);
}

TEST(GlobeTraceWidget, ABadTargetNeverReachesTheTool)
{
    QTemporaryDir dir;
    GlobeTraceWidget widget(
        ThemeCatalog::originals().front(), [] { return 0.0; }, standInTool(dir));
    widget.resize(330, 170);
    widget.setContext(tracing(QStringLiteral("-oProxyCommand=touch")));
    widget.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.trace().traceStatus() == GlobeTrace::badTargetStatus; }));
    TestLoop::spin(200);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("started-*")}).isEmpty());
    EXPECT_FALSE(widget.tracePoller().isBusy());
}

TEST(GlobeTraceWidget, ATraceOutlivedByItsTargetStoresNothing)
{
    QTemporaryDir dir;
    GlobeTraceWidget widget(
        ThemeCatalog::originals().front(), [] { return 0.0; }, standInTool(dir));
    widget.resize(330, 170);
    widget.setContext(tracing(QStringLiteral("127.0.0.1")));
    widget.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("started-127.0.0.1"))); }));
    EXPECT_EQ(widget.trace().traceStatus(), GlobeTrace::tracingStatus);

    widget.setContext(tracing(QStringLiteral("127.0.0.2")));
    touch(dir.filePath(QStringLiteral("go-127.0.0.1")));
    // The new target's trace starts only once the old one has ended and been handed back.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("started-127.0.0.2"))); }));
    TestLoop::flush();
    EXPECT_TRUE(widget.trace().hops().isEmpty());
    EXPECT_EQ(widget.overlay().first(), QStringLiteral("TRACE 127.0.0.2 · 0 hops"));

    touch(dir.filePath(QStringLiteral("go-127.0.0.2")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.trace().traceStatus() == GlobeTrace::doneStatus; }));
    EXPECT_EQ(widget.trace().hops(), (QList<TraceHop>{{"10.9.9.9", "1.0 ms"}, {"127.0.0.2", "2.0 ms"}}));
    EXPECT_EQ(widget.trace().arcs().size(), 1);
}

TEST(GlobeTraceWidget, NoTraceWhilePausedOrWithoutATarget)
{
    QTemporaryDir dir;
    GlobeTraceWidget widget(
        ThemeCatalog::originals().front(), [] { return 0.0; }, standInTool(dir));
    widget.resize(330, 170);
    widget.setContext(tracing(QStringLiteral("127.0.0.1"), false));
    widget.show();
    TestLoop::spin(200);
    EXPECT_FALSE(widget.tracePoller().isRunning());
    EXPECT_FALSE(widget.framePoller().isRunning());
    widget.setContext(tracing(QString()));
    TestLoop::flush();
    EXPECT_FALSE(widget.tracePoller().isRunning());
    EXPECT_TRUE(widget.framePoller().isRunning());
    EXPECT_EQ(widget.overlay(), QStringList{QStringLiteral("DEMO · 5 LINKS")});
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("started-*")}).isEmpty());
}

// The corner block stays inside the panel in whole lines, and a long target is cut short in its middle
// to the room beside the globe instead of running across it.
TEST(GlobeTraceWidget, TheCornerBlockFitsAndElidesALongTarget)
{
    const QString target = QStringLiteral("a-very-long-host-name-that-would-run-across-the-globe.example.net");
    GlobeTraceWidget widget(
        ThemeCatalog::originals().front(), [] { return 0.0; }, QStringLiteral("/bin/false"));
    widget.setContext(tracing(target, false));
    for (const QSize size : {QSize(330, 40), QSize(330, 72), QSize(330, 600)}) {
        widget.resize(size);
        const QList<QRectF> rows = widget.paintedRows();
        ASSERT_FALSE(rows.isEmpty());
        const GlobeTrace::Frame f = widget.frame();
        for (const QRectF& row : rows) {
            EXPECT_TRUE(QRectF(widget.rect()).contains(row)) << size.height();
            EXPECT_LE(row.right(), std::max(f.centre.x() - f.radius, widget.width() * 0.6) + 1) << size.height();
        }
    }
    EXPECT_EQ(widget.overlay().first(), QStringLiteral("TRACE ") + target + QStringLiteral(" · 0 hops"));
}
