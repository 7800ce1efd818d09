/*
 * Replies are built from the public fields at the moment a call arrives, so a test can change
 * status, tracks or mode between two polls and the next reply shows it. A message first meets the
 * mode, then the property reads, then the playlist calls, and last the transport commands, which
 * change the same fields that the property reads report. Calls that get past the mode are logged
 * in calls, except for property reads.
 */
#pragma once
// A music player on the test's own bus, as MPRIS clients see it: the root and Player interfaces, the
// Player properties through GetAll, and optionally one playlist. It can be told to refuse every call,
// to never answer, or to ignore Play.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

// One entry of GetPlaylists' a(oss).
struct FakePlaylist {
    QDBusObjectPath path;
    QString name;
    QString icon;
};
Q_DECLARE_METATYPE(FakePlaylist)

inline QDBusArgument& operator<<(QDBusArgument& a, const FakePlaylist& p)
{
    // The order path, name, icon gives the D-Bus signature (oss); the reading operator below must
    // keep the same order. Registering the type with Qt needs both operators.
    a.beginStructure();
    a << p.path << p.name << p.icon;
    a.endStructure();
    return a;
}
inline const QDBusArgument& operator>>(const QDBusArgument& a, FakePlaylist& p)
{
    a.beginStructure();
    a >> p.path >> p.name >> p.icon;
    a.endStructure();
    return a;
}

struct FakeTrack {
    QString title;
    QString artist;
    QString album;
    // Microseconds, the unit of mpris:length: 1'000'000 is one second.
    qint64 lengthMicros = 0;
    QString id; // an object path
    QString artUrl;
};

class FakeMprisPlayer : public QDBusVirtualObject {
public:
    enum class Mode { normal, refuse, silent };

    // If the name cannot be taken, the object path is not registered either. Nothing is thrown, so
    // the caller has to check registered().
    FakeMprisPlayer(QDBusConnection connection, QString name)
        : m_connection(std::move(connection)), m_name(std::move(name))
    {
        m_registered = m_connection.registerService(m_name) &&
                       m_connection.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this);
    }
    // The connection may outlive this object, so the path and the name are given back here and the
    // player disappears for its clients.
    ~FakeMprisPlayer() override
    {
        m_connection.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        m_connection.unregisterService(m_name);
    }

    bool registered() const { return m_registered; }

    QString status = QStringLiteral("Paused"); // "Playing", "Paused" or "Stopped"
    QList<FakeTrack> tracks;
    // An index into tracks. It must be in range whenever tracks is not empty, because properties()
    // reads that entry directly; take care when swapping in a shorter list.
    int current = 0;
    qint64 positionMicros = 0;
    Mode mode = Mode::normal;
    bool playStarts = true;   // Play makes it play
    bool hasPlaylist = false; // offers one playlist, which starts playing when activated
    QStringList calls;        // the methods called, in order (not the property reads)
    QString identity;         // the root interface's Identity; empty gives none
    bool canRaise = true;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning true without a reply leaves the caller waiting for its time-out. Returning
        // false would make Qt send an error, which is an answer.
        if (mode == Mode::silent)
            return true;
        if (mode == Mode::refuse) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed.")));
            return true;
        }
        const QString member = message.member();
        if (message.interface() == u"org.freedesktop.DBus.Properties" && member == u"GetAll") {
            // The argument is the interface asked for; whatever is not the root interface gets the
            // Player properties.
            const bool root = message.arguments().value(0).toString() == u"org.mpris.MediaPlayer2";
            connection.send(message.createReply(QVariant::fromValue(root ? rootProperties() : properties())));
            return true;
        }
        // With no playlist on offer, these calls run on to the chain below, where they are logged
        // and answered with UnknownMethod.
        if (message.interface() == u"org.mpris.MediaPlayer2.Playlists" && hasPlaylist) {
            calls << member;
            if (member == u"GetPlaylists") {
                // Qt can only marshal the list once both the entry and the list type are
                // registered; registering them again on a later call does no harm.
                qDBusRegisterMetaType<FakePlaylist>();
                qDBusRegisterMetaType<QList<FakePlaylist>>();
                const QList<FakePlaylist> list{
                    {QDBusObjectPath(QStringLiteral("/playlists/everything")), QStringLiteral("Library"), QString()}};
                connection.send(message.createReply(QVariant::fromValue(list)));
                return true;
            }
            if (member == u"ActivatePlaylist") {
                // Playback starts here even when playStarts is false, so a test can have Play fail
                // to start anything and the playlist succeed.
                status = QStringLiteral("Playing");
                connection.send(message.createReply());
                return true;
            }
        }
        calls << member;
        if (member == u"Play") {
            // The reply reports success either way, so a client learns that nothing started only
            // by reading the status afterwards.
            if (playStarts)
                status = QStringLiteral("Playing");
        } else if (member == u"Pause") {
            status = QStringLiteral("Paused");
        } else if (member == u"PlayPause") {
            status = status == u"Playing" ? QStringLiteral("Paused") : QStringLiteral("Playing");
        } else if (member == u"Next") {
            current = tracks.isEmpty() ? 0 : (current + 1) % tracks.size();
        } else if (member == u"Previous") {
            // The size is added before subtracting so that the index cannot go negative: from 0
            // with two tracks, (0 + 2 - 1) % 2 is 1, the last one.
            current = tracks.isEmpty() ? 0 : (current + tracks.size() - 1) % tracks.size();
        } else if (member != u"Raise") {
            // The call is already in the log at this point, so refused methods can be seen there
            // too.
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
            return true;
        }
        connection.send(message.createReply());
        return true;
    }

private:
    QVariantMap rootProperties() const
    {
        QVariantMap root{{QStringLiteral("CanRaise"), canRaise}};
        if (!identity.isEmpty())
            root.insert(QStringLiteral("Identity"), identity);
        return root;
    }
    QVariantMap properties() const
    {
        QVariantMap metadata;
        if (!tracks.isEmpty()) {
            const FakeTrack& t = tracks.at(current);
            // The id has to be a valid object path, and the artist is sent as a list of strings,
            // as MPRIS defines these fields.
            metadata = {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(t.id))},
                        {QStringLiteral("xesam:title"), t.title},
                        {QStringLiteral("xesam:artist"), QStringList{t.artist}},
                        {QStringLiteral("xesam:album"), t.album},
                        {QStringLiteral("mpris:length"), t.lengthMicros}};
            if (!t.artUrl.isEmpty())
                metadata.insert(QStringLiteral("mpris:artUrl"), t.artUrl);
        }
        return {{QStringLiteral("PlaybackStatus"), status},
                {QStringLiteral("Metadata"), metadata},
                {QStringLiteral("Position"), positionMicros}};
    }

    QDBusConnection m_connection;
    QString m_name;
    bool m_registered = false;
};
