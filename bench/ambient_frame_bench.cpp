// GUI-thread time of one animation frame of each ambient widget in a 400×300 panel: the tick's model
// step plus a full paint into an offscreen image, averaged over many frames; and how often the frames
// woke the process's other threads (Qt's raster engine hands large fills to a thread pool).
//   ambient_frame_bench [--frames N] [--size WxH]
// Prints one line per widget: the frame interval it runs at, the mean and worst milliseconds and the
// other threads' context switches per frame.
#include "BenchArgs.h"
#include "core/theme/BuiltInThemes.h"
#include "ui/ambient/GlobeTraceWidget.h"
#include "ui/ambient/HexStreamWidget.h"
#include "ui/ambient/IncomingCallWidget.h"
#include "ui/ambient/MatrixRainWidget.h"
#include "ui/ambient/RadarSweepWidget.h"
#include "ui/ambient/WorldClocksWidget.h"
#include "ui/media/BeatGridWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// Context switches of every thread of the process but the calling one.
qint64 otherThreadSwitches()
{
    const QString self = QString::number(gettid());
    qint64 total = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self)
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

QSize panel(400, 300);

void measure(const char* name, double interval, QWidget& widget, const std::function<void()>& tick, int frames)
{
    widget.resize(panel);
    QImage image(panel, QImage::Format_ARGB32_Premultiplied);
    double total = 0, worst = 0;
    qint64 switchesBefore = 0;
    for (int i = 0; i < frames + 10; ++i) {
        image.fill(Qt::black);
        QElapsedTimer timer;
        timer.start();
        tick();
        {
            QPainter p(&image);
            widget.render(&p, {}, {}, QWidget::DrawChildren);
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (i == 9)
            switchesBefore = otherThreadSwitches();
        if (i >= 10) { // the first frames lay out glyphs and fonts
            total += ms;
            worst = std::max(worst, ms);
        }
    }
    const double wakeups = double(otherThreadSwitches() - switchesBefore) / frames;
    std::printf("%-12s every %.2f s  mean %.3f ms  worst %.3f ms  other threads %.1f switches/frame  (%d frames)\n",
                name, interval, total / frames, worst, wakeups, frames);
}

} // namespace

int main(int argc, char** argv)
{
    BenchArgs::offscreenUnlessDisplay();
    QApplication app(argc, argv);
    int frames = 500;
    const QStringList args = app.arguments();
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--frames")))
        frames = std::max(1, (*given).toInt());
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--size"))) {
        const QStringList wh = given->split(u'x');
        if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
            panel = QSize(wh[0].toInt(), wh[1].toInt());
    }
    const CyberTheme theme = BuiltInThemes::make().first();

    double now = 1000;
    MatrixRainWidget rain(
        theme, [&now] { return now; }, QRandomGenerator::global());
    measure(
        "matrix", MatrixRainWidget::frameInterval, rain,
        [&] {
            now += MatrixRainWidget::frameInterval;
            rain.frame();
        },
        frames);

    RadarSweepWidget radar(
        theme, [&now] { return now; }, RadarSweep());
    WidgetContext all;
    all.widgetConfig = {{"contacts", "20"}};
    radar.setContext(all);
    measure(
        "radar", RadarSweepWidget::frameInterval, radar,
        [&] {
            now += RadarSweepWidget::frameInterval;
            radar.tick();
        },
        frames);

    HexStreamWidget hex(theme);
    measure(
        "hex", HexStream::tickInterval, hex, [&] { hex.tick(); }, frames);

    WorldClocksWidget clocks(theme);
    WidgetContext six;
    six.widgetConfig = {{"zones", "UTC, Asia/Tokyo, Europe/Paris, America/Denver, Asia/Kolkata, Australia/Sydney"}};
    clocks.setContext(six);
    measure(
        "clocks", 1.0, clocks, [&] { clocks.tick(); }, frames);

    IncomingCallWidget call(theme);
    measure(
        "call", IncomingCall::tickInterval, call, [&] { call.tick(); }, frames);

    GlobeTraceWidget globe(
        theme, [&now] { return now; }, QString());
    measure(
        "globe", GlobeTrace::frameInterval, globe,
        [&] {
            now += GlobeTrace::frameInterval;
            globe.tick();
        },
        frames);

    BeatGridWidget grid(theme);
    measure(
        "beatgrid", BeatGridConfig::tickSeconds, grid, [&] { grid.tick(); }, frames);
    return 0;
}
