#include "core/media/NowPlaying.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace {

const QList<Player> bothPlayers{Player::music, Player::spotify};

QString text(const QVariant& value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

const QString NowPlaying::spotifyBusName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString NowPlaying::noPlayerStatus = QStringLiteral("Neither Music nor Spotify is running.");
const QSet<QString> NowPlaying::transportVerbs{QStringLiteral("playpause"), QStringLiteral("play"),
                                               QStringLiteral("pause"), QStringLiteral("next track"),
                                               QStringLiteral("previous track")};

NowPlaying::NowPlaying(PlayerBus& bus, Config config, QObject* parent)
    : QObject(parent), m_bus(bus), m_config(std::move(config)), m_status(noPlayerStatus)
{
    m_q.setMaxThreadCount(1);
    m_artPool.setMaxThreadCount(1);
}

NowPlaying::~NowPlaying()
{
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
    QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
}

QString NowPlaying::displayName(Player p)
{
    return p == Player::music ? QStringLiteral("Music") : QStringLiteral("Spotify");
}

PlayState NowPlaying::parse(const QString& state)
{
    const QString s = state.trimmed().toLower();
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
    t.duration = std::max(0.0, m.value(QStringLiteral("mpris:length")).toLongLong() / 1e6);
    t.position = std::max(0.0, answer.positionMicros / 1e6);
    t.id = text(m.value(QStringLiteral("mpris:trackid")));
    return t;
}

QString NowPlaying::readError(const PlayerBusError& error)
{
    if (error.code == PlayerBus::refused)
        return QStringLiteral("Permission denied: allow QuorTerm to control Music/Spotify in your desktop's settings.");
    return QStringLiteral("D-Bus error %1: %2").arg(error.code).arg(error.detail);
}

Target NowPlaying::target(const QString& prefer, std::optional<Player> current, const QSet<Player>& running,
                          const QSet<Player>& installed)
{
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
                ? QStringLiteral("Music isn't available on this computer.")
                : QStringLiteral("Spotify isn't installed. Choose Music or Auto in this widget's settings.")};
}

// Bus names: Spotify by its own name, the Music row by the configured name or else the first other player.
QString NowPlaying::busName(Player p, const QStringList& names) const
{
    if (p == Player::spotify)
        return names.contains(spotifyBusName) ? spotifyBusName : QString();
    if (!m_config.musicPlayer.isEmpty())
        return names.contains(m_config.musicPlayer) ? m_config.musicPlayer : QString();
    for (const QString& name : names)
        if (name != spotifyBusName)
            return name;
    return {};
}

QSet<Player> NowPlaying::installedPlayers()
{
    QSet<Player> installed;
    QStringList names = m_bus.startable();
    names += m_bus.running();
    if (names.contains(spotifyBusName))
        installed << Player::spotify;
    for (const QString& name : names)
        if (m_config.musicPlayer.isEmpty() ? name != spotifyBusName : name == m_config.musicPlayer)
            installed << Player::music;
    return installed;
}

void NowPlaying::refresh(const QString& prefer)
{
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
        const QString name = busName(p, names);
        if (name.isEmpty())
            continue;
        result.running << p;
        const PlayerAnswer answer = m_bus.read(name);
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
    if (poll.chosen)
        player = poll.chosen->player;
    else if (!poll.running.isEmpty())
        player = poll.running.first();
    assign(m_player, player);
    assign(m_track, poll.chosen ? std::optional<Track>(poll.chosen->track) : std::nullopt);
    if (poll.chosen && poll.chosen->track.id != m_artID) {
        m_artID = poll.chosen->track.id;
        fetchArt(m_artID, poll.chosen->artUrl);
    } else if (!poll.chosen) {
        assign(m_art, QStringList());
        m_artID.clear();
    }
    QString status;
    if (!poll.error.isEmpty()) {
        status = poll.error;
    } else if (poll.running.isEmpty()) {
        status = noPlayerStatus;
    } else if (!poll.chosen) {
        QStringList names;
        for (Player p : poll.running)
            names << displayName(p);
        status = names.join(QStringLiteral(" & ")) + QStringLiteral(" open — nothing playing.");
    }
    assign(m_status, status);
    emit refreshed();
}
