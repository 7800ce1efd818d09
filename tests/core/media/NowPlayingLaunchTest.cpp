// Starting a player that is installed but not running: the bus starts it (a stand-in that announces itself
// and waits), the test's fake then takes the player's name, and the command goes on.
#include "FakeMprisPlayer.h"
#include "core/media/NowPlaying.h"
#include "platform/FakeDesktopBus.h"
#include "platform/MprisPlayerBus.h"
#include "support/TestLoop.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

namespace {

const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// A bus daemon of our own that can start one service: `exec` runs when the service is asked for.
class ActivatingBus : public FakeDesktop::PrivateBus {
public:
    ActivatingBus(const QString& folder, const QString& service, const QString& exec, int startTimeoutMs = 25000)
        : PrivateBus(writeService(folder, service, exec), startTimeoutMs)
    {
    }

private:
    static QString writeService(const QString& folder, const QString& service, const QString& exec)
    {
        const QString services = folder + QStringLiteral("/services");
        QDir().mkpath(services);
        QFile file(services + u'/' + service + QStringLiteral(".service"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[D-BUS Service]\nName=" + service.toUtf8() + "\nExec=" + exec.toUtf8() + "\n");
        return services;
    }
};

TEST(NowPlayingLaunch, AnInstalledPlayerIsStartedThenCommanded)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("started"));
    // The started process writes its id and waits; the fake takes the name in its place.
    ActivatingBus bus(folder.path(), spotifyName,
                      QStringLiteral("/bin/sh -c 'echo $$ > %1.tmp && mv %1.tmp %1 && exec sleep 60'").arg(marker));
    ASSERT_FALSE(bus.address().isEmpty());
    MprisPlayerBus mpris(bus.connect("model"), 2000);
    NowPlaying model(mpris, {});
    QSignalSpy done(&model, &NowPlaying::refreshed);

    model.command("next track", "auto");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(marker); }));
    EXPECT_EQ(model.notice(), "Starting Spotify in the background…");
    EXPECT_EQ(model.player(), Player::spotify);
    FakeMprisPlayer spotify(bus.connect("player"), spotifyName);
    ASSERT_TRUE(spotify.registered());
    spotify.tracks = {{"One", "A", "B", 1, "/t/1", {}}, {"Two", "A", "B", 1, "/t/2", {}}};
    QFile pid(marker);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const int stand_in = pid.readAll().trimmed().toInt();
    ASSERT_GT(stand_in, 0);
    ::kill(stand_in, SIGTERM);

    ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }, 30000));
    EXPECT_EQ(spotify.calls, QStringList{"Next"});
    EXPECT_FALSE(model.notice()); // the starting notice goes when the command ends without a text
    EXPECT_EQ(model.track()->title, "Two");
}

TEST(NowPlayingLaunch, APlayerThatDoesNotComeUpIsReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Gives up quickly on a stand-in that never takes the name.
    ActivatingBus bus(folder.path(), spotifyName, QStringLiteral("/bin/true"), 500);
    ASSERT_FALSE(bus.address().isEmpty());
    MprisPlayerBus mpris(bus.connect("model"), 2000);
    NowPlaying model(mpris, {});
    model.command("play", "spotify");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.notice() && !model.noticeOK(); }, 30000));
    EXPECT_EQ(model.notice(), "Couldn't start Spotify hidden in the background.");
}

} // namespace
