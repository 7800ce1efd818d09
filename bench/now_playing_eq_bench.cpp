// GUI-thread time of the now-playing equaliser's frames, in a 360×250 panel.
//   now_playing_eq_bench [--frames N] [--seconds S]
// 1. Paint: N frames (level step and a full paint) into an offscreen image at scale 2: wall time and
//    the main thread's CPU time.
// 2. Live: the view on screen at its own frame rate (20 frames a second while playing) for S seconds;
//    the main thread's CPU time divided by the frames it drew, so event handling and the window's
//    flush count too.
#include "BenchArgs.h"
#include "core/theme/BuiltInThemes.h"
#include "ui/media/EQView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    BenchArgs::offscreenUnlessDisplay();
    QApplication app(argc, argv);
    int frames = 500;
    double seconds = 3;
    const QStringList args = app.arguments();
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--frames")))
        frames = std::max(1, (*given).toInt());
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--seconds")))
        seconds = std::clamp((*given).toDouble(), 0.5, 60.0);
    const CyberTheme theme = BuiltInThemes::make().first();
    const NeonEQ playing{theme, QStringLiteral("Neon Rain — Kiroshi"), true, nullptr, true};

    {
        // Off screen the backing scale is 2, as on a high-density display.
        EQView view;
        view.resize(360, 250);
        view.configure(playing);
        double total = 0, worst = 0, cpu = 0;
        for (int i = 0; i < frames + 10; ++i) {
            QElapsedTimer timer;
            timer.start();
            const double before = threadCpuMs();
            view.perfRender();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (i >= 10) { // the first frames blur the marquee and lay out fonts
                total += ms;
                worst = std::max(worst, ms);
                cpu += threadCpuMs() - before;
            }
        }
        std::printf("paint  360x250 @2x  wall mean %.3f ms  worst %.3f ms  GUI thread %.3f ms/frame  (%d frames)\n",
                    total / frames, worst, cpu / frames, frames);
    }

    {
        EQView view;
        view.resize(360, 250);
        view.show();
        view.configure(playing);
        // Let the window map and the first frames settle.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const qint64 draws = EQView::draws;
        const double cpu = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        const double fps = view.fps();
        QTimer::singleShot(int(seconds * 1000), &app, &QApplication::quit);
        app.exec();
        const qint64 drawn = EQView::draws - draws;
        const double used = threadCpuMs() - cpu;
        std::printf("live   %.0f fps target  %lld frames in %.2f s (%.1f fps)  GUI thread %.3f ms/frame\n", fps,
                    static_cast<long long>(drawn), double(wall.elapsed()) / 1000.0,
                    double(drawn) * 1000.0 / double(std::max<qint64>(wall.elapsed(), 1)),
                    drawn > 0 ? used / double(drawn) : 0.0);
    }
    return 0;
}
