// Cover art from a file and from a local https server, and a server that never answers.
#include "FakeMprisPlayer.h"
#include "core/media/NowPlaying.h"
#include "platform/FakeDesktopBus.h"
#include "platform/MprisPlayerBus.h"
#include "support/TestLoop.h"
#include "support/UpdateFeedServer.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// A picture of one colour turns into the same character in each cell, so the expected art is easy
// to write down.
QByteArray png(QColor colour, int width = 64, int height = 64)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves one body over TLS to every request, with a fresh self-signed certificate for 127.0.0.1.
class ArtServer : public QObject {
public:
    explicit ArtServer(const QString& folder) : m_feed(folder) {}
    void serve(const QByteArray& body) { m_feed.respond(200, body); }
    QString url() const { return m_feed.url().toString(); }
    QSslCertificate certificate() const { return m_feed.certificate(); }
    int requests() const { return m_feed.requests(); }

private:
    UpdateFeedServer::Server m_feed;
};

class NowPlayingArt : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_TRUE(folder.isValid());
    }
    // The first call puts the player on the bus; later calls keep it and only swap its track. The
    // model sees the change at its next poll.
    FakeMprisPlayer& spotify(const QString& art, const QString& id = QStringLiteral("/t/1"))
    {
        if (!fake) {
            fake = std::make_unique<FakeMprisPlayer>(bus.connect("player"), spotifyName);
            EXPECT_TRUE(fake->registered());
        }
        fake->status = QStringLiteral("Playing");
        fake->tracks = {{"Cover", "Artist", "Album", 1'000'000, id, art}};
        return *fake;
    }
    // Each call replaces the previous model, so a reference from an earlier call must not be used
    // afterwards. The new model starts without a track or art.
    NowPlaying& model(NowPlaying::Config config)
    {
        mpris = std::make_unique<MprisPlayerBus>(bus.connect("model"), 2000);
        nowPlaying = std::make_unique<NowPlaying>(*mpris, std::move(config));
        return *nowPlaying;
    }
    void poll()
    {
        QSignalSpy done(nowPlaying.get(), &NowPlaying::refreshed);
        nowPlaying->refresh(QStringLiteral("auto"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }));
    }
    // A poll that chooses a new track, and the art that follows it.
    QStringList art()
    {
        // The spy has to exist before the poll, since the fetch may finish while the poll is still
        // being waited for. artFetched also comes when the fetch yields nothing, which is how the
        // tests for missing art get past this wait. If the track has not changed there is no
        // fetch, and the wait runs out after 30 s.
        QSignalSpy fetched(nowPlaying.get(), &NowPlaying::artFetched);
        poll();
        EXPECT_TRUE(TestLoop::waitUntil([&] { return fetched.count() > 0; }, 30000));
        return nowPlaying->art();
    }
    // The file is closed when f goes out of scope, so its bytes are on disk before a poll can read
    // the returned URL.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QUrl::fromLocalFile(f.fileName()).toString();
    }

    // Members are destroyed from the bottom up: the model goes before the bus client it refers to,
    // and the private bus goes after the player and client connected to it.
    QTemporaryDir folder;
    FakeDesktop::PrivateBus bus;
    std::unique_ptr<FakeMprisPlayer> fake;
    std::unique_ptr<MprisPlayerBus> mpris;
    std::unique_ptr<NowPlaying> nowPlaying;
};

// Art is 12 rows of 28 characters, and white maps to the densest one used here.
const QStringList whiteArt(12, QString(28, u'@'));

