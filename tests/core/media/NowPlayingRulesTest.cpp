/*
 * Checks the rules that turn player answers, commands, bus errors and cover art into states,
 * plans, texts and character pictures. The functions are called directly on NowPlaying and
 * MprisPlayerBus, without an object, a bus or an event loop. Tables hold the input beside the
 * expected result, and the loops use EXPECT for the comparison so that one wrong case does not
 * hide the next. The tests share no state and can run in any order.
 */
#include "core/media/NowPlaying.h"
#include "platform/MprisPlayerBus.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using P = Player;
using S = PlayState;

TEST(NowPlayingRules, ParsesPlayerStates)
{
    // Case and surrounding white space are ignored, and winding in either direction counts as
    // playing. Empty or unfamiliar text becomes unknown, not stopped.
    struct Case {
        const char* text;
        PlayState state;
    } cases[] = {{"playing", S::playing},   {" Playing\n", S::playing}, {"fast forwarding", S::playing},
                 {"rewinding", S::playing}, {"Paused", S::paused},      {"stopped", S::stopped},
                 {"", S::unknown},          {"buffering", S::unknown}};
    for (const Case& c : cases)
        EXPECT_EQ(NowPlaying::parse(c.text), c.state) << c.text;
}

TEST(NowPlayingRules, ReadsTracksFromPlayerAnswers)
{
    // One answer is changed step by step below, so each check also depends on the values set
    // before it.
    PlayerAnswer answer;
    answer.status = QStringLiteral("Playing");
    // Times arrive in microseconds and leave in seconds: 215'000'000 becomes 215 and 12'500'000
    // becomes 12.5. Several artists are joined with a comma.
    answer.metadata = {{"xesam:title", "Song"},
                       {"xesam:artist", QStringList{"A", "B"}},
                       {"xesam:album", "Record"},
                       {"mpris:length", qint64(215'000'000)},
                       {"mpris:trackid", "/track/7"}};
    answer.positionMicros = 12'500'000;
    EXPECT_EQ(NowPlaying::trackFrom(answer), (Track{"Song", "A, B", "Record", 215, 12.5, "/track/7", true}));

    // Only the exact state "playing" plays; a stopped player gives the empty track.
    answer.status = QStringLiteral("Paused");
    EXPECT_FALSE(NowPlaying::trackFrom(answer).playing);
    answer.status = QStringLiteral("Stopped");
    // The metadata still holds the song, so this shows that the status alone empties the track.
    EXPECT_EQ(NowPlaying::trackFrom(answer), Track{});
    // Nonsense numbers become 0.
    answer.status = QStringLiteral("Playing");
    // The status had to go back to Playing first: a stopped player yields zeros anyway and would
    // hide how bad numbers are handled.
    answer.metadata["mpris:length"] = "abc";
    answer.positionMicros = -5;
    EXPECT_EQ(NowPlaying::trackFrom(answer).duration, 0);
    EXPECT_EQ(NowPlaying::trackFrom(answer).position, 0);
}

