// The model against fake MPRIS players on a bus of the test's own.
#include "FakeMprisPlayer.h"
#include "core/media/NowPlaying.h"
#include "platform/FakeDesktopBus.h"
#include "platform/MprisPlayerBus.h"
#include "support/TestLoop.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString vlcName = QStringLiteral("org.mpris.MediaPlayer2.vlc");
const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// The length is 200 s in microseconds. Without an art URL there is no cover to fetch.
FakeTrack song(const QString& title, const QString& id, const QString& art = {})
{
    return {title, QStringLiteral("Artist"), QStringLiteral("Album"), 200'000'000, id, art};
}

class NowPlayingBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()); }

    // The players are held by pointer, so a returned reference stays valid when more are added.
    // One may join after the model was made; the next poll finds it.
    FakeMprisPlayer& player(const QString& name, const QString& status, QList<FakeTrack> tracks)
    {
        players.push_back(std::make_unique<FakeMprisPlayer>(bus.connect("player"), name));
        FakeMprisPlayer& p = *players.back();
        EXPECT_TRUE(p.registered());
        p.status = status;
        p.tracks = std::move(tracks);
        return p;
    }
    NowPlaying& model(NowPlaying::Config config = {})
    {
        mpris = std::make_unique<MprisPlayerBus>(bus.connect("model"), 500);
        nowPlaying = std::make_unique<NowPlaying>(*mpris, std::move(config));
        return *nowPlaying;
    }
    // One complete poll.
    void poll(const QString& prefer = QStringLiteral("auto"))
    {
        // The spy is set up before the refresh so that the signal cannot be missed. A failed
        // ASSERT leaves only this helper, and the test itself goes on.
        QSignalSpy done(nowPlaying.get(), &NowPlaying::refreshed);
        nowPlaying->refresh(prefer);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }));
    }
    // A command and the poll that ends it.
    void command(const QString& verb, const QString& prefer = QStringLiteral("auto"))
    {
        // This waits for the poll that follows a command, so it suits verbs that reach a player.
        // Tests of commands that fail earlier call the model directly and watch the notice. The
        // limit is generous because a command may have to wait for a silent player or check that
        // playback began.
        QSignalSpy done(nowPlaying.get(), &NowPlaying::refreshed);
        nowPlaying->command(verb, prefer);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }, 30000));
    }

    // Destruction runs from the bottom up, so the model goes first, then its bus client, the
    // players and finally the bus.
    FakeDesktop::PrivateBus bus;
    std::vector<std::unique_ptr<FakeMprisPlayer>> players;
    std::unique_ptr<MprisPlayerBus> mpris;
    std::unique_ptr<NowPlaying> nowPlaying;
};

TEST_F(NowPlayingBus, ChoosesThePlayingTrackOverThePreferredPausedOne)
{
    player(vlcName, "Paused", {song("Quiet", "/t/1")});
    player(spotifyName, "Playing", {song("Loud", "/t/2")});
    NowPlaying& m = model();
    // The preference names the paused player, but it matters only when no player is playing.
    poll("music");
    ASSERT_TRUE(m.track());
    EXPECT_EQ(m.track()->title, "Loud");
    EXPECT_EQ(m.player(), Player::spotify);
    EXPECT_TRUE(m.isPlaying());
    EXPECT_EQ(m.status(), "");
}

TEST_F(NowPlayingBus, NothingPlayingFollowsThePreference)
{
    player(vlcName, "Paused", {song("First", "/t/1")});
    player(spotifyName, "Paused", {song("Second", "/t/2")});
    NowPlaying& m = model();
    poll("spotify");
    EXPECT_EQ(m.track()->title, "Second");
    // With both paused and no preference, the music row comes before Spotify.
    poll("auto");
    EXPECT_EQ(m.track()->title, "First");
    EXPECT_EQ(m.player(), Player::music);
    EXPECT_FALSE(m.isPlaying());
}

