// End-to-end throughput of TerminalView: a window of 120x40 cells runs the command given after "--"
// and the program ends once the child has ended and its last frame is painted.
//   term_view_bench -- sh -c 'cat FILE'
// Modes for bench/idle_memory.sh, which reads this process's /proc entries from outside:
//   --quit-after SECONDS   stay up that long from the start, child or no child; lines on stdout say
//                          when the first frame is up and when the child has ended and been drawn
//   --focus                give the view keyboard focus (a focused view may blink its cursor)
//   --empty                no view at all: a bare QApplication, the baseline for memory
// Renderers (default: classic):
//   --gpu                  the GPU (OpenGL) renderer
//   --glow                 the GPU renderer with the neon glow pass
// The GUI thread's pulse (a flood against the idle control, `-- sleep N`, on the same machine):
//   --stalls               a 5 ms timer on the GUI thread: its worst gap less 5 ms (what a window
//                          manager's ping waits for), the gaps over 100 ms, and the most CPU the
//                          thread spent between two beats, which the machine's load does not inflate
// Frame time instead of throughput:
//   --redraw COLSxROWS     a full screen of coloured text, redrawn --frames times (default 200);
//                          prints the time from the redraw request to the frame on screen
#include "platform/Defaults.h"
#include "ui/render/NeonGlowProcessor.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// What the calling thread has run so far: drawing's cost, which the machine's load does not inflate.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A screen of text in 16, 256 and 24-bit colours with bold and underlined runs, every cell inked.
QByteArray denseScreen(int columns, int rows)
{
    QByteArray s("\x1b[H\x1b[2J");
    for (int r = 0; r < rows; ++r) {
        s += "\x1b[" + QByteArray::number(r + 1) + ";1H";
        for (int c = 0; c < columns; ++c) {
            if (c % 8 == 0) {
                const int k = (r * 7 + c / 8) % 4;
                if (k == 0)
                    s += "\x1b[0;3" + QByteArray::number(1 + (r + c) % 7) + "m";
                else if (k == 1)
                    s += "\x1b[0;1;38;5;" + QByteArray::number(16 + (r * 31 + c) % 216) + "m";
                else if (k == 2)
                    s += "\x1b[0;4;38;2;" + QByteArray::number((r * 4) % 256) + ";200;" +
                         QByteArray::number((c * 3) % 256) + "m";
                else
                    s += "\x1b[0;97;48;5;" + QByteArray::number(232 + r % 24) + "m";
            }
            s += char('!' + (r * 13 + c * 7) % 94);
        }
    }
    return s + "\x1b[0m\x1b[?25l";
}

