// The connection list against real clients on 127.0.0.1 that give themselves hostile names.
#include "core/network/NetConnections.h"
#include "support/NamedProcess.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <gtest/gtest.h>

// A client names itself to deceive: "\u202Ecn.evil" would read "live.nc", an escape would show as "□[31m",
// and a name of bidi controls alone would leave the row without a name.
TEST(NetConnections, AHostileProcessNameShowsCleaned)
{
    struct Case {
        QByteArray name;
        QString shown;
    };
    const Case cases[] = {
        {"\xe2\x80\xae"
         "cn.evil",
         QStringLiteral("cn.evil")},
        {"\x1b[31mnc", QStringLiteral("nc")},
        {"\xe2\x80\xae\xe2\x80\xad", QStringLiteral("?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A server of its own: the closed connections of the cases before are no rows of this one.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        const QString port = QString::number(server.serverPort());
        const NamedProcess client(c.name, NamedProcess::Socket::connectTo, server.serverPort());
        ASSERT_NE(client.port(), 0);
        QList<NetConn> found;
        bool done = false;
        NetConnections::poll(&server, 1000000, [&](QList<NetConn> list) {
            found = std::move(list);
            done = true;
        });
        ASSERT_TRUE(TestLoop::waitUntil([&] { return done; }));
        const auto row = std::find_if(found.cbegin(), found.cend(), [&](const NetConn& r) {
            return r.remote == "127.0.0.1" && r.port == port && r.pid == client.pid();
        });
        ASSERT_NE(row, found.cend());
        EXPECT_EQ(row->app, c.shown);
    }
}