TEST_F(NowPlayingBus, ARefreshInFlightDropsTheNext)
{
    player(spotifyName, "Playing", {song("Once", "/t/1")});
    NowPlaying& m = model();
    QSignalSpy done(&m, &NowPlaying::refreshed);
    m.refresh("auto");
    m.refresh("auto");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }));
    // A queued second poll would be published right behind the first.
    m.openPlayer("auto");
    // The arrival of Raise shows that traffic sent after both refresh calls has got through, so a
    // second poll would have had time to show up in the count.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return players.back()->calls.contains("Raise"); }));
    TestLoop::flush();
    EXPECT_EQ(done.count(), 1);
    // Once the first poll is published, a refresh is accepted again.
    m.refresh("auto");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() == 2; }));
}

TEST_F(NowPlayingBus, StatusTexts)
{
    NowPlaying& m = model();
    poll();
    EXPECT_EQ(m.status(), "Neither a music player nor Spotify is running.");
    EXPECT_FALSE(m.player());

    // A stopped player still offers its metadata, yet its track must not be shown; the player
    // itself counts as open.
    player(vlcName, "Stopped", {song("Gone", "/t/1")});
    poll();
    EXPECT_FALSE(m.track());
    EXPECT_EQ(m.player(), Player::music);
    EXPECT_EQ(m.status(), "vlc open — nothing playing.");
    EXPECT_EQ(m.playerName(), "vlc"); // the player gives no Identity: its bus name speaks for it

    player(spotifyName, "Stopped", {});
    poll();
    EXPECT_EQ(m.status(), "vlc & Spotify open — nothing playing.");
}

TEST_F(NowPlayingBus, ARefusingPlayerGivesThePermissionTextBesideTheOthersTrack)
{
    // The error of one player must hide neither the track of the other nor the permission text, so
    // both are checked after the same poll.
    player(vlcName, "Playing", {song("Hidden", "/t/1")}).mode = FakeMprisPlayer::Mode::refuse;
    player(spotifyName, "Playing", {song("Shown", "/t/2")});
    NowPlaying& m = model();
    poll();
    EXPECT_EQ(m.track()->title, "Shown");
    EXPECT_EQ(m.status(),
              "Permission denied: allow QuorTerm to control the music player/Spotify in your desktop's settings.");
}

TEST_F(NowPlayingBus, TheConfiguredPlayerIsTheMusicRow)
{
    // Neither name is Spotify's, so both compete for the one music row. This player is playing and
    // would win on that ground; the configured name has to override it.
    player(QStringLiteral("org.mpris.MediaPlayer2.aaa"), "Playing", {song("Other", "/t/1")});
    player(vlcName, "Paused", {song("Mine", "/t/2")});
    NowPlaying::Config config;
    config.musicPlayer = vlcName;
    NowPlaying& m = model(config);
    poll("music");
    EXPECT_EQ(m.track()->title, "Mine");
}

TEST_F(NowPlayingBus, TransportCommandsReachThePlayer)
{
    FakeMprisPlayer& spotify = player(spotifyName, "Playing", {song("One", "/t/1"), song("Two", "/t/2")});
    NowPlaying& m = model();
    poll();

    // Next moves the fake to its second track, and the poll that ends the command brings the new
    // title into the model.
    command("next track");
    EXPECT_EQ(spotify.calls, QStringList{"Next"});
    EXPECT_EQ(m.track()->title, "Two");
    EXPECT_FALSE(m.notice()); // a plain command says nothing

    command("previous track");
    EXPECT_EQ(m.track()->title, "One");

    command("playpause"); // playing, so it pauses without a check
    // The model turns playpause into Pause or Play according to the state it knows, so the
    // player's own PlayPause is not what arrives.
    EXPECT_EQ(spotify.calls.last(), "Pause");
    EXPECT_FALSE(m.isPlaying());

    command("playpause"); // paused, so it plays and checks
    EXPECT_EQ(spotify.calls.last(), "Play");
    EXPECT_EQ(m.notice(), "▶ Playing in Spotify (in the background).");
    EXPECT_TRUE(m.noticeOK());
    EXPECT_TRUE(m.isPlaying());
}

