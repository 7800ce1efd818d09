#pragma once
// The music players over MPRIS (org.mpris.MediaPlayer2.*) on a D-Bus connection. Every call waits at most
// the given time for its answer, so a player that hangs costs one time-out, never a stuck caller.
#include "platform/PlayerBus.h"

#include <QDBusConnection>
#include <QDBusError>

class MprisPlayerBus : public PlayerBus {
public:
    static const QString prefix; // "org.mpris.MediaPlayer2."

    explicit MprisPlayerBus(QDBusConnection connection, int timeoutMs = 3000);

    QStringList running() override;
    QStringList startable() override;
    PlayerAnswer read(const QString& name) override;
    PlayerBusError call(const QString& name, const QString& method) override;
    PlayerBusError playFirstPlaylist(const QString& name) override;
    bool start(const QString& name) override;
    void raise(const QString& name) override;

    // The model's number for a bus failure.
    static int codeFor(QDBusError::ErrorType type);

private:
    QDBusMessage ask(const QDBusMessage& message) const;
    QStringList listNames(const char* method) const;

    QDBusConnection m_connection;
    int m_timeoutMs;
};
