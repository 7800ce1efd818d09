/*
 * Runs one IRC connection as a state machine driven by socket signals, timers and user calls.
 * startConnection() makes a socket, transportReady() registers over it, and receive() cuts the
 * arriving bytes into lines for handleServerLine(), where 001 opens the session. Network failures
 * go through fail() to scheduleReconnect(), while refusals by the server go through
 * stopForAuthFailure(), which clears m_wanted and m_autoReconnect so that no retry follows.
 * Outgoing lines, typed or automatic, leave through sendRaw(), and what the user should see ends
 * in append(). Each path that replaces or ends a connection calls forceStop() first.
 */
#include "core/chat/IrcSession.h"

#include "core/base/Graphemes.h"
#include "core/chat/IrcCommandRouter.h"
#include "core/chat/IrcOutbound.h"
#include "core/chat/IrcReconnect.h"
#include "core/chat/IrcRedaction.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUuid>
#include <algorithm>
#include <limits>

namespace {

using Kind = IrcTranscriptRow::Kind;

// An ordinary turn is bounded by the smaller bytesPerTurn, so this size takes effect only when
// receive() reads everything at the end of a connection.
constexpr qint64 receiveChunk = 65536;
// What one turn of the event loop reads at most; the rest waits for the next turn, so a flood of lines
// never keeps the window from drawing and answering.
constexpr qint64 bytesPerTurn = 16384;
// Received bytes waiting to be read; beyond this the server is held back by TCP instead.
constexpr qint64 socketBufferBytes = 1 << 20;
// Counted in graphemes, not UTF-16 units; nickInUse() keeps its numbered candidates within this
// length.
constexpr qsizetype fallbackNickLength = 16;

const QString notConnectedMessage = QStringLiteral("Not sent — not connected.");
const QString closedMessage = QStringLiteral("Connection closed");

QString display(const QString& text)
{
    return IrcRedaction::sanitizeForDisplay(text);
}

bool isChannelName(const QString& target)
{
    // Tells a channel from a nick as message target, so that a private message adds nothing to the
    // joined list.
    return target.startsWith(u'#') || target.startsWith(u'&');
}

bool isNumeric(const QString& command)
{
    return command.size() == 3 &&
           std::all_of(command.cbegin(), command.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The text of a CTCP ACTION ("\x01ACTION waves\x01"), whose closing mark a line cut short lacks.
std::optional<QString> ctcpAction(const QString& text)
{
    // The mark must end at a space, at the closing mark or at the end of the text; a longer word
    // such as "ACTIONS" is not an action.
    static const QString mark = QStringLiteral("\u0001ACTION");
    if (!text.startsWith(mark) ||
        (text.size() > mark.size() && text[mark.size()] != u' ' && text[mark.size()] != u'\x01'))
        return std::nullopt;
    // Skips the mark and the one character after it: "\x01ACTION waves\x01" gives "waves\x01",
    // whose last character is then cut. A bare mark gives an empty action, not nullopt.
    QString action = text.mid(mark.size() + 1);
    if (action.endsWith(u'\x01'))
        action.chop(1);
    return action;
}

} // namespace

QString IrcConnectionStates::rawValue(IrcConnectionState state)
{
    switch (state) {
    case IrcConnectionState::idle:
        return QStringLiteral("idle");
    case IrcConnectionState::connecting:
        return QStringLiteral("connecting");
    case IrcConnectionState::registering:
        return QStringLiteral("registering");
    case IrcConnectionState::open:
        return QStringLiteral("open");
    case IrcConnectionState::reconnecting:
        return QStringLiteral("reconnecting");
    case IrcConnectionState::failed:
        return QStringLiteral("failed");
    }
    return {};
}

std::optional<IrcConnectionState> IrcConnectionStates::fromRawValue(QStringView raw)
{
    using S = IrcConnectionState;
    // Compares against rawValue(), so both directions share one spelling. A new state has to be
    // added to this list as well as to the switch, or its name will not be read back.
    for (const S s : {S::idle, S::connecting, S::registering, S::open, S::reconnecting, S::failed})
        if (raw == rawValue(s))
            return s;
    return std::nullopt;
}

IrcSession::IrcSession(const IrcConfig& config, Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_config(config), m_liveNick(config.nick)
{
    // value(0) gives an empty string when no channel is configured; sendPrivmsg() then refuses to
    // send until a channel is selected or joined.
    m_activeChannel = config.channels.value(0);
    m_reconnectTimer.setSingleShot(true);
    m_stableTimer.setSingleShot(true);
    m_pasteTimer.setSingleShot(true);
    // Pasted lines must never leave closer together than the pace the server's flood limit expects.
    m_pasteTimer.setTimerType(Qt::PreciseTimer);
    m_reconnectTimer.setTimerType(Qt::PreciseTimer);
    // QObject:: is spelled out because this class's own connect() hides the inherited one.
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        using S = IrcConnectionState;
        // Checked when the timer fires, not when it was set: connect() leaves a pending timer
        // running, and without this test that timer would tear down the connection the user has
        // just started.
        if (!m_wanted || !m_autoReconnect || m_state == S::connecting || m_state == S::registering ||
            m_state == S::open)
            return;
        startConnection(true);
    });
    QObject::connect(&m_pasteTimer, &QTimer::timeout, this, [this] { pasteStep(); });
    m_receiveTimer.setSingleShot(true);
    // The generation is read when the timer fires. That is sound because forceStop() stops this
    // timer together with the socket it was started for.
    QObject::connect(&m_receiveTimer, &QTimer::timeout, this, [this] { receive(m_generation); });
    if (m_options.keychain)
        IrcConfig::dropLegacyGlobalPassword(*m_options.keychain);
}

IrcSession::~IrcSession()
{
    // The signals are cut before abort(), which can emit disconnected() at once and would call
    // back into a session being destroyed. Deleting here also keeps the socket from outliving the
    // members its callbacks use, since QObject deletes children only after those are gone.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket.data();
    }
}