TEST_F(NowPlayingBus, APlayThatNeverStartsIsReported)
{
    // The fake answers Play without an error but stays paused, so the model can notice only by
    // reading the status afterwards.
    player(spotifyName, "Paused", {song("Silent", "/t/1")}).playStarts = false;
    NowPlaying& m = model();
    command("play", "spotify");
    EXPECT_EQ(m.notice(),
              "Spotify has nothing queued. Use Open Player to start a playlist once; after that Play works from here.");
    EXPECT_FALSE(m.noticeOK());
}

TEST_F(NowPlayingBus, MusicFallsBackToItsPlaylist)
{
    FakeMprisPlayer& vlc = player(vlcName, "Stopped", {});
    vlc.playStarts = false;
    vlc.hasPlaylist = true;
    vlc.identity = QStringLiteral("VLC media player");
    NowPlaying& m = model();
    command("play", "music");
    // The order matters: the playlist is tried only after Play has failed to start anything.
    // Activating it sets the fake to Playing, which lets the final check succeed.
    EXPECT_EQ(vlc.calls, (QStringList{"Play", "GetPlaylists", "ActivatePlaylist"}));
    EXPECT_EQ(m.notice(), "▶ Nothing was queued — playing your VLC media player library in the background.");
}

TEST_F(NowPlayingBus, BusFailuresBecomeFailureNotices)
{
    player(spotifyName, "Playing", {song("Mute", "/t/1")}).mode = FakeMprisPlayer::Mode::silent;
    NowPlaying& m = model();
    // Both the command and the poll after it run into the time-out, so the notice and the status
    // each report -1712.
    command("pause");
    EXPECT_EQ(m.notice(), "Spotify didn't answer in time (error -1712). Press Play again.");
    EXPECT_FALSE(m.noticeOK());
    EXPECT_TRUE(m.status().startsWith("D-Bus error -1712: ")) << m.status().toStdString(); // and so did the poll

    // The same player now answers with an error instead of silence, and the notice must change
    // from the time-out to the permission text.
    players.back()->mode = FakeMprisPlayer::Mode::refuse;
    command("pause");
    EXPECT_EQ(m.notice(), "Permission denied: allow QuorTerm to control Spotify in your desktop's settings.");
}

TEST_F(NowPlayingBus, RoutingFailuresAndUnknownVerbs)
{
    NowPlaying& m = model();
    m.command("stop", "auto");
    // An unknown verb is turned down within the call itself, so the notice can be read without
    // waiting.
    EXPECT_EQ(m.notice(), "Unsupported player command.");
    EXPECT_FALSE(m.noticeOK());

    m.command("play", "spotify");
    // Whether Spotify exists has to be asked on the bus, so this notice arrives later and replaces
    // the one above.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return m.notice() != "Unsupported player command."; }));
    EXPECT_EQ(m.notice(), "Spotify isn't installed. Choose Music or Auto in this widget's settings.");
}

TEST_F(NowPlayingBus, OpenPlayerRaisesTheShownPlayerElseTheRunningOne)
{
    FakeMprisPlayer& vlc = player(vlcName, "Paused", {song("Here", "/t/1")});
    NowPlaying& m = model();
    // Nothing shown yet and Spotify asked for but absent: Music comes forward.
    m.openPlayer("spotify");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return vlc.calls.contains("Raise"); }));

    FakeMprisPlayer& spotify = player(spotifyName, "Playing", {song("There", "/t/2")});
    poll();
    // The track on show is Spotify's, and that outranks the preference for music passed here.
    m.openPlayer("music");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return spotify.calls.contains("Raise"); }));
    // Still the single Raise from the first request, so the second one did not reach this player
    // too.
    EXPECT_EQ(vlc.calls, QStringList{"Raise"});
}

