// The connection list from the kernel's socket table and from ss's output, and real runs against a local
// server.
#include "core/network/NetConnections.h"

#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {
// The initialiser runs before main, so the environment is registered when the tests start.
// GoogleTest takes ownership of the object, and the pointer must not be deleted here.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);
}

TEST(NetConnections, ParsesSocketsWithTheirProcessesAndBytes)
{
    // Each socket line may be followed by an indented line with its counters. Seven lines stand at
    // the left edge, and four become rows: the listener, the socket with remote end *:* and the
    // garbage are dropped.
    const QString out = QStringLiteral(
        "ESTAB      0      0         10.0.0.5:50123       17.1.2.3:443   users:((\"curl\",pid=812,fd=5))\n"
        "\t cubic wscale:7,7 rto:204 bytes_sent:34 bytes_acked:35 bytes_received:1200 segs_out:4\n"
        "ESTAB      0      0   [fe80::2%eth0]:22   [fe80::1%eth0]:51000 "
        "users:((\"sshd\",pid=77,fd=4),(\"sshd\",pid=70,fd=4))\n"
        "\t cubic bytes_sent:10 bytes_received:5\n"
        "TIME-WAIT  0      0         10.0.0.5:50124       17.1.2.3:80\n"
        "\t cubic\n"
        "LISTEN     0      128        0.0.0.0:22           0.0.0.0:*     users:((\"sshd\",pid=70,fd=3))\n"
        "SYN-SENT   0      1         10.0.0.5:50125            *:*\n"
        "garbage\n"
        "CLOSE-WAIT 0      0    [::ffff:10.0.0.5]:8080 [::ffff:10.0.0.9]:40000 users:((\"java\",pid=x,fd=9))\n"
        "\t bytes_received:zz bytes_sent:7\n");
    const QList<NetConn> list = NetConnections::parse(out, {{"10.0.0.5", "eth0"}});
    ASSERT_EQ(list.size(), 4);
    // The count is sent plus received, 34 + 1200 = 1234; bytes_acked is left out.
    EXPECT_EQ(list[0], (NetConn{"curl", 812, "eth0", "17.1.2.3", "443", "Established", 1234}));
    // With two processes on one socket the first named, pid 77, is taken.
    EXPECT_EQ(list[1], (NetConn{"sshd", 77, "eth0", "fe80::1", "51000", "Established", 15}));
    // An unreadable number counts as 0 and does not cost the row: pid=x gives 0, and zz received
    // plus 7 sent gives 7. Those 7 bytes also move the row ahead of the TIME-WAIT one, which came
    // earlier in the text.
    EXPECT_EQ(list[2], (NetConn{"java", 0, "", "::ffff:10.0.0.9", "40000", "CloseWait", 7}));
    EXPECT_EQ(list[3], (NetConn{"?", 0, "eth0", "17.1.2.3", "80", "TimeWait", 0}));
}

TEST(NetConnections, BusiestFirstAndOneRowPerProcessHostAndPort)
{
    const QString out = QStringLiteral("ESTAB 0 0 10.0.0.5:1 10.0.0.1:443 users:((\"a\",pid=1,fd=3))\n"
                                       "\t bytes_received:500\n"
                                       "ESTAB 0 0 10.0.0.5:2 10.0.0.1:443 users:((\"a\",pid=1,fd=4))\n"
                                       "\t bytes_received:900\n"
                                       "ESTAB 0 0 10.0.0.5:3 10.0.0.2:443 users:((\"b\",pid=2,fd=4))\n"
                                       "ESTAB 0 0 10.0.0.5:4 10.0.0.3:443 users:((\"c\",pid=3,fd=4))\n");
    const QList<NetConn> list = NetConnections::parse(out);
    ASSERT_EQ(list.size(), 3);
    // The two sockets of "a" share process, host and port. Their row shows the busier one's 900,
    // not the sum of 1400.
    EXPECT_EQ(list[0].bytes, 900u);
    EXPECT_EQ(list[1].app, "b"); // equal counts keep the tool's order
    EXPECT_EQ(list[2].app, "c");
}