std::optional<double> IrcSession::pendingReconnectDelay() const
{
    if (!m_reconnectTimer.isActive())
        return std::nullopt;
    // The whole wait as it was drawn, not the time still left of it.
    return m_reconnectDelay;
}

void IrcSession::setDraft(const QString& draft)
{
    // Equal text emits nothing, so a view that writes its text back on changed() does not start a
    // loop.
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit changed();
}

void IrcSession::setState(IrcConnectionState state, const QString& statusText)
{
    m_state = state;
    m_statusText = statusText;
    emit changed();
}

// --- configuration and user commands ------------------------------------------------------------------

void IrcSession::updateConfig(const IrcConfig& config)
{
    if (config == m_config)
        return;
    const IrcConfig old = m_config;
    m_config = config;
    // A fallback nick chosen after 433 survives a refresh; only the configured nick follows the settings.
    if (!m_wanted || m_liveNick.compare(old.nick, Qt::CaseInsensitive) == 0)
        m_liveNick = config.nick;
    // Channels are compared in lower case, so a change of case alone keeps the current selection.
    // A selection no longer configured falls back to the first channel, or to none.
    const QStringList lowered = [&] {
        QStringList l;
        for (const QString& c : config.channels)
            l << c.toLower();
        return l;
    }();
    if (m_activeChannel.isEmpty() || !lowered.contains(m_activeChannel.toLower()))
        m_activeChannel = config.channels.value(0);
    // A new identity ends the running connection and gives up any fallback nick. The new
    // connection does not start here: it waits for the first back-off delay, with the attempt
    // count started afresh.
    if (m_wanted && old.identity() != config.identity()) {
        m_liveNick = config.nick;
        forceStop();
        scheduleReconnect(true);
    }
    emit changed();
}

void IrcSession::connect()
{
    using S = IrcConnectionState;
    // The reconnecting state is let through on purpose: pressing connect during a back-off wait
    // starts at once instead of waiting for the timer.
    if (m_state == S::connecting || m_state == S::registering || m_state == S::open) {
        append(Kind::system, QStringLiteral("Already connected."));
        return;
    }
    // Both flags are needed for any later retry; disconnect(), a refusal by the server and giving
    // up clear them, and only this method sets them again.
    m_wanted = true;
    m_autoReconnect = true;
    m_attempt = 0;
    m_liveNick = m_config.nick;
    startConnection(false);
}

