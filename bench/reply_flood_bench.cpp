// A program floods device-attribute queries (ESC [ c) without reading the answers, then reads its input
// up to a key the user typed meanwhile. Reports how many reply bytes reached the program ahead of the
// key and how long the key took to arrive.
//
//   build/bench/reply_flood_bench [queries]      (default 1,000,000)
#include "ui/term/TerminalPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <mutex>

namespace {

QString screen(TerminalPump& pump)
{
    std::lock_guard lock(pump.mutex());
    return QString::fromStdString(pump.terminal().screenText());
}

bool waitFor(TerminalPump& pump, const QString& text, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!screen(pump).contains(text)) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long queries = argc > 1 ? std::atol(argv[1]) : 1000000;
    TerminalPump pump;
    const QString script =
        QStringLiteral("stty raw -echo; yes \"$(printf '\\033[c')\" | head -c %1; printf 'FLOODED\\r\\n'; "
                       "exec perl -e '$n=0; while (sysread(STDIN, $b, 65536)) { if (($i = index($b, \"Z\")) >= 0) "
                       "{ $n += $i; print \"BEFORE=$n.\\r\\n\"; exit } $n += length $b }'")
            .arg(queries * 4);
    const QStringList env{"PATH=/usr/bin:/bin", "HOME=/", "LANG=C", "TERM=xterm-256color"};
    if (!pump.startChild("/bin/sh", {"-c", script}, env, "sh", "/", 8, 16)) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(pump.lastStartError()));
        return 1;
    }
    QElapsedTimer flood;
    flood.start();
    if (!waitFor(pump, "FLOODED", 600000))
        return 1;
    const qint64 floodMs = flood.elapsed();
    QElapsedTimer key;
    key.start();
    pump.write("Z");
    if (!waitFor(pump, "BEFORE=", 600000))
        return 1;
    const qint64 keyMs = key.elapsed();
    const QString text = screen(pump);
    const qsizetype at = text.indexOf("BEFORE=") + 7;
    const long before = text.mid(at, text.indexOf('.', at) - at).toLong();
    std::printf("queries %ld  flood %lld ms  reply bytes ahead of the key %ld  key arrived after %lld ms\n", queries,
                static_cast<long long>(floodMs), before, static_cast<long long>(keyMs));
    return 0;
}