namespace {

// Builds one table entry. boundTo does here what the %eth0 suffix does in ss's text: it names the
// interface directly, without the address map.
TcpSockets::Socket socket(TcpSockets::State state, const char* local, const char* remote, std::uint16_t port,
                          std::uint64_t inode, std::uint64_t received, std::uint64_t sent, const char* boundTo = "")
{
    TcpSockets::Socket s;
    s.state = state;
    s.localHost = QString::fromLatin1(local);
    s.localPort = 40000;
    s.remoteHost = QString::fromLatin1(remote);
    s.remotePort = port;
    s.boundTo = QString::fromLatin1(boundTo);
    s.inode = inode;
    s.bytesReceived = received;
    s.bytesSent = sent;
    return s;
}

// Owners by inode, recording what was asked.
struct Owners {
    QHash<std::uint64_t, TcpSockets::Owner> known;
    // One set is added per call, so the length of the list is the number of look-ups made.
    QList<QSet<std::uint64_t>> asked;

    // The returned function holds a pointer to this object, which must therefore stay in place
    // while the function is in use.
    NetConnections::OwnerLookUp lookUp()
    {
        return [this](const QSet<std::uint64_t>& inodes) {
            asked << inodes;
            QHash<std::uint64_t, TcpSockets::Owner> found;
            // An unknown inode is left out of the answer and not given an empty owner.
            for (const std::uint64_t inode : inodes)
                if (known.contains(inode))
                    found.insert(inode, known.value(inode));
            return found;
        };
    }
};

} // namespace

TEST(NetConnections, SocketTableRowsGetTheirProcessesOnlyForTheRowsShown)
{
    using namespace TcpSockets;
    // The same sockets as in the ss text above, so both sources must give equal rows. The
    // exception is java, whose pid is readable here.
    const std::vector<Socket> table{
        socket(established, "10.0.0.5", "17.1.2.3", 443, 11, 1200, 34),
        socket(established, "fe80::2", "fe80::1", 51000, 12, 5, 10, "eth0"),
        socket(timeWait, "10.0.0.5", "17.1.2.3", 80, 0, 0, 0),
        socket(listen, "0.0.0.0", "0.0.0.0", 0, 14, 0, 0),
        socket(synSent, "10.0.0.5", "0.0.0.0", 0, 15, 0, 0),
        socket(closeWait, "::ffff:10.0.0.5", "::ffff:10.0.0.9", 40000, 13, 0, 7),
    };
    Owners owners;
    // Inode 14 has an owner on record although its socket only listens; it must still not be asked
    // for.
    owners.known = {{11, {812, "curl"}}, {12, {77, "sshd"}}, {13, {90, "java"}}, {14, {70, "sshd"}}};
    const QMap<QString, QString> ifaceOf{{"10.0.0.5", "eth0"}};

    const QList<NetConn> all = NetConnections::fromSockets(table, ifaceOf, 10, owners.lookUp());
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0], (NetConn{"curl", 812, "eth0", "17.1.2.3", "443", "Established", 1234}));
    EXPECT_EQ(all[1], (NetConn{"sshd", 77, "eth0", "fe80::1", "51000", "Established", 15}));
    EXPECT_EQ(all[2], (NetConn{"java", 90, "", "::ffff:10.0.0.9", "40000", "CloseWait", 7}));
    EXPECT_EQ(all[3], (NetConn{"?", 0, "eth0", "17.1.2.3", "80", "TimeWait", 0}));
    EXPECT_EQ(owners.asked, (QList<QSet<std::uint64_t>>{{11, 12, 13}})); // once; a closed socket has no file

    // One row on screen: only the busiest socket's process is looked up.
    const QList<NetConn> one = NetConnections::fromSockets(table, ifaceOf, 1, owners.lookUp());
    // The limit bounds the look-ups and not the list: all four rows come back.
    ASSERT_EQ(one.size(), 4);
    EXPECT_EQ(one[0].app, "curl");
    EXPECT_EQ(one[1], (NetConn{"?", 0, "eth0", "fe80::1", "51000", "Established", 15}));
    EXPECT_EQ(owners.asked.back(), QSet<std::uint64_t>{11});

    // No list on screen: no process is looked up at all.
    owners.asked.clear();
    const QList<NetConn> none = NetConnections::fromSockets(table, ifaceOf, 0, owners.lookUp());
    EXPECT_TRUE(owners.asked.isEmpty());
    ASSERT_EQ(none.size(), 4);
    EXPECT_EQ(none[0], (NetConn{"?", 0, "eth0", "17.1.2.3", "443", "Established", 1234}));
}