void IrcSession::disconnect()
{
    // The wish to be connected is withdrawn before the socket goes, so nothing that runs during
    // the teardown can schedule a reconnect.
    m_wanted = false;
    m_autoReconnect = false;
    m_reconnectTimer.stop();
    m_pasteTimer.stop();
    m_pasteRunning = false;
    // Counted before the queue is cleared, so that the user learns how many pasted lines never
    // left.
    const qsizetype unsent = m_pasteQueue.size();
    m_pasteQueue.clear();
    if (unsent > 0)
        append(Kind::system, QString::number(unsent) + QStringLiteral(" line(s) not sent (disconnected)."));
    forceStop();
    setState(IrcConnectionState::idle, QStringLiteral("Disconnected"));
    append(Kind::system, QStringLiteral("Disconnected."));
}

void IrcSession::detach()
{
    // Only a note in the transcript: the socket, the timers and the state stay as they are.
    append(Kind::system, display(detachMessage));
}

void IrcSession::selectChannel(const QString& channel)
{
    if (m_activeChannel == channel)
        return;
    m_activeChannel = channel;
    emit changed();
}

void IrcSession::sendPrivmsg(const QString& text)
{
    // Without a channel the draft is kept, so the typed text is not lost.
    if (m_activeChannel.isEmpty())
        return;
    const IrcOutbound::CappedPaste paste = IrcOutbound::cappedPaste(text);
    if (paste.lines.isEmpty()) {
        setDraft(QString());
        return;
    }
    if (paste.truncated)
        append(Kind::system, IrcOutbound::pasteCappedMessage);
    setDraft(QString());
    // Even a single line goes through the queue, so a message typed during a paste waits its turn
    // behind the lines already there.
    m_pasteQueue += paste.lines;
    pumpPasteQueue();
}

void IrcSession::dispatchUserLine(const QString& line)
{
    // Routing happens for each line as it leaves, so one paste may mix channel text with NickServ
    // commands and refused lines.
    const IrcRoutedInput routed = IrcCommandRouter::route(line);
    switch (routed.kind) {
    case IrcRoutedInput::Kind::channelMessage:
        if (!routed.text.isEmpty())
            sendRaw(QStringLiteral("PRIVMSG ") + m_activeChannel + QStringLiteral(" :") + routed.text, true);
        break;
    case IrcRoutedInput::Kind::literalSlash:
        sendRaw(QStringLiteral("PRIVMSG ") + m_activeChannel + QStringLiteral(" :") + routed.text, true);
        break;
    case IrcRoutedInput::Kind::nickServ:
        // NickServ text may hold a password, so it obeys the same rule as PASS in
        // sendRegistration(). The credential flag lets sendRaw() mask its echo.
        if (m_config.maySendPassword())
            sendRaw(QStringLiteral("PRIVMSG NickServ :") + routed.text, true, true);
        else
            append(Kind::system,
                   QStringLiteral("Password not sent — enable TLS (or allow plaintext PASS in Settings)."));
        break;
    case IrcRoutedInput::Kind::blocked:
        append(Kind::system, display(routed.text));
        break;
    }
}

// The first line leaves at once, each further one a pace later; lines queued meanwhile join the same run.
void IrcSession::pumpPasteQueue()
{
    // The flag is true while a step runs or its timer is pending; a second run beside it would
    // halve the distance between lines.
    if (m_pasteRunning)
        return;
    m_pasteRunning = true;
    pasteStep();
}

void IrcSession::pasteStep()
{
    if (m_pasteQueue.isEmpty()) {
        m_pasteRunning = false;
        return;
    }
    dispatchUserLine(m_pasteQueue.takeFirst());
    if (!m_pasteRunning) // the line's own failure handling may have stopped the run
        return;
    // The run ends with its last line and sets no further timer, so three lines leave at zero, one
    // and two paces, and the timer is idle after that.
    if (m_pasteQueue.isEmpty())
        m_pasteRunning = false;
    else
        m_pasteTimer.start(int(IrcOutbound::pastePaceNanos / 1'000'000));
}

// --- the connection -------------------------------------------------------------------------------------

