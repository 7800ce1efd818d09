// End-to-end throughput of TerminalView: a window of 120x40 cells runs the command given after "--"
// and the program ends once the child has ended and its last frame is painted.
//   term_view_bench -- sh -c 'cat FILE'
// Modes for bench/idle_memory.sh, which reads this process's /proc entries from outside:
//   --quit-after SECONDS   stay up that long from the start, child or no child; lines on stdout say
//                          when the first frame is up and when the child has ended and been drawn
//   --focus                give the view keyboard focus (a focused view may blink its cursor)
//   --empty                no view at all: a bare QApplication, the baseline for memory
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList command = app.arguments().mid(1);
    const qsizetype dashes = command.indexOf("--");
    const QStringList options = dashes >= 0 ? command.mid(0, dashes) : command;
    command = dashes >= 0 ? command.mid(dashes + 1) : QStringList();
    double quitAfter = 0;
    bool focus = false, empty = false;
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i] == "--quit-after" && i + 1 < options.size())
            quitAfter = options[++i].toDouble();
        else if (options[i] == "--focus")
            focus = true;
        else if (options[i] == "--empty")
            empty = true;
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
    if (command.isEmpty()) {
        std::fprintf(stderr, "usage: term_view_bench [--quit-after SECONDS] [--focus] -- COMMAND [ARGS...]\n"
                             "       term_view_bench --empty --quit-after SECONDS\n");
        return 2;
    }
    const QString exe = QStandardPaths::findExecutable(command.first()).isEmpty()
                            ? command.first()
                            : QStandardPaths::findExecutable(command.first());

    TerminalView view;
    view.setFloodFrameInterval(1.0 / 30);
    view.resize(view.sizeForCells(120, 40));
    view.show();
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

    QStringList env = TerminalView::defaultEnvironment("xterm-256color", true);
    env << "PATH=" + qEnvironmentVariable("PATH", "/usr/bin:/bin");
    clock.start();
    if (!view.startChild(exe, command.mid(1), env, QFileInfo(exe).fileName(), QDir::currentPath())) {
        std::fprintf(stderr, "term_view_bench: %s\n", qPrintable(view.lastStartError()));
        return 1;
    }
    app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double mib = double(bytes.load()) / (1024.0 * 1024.0);
    std::printf("term_view_bench: %.3f s elapsed, %.2f MiB, %.1f MiB/s, %d frames, exit %s\n", seconds, mib,
                seconds > 0 ? mib / seconds : 0.0, frames, exitCode ? qPrintable(QString::number(*exitCode)) : "?");
    return 0;
}
