// Main-thread time of the network section's once-a-second work on this machine: one model sample (the
// interface counters, addresses and the radio cache), the ss parser on a busy machine's output and a
// connection poll from the kernel's socket table (both run off the main thread), and one paint of the
// section with two cards and ten connections.
//   network_sample_bench [--rounds N]
// Prints the mean and worst milliseconds of each.
#include "BenchArgs.h"
#include "core/network/NetConnections.h"
#include "core/network/NetModel.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/TcpSockets.h"
#include "ui/network/NetSection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>

namespace {

void measure(const char* name, int rounds, const std::function<void()>& work)
{
    double total = 0, worst = 0;
    for (int i = 0; i < rounds + 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (i < 5)
            continue; // warm-up
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("%-28s mean %.3f ms  worst %.3f ms  (%d rounds)\n", name, total / rounds, worst, rounds);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rounds = 200;
    const QStringList args = app.arguments();
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--rounds")))
        rounds = std::max(1, (*given).toInt());

    NetModel::Sources real = NetModel::Sources::system(nullptr, {});
    real.connections = {}; // the tool's run is measured on its own below
    NetModel machine(real);
    machine.networkChanged();
    measure("model sample (this machine)", rounds, [&] { machine.tick(); });

    QString ss;
    for (int i = 0; i < 500; ++i)
        ss += QStringLiteral("ESTAB 0 0 10.0.0.5:%1 93.184.%2.%3:443 users:((\"firefox-esr\",pid=%4,fd=%5))\n"
                             "\t cubic wscale:7,7 rto:204 bytes_sent:%6 bytes_acked:%6 bytes_received:%7\n")
                  .arg(40000 + i)
                  .arg(i % 250)
                  .arg(i % 200)
                  .arg(4000 + i % 7)
                  .arg(i)
                  .arg(i * 1000)
                  .arg(i * 7000);
    measure("ss parse (500 sockets)", rounds, [&] { NetConnections::parse(ss); });
    // What a connection poll now does off the main thread instead: the kernel's table over netlink, with
    // the owners of no row (the list out of sight) and of three rows (the default list on screen).
    const auto poll = [](int rows) {
        if (const std::optional<std::vector<TcpSockets::Socket>> table = TcpSockets::read())
            NetConnections::fromSockets(*table, {}, rows,
                                        [](const QSet<std::uint64_t>& inodes) { return TcpSockets::owners(inodes); });
    };
    const std::optional<std::vector<TcpSockets::Socket>> table = TcpSockets::read();
    std::printf("socket table: %zu sockets\n", table ? table->size() : 0);
    measure("socket table, no owners", rounds, [&] { poll(0); });
    measure("socket table, 3 rows' owners", rounds, [&] { poll(3); });

    NetModel::Sources scripted;
    QMap<QString, IfCounters> counters{{"eth0", {}}, {"wlan0", {}}};
    scripted.counters = [&] { return counters; };
    scripted.addresses = [] { return QMap<QString, QString>{{"eth0", "10.0.0.5"}, {"wlan0", "192.168.1.20"}}; };
    scripted.kinds = [] {
        return QMap<QString, NetIface::Kind>{{"eth0", NetIface::Kind::ethernet}, {"wlan0", NetIface::Kind::wifi}};
    };
    scripted.routes = [] { return RouteTable{"eth0", {{"eth0", "10.0.0.1"}}}; };
    scripted.connections = [&](QObject*, int, std::function<void(QList<NetConn>)> done) {
        done(NetConnections::parse(ss));
    };
    NetModel model(scripted);
    model.attach();
    for (int i = 0; i < 60; ++i) {
        counters["eth0"].ibytes += 100000 + 5000 * (i % 9);
        counters["wlan0"].obytes += 2000 * (i % 5);
        model.tick();
    }
    model.detach();
    NetSection section(ThemeCatalog::originals().front(), {{"connections", "10"}}, model);
    section.resize(340, section.heightForWidth(340));
    QImage image(section.size(), QImage::Format_ARGB32_Premultiplied);
    measure("section paint (2 cards)", rounds, [&] {
        image.fill(Qt::black);
        section.render(&image);
    });
    return 0;
}
