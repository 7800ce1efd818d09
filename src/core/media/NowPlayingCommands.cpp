// Transport commands: route, start the player if need be, read its state, send, and for "play" make sure
// playback really started.
#include "core/media/NowPlaying.h"

#include <QThread>
#include <QTimer>
#include <chrono>

namespace {

// Only a failed state read is tried again on these codes, in perform(). A refused permission
// (-1743, -1744) is not among them, so it is reported at once.
const QList<int> retriedCodes{-600, -609, -1708, -1712, -10810};

void nap()
{
    // Blocks the calling thread, so the loops that use it belong on the worker and not on the
    // owner's thread.
    QThread::msleep(250);
}

} // namespace

// Decides what to send without touching the bus. "playpause" sends pause only when the state is
// known to be playing; stopped, paused or unknown all become play. Both play cases ask for
// verification, and only the music player gets a fallback.
TransportPlan NowPlaying::plan(const QString& verb, PlayState state, Player player)
{
    const std::optional<QString> library =
        player == Player::music ? std::optional<QString>(QStringLiteral("play library playlist 1")) : std::nullopt;
    if (verb == u"playpause") {
        if (state == PlayState::playing)
            return {QStringLiteral("pause"), false, std::nullopt};
        return {QStringLiteral("play"), true, library};
    }
    if (verb == u"play")
        return {QStringLiteral("play"), true, library};
    // Passed on word for word, so a verb such as "next track" must match a key of the table in
    // send().
    return {verb, false, std::nullopt};
}

