/*
 * Asks the players on the bus what they are doing and reduces the answers to one track, a player
 * name and a status line. refresh queues poll on a one-thread pool; poll reads the players, picks
 * a reading and hands the result through onOwner to publish, which fills the published fields. The
 * memory of the music players, such as m_musicBus and m_activeAt, has no lock, so chooseMusic,
 * identityOf and their callers belong on that worker.
 */
#include "core/media/NowPlaying.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace {

// The order matters: poll reads in it, so Music wins ties between readings and is the player shown
// when both run without a chosen track.
const QList<Player> bothPlayers{Player::music, Player::spotify};

// Some metadata fields hold a list: the artists "A" and "B" become "A, B". A missing entry is an
// invalid variant and gives empty text.
QString text(const QVariant& value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

const QString NowPlaying::spotifyBusName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString NowPlaying::noPlayerStatus = QStringLiteral("Neither a music player nor Spotify is running.");
const QString NowPlaying::noMusicPlayer = QStringLiteral("Music player");
const QSet<QString> NowPlaying::transportVerbs{QStringLiteral("playpause"), QStringLiteral("play"),
                                               QStringLiteral("pause"), QStringLiteral("next track"),
                                               QStringLiteral("previous track")};

NowPlaying::NowPlaying(PlayerBus& bus, Config config, QObject* parent)
    : QObject(parent), m_bus(bus), m_config(std::move(config)), m_status(noPlayerStatus)
{
    // One thread turns the pool into a queue: jobs run one at a time, so exchanges never overlap
    // and the worker's memory needs no lock.
    m_q.setMaxThreadCount(1);
    m_artPool.setMaxThreadCount(1);
}

NowPlaying::~NowPlaying()
{
    // Jobs that have not started are dropped and running ones awaited, because they use this
    // object's members.
    m_q.clear();
    m_artPool.clear();
    m_q.waitForDone();
    m_artPool.waitForDone();
}

void NowPlaying::onWorker(std::function<void()> job)
{
    m_q.start(std::move(job));
}

void NowPlaying::onOwner(std::function<void()> job)
{
    // Always queued, so the job runs later in this object's thread; Qt discards it if the object
    // is destroyed first.
    QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
}

QString NowPlaying::nameFromBus(const QString& busName)
{
    static const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
    const QString own = busName.startsWith(prefix) ? busName.mid(prefix.size()) : busName;
    // Only the first part is kept, so "org.mpris.MediaPlayer2.vlc.instance42" gives "vlc".
    const QString first = own.section(u'.', 0, 0);
    return first.isEmpty() ? noMusicPlayer : first;
}

PlayState NowPlaying::parse(const QString& state)
{
    const QString s = state.trimmed().toLower();
    // Winding counts as playing, since the track is still in progress.
    if (s == u"playing" || s == u"fast forwarding" || s == u"rewinding")
        return PlayState::playing;
    if (s == u"paused")
        return PlayState::paused;
    if (s == u"stopped")
        return PlayState::stopped;
    return PlayState::unknown;
}

Track NowPlaying::trackFrom(const PlayerAnswer& answer)
{
    const QString state = answer.status.toLower();
    if (state.isEmpty() || state == u"stopped")
        return {};
    const QVariantMap& m = answer.metadata;
    Track t;
    t.playing = state == u"playing";
    t.title = text(m.value(QStringLiteral("xesam:title")));
    t.artist = text(m.value(QStringLiteral("xesam:artist")));
    t.album = text(m.value(QStringLiteral("xesam:album")));
    // A length of 215000000 gives 215 s; a missing one gives 0 and a negative one is raised to 0.
    t.duration = std::max(0.0, m.value(QStringLiteral("mpris:length")).toLongLong() / 1e6);
    t.position = std::max(0.0, answer.positionMicros / 1e6);
    t.id = text(m.value(QStringLiteral("mpris:trackid")));
    return t;
}

QString NowPlaying::readError(const PlayerBusError& error)
{
    if (error.code == PlayerBus::refused)
        return QStringLiteral(
            "Permission denied: allow QuorTerm to control the music player/Spotify in your desktop's settings.");
    return QStringLiteral("D-Bus error %1: %2").arg(error.code).arg(error.detail);
}

// First picks a player, then says how to reach it. An explicit preference wins even when that
// player is not running; otherwise the current player is kept while it runs, then a running one is
// taken, then an installed one, Music before Spotify. With "auto", a current Spotify that has quit
// and only Music installed, the result is to launch Music.
Target NowPlaying::target(const QString& prefer, std::optional<Player> current, const QSet<Player>& running,
                          const QSet<Player>& installed)
{
    // Stays the pick when nothing runs or is installed, which ends in the Music message below.
    Player picked = Player::music;
    if (prefer == u"music") {
        picked = Player::music;
    } else if (prefer == u"spotify") {
        picked = Player::spotify;
    } else if (current && running.contains(*current)) {
        picked = *current;
    } else if (running.contains(Player::music) || running.contains(Player::spotify)) {
        picked = running.contains(Player::music) ? Player::music : Player::spotify;
    } else if (installed.contains(Player::music) || installed.contains(Player::spotify)) {
        picked = installed.contains(Player::music) ? Player::music : Player::spotify;
    }
    if (running.contains(picked))
        return {Target::run, picked, {}};
    if (installed.contains(picked))
        return {Target::launch, picked, {}};
    return {Target::unavailable, picked,
            picked == Player::music
                ? QStringLiteral("No music player is available on this computer.")
                : QStringLiteral("Spotify isn't installed. Choose Music or Auto in this widget's settings.")};
}

QStringList NowPlaying::musicCandidates(const QStringList& names) const
{
    QStringList candidates;
    // A configured name must match exactly, so while that player is absent the list is empty and
    // no other player stands in for it.
    for (const QString& name : names)
        if (m_config.musicPlayer.isEmpty() ? name != spotifyBusName : name == m_config.musicPlayer)
            candidates << name;
    return candidates;
}

// Bus names: Spotify by its own name; the Music row by the configured name, else the player the last poll
// chose while it runs, else a fresh choice.
QString NowPlaying::busName(Player p, const QStringList& names)
{
    if (p == Player::spotify)
        return names.contains(spotifyBusName) ? spotifyBusName : QString();
    const QStringList candidates = musicCandidates(names);
    // Keeping the last choice spares a read of every candidate and keeps commands on the player
    // that was shown.
    if (candidates.contains(m_musicBus))
        return m_musicBus;
    return chooseMusic(names, nullptr);
}

// Reads each candidate once, keeps the best, then forgets players that have left. It updates
// m_musicBus even when the caller wants no answer.
QString NowPlaying::chooseMusic(const QStringList& names, std::optional<PlayerAnswer>* answerOut)
{
    const QStringList candidates = musicCandidates(names);
    struct Seen {
        QString name;
        PlayerAnswer answer;
        int rank;
        qint64 activeAt;
    };
    std::optional<Seen> best;
    for (const QString& name : candidates) {
        PlayerAnswer answer = m_bus.read(name);
        // A failed read is remembered as an empty status, so both failing and recovering can count
        // as a change of state.
        const QString status = answer.error.code == 0 ? answer.status : QString();
        if (!m_activeAt.contains(name) || m_lastStatus.value(name) != status)
            // Players already there at the first look have no known activity; later arrivals and every
            // change of state count as activity now.
            m_activeAt.insert(name, m_activeAt.contains(name) || m_polled ? ++m_activity : 0);
        m_lastStatus.insert(name, status);
        const PlayState state = answer.error.code == 0 ? parse(status) : PlayState::unknown;
        // Lower is better: playing, paused, stopped or unknown, and last a player whose read
        // failed.
        const int rank = answer.error.code != 0        ? 3
                         : state == PlayState::playing ? 0
                         : state == PlayState::paused  ? 1
                                                       : 2;
        Seen seen{name, std::move(answer), rank, m_activeAt.value(name)};
        // Rank decides first, then the latest activity. On a full tie the previous choice wins, so
        // two equally idle players don't swap places between polls.
        const auto better = [&](const Seen& a, const Seen& b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            if (a.activeAt != b.activeAt)
                return a.activeAt > b.activeAt;
            return a.name == m_musicBus && b.name != m_musicBus;
        };
        if (!best || better(seen, *best))
            best = std::move(seen);
    }
    // Set after the loop, so that all players found in the first look start with activity 0.
    m_polled = true;
    // Forgetting a departed player also drops its cached identity, and it counts as a new arrival
    // if it returns. erase gives the next iterator, so only the other branch advances.
    for (auto it = m_activeAt.begin(); it != m_activeAt.end();)
        if (names.contains(it.key())) {
            ++it;
        } else {
            m_lastStatus.remove(it.key());
            m_identities.remove(it.key());
            it = m_activeAt.erase(it);
        }
    m_musicBus = best ? best->name : QString();
    if (answerOut)
        *answerOut = best ? std::optional<PlayerAnswer>(best->answer) : std::nullopt;
    return m_musicBus;
}

QString NowPlaying::identityOf(const QString& name)
{
    // A cached name stays valid until chooseMusic sees that the player has left the bus.
    if (const auto known = m_identities.constFind(name); known != m_identities.cend())
        return *known;
    const PlayerIdentity id = m_bus.identify(name);
    const QString identity = id.identity.isEmpty() ? nameFromBus(name) : id.identity;
    // A player that did not answer is asked again next time.
    if (id.error.code == 0)
        m_identities.insert(name, identity);
    return identity;
}

// For Music the name follows m_musicBus, so poll calls this after chooseMusic.
QString NowPlaying::nameOf(Player p)
{
    if (p == Player::spotify)
        return QStringLiteral("Spotify");
    return m_musicBus.isEmpty() ? noMusicPlayer : identityOf(m_musicBus);
}

QSet<Player> NowPlaying::installedPlayers()
{
    QSet<Player> installed;
    QStringList names = m_bus.startable();
    // A running player counts as installed even if the bus cannot start it; duplicates do no harm,
    // as only presence is tested.
    names += m_bus.running();
    if (names.contains(spotifyBusName))
        installed << Player::spotify;
    if (!musicCandidates(names).isEmpty())
        installed << Player::music;
    return installed;
}

void NowPlaying::refresh(const QString& prefer)
{
    // A request made during a poll is dropped, not queued, along with its preference; publish
    // clears the flag.
    if (m_busy)
        return;
    m_busy = true;
    onWorker([this, prefer] {
        const Poll result = poll(prefer);
        onOwner([this, result] { publish(result); });
    });
}

NowPlaying::Poll NowPlaying::poll(const QString& prefer)
{
    Poll result;
    QList<Reading> collected;
    const QStringList names = m_bus.running();
    for (Player p : bothPlayers) {
        std::optional<PlayerAnswer> read;
        if (p == Player::music) {
            chooseMusic(names, &read);
        } else if (names.contains(spotifyBusName)) {
            read = m_bus.read(spotifyBusName);
        }
        // No answer means the player is not on the bus, so it is not listed as running.
        if (!read)
            continue;
        result.running << p;
        result.runningNames << nameOf(p);
        const PlayerAnswer& answer = *read;
        // A player that could not be read still counts as running and keeps its name, but offers
        // no track. If both fail, Spotify's error replaces the Music one.
        if (answer.error.code != 0) {
            result.error = readError(answer.error);
            continue;
        }
        collected << Reading{p, trackFrom(answer), text(answer.metadata.value(QStringLiteral("mpris:artUrl")))};
    }
    std::optional<Player> preferred;
    if (prefer == u"music")
        preferred = Player::music;
    else if (prefer == u"spotify")
        preferred = Player::spotify;
    // Tried in order: the preferred player if playing, whichever plays, the preferred one if it
    // has a title, then whichever has a title. With Music preferred but paused and Spotify
    // playing, the second pass picks Spotify.
    const std::function<bool(const Reading&)> passes[] = {
        [&](const Reading& r) { return r.track.playing && (!preferred || r.player == *preferred); },
        [&](const Reading& r) { return r.track.playing; },
        [&](const Reading& r) { return preferred && r.player == *preferred && !r.track.title.isEmpty(); },
        [&](const Reading& r) { return !r.track.title.isEmpty(); },
    };
    for (const auto& pass : passes) {
        for (const Reading& r : collected)
            if (pass(r)) {
                result.chosen = r;
                break;
            }
        if (result.chosen)
            break;
    }
    return result;
}

void NowPlaying::publish(const Poll& poll)
{
    m_busy = false;
    std::optional<Player> player;
    QString name;
    if (poll.chosen)
        player = poll.chosen->player;
    else if (!poll.running.isEmpty())
        player = poll.running.first();
    // running and runningNames are filled in step, so the index of one fits the other.
    if (player)
        name = poll.runningNames.value(poll.running.indexOf(*player));
    // A new track never shows under the last one's cover: the placeholder stands until its own is read,
    // and the cover is read after the track is out, so no picture holds the title back.
    const QString artKey = poll.chosen ? poll.chosen->track.id + u'\x1f' + poll.chosen->artUrl : QString();
    // The same track keeps its key from poll to poll, so its art is neither cleared nor fetched
    // again. The separator in the key stops an id and an address from running together into
    // another pair's key.
    const bool newArt = poll.chosen && artKey != m_artID;
    if (newArt || !poll.chosen) {
        m_artID = artKey;
        assign(m_art, QStringList());
    }
    // Each assign that changes a field emits changed() at once, while later fields still hold old
    // values; refreshed() comes after all of them.
    assign(m_player, player);
    assign(m_playerName, name);
    assign(m_track, poll.chosen ? std::optional<Track>(poll.chosen->track) : std::nullopt);
    if (newArt)
        fetchArt(m_artID, poll.chosen->artUrl);
    QString status;
    // An error is shown even when the other player supplied a track. With a track and no error the
    // status stays empty; with two idle players it reads like "mpv & Spotify open — nothing
    // playing."
    if (!poll.error.isEmpty()) {
        status = poll.error;
    } else if (poll.running.isEmpty()) {
        status = noPlayerStatus;
    } else if (!poll.chosen) {
        status = poll.runningNames.join(QStringLiteral(" & ")) + QStringLiteral(" open — nothing playing.");
    }
    assign(m_status, status);
    emit refreshed();
}