TEST(NowPlayingRules, RoutesCommands)
{
    // A named player is kept to even when the other one runs: "music" with only Spotify running
    // launches Music, and "spotify" without Spotify installed is unavailable. "auto" stays with
    // the current player while it runs; with Spotify current but only Music running, it goes to
    // Music although Spotify is installed. An empty preference also picks the running player.
    struct Case {
        const char* prefer;
        std::optional<Player> current;
        QSet<Player> running, installed;
        Target expected;
    } cases[] = {
        {"auto", std::nullopt, {}, {P::spotify}, {Target::launch, P::spotify, {}}},
        {"auto",
         std::nullopt,
         {},
         {},
         {Target::unavailable, P::music, "No music player is available on this computer."}},
        {"spotify",
         std::nullopt,
         {P::music},
         {P::music},
         {Target::unavailable, P::spotify, "Spotify isn't installed. Choose Music or Auto in this widget's settings."}},
        {"auto", P::spotify, {P::music, P::spotify}, {P::music, P::spotify}, {Target::run, P::spotify, {}}},
        {"auto", P::spotify, {P::music}, {P::music, P::spotify}, {Target::run, P::music, {}}},
        {"music", std::nullopt, {P::spotify}, {P::music, P::spotify}, {Target::launch, P::music, {}}},
        {"", std::nullopt, {P::spotify}, {P::spotify}, {Target::run, P::spotify, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NowPlaying::target(c.prefer, c.current, c.running, c.installed), c.expected) << c.prefer;
}

TEST(NowPlayingRules, PlansTransport)
{
    // The fallback for a play command that starts nothing. It is expected for Player::music only;
    // the Spotify plan carries none.
    const QString library = QStringLiteral("play library playlist 1");
    // "playpause" turns into "pause" only when the state is playing; paused and unknown both give
    // "play". A plain "play" stays "play" even while playing. The flag is true in the rows that
    // end in "play" and false for pausing and changing tracks.
    struct Case {
        const char* verb;
        PlayState state;
        Player player;
        TransportPlan plan;
    } cases[] = {
        {"playpause", S::playing, P::music, {"pause", false, std::nullopt}},
        {"playpause", S::paused, P::music, {"play", true, library}},
        {"playpause", S::unknown, P::spotify, {"play", true, std::nullopt}},
        {"play", S::playing, P::music, {"play", true, library}},
        {"next track", S::paused, P::spotify, {"next track", false, std::nullopt}},
        {"previous track", S::playing, P::music, {"previous track", false, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NowPlaying::plan(c.verb, c.state, c.player), c.plan) << c.verb;
}

TEST(NowPlayingRules, WordsFailuresAndOutcomes)
{
    // -600 and -10810 share one text, which drops the detail "x". Codes without a text of their
    // own show the number, followed by a colon and the detail only if there is one: "Spotify error
    // -1728" but "mpv error -1: Broken."
    struct Case {
        int code;
        const char* player;
        const char* detail;
        const char* text;
    } cases[] = {
        {-600, "mpv", "", "Couldn't reach mpv — it didn't finish starting. Press Play again."},
        {-10810, "Spotify", "x", "Couldn't reach Spotify — it didn't finish starting. Press Play again."},
        {-1743, "Spotify", "", "Permission denied: allow QuorTerm to control Spotify in your desktop's settings."},
        {-1712, "mpv", "", "mpv didn't answer in time (error -1712). Press Play again."},
        {-1728, "Spotify", "", "Spotify error -1728"},
        {-1, "mpv", "Broken.", "mpv error -1: Broken."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NowPlaying::message(c.code, QString::fromUtf8(c.player), c.detail), c.text) << c.code;

    // The third argument decides success and comes back as the second half of the pair. The fourth
    // picks the wording: with both true the text says the library was played because nothing was
    // queued.
    EXPECT_EQ(
        NowPlaying::outcome(P::music, "mpv", true, true),
        std::make_pair(QStringLiteral("▶ Nothing was queued — playing your mpv library in the background."), true));
    EXPECT_EQ(NowPlaying::outcome(P::spotify, "Spotify", true, false),
              std::make_pair(QStringLiteral("▶ Playing in Spotify (in the background)."), true));
    // With the third argument false the result is a failure, and the text tells the user what to
    // do next.
    EXPECT_EQ(NowPlaying::outcome(P::music, "mpv", false, true),
              std::make_pair(QStringLiteral("mpv didn't start — your library may be empty. Use Open Player to pick "
                                            "something once."),
                             false));
    // The instance suffix is dropped, so a player that adds one to its bus name is still shown
    // simply as "mpv".
    EXPECT_EQ(NowPlaying::nameFromBus("org.mpris.MediaPlayer2.mpv.instance4242"), "mpv");
    EXPECT_EQ(NowPlaying::nameFromBus("org.mpris.MediaPlayer2.vlc"), "vlc");
}

TEST(NowPlayingRules, MapsBusErrors)
{
    // These codes are what NowPlaying::message() puts into words: ServiceUnknown becomes -600 and
    // so reads as a player that didn't finish starting. NoReply and Timeout both mean no answer in
    // time and share -1712.
    struct Case {
        QDBusError::ErrorType type;
        int code;
    } cases[] = {{QDBusError::NoError, 0},     {QDBusError::ServiceUnknown, -600}, {QDBusError::NoReply, -1712},
                 {QDBusError::Timeout, -1712}, {QDBusError::AccessDenied, -1743},  {QDBusError::UnknownMethod, -1708},
                 {QDBusError::Failed, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MprisPlayerBus::codeFor(c.type), c.code) << QDBusError::errorString(c.type).toStdString();
    // A failed read is not tied to one player, so the text names both. The same code in message()
    // names the player the command went to.
    EXPECT_EQ(NowPlaying::readError({-1743, "x"}),
              "Permission denied: allow QuorTerm to control the music player/Spotify in your desktop's settings.");
    // Unlike message(), which has its own sentence for -1712, a read error shows the code and the
    // detail as received.
    EXPECT_EQ(NowPlaying::readError({-1712, "Timed out."}), "D-Bus error -1712: Timed out.");
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage of a given size has undefined pixels, so it must be filled before use.
    image.fill(colour);
    return image;
}

TEST(NowPlayingRules, DrawsArtAsCharacters)
{
    // Brighter pixels give denser characters: white '@', mid grey '=', black a space. The 200 x
    // 100 picture must fill all 12 lines of 28; keeping its proportions would leave blank margins.
    struct Case {
        QImage image;
        QChar cell;
    } cases[] = {{filled(300, 300, Qt::white), u'@'},
                 {filled(64, 64, Qt::black), u' '},
                 {filled(100, 100, QColor(128, 128, 128)), u'='},
                 {filled(200, 100, Qt::white), u'@'}}; // squeezed, not letter-boxed
    for (const Case& c : cases) {
        const QStringList lines = NowPlaying::ascii(c.image, 28, 12);
        ASSERT_EQ(lines.size(), 12);
        // Each line keeps its full width, so a black picture gives 28 spaces and not an empty
        // string.
        for (const QString& line : lines)
            EXPECT_EQ(line, QString(28, c.cell));
    }
    // A null image gives no lines at all, which tells it apart from a black one.
    EXPECT_TRUE(NowPlaying::ascii(QImage(), 28, 12).isEmpty());
    // The top row of the picture is the first line.
    QImage half = filled(10, 10, Qt::black);
    // Rows 0 to 4 of 10 turn white. Drawn on two lines, each line covers five rows, so the first
    // is all '@' and the second blank; a flipped picture would swap them.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            half.setPixelColor(x, y, Qt::white);
    const QStringList lines = NowPlaying::ascii(half, 4, 2);
    EXPECT_EQ(lines, (QStringList{"@@@@", "    "}));
}

// A 33-byte GIF announcing 65534 x 510 pixels took seconds to decode and scale into 127 MB.
TEST(NowPlayingRules, ArtThatAnnouncesAHugePictureIsNotDecoded)
{
    auto encoded = [](int width, int height, const char* format) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // The buffer has to be open for writing before save() can put the encoded picture into
        // `bytes`.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    // The two large PNGs mark the limit: 4096 x 4096 is still read, and one more column is
    // refused. They do not tell a limit on the side from one on the pixel count.
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size; // of the picture read, 0 x 0 for none
    } cases[] = {
        {"huge GIF", QByteArray::fromBase64("R0lGODlh/v/+AYArAP8AAP//JywAAAAAAgACCAACjAA7"), QSize(0, 0)},
        {"huge PNG", encoded(4097, 4096, "PNG"), QSize(0, 0)},
        {"large PNG", encoded(4096, 4096, "PNG"), QSize(4096, 4096)},
        {"small PNG", encoded(64, 32, "PNG"), QSize(64, 32)},
        {"not a picture", QByteArray("hello"), QSize(0, 0)},
    };
    for (const Case& c : cases) {
        const QImage image = NowPlaying::artImage(c.bytes);
        // A null QImage has the size 0 x 0, so a refused picture and unreadable bytes look the
        // same to the caller.
        EXPECT_EQ(image.size(), c.size) << c.name;
    }
}

} // namespace