QString NowPlaying::message(int code, const QString& n, const QString& detail)
{
    switch (code) {
    case -600:
    case -609:
    case -10810:
        return QStringLiteral("Couldn't reach %1 — it didn't finish starting. Press Play again.").arg(n);
    case -1744:
        return QStringLiteral("Permission needed: your desktop is asking whether QuorTerm may control %1. Click OK, "
                              "then press Play again.")
            .arg(n);
    case -1743:
        return QStringLiteral("Permission denied: allow QuorTerm to control %1 in your desktop's settings.").arg(n);
    case -1712:
        return QStringLiteral("%1 didn't answer in time (error -1712). Press Play again.").arg(n);
    default:
        // Without a detail the text ends at the number: "X error -1708", otherwise "X error -1708:
        // detail".
        return n + QStringLiteral(" error ") + QString::number(code) +
               (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
    }
}

// usedFallback matters only when playback started; a failure reads the same whether or not the
// fallback was tried.
std::pair<QString, bool> NowPlaying::outcome(Player player, const QString& n, bool playing, bool usedFallback)
{
    if (!playing)
        return {player == Player::music
                    ? QStringLiteral("%1 didn't start — your library may be empty. Use Open Player to pick "
                                     "something once.")
                          .arg(n)
                    : QStringLiteral("Spotify has nothing queued. Use Open Player to start a playlist once; after "
                                     "that Play works from here."),
                false};
    if (usedFallback)
        return {QStringLiteral("▶ Nothing was queued — playing your %1 library in the background.").arg(n), true};
    return {QStringLiteral("▶ Playing in %1 (in the background).").arg(n), true};
}

void NowPlaying::command(const QString& verb, const QString& prefer)
{
    if (!transportVerbs.contains(verb)) {
        say(QStringLiteral("Unsupported player command."), false, 4);
        return;
    }
    // Copied before the hand-over because m_player is written on the owner, while the lambda below
    // runs on the worker.
    const std::optional<Player> current = m_player;
    onWorker([this, verb, prefer, current] {
        const QStringList names = m_bus.running();
        QSet<Player> running;
        for (Player p : {Player::music, Player::spotify})
            if (!busName(p, names).isEmpty())
                running << p;
        const Target t = target(prefer, current, running, installedPlayers());
        if (t.kind == Target::unavailable) {
            const QString text = t.message;
            onOwner([this, text] { say(text, false, 8); });
            return;
        }
        const Player p = t.player;
        const bool launch = t.kind == Target::launch;
        const QString startName = launch ? startableName(p) : QString();
        // Not running yet: it has no name of its own to give, its bus name speaks for it.
        const QString shown =
            launch ? (p == Player::spotify ? QStringLiteral("Spotify") : nameFromBus(startName)) : nameOf(p);
        onOwner([this, p, launch, shown] {
            assign(m_player, std::optional<Player>(p));
            assign(m_playerName, shown);
            if (launch)
                say(QStringLiteral("Starting %1 in the background…").arg(shown), true, 20);
        });
        // perform() only sees a player that was already running or whose start was accepted.
        // Accepted does not mean ready, which is why it is told about the launch and waits longer.
        if (launch) {
            // A player started over the bus has no window to hide; it is simply started.
            if (startName.isEmpty() || !m_bus.start(startName)) {
                onOwner([this, shown] {
                    say(QStringLiteral("Couldn't start %1 hidden in the background.").arg(shown), false, 10);
                });
                return;
            }
        }
        perform(verb, p, launch, prefer);
    });
}

// Gives an empty string when nothing suitable can be started; value(0) does so for an empty
// candidate list too. Callers test for that.
QString NowPlaying::startableName(Player p)
{
    const QStringList names = m_bus.startable();
    if (p == Player::spotify)
        return names.contains(spotifyBusName) ? spotifyBusName : QString();
    return musicCandidates(names).value(0);
}

// The state counts only when the code is 0. The bus name is looked up afresh on each call, so a
// player still starting is found as soon as its name appears.
std::tuple<PlayState, int, QString> NowPlaying::readState(Player p)
{
    const QString name = busName(p);
    if (name.isEmpty())
        return {PlayState::unknown, PlayerBus::notRunning, QStringLiteral("%1 is not running.").arg(nameOf(p))};
    const PlayerAnswer answer = m_bus.read(name);
    if (answer.error.code != 0)
        return {PlayState::unknown, answer.error.code, answer.error.detail};
    return {parse(answer.status), 0, {}};
}

PlayerBusError NowPlaying::send(Player p, const QString& command)
{
    const QString name = busName(p);
    if (name.isEmpty())
        return {PlayerBus::notRunning, QStringLiteral("%1 is not running.").arg(nameOf(p))};
    // Has to be tested before the table below, which has no entry for it: the fallback is a bus
    // operation of its own, not a plain method call.
    if (command == u"play library playlist 1")
        return m_bus.playFirstPlaylist(name);
    static const QHash<QString, QString> methods{{QStringLiteral("play"), QStringLiteral("Play")},
                                                 {QStringLiteral("pause"), QStringLiteral("Pause")},
                                                 {QStringLiteral("next track"), QStringLiteral("Next")},
                                                 {QStringLiteral("previous track"), QStringLiteral("Previous")}};
    const auto method = methods.find(command);
    if (method == methods.end())
        return {PlayerBus::notUnderstood, QStringLiteral("No such player command: %1").arg(command)};
    return m_bus.call(name, *method);
}

// Polls until the player reports playing. A failed read counts as "not yet" and does not end the
// wait. The deadline is checked after the nap, so there is at least one read; 2.5 s allows about
// ten, and the wait can overrun slightly.
bool NowPlaying::waitPlaying(Player p, double secs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(secs));
    for (;;) {
        const auto [state, code, detail] = readState(p);
        if (code == 0 && state == PlayState::playing)
            return true;
        nap();
        if (Clock::now() >= deadline)
            return false;
    }
}

