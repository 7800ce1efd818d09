// Reading ping's answer.
#include "core/network/Ping.h"

#include <gtest/gtest.h>

TEST(Ping, ReadsTheReplyTime)
{
    struct Case {
        QString out;
        std::optional<double> ms;
    };
    const Case cases[] = {
        {QStringLiteral("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.067 ms"), 0.067},
        {QStringLiteral("64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=12 ms"), 12.0},
        {QStringLiteral("1 packets transmitted, 0 received, 100% packet loss, time 0ms"), std::nullopt},
        {QStringLiteral("ping: unknown host"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ping::replyTime(c.out), c.ms) << c.out.toStdString();
    EXPECT_EQ(Ping::args(QStringLiteral("127.0.0.1"), 2000), (QStringList{"-n", "-c", "1", "-W", "2", "127.0.0.1"}));
    EXPECT_EQ(Ping::args(QStringLiteral("h"), 100).at(4), QStringLiteral("1"));
}
