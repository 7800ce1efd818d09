#pragma once
// The music players over MPRIS (org.mpris.MediaPlayer2.*) on a D-Bus connection. Every call waits at most
// the given time for its answer, so a player that hangs costs one time-out, never a stuck caller.
#include "platform/PlayerBus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <optional>

class MprisPlayerBus : public PlayerBus {
public:
    static const QString prefix; // "org.mpris.MediaPlayer2."

    // `applicationDirs`: where .desktop files are looked for (the XDG applications folders by default).
    explicit MprisPlayerBus(QDBusConnection connection, int timeoutMs = 3000,
                            std::optional<QStringList> applicationDirs = std::nullopt);

    QStringList running() override;
    QStringList startable() override;
    PlayerAnswer read(const QString& name) override;
    PlayerIdentity identify(const QString& name) override;
    PlayerBusError call(const QString& name, const QString& method) override;
    PlayerBusError playFirstPlaylist(const QString& name) override;
    bool start(const QString& name) override;
    void raise(const QString& name) override;

    // The model's number for a bus failure.
    static int codeFor(QDBusError::ErrorType type);
    // Whether a bus name belongs to a proxy that forwards to other players rather than a player.
    static bool isProxy(const QString& name);
    // The bus names among `names` that an installed application declares as its own: a .desktop file in
    // `dirs` whose Implements lists the MPRIS interface and whose id matches the name.
    static QStringList declaredPlayers(const QStringList& names, const QStringList& dirs);

private:
    QDBusMessage ask(const QDBusMessage& message) const;
    PlayerBusError getAll(const QString& name, const QString& interface, QVariantMap& properties) const;
    QStringList listNames(const char* method) const;

    QDBusConnection m_connection;
    int m_timeoutMs;
    QStringList m_applicationDirs;
};
