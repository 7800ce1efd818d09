#pragma once
// One IRC client connection, owned by one drawer slot: registers with PASS, NICK and USER, answers PING,
// keeps a bounded transcript, paces pasted lines, reconnects with back-off after network failures and
// stops for good when the server refuses the credentials or the nick. It never connects by itself; only
// connect() does. Everything runs on the main thread.
//
// Every socket callback carries the generation of the connection it was made for and is dropped once
// that connection has been replaced, so a late error of an old connection never touches the new one.
#include "core/chat/IrcConfig.h"
#include "core/chat/IrcParser.h"
#include "core/chat/IrcTranscriptRow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class Keychain;
class QSslSocket;

enum class IrcConnectionState { idle, connecting, registering, open, reconnecting, failed };

namespace IrcConnectionStates {
QString rawValue(IrcConnectionState state);
std::optional<IrcConnectionState> fromRawValue(QStringView raw);
} // namespace IrcConnectionStates

// What a session is made with besides its settings.
struct IrcSessionOptions {
    // Trusted besides the system's certificates (a private server's own certificate).
    QList<QSslCertificate> trustedCertificates = {};
    // A draw in [0, 1) for the reconnect jitter; the system's generator when empty.
    std::function<double()> random = {};
    // Where the server's password is kept; none: no password is sent.
    const Keychain* keychain = nullptr;
};

class IrcSession : public QObject {
    Q_OBJECT
public:
    using Options = IrcSessionOptions;

    static constexpr int maxJoined = 7;
    static constexpr int maxNickFallbacks = 5;
    static constexpr int stableResetMs = 60'000;
    static constexpr double reconnectJitter = 0.25;
    static inline const QString userRealName = QStringLiteral("QuorTerm IRC");
    static inline const QString detachMessage =
        QStringLiteral("Detached UI — session stays up. Disconnect from ⚙ or Disconnect to end.");

    explicit IrcSession(const IrcConfig& config, Options options = {}, QObject* parent = nullptr);
    ~IrcSession() override;

    IrcConnectionState state() const { return m_state; }
    const QString& statusText() const { return m_statusText; }
    const QList<IrcTranscriptRow>& rows() const { return m_rows; }
    const QString& activeChannel() const { return m_activeChannel; }
    const QStringList& joined() const { return m_joined; }
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    const IrcConfig& config() const { return m_config; }
    // The keyring the session reads its password from; none when it has none.
    const Keychain* keychain() const { return m_options.keychain; }
    const QString& liveNick() const { return m_liveNick; }
    bool wanted() const { return m_wanted; }
    bool autoReconnect() const { return m_autoReconnect; }
    int attempt() const { return m_attempt; }
    QString baseIdentity() const { return m_config.identity(); }
    // The wait of the reconnect now scheduled, in seconds; none when no reconnect is pending.
    std::optional<double> pendingReconnectDelay() const;

    void updateConfig(const IrcConfig& config);
    void connect();
    void disconnect();
    void detach();
    void sendPrivmsg(const QString& text);
    void selectChannel(const QString& channel);
    void dispatchUserLine(const QString& line);
    void handleServerLine(const QString& line);
    void scheduleReconnect(bool resetAttempt);

signals:
    // Any of state, statusText, rows, activeChannel, joined or draft changed.
    void changed();

private:
    friend class IrcSessionProbe;

    void startConnection(bool isReconnect);
    void transportReady(quint64 generation);
    void transportFailed(quint64 generation, const QString& message);
    // Reads a turn's share of what arrived; `all` reads everything (the connection is ending).
    void receive(quint64 generation, bool all = false);
    void sendFailed(quint64 generation, const QString& message);
    bool isCurrent(quint64 generation) const;
    void sendRegistration();
    void sendRaw(const QString& line, bool mirror, bool credential = false);
    void pumpPasteQueue();
    void pasteStep();
    void nickInUse();
    void fail(const QString& message, bool schedule);
    void stopForAuthFailure(const QString& message);
    void forceStop();
    void scheduleStableBackoffReset();
    void addJoined(const QString& channel);
    void append(IrcTranscriptRow::Kind kind, const QString& text);
    void setState(IrcConnectionState state, const QString& statusText);

    Options m_options;
    IrcConfig m_config;
    IrcConnectionState m_state = IrcConnectionState::idle;
    QString m_statusText = QStringLiteral("Idle");
    QList<IrcTranscriptRow> m_rows;
    QString m_activeChannel;
    QStringList m_joined;
    QString m_draft;
    QString m_liveNick;
    bool m_wanted = false;
    bool m_autoReconnect = true;
    int m_attempt = 0;
    bool m_registered = false;
    int m_nickFallbackTries = 0;
    std::optional<quint64> m_welcomedAt; // which welcome of this session's life, not a time
    quint64 m_welcomeSerial = 0;
    QTimer m_reconnectTimer;
    double m_reconnectDelay = 0;
    QTimer m_stableTimer;
    QTimer m_pasteTimer;
    QTimer m_receiveTimer;
    QStringList m_pasteQueue;
    bool m_pasteRunning = false;
    QPointer<QSslSocket> m_socket;
    quint64 m_generation = 0;
    IrcReadBuffer m_readBuffer;
};
