// The ping probe: its arguments, reading ping's answer, real echoes on loopback, a fake ping that answers
// or misses on command, and the default gateway from the kernel's route table.
#include "core/network/Ping.h"

#include "core/base/Run.h"
#include "support/TestLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests the ping probe from its arguments and reply parsing up to whole runs, and then the search
// for the default gateway. Parsing is checked on plain strings, while the probe runs either the
// installed ping or a shell script that records its arguments. This helper makes the
// callback-style probe look blocking: it starts the run, checks that no answer came from inside
// the call, and waits until the callback has stored one.
std::optional<double> probe(const QString& tool, const QString& host, int waitMs)
{
    QObject context;
    // The outer optional says whether the callback has run, the inner one whether there was a
    // reply time. A single optional could not tell a missed ping from one still under way.
    std::optional<std::optional<double>> result;
    Ping::probe(tool, host, waitMs, &context, [&result](std::optional<double> ms) { result = ms; });
    EXPECT_FALSE(result) << "answered from inside the call";
    EXPECT_TRUE(TestLoop::waitUntil([&] { return result.has_value(); }, 30000));
    return result.value_or(std::nullopt);
}

// A stand-in for ping: records its arguments, prints `output` and exits with `status`.
QString fakePing(const QTemporaryDir& dir, const QString& output, int status, const QString& extra = QString())
{
    const QString path = dir.filePath(QStringLiteral("ping"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The arguments are recorded before the extra lines run, so even a script that hangs leaves
    // them behind. The output sits in single quotes in the shell text and passes through a second
    // arg call, so it must hold neither a single quote nor a place marker such as %1.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nprintf '%s\\n' '%2'\n%3\nexit %4\n")
                     .arg(dir.filePath(QStringLiteral("args")), output, extra)
                     .arg(status)
                     .toUtf8());
    // Closing flushes the text, and Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Some containers run without IPv6, and so without ::1.
bool hasIpv6Loopback()
{
    // The kernel lists addresses here as 32 hex digits without colons, so ::1 is 31 zeros and a 1.
    QFile table(QStringLiteral("/proc/net/if_inet6"));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains("00000000000000000000000000000001");
}

QStringList recordedArgs(const QTemporaryDir& dir)
{
    QFile file(dir.filePath(QStringLiteral("args")));
    // A missing file means the script never ran; the test of refused hosts relies on this empty
    // list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Ping, ReadsTheReplyTime)
{
    struct Case {
        QString out;
        std::optional<double> ms;
    };
    // The summary line ends in "time 0ms" but has no equals sign, so it must not pass for a reply
    // of 0 ms.
    const Case cases[] = {
        {QStringLiteral("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.067 ms"), 0.067},
        {QStringLiteral("64 bytes from 10.0.0.1: icmp_seq=0 ttl=57 time=12.345 ms"), 12.345},
        {QStringLiteral("64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=12 ms"), 12.0},
        {QStringLiteral("1 packets transmitted, 0 received, 100% packet loss, time 0ms"), std::nullopt},
        {QStringLiteral("ping: unknown host"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ping::replyTime(c.out), c.ms) << c.out.toStdString();
}

TEST(Ping, WaitsInSecondsAndBoundsTheRun)
{
    EXPECT_EQ(Ping::args(QStringLiteral("127.0.0.1"), 2000), (QStringList{"-n", "-c", "1", "-W", "2", "127.0.0.1"}));
    // Index 4 is the value after -W. 1500 ms becomes 1.5 seconds, while 100 ms is raised to 1.
    EXPECT_EQ(Ping::args(QStringLiteral("h"), 1500).at(4), QStringLiteral("1.5"));
    EXPECT_EQ(Ping::args(QStringLiteral("h"), 100).at(4), QStringLiteral("1"));
    // The run gets longer than the wait itself: 2 s more for the IPv4 address (2 + 2 = 4), 1 s
    // more for IPv6 ones (1.5 + 1 = 2.5).
    EXPECT_EQ(Ping::timeout(QStringLiteral("192.168.1.1"), 2000), 4.0);
    EXPECT_EQ(Ping::timeout(QStringLiteral("fe80::1"), 2000), 3.0);
    EXPECT_EQ(Ping::timeout(QStringLiteral("::1"), 1500), 2.5);
}

TEST(Ping, EchoesOnLoopback)
{
    const auto tool = Run::which(Ping::toolPaths);
    ASSERT_TRUE(tool) << "ping is not installed";
    QStringList hosts{QStringLiteral("127.0.0.1")};
    if (hasIpv6Loopback())
        hosts.append(QStringLiteral("::1"));
    for (const QString& host : hosts) {
        const std::optional<double> ms = probe(*tool, host, 1000);
        ASSERT_TRUE(ms) << host.toStdString();
        EXPECT_GE(*ms, 0.0);
    }
}

TEST(Ping, OnlyAReplyFromASuccessfulRunCounts)
{
    const QString reply = QStringLiteral("64 bytes from 10.0.0.1: icmp_seq=0 ttl=57 time=12.345 ms");
    struct Case {
        const char* name;
        QString output;
        int status;
        QString extra; // shell lines before the exit
        std::optional<double> ms;
    };
    // A valid reply line is not enough: an exit status of 2 or a run that has to be cut off voids
    // it. The hanging script prints its reply before it sleeps, so only the time-out can make that
    // case fail.
    const Case cases[] = {
        {"reply", reply, 0, {}, 12.345},
        {"reply line but exit status 2", reply, 2, {}, std::nullopt},
        {"no time", QStringLiteral("1 packets transmitted, 0 received"), 0, {}, std::nullopt},
        {"unreadable time", QStringLiteral("time=1.2.3 ms"), 0, {}, std::nullopt},
        {"hangs past its time-out", reply, 0, QStringLiteral("sleep 30"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so arguments recorded by an earlier script cannot satisfy
        // the check below.
        QTemporaryDir dir;
        EXPECT_EQ(probe(fakePing(dir, c.output, c.status, c.extra), QStringLiteral("10.0.0.1"), 1000), c.ms);
        EXPECT_EQ(recordedArgs(dir), (QStringList{"-n", "-c", "1", "-W", "1", "10.0.0.1"}));
    }
}

TEST(Ping, RefusesUnsafeHostsWithoutStartingPing)
{
    QTemporaryDir dir;
    // The script would answer 1 ms and record its arguments, so a run started by mistake shows up
    // in both checks.
    const QString tool = fakePing(dir, QStringLiteral("time=1 ms"), 0);
    for (const QString& host : {QString(), QStringLiteral("-c"), QStringLiteral("127.0.0.1 -c 9")}) {
        EXPECT_EQ(probe(tool, host, 1000), std::nullopt) << host.toStdString();
        EXPECT_TRUE(recordedArgs(dir).isEmpty()) << host.toStdString();
    }
    // A tool that cannot be started must also report through the callback, or the helper would
    // wait in vain.
    EXPECT_EQ(probe(dir.filePath(QStringLiteral("no-such-ping")), QStringLiteral("127.0.0.1"), 1000), std::nullopt);
}

TEST(Ping, FindsTheDefaultGatewayInTheRouteTable)
{
    const QString header =
        QStringLiteral("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
    struct Case {
        const char* name;
        QString table;
        std::optional<QString> gateway;
    };
    // Here the first usable default route wins whatever its metric: wlan0 with 600 beats eth0 with
    // 100. Gateways are hex with the bytes reversed, so 0101A8C0 is C0.A8.01.01, or 192.168.1.1.
    // An all-zero gateway counts as none.
    const Case cases[] = {
        {"default route",
         header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                  "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         QStringLiteral("192.0.2.1")},
        {"first of two wins",
         header + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                  "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         QStringLiteral("192.168.1.1")},
        {"no default route", header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", std::nullopt},
        {"default route without a gateway", header + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         std::nullopt},
        {"route down", header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", std::nullopt},
        {"garbage", QStringLiteral("gateway: 10.0.0.1\n00000000 zz\n"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ping::gatewayFrom(c.table), c.gateway) << c.name;

    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("route"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((header + "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n").toLatin1());
    // Closed before the lookup starts, so that the row is on disk and not still in the file's
    // buffer.
    file.close();
    QObject context;
    // Nested as in the probe helper: the outer level marks that the callback has run, even if it
    // found no gateway.
    std::optional<std::optional<QString>> found;
    Ping::gateway(
        &context, [&found](std::optional<QString> g) { found = g; }, table);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, QStringLiteral("10.0.0.1"));
}