TEST(NetConnections, SocketTableRowsAreOnePerProcessHostAndPort)
{
    using namespace TcpSockets;
    const std::vector<Socket> table{
        socket(established, "10.0.0.5", "10.0.0.1", 443, 1, 500, 0),
        socket(established, "10.0.0.5", "10.0.0.1", 443, 2, 900, 0),
        socket(established, "10.0.0.5", "10.0.0.1", 443, 3, 300, 0),
        socket(established, "10.0.0.5", "10.0.0.2", 443, 4, 100, 0),
        socket(established, "10.0.0.5", "10.0.0.1", 443, 5, 50, 0),
    };
    Owners owners;
    owners.known = {{1, {1, "a"}}, {2, {1, "a"}}, {3, {2, "b"}}, {4, {3, "c"}}, {5, {4, "d"}}};

    // Two rows: the sockets up to the second host and port are looked up, so "b" gets its own row.
    const QList<NetConn> two = NetConnections::fromSockets(table, {}, 2, owners.lookUp());
    // Inodes 2, 1 and 3 come before the second host at inode 4, so these four are looked up: "a"
    // takes two of them, "b" and "c" one each. Inode 5 comes after the limit and is folded into a
    // row for its host, so "d" never appears.
    ASSERT_EQ(two.size(), 3);
    EXPECT_EQ(two[0], (NetConn{"a", 1, "", "10.0.0.1", "443", "Established", 900}));
    EXPECT_EQ(two[1].app, "b");
    EXPECT_EQ(two[2].app, "c");
    EXPECT_EQ(owners.asked.back(), (QSet<std::uint64_t>{1, 2, 3, 4}));

    // One row: the sockets after it to the same host and port stand for that row, whoever holds them.
    const QList<NetConn> one = NetConnections::fromSockets(table, {}, 1, owners.lookUp());
    // With only inode 2 looked up, the sockets of "b" and "d" disappear behind the row of "a", and
    // the second host is listed without a process.
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one[0].app, "a");
    EXPECT_EQ(one[1], (NetConn{"?", 0, "", "10.0.0.2", "443", "Established", 100}));
    EXPECT_EQ(owners.asked.back(), QSet<std::uint64_t>{2});
}

TEST(NetConnections, StateNames)
{
    struct Case {
        QString ss;
        QString name;
    };
    // ss's short forms become readable names; a word that is not known is passed through
    // unchanged, as WEIRD shows.
    const Case cases[] = {{"ESTAB", "Established"},   {"SYN-SENT", "SynSent"}, {"CLOSE-WAIT", "CloseWait"},
                          {"TIME-WAIT", "TimeWait"},  {"CLOSE", "Closed"},     {"LISTEN", "Listen"},
                          {"FIN-WAIT-1", "FinWait1"}, {"LAST-ACK", "LastAck"}, {"WEIRD", "WEIRD"}};
    for (const Case& c : cases)
        EXPECT_EQ(NetConnections::stateName(c.ss), c.name);
}

TEST(NetConnections, FindsALocalConnectionOfThisProcess)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The server never accepts, but the kernel completes the handshake for a listening socket, so
    // the connection is already established in the table.
    ASSERT_TRUE(client.waitForConnected(5000));
    const QString port = QString::number(server.serverPort());
    const qint64 pid = QCoreApplication::applicationPid();
    // The kernel's own short name for this process, which may be cut compared with the program's
    // file name, is what the row must show. Reading it ends in a newline, hence the trim.
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();

    // Runs one poll and waits for its answer. If none comes in time, the check fails and the list
    // is empty.
    const auto poll = [&](int rows) {
        QList<NetConn> found;
        bool done = false;
        NetConnections::poll(&server, rows, [&](QList<NetConn> list) {
            found = std::move(list);
            done = true;
        });
        EXPECT_TRUE(TestLoop::waitUntil([&] { return done; }));
        return found;
    };
    // Rows enough for every socket of this busy machine: each gets its process.
    const QList<NetConn> found = poll(1000000);
    // Both ends of the connection belong to this process and are in the table. The remote port
    // picks the client's end, because the server's end has the client's port as its remote one.
    const auto mine = std::find_if(found.cbegin(), found.cend(), [&](const NetConn& c) {
        return c.remote == "127.0.0.1" && c.port == port && c.pid == pid;
    });
    ASSERT_NE(mine, found.cend());
    EXPECT_EQ(mine->app, name);
    EXPECT_EQ(mine->state, "Established");
    EXPECT_EQ(mine->iface, "lo");

    // No rows shown: the connection is listed, its process not looked up.
    const QList<NetConn> unowned = poll(0);
    // The pid cannot be part of the search here, since it is exactly what was not looked up.
    const auto listed = std::find_if(unowned.cbegin(), unowned.cend(),
                                     [&](const NetConn& c) { return c.remote == "127.0.0.1" && c.port == port; });
    ASSERT_NE(listed, unowned.cend());
    EXPECT_EQ(listed->app, "?");
    EXPECT_EQ(listed->pid, 0);
}