void IrcSession::startConnection(bool isReconnect)
{
    // Retires any earlier socket first, so at most one is attached to the session.
    forceStop();
    QString status;
    if (isReconnect)
        status = QStringLiteral("Reconnecting…");
    else
        status = m_config.tls ? QStringLiteral("TLS connecting…") : QStringLiteral("Connecting (plaintext)…");
    setState(isReconnect ? IrcConnectionState::reconnecting : IrcConnectionState::connecting, status);
    append(Kind::system, display(status + u' ' + m_config.host + u':' + QString::number(m_config.port)));
    if (!m_config.tls)
        append(Kind::system, QStringLiteral("⚠ TLS off — credentials and chat are plaintext on the wire."));
    if (m_config.port == 0) {
        // No retry can cure a bad port, so this failure schedules none.
        fail(QStringLiteral("Invalid port"), false);
        return;
    }

    // A socket never waits for a network path by itself: every transport error (refused, no route, no
    // such host, TLS handshake) is a failure, and the back-off below does the waiting.
    auto* socket = new QSslSocket(this);
    // The number is raised before the callbacks below capture it, and m_socket is set along with
    // it; isCurrent() relies on the two belonging together.
    const quint64 generation = ++m_generation;
    m_socket = socket;
    socket->setReadBufferSize(socketBufferBytes);
    // Added to this socket's own configuration, so other sockets are unaffected. It has to happen
    // before the handshake starts.
    if (m_config.tls && !m_options.trustedCertificates.isEmpty()) {
        QSslConfiguration tls = socket->sslConfiguration();
        tls.addCaCertificates(m_options.trustedCertificates);
        socket->setSslConfiguration(tls);
    }
    // With TLS the session waits for encrypted, which comes after connected. Listening to
    // connected instead would send PASS and NICK before the handshake is done.
    QObject::connect(socket, m_config.tls ? &QSslSocket::encrypted : &QAbstractSocket::connected, this,
                     [this, generation] { transportReady(generation); });
    QObject::connect(socket, &QIODevice::readyRead, this, [this, generation] { receive(generation); });
    // The read may itself end the connection, for example on an ERROR line; transportFailed() then
    // finds the generation no longer current and leaves the server's own reason standing. The
    // socket pointer stays valid for errorString(), because forceStop() deletes it later and not
    // at once.
    QObject::connect(
        socket, &QAbstractSocket::errorOccurred, this, [this, generation, socket](QAbstractSocket::SocketError error) {
            if (!isCurrent(generation))
                return;
            // Whatever the peer said before it left (an ERROR line) is read first.
            receive(generation, true);
            transportFailed(generation,
                            error == QAbstractSocket::RemoteHostClosedError ? closedMessage : socket->errorString());
        });
    // A closing socket may report both an error and disconnected; whichever comes first retires
    // it, and the other is dropped.
    QObject::connect(socket, &QAbstractSocket::disconnected, this, [this, generation] {
        receive(generation, true);
        transportFailed(generation, closedMessage);
    });
    if (m_config.tls)
        socket->connectToHostEncrypted(m_config.host, m_config.port);
    else
        socket->connectToHost(m_config.host, m_config.port);
}

bool IrcSession::isCurrent(quint64 generation) const
{
    // Both halves matter: forceStop() clears the socket without raising the generation, so between
    // two connections the number alone would still match.
    return m_socket && generation == m_generation;
}

void IrcSession::transportReady(quint64 generation)
{
    if (!isCurrent(generation))
        return;
    setState(IrcConnectionState::registering, QStringLiteral("Registering…"));
    sendRegistration();
}

void IrcSession::transportFailed(quint64 generation, const QString& message)
{
    if (!isCurrent(generation))
        return;
    fail(message, true);
}

void IrcSession::sendFailed(quint64 generation, const QString& message)
{
    // Only the connection that failed may end: a reconnect may have replaced it since the send.
    if (!isCurrent(generation))
        return;
    fail(message, true);
}

void IrcSession::receive(quint64 generation, bool all)
{
    // With 40000 bytes waiting, three turns read 16384, 16384 and 7232 bytes, while `all` drains
    // them in one call.
    qint64 budget = all ? std::numeric_limits<qint64>::max() : bytesPerTurn;
    // Asked again on every round, because a line just handled may have closed the connection and
    // cleared m_socket.
    while (budget > 0 && isCurrent(generation) && m_socket->bytesAvailable() > 0) {
        const QByteArray data = m_socket->read(std::min(receiveChunk, budget));
        if (data.isEmpty())
            break;
        budget -= data.size();
        m_readBuffer.bytes += data;
        const QStringList lines = IrcParser::drainLines(m_readBuffer);
        for (const QString& line : lines)
            handleServerLine(line);
    }
    // readyRead comes only for new bytes, so the rest is picked up at the next turn.
    if (isCurrent(generation) && m_socket->bytesAvailable() > 0)
        m_receiveTimer.start(0);
}