// Milliseconds from each redraw request to its frame, after the screen is drawn once.
std::vector<double> timeRedraws(QApplication& app, TerminalView& view, int frames)
{
    bool drawn = false;
    QObject::connect(&view, &TerminalView::frameRendered, [&] { drawn = true; });
    const auto waitForFrame = [&] {
        while (!drawn)
            app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        app.processEvents(); // the flush to the window runs after the paint
    };
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500 || view.framePending())
        app.processEvents(QEventLoop::AllEvents, 20);
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < frames; ++i) {
        // Past the display interval, so the pacer draws at once and only drawing is measured.
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < 20)
            app.processEvents(QEventLoop::AllEvents, 5);
        drawn = false;
        t.start();
        view.requestRedraw();
        waitForFrame();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList command = app.arguments().mid(1);
    const qsizetype dashes = command.indexOf("--");
    const QStringList options = dashes >= 0 ? command.mid(0, dashes) : command;
    command = dashes >= 0 ? command.mid(dashes + 1) : QStringList();
    double quitAfter = 0;
    bool focus = false, empty = false, gpu = false, glow = false, stalls = false;
    QSize redraw;
    int redrawFrames = 200;
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i] == "--quit-after" && i + 1 < options.size())
            quitAfter = options[++i].toDouble();
        else if (options[i] == "--focus")
            focus = true;
        else if (options[i] == "--stalls")
            stalls = true;
        else if (options[i] == "--empty")
            empty = true;
        else if (options[i] == "--gpu")
            gpu = true;
        else if (options[i] == "--glow")
            gpu = glow = true;
        else if (options[i] == "--redraw" && i + 1 < options.size()) {
            const QStringList wh = options[++i].split('x');
            redraw = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        } else if (options[i] == "--frames" && i + 1 < options.size())
            redrawFrames = std::max(1, options[++i].toInt());
    }
    if (quitAfter > 0)
        QTimer::singleShot(int(quitAfter * 1000), &app, &QApplication::quit);
    if (empty) {
        QTimer::singleShot(0, &app, [] {
            std::printf("term_view_bench: ready\n");
            std::fflush(stdout);
        });
        return app.exec();
    }
    if (command.isEmpty() && redraw.isEmpty()) {
        std::fprintf(stderr,
                     "usage: term_view_bench [--quit-after SECONDS] [--focus] [--gpu|--glow] -- COMMAND [ARGS...]\n"
                     "       term_view_bench [--gpu|--glow] --redraw COLSxROWS [--frames N]\n"
                     "       term_view_bench --empty --quit-after SECONDS\n");
        return 2;
    }
    // The bench's own settings (the glow at its defaults); made before the view, which draws with the pass.
    QTemporaryDir settingsDir;
    Defaults settings(settingsDir.filePath(QStringLiteral("settings.json")));
    std::unique_ptr<NeonGlowProcessor> glowPass;
    TerminalView view;
    view.setFloodFrameInterval(1.0 / 30);
    view.resize(redraw.isEmpty() ? view.sizeForCells(120, 40) : view.sizeForCells(redraw.width(), redraw.height()));
    if (gpu) {
        if (const QString error = view.setGpuRenderer(true); !error.isEmpty()) {
            std::fprintf(stderr, "term_view_bench: no GPU renderer: %s\n", qPrintable(error));
            return 1;
        }
    }
    if (glow) {
        glowPass = NeonGlowProcessor::create(settings);
        NeonGlowProcessor* pass = glowPass.get();
        if (!pass) {
            std::fprintf(stderr, "term_view_bench: no glow pass\n");
            return 1;
        }
        const QColor bg = view.backgroundColor();
        pass->setBackground(uint32_t(bg.rgb() & 0xffffff));
        view.setPostProcessor(pass);
    }
    view.show();
    const char* renderer = glow ? "gpu+glow" : gpu ? "gpu" : "classic";
    if (!redraw.isEmpty()) {
        view.feed(denseScreen(redraw.width(), redraw.height()));
        std::vector<double> ms = timeRedraws(app, view, redrawFrames);
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms)
            sum += v;
        std::printf("term_view_bench: redraw %dx%d %s: %zu frames, mean %.2f ms, median %.2f ms, p95 %.2f ms\n",
                    view.columns(), view.rows(), renderer, ms.size(), sum / double(ms.size()), ms[ms.size() / 2],
                    ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]);
        return 0;
    }
    const QString exe = QStandardPaths::findExecutable(command.first()).isEmpty()
                            ? command.first()
                            : QStandardPaths::findExecutable(command.first());
    if (focus) {
        // The window manager (or the X server, without one) grants focus later, not in this call.
        QObject::connect(&app, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
            std::printf("term_view_bench: focus %s\n", now == &view ? "in" : "out");
            std::fflush(stdout);
        });
        view.activateWindow();
        view.setFocus();
    }

    std::atomic<qint64> bytes{0};
    view.setRawOutputTap([&](const char*, size_t size) { bytes.fetch_add(qint64(size), std::memory_order_relaxed); });
    int frames = 0;
    bool exited = false;
    std::optional<int> exitCode;
    QElapsedTimer clock;
    bool settled = false;
    QObject::connect(&view, &TerminalView::frameRendered, [&] {
        if (++frames == 1 && quitAfter > 0) {
            std::printf("term_view_bench: first frame\n");
            std::fflush(stdout);
        }
        // The frame that follows the exit (and has nothing pending behind it) is the last one.
        if (exited && !view.framePending() && !settled) {
            settled = true;
            if (quitAfter <= 0) {
                QTimer::singleShot(0, &app, &QApplication::quit);
                return;
            }
            const qint64 scrollback =
                view.withTerminal([](const vt::Terminal& t) { return t.topVisibleRow() - t.firstRow(); });
            std::printf("term_view_bench: settled, %lld scrollback lines\n", static_cast<long long>(scrollback));
            std::fflush(stdout);
        }
    });
    QObject::connect(&view, &TerminalView::childExited, [&](std::optional<int> code) {
        exited = true;
        exitCode = code;
        view.requestRedraw();
    });

    QElapsedTimer pulse;
    double worstGap = 0, worstCpu = 0, cpuAt = threadCpuSeconds();
    int over100 = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double gap = double(pulse.nsecsElapsed()) / 1e6 - 5;
        pulse.start();
        worstGap = std::max(worstGap, gap);
        over100 += gap > 100;
        const double cpu = threadCpuSeconds();
        worstCpu = std::max(worstCpu, (cpu - cpuAt) * 1000);
        cpuAt = cpu;
    });
    if (stalls) {
        pulse.start();
        beat.start(5);
    }

    QStringList env = TerminalView::defaultEnvironment("xterm-256color", true);
    env << "PATH=" + qEnvironmentVariable("PATH", "/usr/bin:/bin");
    clock.start();
    const double guiCpuStart = threadCpuSeconds();
    if (!view.startChild(exe, command.mid(1), env, QFileInfo(exe).fileName(), QDir::currentPath())) {
        std::fprintf(stderr, "term_view_bench: %s\n", qPrintable(view.lastStartError()));
        return 1;
    }
    app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double guiCpu = threadCpuSeconds() - guiCpuStart;
    const double mib = double(bytes.load()) / (1024.0 * 1024.0);
    std::printf(
        "term_view_bench: %.3f s elapsed, %.2f MiB, %.1f MiB/s, %d frames, exit %s, %s, GUI thread %.3f s CPU\n",
        seconds, mib, seconds > 0 ? mib / seconds : 0.0, frames,
        exitCode ? qPrintable(QString::number(*exitCode)) : "?", renderer, guiCpu);
    if (stalls)
        std::printf("term_view_bench: worst stall %.1f ms, %d over 100 ms, worst cpu between beats %.1f ms\n", worstGap,
                    over100, worstCpu);
    return 0;
}
