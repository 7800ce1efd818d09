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

// The service file and the fake player both use this name, so the name the bus is asked to start
// is the one the fake later owns.
const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// A bus daemon of our own that can start one service: `exec` runs when the service is asked for.
class ActivatingBus : public FakeDesktop::PrivateBus {
public:
    // The service file is written while the argument for PrivateBus is evaluated, so it is on disk
    // before the bus is set up. A test that expects the start to fail passes a short timeout in
    // place of the default 25000 ms.
    ActivatingBus(const QString& folder, const QString& service, const QString& exec, int startTimeoutMs = 25000)
        : PrivateBus(writeService(folder, service, exec), startTimeoutMs)
    {
    }

private:
    // Static because it runs before the base class is constructed, when no member may be used yet.
    // The result is the folder PrivateBus is given for its services.
    static QString writeService(const QString& folder, const QString& service, const QString& exec)
    {
        const QString services = folder + QStringLiteral("/services");
        QDir().mkpath(services);
        QFile file(services + u'/' + service + QStringLiteral(".service"));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function must return one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Nothing closes the file by hand: its destructor flushes it on return, before PrivateBus
        // receives the folder.
        file.write("[D-BUS Service]\nName=" + service.toUtf8() + "\nExec=" + exec.toUtf8() + "\n");
        return services;
    }
};

// A .desktop file in `folder`/applications.
QString application(const QString& folder, const QString& id, const QByteArray& implements)
{
    const QString dir = folder + QStringLiteral("/applications");
    QDir().mkpath(dir);
    QFile file(dir + u'/' + id + QStringLiteral(".desktop"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // `implements` is appended as it stands, so it must hold whole lines with their own newline;
    // they fall into the [Desktop Entry] group.
    file.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=true\n" + implements);
    return dir;
}

TEST(NowPlayingLaunch, AnInstalledPlayerIsStartedThenCommanded)
{
    // Declared first so that it is destroyed last: the folder must outlive the bus and the model
    // that use its files.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The shell writes to a .tmp file and renames it, so once the marker exists its content is
    // complete. `exec` keeps the process id, so the number in the file is also the id of the
    // sleep.
    const QString marker = folder.filePath(QStringLiteral("started"));
    // The started process writes its id and waits; the fake takes the name in its place.
    ActivatingBus bus(folder.path(), spotifyName,
                      QStringLiteral("/bin/sh -c 'echo $$ > %1.tmp && mv %1.tmp %1 && exec sleep 60'").arg(marker));
    ASSERT_FALSE(bus.address().isEmpty());
    // The id "spotify" matches the last part of the bus name and the entry declares MPRIS;
    // together they make Spotify count as an installed player.
    const QString apps = application(folder.path(), QStringLiteral("spotify"), "Implements=org.mpris.MediaPlayer2;\n");
    MprisPlayerBus mpris(bus.connect("model"), 2000, QStringList{apps});
    NowPlaying model(mpris, {});
    // Connected before the command is given, so no refreshed signal can be missed.
    QSignalSpy done(&model, &NowPlaying::refreshed);

    // Nothing is running and only Spotify is installed, so "auto" comes out as launching Spotify.
    model.command("next track", "auto");
    // The marker proves the bus has begun the start while the name is still free, which is the
    // moment to check the starting notice.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(marker); }));
    EXPECT_EQ(model.notice(), "Starting Spotify in the background…");
    EXPECT_EQ(model.player(), Player::spotify);
    FakeMprisPlayer spotify(bus.connect("player"), spotifyName);
    ASSERT_TRUE(spotify.registered());
    // Two tracks make the effect of Next visible: the title read at the end is "Two" only if the
    // player moved on from "One".
    spotify.tracks = {{"One", "A", "B", 1, "/t/1", {}}, {"Two", "A", "B", 1, "/t/2", {}}};
    QFile pid(marker);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const int stand_in = pid.readAll().trimmed().toInt();
    // toInt() gives 0 for text that is no number, and kill(0, ...) would signal the test's own
    // process group, so 0 must not get past here.
    ASSERT_GT(stand_in, 0);
    ::kill(stand_in, SIGTERM);

    // Waits longer than the bus's default start timeout of 25000 ms, so a slow start still ends
    // within it.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }, 30000));
    // Next alone reached the player: starting it added no Play call of its own.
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
    const QString apps = application(folder.path(), QStringLiteral("spotify"), "Implements=org.mpris.MediaPlayer2;\n");
    MprisPlayerBus mpris(bus.connect("model"), 2000, QStringList{apps});
    NowPlaying model(mpris, {});
    model.command("play", "spotify");
    // A starting notice can come before the result, so a notice alone is not enough; noticeOK()
    // must be false as well.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.notice() && !model.noticeOK(); }, 30000));
    EXPECT_EQ(model.notice(), "Couldn't start Spotify hidden in the background.");
}

TEST(NowPlayingLaunch, AnActivatableProxyIsNoInstalledPlayer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("started"));
    // As Debian's playerctl installs it: any MPRIS client can start playerctld over the bus.
    ActivatingBus bus(folder.path(), QStringLiteral("org.mpris.MediaPlayer2.playerctld"),
                      QStringLiteral("/bin/sh -c 'touch %1; exec sleep 60'").arg(marker), 2000);
    ASSERT_FALSE(bus.address().isEmpty());
    const QString apps =
        application(folder.path(), QStringLiteral("org.example.Editor"), "Implements=org.gtk.Actions;\n");
    MprisPlayerBus mpris(bus.connect("model"), 2000, QStringList{apps});
    // The bus can start playerctld, but the one application here implements another interface, so
    // nothing counts as startable.
    EXPECT_TRUE(mpris.startable().isEmpty());
    NowPlaying model(mpris, {});
    model.command("play", "auto");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.notice().has_value(); }));
    EXPECT_EQ(model.notice(), "No music player is available on this computer.");
    EXPECT_FALSE(model.noticeOK());
    // Created after the command so that only signals from here on are counted.
    QSignalSpy done(&model, &NowPlaying::refreshed);
    model.refresh("auto");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }));
    EXPECT_EQ(model.status(), "Neither a music player nor Spotify is running.");
    // Checked last, so it covers both the command and the refresh: `touch` would have left the
    // marker if either had started the proxy.
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(NowPlayingLaunch, APlayerApplicationThatDeclaresMprisIsStarted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("started"));
    ActivatingBus bus(folder.path(), QStringLiteral("org.mpris.MediaPlayer2.vlc"),
                      QStringLiteral("/bin/sh -c 'touch %1; exec sleep 60'").arg(marker), 500);
    ASSERT_FALSE(bus.address().isEmpty());
    const QString apps =
        application(folder.path(), QStringLiteral("org.videolan.vlc"), "Implements=org.mpris.MediaPlayer2;\n");
    MprisPlayerBus mpris(bus.connect("model"), 2000, QStringList{apps});
    // The application id and the bus name share only their last part, "vlc", and that is enough to
    // match them.
    EXPECT_EQ(mpris.startable(), QStringList{"org.mpris.MediaPlayer2.vlc"});
    NowPlaying model(mpris, {});
    model.command("play", "auto");
    // Shows that a start was really tried, so the failure below is not merely a refusal to launch.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(marker); }));
    // The stand-in never takes the name, so the start is reported as failed.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.notice() && !model.noticeOK(); }, 30000));
    EXPECT_EQ(model.notice(), "Couldn't start vlc hidden in the background.");
}