void IrcSession::sendRegistration()
{
    // Without a keychain, or without a saved password, registration goes on with NICK and USER
    // alone.
    if (const std::optional<QString> password =
            m_options.keychain ? IrcConfig::passwordFromKeychain(*m_options.keychain, m_config) : std::nullopt) {
        // PASS comes first, since IRC expects it before NICK and USER. It is sent without an echo,
        // so not even a masked row shows up; when it is withheld, the user is told why.
        if (m_config.maySendPassword())
            // The trailing form keeps a password with spaces whole.
            sendRaw(QStringLiteral("PASS :") + *password, false, true);
        else
            append(Kind::system, display(QStringLiteral("Password saved for ") + m_config.host +
                                         QStringLiteral(" but not sent (TLS off — enable TLS or allow plaintext "
                                                        "PASS).")));
    }
    // NICK carries the live nick, which may be a fallback from an earlier refusal, while USER
    // keeps the configured one.
    sendRaw(QStringLiteral("NICK ") + m_liveNick, true);
    sendRaw(QStringLiteral("USER ") + m_config.nick + QStringLiteral(" 0 * :") + userRealName, true);
}

void IrcSession::sendRaw(const QString& line, bool mirror, bool credential)
{
    // Runs before anything else, so a refused line is neither echoed nor written.
    const std::optional<QString> clean = IrcOutbound::sanitizeLine(line);
    if (!clean) {
        append(Kind::system, IrcOutbound::blockedMessage);
        return;
    }
    if (!m_socket) {
        append(Kind::system, notConnectedMessage);
        return;
    }
    // The flag alone does not mask: a NickServ HELP is marked as credential but has a public verb,
    // so it stays readable.
    if (mirror)
        append(Kind::system,
               QStringLiteral("→ ") +
                   (credential && IrcRedaction::isSensitive(*clean) ? IrcRedaction::mask : display(*clean)));
    // write() only hands the bytes to Qt's buffer; a later network error arrives through
    // errorOccurred. A failure here is queued, because ending the connection at once would pull
    // the socket from under callers that still have lines to send, such as the JOIN loop after
    // 001.
    if (m_socket->write(clean->toUtf8() + "\r\n") < 0) {
        const quint64 generation = m_generation;
        const QString message = m_socket->errorString();
        QMetaObject::invokeMethod(
            this, [this, generation, message] { sendFailed(generation, message); }, Qt::QueuedConnection);
    }
}

// --- what the server says -------------------------------------------------------------------------------