// Runs on the worker.
void NowPlaying::perform(const QString& verb, Player p, bool launched, const QString& prefer)
{
    // Every way out of perform() goes through here, so the notice and the refresh are handled on
    // the owner.
    const auto done = [this, launched, prefer](std::optional<QString> text, bool ok) {
        onOwner([this, text, ok, launched, prefer] { finish(text, ok, launched, prefer); });
    };
    // Counts reads, not naps: 48 reads have 47 naps of 250 ms between them, nearly 12 s for a
    // player that is starting; 4 reads have 3 naps, 0.75 s. Time spent in the reads comes on top.
    int attempts = launched ? 48 : 4;
    PlayState state = PlayState::unknown;
    for (;;) {
        const auto [read, code, detail] = readState(p);
        if (code == 0) {
            state = read;
            break;
        }
        if (!retriedCodes.contains(code) || --attempts <= 0)
            return done(message(code, nameOf(p), detail), false);
        nap();
    }
    const TransportPlan steps = plan(verb, state, p);
    if (const PlayerBusError sent = send(p, steps.first); sent.code != 0)
        return done(message(sent.code, nameOf(p), sent.detail), false);
    // Pause and track changes end here without text; finish() then only clears the notice of a
    // launch.
    if (!steps.verify)
        return done(std::nullopt, true);
    if (waitPlaying(p, 2.5)) {
        const auto [text, ok] = outcome(p, nameOf(p), true, false);
        return done(text, ok);
    }
    // Tried only after a play that was accepted but brought no playback within 2.5 s, so a queue
    // the player already had is preferred to the library. The second wait is longer, 4 s.
    if (steps.fallback) {
        if (const PlayerBusError sent = send(p, *steps.fallback); sent.code != 0)
            return done(message(sent.code, nameOf(p), sent.detail), false);
        const bool started = waitPlaying(p, 4.0);
        const auto [text, ok] = outcome(p, nameOf(p), started, true);
        return done(text, ok);
    }
    const auto [text, ok] = outcome(p, nameOf(p), false, false);
    done(text, ok);
}

// Shows the result, failures for 12 s and successes for 6 s. Without text an existing notice
// stays, unless this command launched the player: then its "Starting…" line is removed early.
void NowPlaying::finish(const std::optional<QString>& text, bool ok, bool launched, const QString& prefer)
{
    if (text) {
        say(text, ok, ok ? 6 : 12);
    } else if (launched) {
        // Makes the timer set by the earlier say() stale, so it cannot clear a notice that comes
        // later.
        m_noticeGen++;
        m_noticeOK = false;
        assign(m_notice, std::optional<QString>());
    }
    refresh(prefer);
}

void NowPlaying::say(const std::optional<QString>& text, bool ok, double seconds)
{
    const bool toneChanged = m_noticeOK != ok;
    m_noticeOK = ok;
    // Ties each timer to its own notice. If a 20 s notice is followed after 15 s by a 12 s one,
    // the first timer fires at 20 s, finds a newer number and leaves the second standing until 27
    // s.
    const qint64 gen = ++m_noticeGen;
    if (m_notice != text) {
        m_notice = text;
        emit changed();
    } else if (toneChanged) {
        // The same text with another tone still has to be redrawn; if neither changed, only the
        // display time is renewed.
        emit changed();
    }
    if (text)
        QTimer::singleShot(qRound(seconds * 1000), this, [this, gen] {
            if (m_noticeGen == gen)
                assign(m_notice, std::optional<QString>());
        });
}

// The preference counts only while no player is chosen, and anything but "spotify" then means
// music.
void NowPlaying::openPlayer(const QString& prefer)
{
    const Player p = m_player.value_or(prefer == u"spotify" ? Player::spotify : Player::music);
    onWorker([this, p] {
        // Running: bring it forward. Not running: start it over the bus first.
        QString name = busName(p);
        // A music player that is already running is taken before anything gets started.
        if (name.isEmpty() && p == Player::spotify)
            name = busName(Player::music);
        if (name.isEmpty()) {
            for (Player candidate : {p, Player::music}) {
                name = startableName(candidate);
                if (!name.isEmpty() && m_bus.start(name))
                    break;
                // Forgets a name whose start failed; otherwise the code below would try to
                // identify and raise it.
                name.clear();
            }
        }
        if (name.isEmpty())
            return;
        const PlayerIdentity id = m_bus.identify(name);
        // Only a clear "cannot raise" stops here. If the identity could not be read, raising is
        // still attempted.
        if (id.error.code == 0 && !id.canRaise) {
            // mpv without a window, or a player that never shows one: Raise would do nothing.
            const QString text = QStringLiteral("%1 can't be brought to the front from here.")
                                     .arg(id.identity.isEmpty() ? nameFromBus(name) : id.identity);
            onOwner([this, text] { say(text, false, 6); });
            return;
        }
        m_bus.raise(name);
    });
}