TEST(NowPlayingLaunch, OnlyAnApplicationDeclaringMprisMakesAnActivatableNameAPlayer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString apps = folder.filePath(QStringLiteral("applications"));
    QDir().mkpath(apps + QStringLiteral("/kde"));
    // ASSERT_TRUE here leaves only the lambda, not the test. Each file is closed when the lambda
    // returns, before declaredPlayers() reads the folder.
    const auto write = [&](const QString& path, const QByteArray& body) {
        QFile file(apps + u'/' + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    };
    write(QStringLiteral("mpv.desktop"), "[Desktop Entry]\nName=mpv\nImplements=org.mpris.MediaPlayer2;\n");
    // A subfolder becomes part of the id, joined with a dash: kde/elisa.desktop answers for
    // "kde-elisa". MPRIS may also be a later entry in the list, without a closing semicolon.
    write(QStringLiteral("kde/elisa.desktop"),
          "[Desktop Entry]\nImplements=org.freedesktop.Application;org.mpris.MediaPlayer2\n");
    write(QStringLiteral("rhythmbox.desktop"), "[Desktop Entry]\nName=Rhythmbox\n");
    // The key stands under an action's group, not under [Desktop Entry], so it does not count.
    write(QStringLiteral("audacious.desktop"),
          "[Desktop Entry]\n[Desktop Action x]\nImplements=org.mpris.MediaPlayer2;\n");
    // Declares MPRIS properly and is still left out: playerctld is a proxy, not a player.
    write(QStringLiteral("playerctld.desktop"), "[Desktop Entry]\nImplements=org.mpris.MediaPlayer2;\n");
    const QStringList names{"org.mpris.MediaPlayer2.mpv", "org.mpris.MediaPlayer2.kde-elisa",
                            "org.mpris.MediaPlayer2.rhythmbox", "org.mpris.MediaPlayer2.audacious",
                            "org.mpris.MediaPlayer2.playerctld"};
    // A folder that does not exist is passed over without spoiling the results from the other one.
    EXPECT_EQ(MprisPlayerBus::declaredPlayers(names, {apps, folder.filePath(QStringLiteral("missing"))}),
              (QStringList{"org.mpris.MediaPlayer2.mpv", "org.mpris.MediaPlayer2.kde-elisa"}));
}

} // namespace
