// End-to-end throughput of TerminalView: a window of 120x40 cells runs the command given after "--"
// and the program ends once the child has ended and its last frame is painted.
//   term_view_bench -- sh -c 'cat FILE'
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
    if (dashes >= 0)
        command = command.mid(dashes + 1);
    if (command.isEmpty()) {
        std::fprintf(stderr, "usage: term_view_bench -- COMMAND [ARGS...]\n");
        return 2;
    }
    const QString exe = QStandardPaths::findExecutable(command.first()).isEmpty()
                            ? command.first()
                            : QStandardPaths::findExecutable(command.first());

    TerminalView view;
    view.setFloodFrameInterval(1.0 / 30);
    view.resize(view.sizeForCells(120, 40));
    view.show();

    std::atomic<qint64> bytes{0};
    view.setRawOutputTap([&](const char*, size_t size) { bytes.fetch_add(qint64(size), std::memory_order_relaxed); });
    int frames = 0;
    bool exited = false;
    std::optional<int> exitCode;
    QElapsedTimer clock;
    QObject::connect(&view, &TerminalView::frameRendered, [&] {
        ++frames;
        // The frame that follows the exit (and has nothing pending behind it) is the last one.
        if (exited && !view.framePending())
            QTimer::singleShot(0, &app, &QApplication::quit);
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
