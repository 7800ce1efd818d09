// GUI-thread time of one animation frame of each ambient widget in a 400×300 panel: the tick's model
// step plus a full paint into an offscreen image, averaged over many frames.
//   ambient_frame_bench [--frames N]
// Prints one line per widget: the frame interval it runs at and the mean and worst milliseconds.
#include "BenchArgs.h"
#include "core/theme/BuiltInThemes.h"
#include "ui/ambient/HexStreamWidget.h"
#include "ui/ambient/IncomingCallWidget.h"
#include "ui/ambient/MatrixRainWidget.h"
#include "ui/ambient/RadarSweepWidget.h"
#include "ui/ambient/WorldClocksWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void measure(const char* name, double interval, QWidget& widget, const std::function<void()>& tick, int frames)
{
    widget.resize(400, 300);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    double total = 0, worst = 0;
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
        if (i >= 10) { // the first frames lay out glyphs and fonts
            total += ms;
            worst = std::max(worst, ms);
        }
    }
    std::printf("%-12s every %.2f s  mean %.3f ms  worst %.3f ms  (%d frames)\n", name, interval, total / frames, worst,
                frames);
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
    return 0;
}
