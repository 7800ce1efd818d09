// An IRC panel on screen under a hostile server: how many lines a second it absorbs and how long the GUI
// thread stops answering meanwhile.
//   irc_flood_bench [--scale F] [--only NAME]
// A local server (its own thread, 127.0.0.1) writes at the panel's session in four loads:
//   chat    20 lines/s for 30 s, each with a colour emoji
//   ascii   500 plain lines/s for 30 s
//   ctcp    10,000 CTCP requests at once
//   flood   10,000 lines/s for 20 s
// --scale shortens (or lengthens) every load. The GUI thread runs a 5 ms timer throughout; its worst
// gap, less the 5 ms, is the worst stall (what a window manager's ping would wait for); on a loaded
// machine that includes time the thread waited for a core, so the thread's own CPU time between two
// beats is given too ("worst cpu"): the most work the loop did without a turn. "absorbed" is
// lines shown per second from the first line until the panel showed the last one (or gave up 60 s
// after the server finished). Peak memory is the process's high-water mark.
#include "BenchArgs.h"
#include "core/chat/IrcSession.h"
#include "core/theme/BuiltInThemes.h"
#include "support/IrcFloodPeer.h"
#include "ui/chat/IrcWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

struct Load {
    const char* name;
    qint64 lines;
    double perSecond; // 0: all at once
    QByteArray (*make)(qint64 n);
};

QByteArray chatLine(qint64 n)
{
    return ":trin!t@h PRIVMSG #quorterm :wake up, neo 🐇 the matrix has you " + QByteArray::number(n);
}

QByteArray asciiLine(qint64 n)
{
    return ":trin!t@h PRIVMSG #quorterm :follow the white rabbit, knock knock " + QByteArray::number(n);
}

QByteArray ctcpLine(qint64 n)
{
    return ":smith!s@h PRIVMSG #quorterm :\x01VERSION\x01 " + QByteArray::number(n);
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The number at the end of the newest shown row, or -1.
qint64 newest(const IrcSession& s)
{
    if (s.rows().isEmpty())
        return -1;
    const QString& text = s.rows().last().text;
    bool ok = false;
    const qint64 n = text.mid(text.lastIndexOf(u' ') + 1).toLongLong(&ok);
    return ok ? n : -1;
}

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    double scale = 1;
    QString only;
    const QStringList args = app.arguments();
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--scale")))
        scale = std::clamp((*given).toDouble(), 0.01, 10.0);
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--only")))
        only = (*given);

    const Load loads[] = {{"chat", qint64(600 * scale), 20, chatLine},
                          {"ascii", qint64(15000 * scale), 500, asciiLine},
                          {"ctcp", qint64(10000 * scale), 0, ctcpLine},
                          {"flood", qint64(200000 * scale), 10000, asciiLine}};
    std::printf("%-6s %8s %8s %11s %9s %7s %10s %9s\n", "load", "lines", "sent/s", "absorbed/s", "worst ms", ">100ms",
                "worst cpu", "peak MiB");
    for (const Load& load : loads) {
        if (!only.isEmpty() && only != QLatin1String(load.name))
            continue;
        IrcFloodPeer peer;
        IrcWidget widget(BuiltInThemes::make().first());
        WidgetContext context;
        context.widgetConfig = {{"host", "127.0.0.1"},
                                {"port", QString::number(peer.port())},
                                {"tls", "off"},
                                {"nick", "neo"},
                                {"channels", "#quorterm"}};
        widget.setContext(context);
        widget.resize(360, 420);
        widget.show();
        const std::shared_ptr<IrcSession> session = widget.ircSession();
        session->connect();
        waitFor([&] { return session->state() == IrcConnectionState::registering; }, 10000);

        // The GUI thread's pulse.
        QElapsedTimer pulse;
        double worst = 0, worstCpu = 0, cpuAt = threadCpuMs();
        int stalls = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const double gap = double(pulse.nsecsElapsed()) / 1e6 - 5;
            pulse.start();
            worst = std::max(worst, gap);
            stalls += gap > 100;
            const double cpu = threadCpuMs();
            worstCpu = std::max(worstCpu, cpu - cpuAt);
            cpuAt = cpu;
        });
        pulse.start();
        beat.start(5);

        QElapsedTimer clock;
        clock.start();
        if (load.perSecond > 0)
            peer.flood(load.lines, load.perSecond, load.make);
        else
            peer.burst(load.lines, load.make);
        double first = -1;
        QElapsedTimer afterSent;
        waitFor(
            [&] {
                if (first < 0 && newest(*session) >= 0)
                    first = double(clock.nsecsElapsed()) / 1e9;
                if (peer.done() && !afterSent.isValid())
                    afterSent.start();
                return newest(*session) == load.lines - 1 || (afterSent.isValid() && afterSent.elapsed() > 60000);
            },
            24 * 3600 * 1000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9 - std::max(first, 0.0);
        const qint64 shown = newest(*session) + 1;
        beat.stop();
        std::printf("%-6s %8lld %8.0f %11.0f %9.1f %7d %10.1f %9.1f%s\n", load.name, qlonglong(load.lines),
                    load.perSecond > 0 ? load.perSecond : 0.0, double(shown) / std::max(seconds, 1e-3), worst, stalls,
                    worstCpu, double(peakKiB()) / 1024, shown == load.lines ? "" : "  (did not catch up)");
        std::fflush(stdout);
        session->disconnect();
    }
    return 0;
}