TEST_F(NowPlayingBus, ANewerNoticeOutlivesTheOldTimer)
{
    NowPlaying& m = model();
    m.command("stop", "auto"); // cleared after 4 s
    TestLoop::spin(1000);
    m.command("play", "music"); // "No music player is available…", 8 s
    ASSERT_TRUE(TestLoop::waitUntil([&] { return m.notice() == "No music player is available on this computer."; }));
    // About 4.5 s have now passed since the first notice and 3.5 s since the second. The first
    // timer has run out while the second still has time left, so an old timer that clears whatever
    // is shown would be caught here.
    TestLoop::spin(3500);
    EXPECT_EQ(m.notice(), "No music player is available on this computer.");
}

TEST_F(NowPlayingBus, TheMusicRowIsThePlayingPlayerThenThePausedThenTheLatestActive)
{
    const QString tab = QStringLiteral("org.mpris.MediaPlayer2.chromium.instance77");
    const QString mpv = QStringLiteral("org.mpris.MediaPlayer2.mpv");
    const QString aaa = QStringLiteral("org.mpris.MediaPlayer2.aaa");
    FakeMprisPlayer& browser = player(tab, "Paused", {song("Tab", "/t/1")});
    FakeMprisPlayer& music = player(mpv, "Playing", {song("Song", "/t/2")});
    music.identity = QStringLiteral("mpv");
    // Its name sorts first and it is stopped, so choosing by name order would show up as a wrong
    // title.
    FakeMprisPlayer& stopped = player(aaa, "Stopped", {});
    NowPlaying& m = model();
    poll();
    ASSERT_TRUE(m.track());
    EXPECT_EQ(m.track()->title, "Song");
    EXPECT_EQ(m.playerName(), "mpv");
    command("pause"); // goes to the shown player
    EXPECT_EQ(music.calls, QStringList{"Pause"});
    EXPECT_TRUE(browser.calls.isEmpty());

    // Both paused now: the one paused last was the one active most recently.
    ASSERT_EQ(m.track()->title, "Song");
    browser.status = QStringLiteral("Playing");
    // The model learns who was active from what it sees at each poll. Without this one, the
    // browser's spell of playing would go unnoticed and the other player would keep the row.
    poll();
    EXPECT_EQ(m.track()->title, "Tab");
    browser.status = QStringLiteral("Paused");
    poll();
    EXPECT_EQ(m.track()->title, "Tab");
    // Without an Identity the name comes from the bus name, with the instance suffix dropped.
    EXPECT_EQ(m.playerName(), "chromium");
    EXPECT_TRUE(stopped.calls.isEmpty());
}

TEST_F(NowPlayingBus, AProxyIsNoPlayer)
{
    // playerctld forwards to whichever player was active last; it is not a player of its own.
    player(QStringLiteral("org.mpris.MediaPlayer2.playerctld"), "Playing", {song("Echo", "/t/1")});
    NowPlaying& m = model();
    poll();
    // The proxy answers like a playing player with a track, so it has to be left out by its name.
    EXPECT_FALSE(m.track());
    EXPECT_EQ(m.status(), "Neither a music player nor Spotify is running.");
}

TEST_F(NowPlayingBus, OpenPlayerSaysSoWhenThePlayerCannotBeRaised)
{
    FakeMprisPlayer& mpv = player(QStringLiteral("org.mpris.MediaPlayer2.mpv"), "Playing", {song("Here", "/t/1")});
    mpv.identity = QStringLiteral("mpv");
    mpv.canRaise = false;
    NowPlaying& m = model();
    poll();
    m.openPlayer("auto");
    // CanRaise is read from the player over the bus, so the notice comes some time after the call.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return m.notice().has_value(); }));
    EXPECT_EQ(m.notice(), "mpv can't be brought to the front from here.");
    EXPECT_FALSE(m.noticeOK());
    // The fake would accept Raise, so an empty log shows that the model held it back because of
    // CanRaise.
    EXPECT_FALSE(mpv.calls.contains("Raise"));
}

} // namespace