void IrcSession::handleServerLine(const QString& line)
{
    const QString shown = display(line);
    const std::optional<IrcLine> parsed = IrcParser::parse(line);
    if (!parsed) {
        append(Kind::raw, shown);
        return;
    }
    const QString& command = parsed->command;
    // For most replies the last parameter is the human-readable text, for PING the token to
    // return, and for JOIN the channel. It is empty when there are no parameters.
    const QString last = parsed->params.isEmpty() ? QString() : parsed->params.last();

    // Tested before the other commands, because these end the session for good instead of entering
    // the back-off.
    if (command == u"ERROR" || IrcReconnect::isFatalAuth(command)) {
        // The server's words reach the header too: cleaned as any message is.
        QString reason = display(last);
        if (reason.isEmpty())
            reason = QStringLiteral("Auth/server rejected the connection (") + display(command) + QStringLiteral(").");
        append(Kind::system, QStringLiteral("✕ ") + reason + QStringLiteral(" — auto-reconnect stopped."));
        stopForAuthFailure(reason);
    } else if (command == u"PING") {
        // Not mirrored, or the regular pings would fill the transcript.
        sendRaw(QStringLiteral("PONG :") + last, false);
    } else if (command == u"001") {
        m_registered = true;
        // Each welcome gets its own serial number, by which the stability timer recognises the
        // connection it was started for.
        m_welcomedAt = ++m_welcomeSerial;
        m_nickFallbackTries = 0;
        setState(IrcConnectionState::open, display(QStringLiteral("Connected · ") + m_config.host));
        append(Kind::system, display(QStringLiteral("Registered as ") + m_liveNick));
        for (const QString& channel : m_config.channels)
            sendRaw(QStringLiteral("JOIN ") + channel, true);
        if (m_activeChannel.isEmpty()) {
            m_activeChannel = m_config.channels.value(0);
            emit changed();
        }
        append(Kind::system, shown);
        // The attempt count is not reset here. A server that welcomes and soon drops the client
        // would otherwise be retried with the first, shortest step every time.
        scheduleStableBackoffReset();
    } else if (command == u"002" || command == u"003" || command == u"004" || command == u"005") {
        append(Kind::system, shown);
    } else if (command == u"JOIN") {
        if (!last.isEmpty()) {
            // Taken from the JOIN line, not from the settings, so a channel joined in some other
            // way is listed too.
            addJoined(last);
            if (m_activeChannel.isEmpty()) {
                m_activeChannel = last;
                emit changed();
            }
        }
        append(Kind::system, shown);
    } else if (command == u"PRIVMSG") {
        const QString target = parsed->params.value(0);
        if (isChannelName(target))
            addJoined(target);
        const QString sender = display(parsed->nick().value_or(QStringLiteral("?")));
        // An action shows as "* nick waves", ordinary text as "<nick> text"; both are cleaned
        // after the CTCP marks have been evaluated, since cleaning first would remove them.
        if (const std::optional<QString> action = ctcpAction(last))
            append(Kind::privmsg, QStringLiteral("* ") + sender + u' ' + display(*action));
        else
            append(Kind::privmsg, u'<' + sender + QStringLiteral("> ") + display(last));
    } else if (command == u"NOTICE") {
        append(Kind::notice, u'-' + display(parsed->nick().value_or(QStringLiteral("NOTICE"))) + QStringLiteral("- ") +
                                 display(last));
    } else if (command == u"433") {
        nickInUse();
    } else if (command == u"432") {
        // An erroneous nick: the server refuses its very form, so no fallback built on it can pass, and
        // waiting would leave the registration hanging until the server drops it.
        const QString nick = parsed->params.size() >= 3 ? display(parsed->params.at(1)) : display(m_liveNick);
        QString reason = display(last);
        if (reason.isEmpty())
            reason = QStringLiteral("Erroneous nickname");
        append(Kind::system, QStringLiteral("✕ ") + reason + QStringLiteral(" (") + nick +
                                 QStringLiteral(") — change nick in Settings. Auto-reconnect stopped."));
        stopForAuthFailure(reason);
    } else if (command == u"AUTHENTICATE") {
        // Masked by the same test as outgoing lines, because an authentication exchange can carry
        // secrets in either direction.
        append(Kind::system, IrcRedaction::isSensitive(line) ? IrcRedaction::mask : shown);
    } else if (isNumeric(command) && parsed->params.size() >= 2) {
        // A reply to this client: its words after the nick it is addressed to, not the wire form.
        append(Kind::raw, display(parsed->params.mid(1).join(u' ')));
    } else {
        append(Kind::raw, shown);
    }
}

void IrcSession::nickInUse()
{
    // Tries 1 to 5 each send a new candidate; the sixth refusal stops the session. The count goes
    // back to zero only on a welcome.
    const int n = ++m_nickFallbackTries;
    if (n > maxNickFallbacks) {
        append(Kind::system, QStringLiteral("Nick in use — giving up after %1 tries. Change nick in Settings.").arg(n));
        stopForAuthFailure(QStringLiteral("Nickname already in use"));
        return;
    }
    // A nick below 16 graphemes gains an underscore: "ann" becomes "ann_", then "ann__". From 16
    // on, the first 15 are kept and the try number is put last, so "abcdefghijklmnop" on try 1
    // becomes "abcdefghijklmno1".
    const QString candidate = Graphemes::count(m_liveNick) < fallbackNickLength
                                  ? m_liveNick + u'_'
                                  : Graphemes::prefix(m_liveNick, fallbackNickLength - 1) + QString::number(n % 10);
    append(Kind::system, display(QStringLiteral("Nick in use — trying ") + candidate +
                                 QStringLiteral(" (credentials stay on ") + m_config.nick + u')'));
    // Only the live nick changes; m_config.nick stays, so a later connect() starts from the
    // configured one again.
    m_liveNick = candidate;
    sendRaw(QStringLiteral("NICK ") + candidate, true);
}

void IrcSession::addJoined(const QString& channel)
{
    for (const QString& each : m_joined)
        if (each.compare(channel, Qt::CaseInsensitive) == 0)
            return;
    // Makes room before adding: with seven entries the oldest goes and the new one is the seventh.
    // Only the list forgets that channel; no PART is sent.
    while (m_joined.size() > maxJoined - 1)
        m_joined.removeFirst();
    m_joined << channel;
    emit changed();
}

