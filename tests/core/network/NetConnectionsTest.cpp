// The connection list from ss's output, and one real run against a local server.
#include "core/network/NetConnections.h"

#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);
}

TEST(NetConnections, ParsesSocketsWithTheirProcessesAndBytes)
{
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
    EXPECT_EQ(list[0], (NetConn{"curl", 812, "eth0", "17.1.2.3", "443", "Established", 1234}));
    EXPECT_EQ(list[1], (NetConn{"sshd", 77, "eth0", "fe80::1", "51000", "Established", 15}));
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
    EXPECT_EQ(list[0].bytes, 900u);
    EXPECT_EQ(list[1].app, "b"); // equal counts keep the tool's order
    EXPECT_EQ(list[2].app, "c");
}

TEST(NetConnections, StateNames)
{
    struct Case {
        QString ss;
        QString name;
    };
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
    ASSERT_TRUE(client.waitForConnected(5000));
    const QString port = QString::number(server.serverPort());
    const qint64 pid = QCoreApplication::applicationPid();

    QList<NetConn> found;
    bool done = false;
    NetConnections::poll(&server, [&](QList<NetConn> list) {
        found = std::move(list);
        done = true;
    });
    ASSERT_TRUE(TestLoop::waitUntil([&] { return done; }));
    const auto mine = std::find_if(found.cbegin(), found.cend(), [&](const NetConn& c) {
        return c.remote == "127.0.0.1" && c.port == port && c.pid == pid;
    });
    ASSERT_NE(mine, found.cend());
    EXPECT_EQ(mine->state, "Established");
    EXPECT_EQ(mine->iface, "lo");
}
