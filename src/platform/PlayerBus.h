#pragma once
// The music players as the now-playing model needs them: find them, read their state, send a transport
// command, start one that is installed but not running, bring one to the front. Every call blocks and may be
// made from any thread; failures come back as the model's error numbers with the bus's own message.
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct PlayerBusError {
    int code = 0; // 0 = success
    QString detail;
};

// One player's state: its playback status as the player words it, its track's metadata and its position.
struct PlayerAnswer {
    QString status;
    QVariantMap metadata; // xesam:* and mpris:* keys, plain Qt values (lists for xesam:artist)
    qint64 positionMicros = 0;
    PlayerBusError error;
};

// What a player says about itself: its name for people ("mpv", "VLC media player") and whether it can bring
// its window to the front.
struct PlayerIdentity {
    QString identity;
    bool canRaise = false;
    PlayerBusError error;
};

class PlayerBus {
public:
    // Error numbers of the bus's failures.
    static constexpr int notRunning = -600;     // the player's name is not on the bus
    static constexpr int notUnderstood = -1708; // the player has no such method or interface
    static constexpr int noAnswer = -1712;      // the player did not answer in time
    static constexpr int refused = -1743;       // the bus refused the call
    static constexpr int otherFailure = -1;

    virtual ~PlayerBus() = default;

    // Bus names of the players that run now, and of the player applications the bus can start. Proxies that
    // only speak for another player (playerctld) are never among them.
    virtual QStringList running() = 0;
    virtual QStringList startable() = 0;
    virtual PlayerAnswer read(const QString& name) = 0;
    virtual PlayerIdentity identify(const QString& name) = 0;
    // "Play", "Pause", "PlayPause", "Next" or "Previous".
    virtual PlayerBusError call(const QString& name, const QString& method) = 0;
    // Activates the player's first playlist; a player without playlists is told to play instead.
    virtual PlayerBusError playFirstPlaylist(const QString& name) = 0;
    virtual bool start(const QString& name) = 0;
    virtual void raise(const QString& name) = 0;
};