// --- failures and timers --------------------------------------------------------------------------------

void IrcSession::scheduleReconnect(bool resetAttempt)
{
    if (!m_wanted || !m_autoReconnect)
        return;
    m_reconnectTimer.stop();
    // The reset comes before the increment, so a reset schedule counts as attempt 1.
    if (resetAttempt)
        m_attempt = 0;
    ++m_attempt;
    if (m_attempt <= IrcReconnect::maxAttempts) {
        const std::function<double()> random =
            m_options.random ? m_options.random : [] { return QRandomGenerator::global()->generateDouble(); };
        m_reconnectDelay = IrcReconnect::delay(m_attempt, reconnectJitter, random);
        setState(IrcConnectionState::reconnecting,
                 QString::asprintf("Reconnect in %.0fs… (attempt %d)", m_reconnectDelay, m_attempt));
        // Seconds become whole milliseconds, for example 2.5 to 2500. The timer is single-shot;
        // the next failure sets it anew with a higher attempt.
        m_reconnectTimer.start(int(m_reconnectDelay * 1000));
        return;
    }
    // Both flags fall, so from here only a connect() by the user starts again.
    m_autoReconnect = false;
    m_wanted = false;
    setState(IrcConnectionState::failed, QStringLiteral("Gave up after 10 reconnects."));
    append(Kind::system, QStringLiteral("✕ Gave up after 10 reconnects — press CONNECT to try again."));
}

void IrcSession::scheduleStableBackoffReset()
{
    m_stableTimer.stop();
    // Every call attaches a new handler with its own welcome number; without removing the old one
    // they would pile up and all fire.
    m_stableTimer.disconnect(this);
    const std::optional<quint64> welcome = m_welcomedAt;
    QObject::connect(&m_stableTimer, &QTimer::timeout, this, [this, welcome] {
        // The reset counts only if the same welcome is still in force and the session is open when
        // the minute is over.
        if (!m_registered || m_state != IrcConnectionState::open || m_welcomedAt != welcome)
            return;
        // After a first connection without retries the count is already zero, and no row is
        // written.
        if (m_attempt != 0) {
            m_attempt = 0;
            append(Kind::system, QStringLiteral("Connection stable — reconnect backoff reset."));
        }
    });
    m_stableTimer.start(stableResetMs);
}

void IrcSession::forceStop()
{
    if (QSslSocket* socket = m_socket.data()) {
        // The pointer is cleared and the signals cut before abort(), so its immediate signals
        // cannot come back as a new failure.
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        // Deleted later because this may run inside one of the socket's own signals.
        socket->deleteLater();
    }
    m_registered = false;
    m_welcomedAt.reset();
    m_stableTimer.stop();
    m_receiveTimer.stop();
    // A half-received line must not be joined to the first bytes of the next connection. The
    // reconnect timer, the wanted flags and the paste queue are left to the callers.
    m_readBuffer = {};
}

void IrcSession::fail(const QString& message, bool schedule)
{
    forceStop();
    m_registered = false;
    const QString shown = display(message);
    // Decides only the state shown at once; scheduleReconnect() tests the same flags and then
    // replaces the message with its countdown.
    const bool again = m_wanted && m_autoReconnect && schedule;
    setState(again ? IrcConnectionState::reconnecting : IrcConnectionState::failed, shown);
    append(Kind::system, QStringLiteral("✕ ") + shown);
    if (schedule)
        scheduleReconnect(false);
}

void IrcSession::stopForAuthFailure(const QString& message)
{
    // The message goes to the header as it is: callers pass text already cleaned by display() or a
    // fixed string.
    m_autoReconnect = false;
    m_wanted = false;
    m_reconnectTimer.stop();
    forceStop();
    setState(IrcConnectionState::failed, message);
}

void IrcSession::append(Kind kind, const QString& text)
{
    // Stores the text unchanged, so anything from the server or the user must have gone through
    // display() or the mask before.
    m_rows.append({QUuid::createUuid(), QDateTime::currentDateTime(), kind, text});
    // Drops the oldest rows beyond the limit, which bounds memory however long the session lasts.
    if (m_rows.size() > IrcConfig::maxScrollback)
        m_rows.remove(0, m_rows.size() - IrcConfig::maxScrollback);
    emit changed();
}