TEST_F(NowPlayingArt, FromAFileOncePerTrack)
{
    spotify(file("white.png", png(Qt::white)));
    NowPlaying& m = model({});
    EXPECT_EQ(art(), whiteArt);

    // The same track again: nothing is fetched, the art stays.
    QSignalSpy fetched(&m, &NowPlaying::artFetched);
    poll();
    // Gives a fetch started by mistake the chance to report itself before the count is checked.
    TestLoop::flush();
    EXPECT_EQ(fetched.count(), 0);
    EXPECT_EQ(m.art(), whiteArt);

    // A file over the cap, a missing file and a non-picture give no art.
    NowPlaying::Config small;
    // A PNG begins with an 8-byte signature and a 25-byte header chunk, so it cannot fit into 16
    // bytes.
    small.artMaxBytes = 16;
    const QString big = file("big.png", png(Qt::white));
    spotify(big, "/t/2");
    model(small);
    EXPECT_TRUE(art().isEmpty());
    model({});
    spotify(QUrl::fromLocalFile(folder.filePath("missing.png")).toString(), "/t/3");
    EXPECT_TRUE(art().isEmpty());
    spotify(file("text.png", "not a picture"), "/t/4");
    EXPECT_TRUE(art().isEmpty());
    spotify("http://127.0.0.1:9/cover.png", "/t/5");
    EXPECT_TRUE(art().isEmpty());
}

TEST_F(NowPlayingArt, ANewCoverUnderAReusedTrackIdIsFetched)
{
    // mpv-mpris names tracks by playlist position: the next file at the same place keeps the id.
    spotify(file("white.png", png(Qt::white)), "/io/mpv/playlist/0");
    model({});
    EXPECT_EQ(art(), whiteArt);
    // The id is the same and only the art URL differs, so a model comparing ids alone would keep
    // the white cover.
    spotify(file("black.png", png(Qt::black)), "/io/mpv/playlist/0");
    EXPECT_EQ(art(), QStringList(12, QString(28, u' ')));
}

TEST_F(NowPlayingArt, FromAnHttpsServer)
{
    ArtServer server(folder.path());
    NowPlaying::Config config;
    // The server's certificate is self-signed, so the TLS connection fails unless the model is
    // told to accept it.
    config.extraCertificates = {server.certificate()};
    model(config);
    struct Case {
        QColor colour;
        QChar cell;
    } cases[] = {{Qt::white, u'@'}, {Qt::black, u' '}, {QColor(128, 128, 128), u'='}};
    int n = 0;
    for (const Case& c : cases) {
        // The picture is twice as wide as it is high, and the art must still fill the whole grid.
        server.serve(png(c.colour, 120, 60));
        // The URL is the same for all three colours, so it is the new id that triggers the fetch.
        spotify(server.url(), QStringLiteral("/t/%1").arg(++n));
        EXPECT_EQ(art(), QStringList(12, QString(28, c.cell))) << int(c.cell.unicode());
    }
    // One request for each of the three tracks: no cover is fetched twice.
    EXPECT_EQ(server.requests(), 3);

    // Too large for the cap: no art.
    config.artMaxBytes = 32;
    model(config);
    server.serve(png(Qt::white));
    spotify(server.url(), "/t/big");
    EXPECT_TRUE(art().isEmpty());
}

TEST_F(NowPlayingArt, AStalledServerHoldsUpNeitherPollsNorCommands)
{
    QTcpServer stalled; // takes the connection and never says a word
    // Port 0 lets the system pick a free port, which then goes into the URL.
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("https://127.0.0.1:%1/cover.png").arg(stalled.serverPort());
    FakeMprisPlayer& player = spotify(url);
    NowPlaying::Config config;
    // Far longer than the polls and the command below need, so the fetch is still pending while
    // they must finish.
    config.artTimeoutMs = 60000;
    NowPlaying& m = model(config);
    QSignalSpy fetched(&m, &NowPlaying::artFetched);
    poll();
    poll();
    QSignalSpy done(&m, &NowPlaying::refreshed);
    m.command("next track", "auto");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }));
    // The player has a single track, so Next wraps to the same one and no new cover is asked for.
    EXPECT_EQ(player.calls, QStringList{"Next"});
    EXPECT_EQ(fetched.count(), 0);
    EXPECT_TRUE(m.status().isEmpty());

    // With a short time-out the read gives up and leaves no art.
    config.artTimeoutMs = 300;
    model(config);
    spotify(url, "/t/late");
    EXPECT_TRUE(art().isEmpty());
}

} // namespace
