// The feed fetcher against HTTPS servers on 127.0.0.1: feeds in order, every failure one line, a
// redirect to plain http refused before anything goes out in clear, and a body stopped at the cap.
#include "core/chat/WireFetcher.h"

#include "support/FeedHttpsServer.h"
#include "support/LocalHttpServer.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(QUORTERM_FIXTURES "/chat/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

WireFetcher::Result fetch(WireFetcher& fetcher, const QList<QUrl>& feeds)
{
    std::optional<WireFetcher::Result> result;
    fetcher.fetch(feeds, [&](const WireFetcher::Result& r) { result = r; });
    EXPECT_TRUE(TestLoop::waitUntil([&] { return result.has_value(); }));
    return result.value_or(WireFetcher::Result{});
}

} // namespace

TEST(WireFetcher, FeedsInOrderAndOneLinePerFailure)
{
    LocalHttpServer plain;
    plain.setHandler([](const QString&) { return LocalHttpServer::Response{200, fixture("feed-rss.xml")}; });
    FeedHttpsServer server([&](const QString& path) -> FeedHttpsServer::Response {
        if (path == "/rss")
            return {200, fixture("feed-rss.xml")};
        if (path == "/atom")
            return {200, fixture("feed-atom.xml")};
        if (path == "/page")
            return {200, fixture("page.html")};
        if (path == "/to-http")
            return {302, {}, "Location: " + plain.url().toString().toUtf8() + "/feed\r\n"};
        if (path == "/to-atom")
            return {301, {}, "Location: /atom\r\n"};
        return {404, "gone"};
    });
    WireFetcher fetcher({server.certificate()});
    const WireFetcher::Result r =
        fetch(fetcher, {server.url("/rss"), server.url("/missing"), QUrl("http://127.0.0.1:1/skipped"),
                        server.url("/page"), server.url("/to-http"), server.url("/to-atom")});
    ASSERT_EQ(r.headlines.size(), 15 + 3);
    EXPECT_EQ(r.headlines.first(), "Item 1 headline");
    EXPECT_EQ(r.headlines[14], "Item 15 headline");
    EXPECT_EQ(r.headlines.mid(15), QStringList({"Grid down in Watson", "Arasaka & Militech merge", "Line break"}));
    EXPECT_EQ(r.errors, QStringList({"127.0.0.1: HTTP 404", "127.0.0.1: no headlines (not RSS/Atom?)",
                                     "127.0.0.1: redirected off HTTPS"}));
    // The hop to plain http was never taken.
    EXPECT_TRUE(plain.targets.isEmpty());
    EXPECT_EQ(server.paths, QStringList({"/rss", "/missing", "/page", "/to-http", "/to-atom", "/atom"}));
}

TEST(WireFetcher, TransportFailures)
{
    // A port that was just free refuses the connection; an untrusted certificate fails the handshake.
    FeedHttpsServer untrusted([](const QString&) { return FeedHttpsServer::Response{200, "<rss/>"}; });
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    WireFetcher fetcher;
    const WireFetcher::Result r =
        fetch(fetcher, {QUrl(QStringLiteral("https://127.0.0.1:%1/feed").arg(closedPort)), untrusted.url("/feed")});
    EXPECT_TRUE(r.headlines.isEmpty());
    ASSERT_EQ(r.errors.size(), 2);
    EXPECT_EQ(r.errors[0], "127.0.0.1: " + WireFetcher::reason(QNetworkReply::ConnectionRefusedError));
    EXPECT_TRUE(r.errors[0].contains("firewall"));
    EXPECT_EQ(r.errors[1], "127.0.0.1: TLS certificate problem");
}

TEST(WireFetcher, StopsTheDownloadAtTheCap)
{
    // The server claims far more than it sends and never closes: only a client that stops reading at
    // the cap finishes; the titles inside the cap still count.
    QByteArray body = "<rss><channel><item><title>Inside the cap</title></item>";
    body += QByteArray(2100000, ' ');
    FeedHttpsServer server([&](const QString&) { return FeedHttpsServer::Response{200, body, {}, 50000000}; });
    WireFetcher fetcher({server.certificate()});
    const WireFetcher::Result r = fetch(fetcher, {server.url("/big")});
    EXPECT_EQ(r.headlines, QStringList({"Inside the cap"}));
    EXPECT_TRUE(r.errors.isEmpty());
}

TEST(WireFetcher, Reasons)
{
    struct Case {
        QNetworkReply::NetworkError error;
        QString text;
    };
    const Case cases[] = {
        {QNetworkReply::TemporaryNetworkFailureError, "offline"},
        {QNetworkReply::TimeoutError, "timed out"},
        {QNetworkReply::HostNotFoundError, "host not found"},
        {QNetworkReply::SslHandshakeFailedError, "TLS certificate problem"},
        {QNetworkReply::OperationCanceledError, "network error"},
        {QNetworkReply::UnknownNetworkError, "network error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WireFetcher::reason(c.error), c.text) << int(c.error);
}

// A feed that drips a byte every 50 ms never falls silent, yet its request ends at the whole-request
// limit; the feeds before it are handed on while it drips, and the feed after it is still fetched.
TEST(WireFetcher, ASlowDripFeedEndsAtTheRequestLimitAndHoldsNothingBack)
{
    FeedHttpsServer server([&](const QString& path) -> FeedHttpsServer::Response {
        if (path == "/drip") {
            FeedHttpsServer::Response drip{200, QByteArray(100000, ' ') + fixture("feed-rss.xml")};
            drip.dripMs = 50;
            return drip;
        }
        return {200, fixture(path == "/rss" ? "feed-rss.xml" : "feed-atom.xml")};
    });
    WireFetcher fetcher({server.certificate()}, nullptr, 1500);
    std::optional<WireFetcher::Result> result;
    QList<WireFetcher::Result> progress;
    fetcher.fetch(
        {server.url("/rss"), server.url("/drip"), server.url("/atom")},
        [&](const WireFetcher::Result& r) { result = r; }, [&](const WireFetcher::Result& r) { progress << r; });
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !progress.isEmpty(); }));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(progress.first().headlines.size(), 15) << "the first feed shows while the second drips";
    EXPECT_TRUE(progress.first().errors.isEmpty());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return result.has_value(); }, 60000));
    EXPECT_EQ(result->errors, QStringList({"127.0.0.1: timed out"}));
    EXPECT_EQ(result->headlines.size(), 15 + 3);
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress[1].errors, result->errors);
    EXPECT_EQ(server.paths, QStringList({"/rss", "/drip", "/atom"}));
}
