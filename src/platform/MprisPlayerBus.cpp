#include "platform/MprisPlayerBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <algorithm>

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString playlistsInterface = QStringLiteral("org.mpris.MediaPlayer2.Playlists");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

PlayerBusError failure(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {};
    const QDBusError error(reply);
    if (error.name() == u"org.freedesktop.DBus.Error.NameHasNoOwner")
        return {PlayerBus::notRunning, error.message()};
    return {MprisPlayerBus::codeFor(error.type()), error.message().isEmpty() ? error.name() : error.message()};
}

// Values inside an a{sv} arrive still marshalled; the model wants plain ones.
QVariant plain(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument >> map;
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    case QDBusArgument::ArrayType: {
        QStringList list;
        argument.beginArray();
        while (!argument.atEnd()) {
            QVariant item;
            argument >> item;
            list << plain(item).toString();
        }
        argument.endArray();
        return list;
    }
    default:
        return {};
    }
}

} // namespace

const QString MprisPlayerBus::prefix = QStringLiteral("org.mpris.MediaPlayer2.");

MprisPlayerBus::MprisPlayerBus(QDBusConnection connection, int timeoutMs)
    : m_connection(std::move(connection)), m_timeoutMs(timeoutMs)
{
}

int MprisPlayerBus::codeFor(QDBusError::ErrorType type)
{
    switch (type) {
    case QDBusError::NoError:
        return 0;
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
        return notRunning;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return noAnswer;
    case QDBusError::AccessDenied:
        return refused;
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownProperty:
    case QDBusError::NotSupported:
        return notUnderstood;
    default:
        return otherFailure;
    }
}

QDBusMessage MprisPlayerBus::ask(const QDBusMessage& message) const
{
    if (!m_connection.isConnected())
        return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("The session bus is not available."));
    return m_connection.call(message, QDBus::Block, m_timeoutMs);
}

QStringList MprisPlayerBus::listNames(const char* method) const
{
    const QDBusMessage reply = ask(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QLatin1String(method)));
    QStringList names;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return names;
    for (const QString& name : reply.arguments().value(0).toStringList())
        if (name.startsWith(prefix) && name.size() > prefix.size())
            names << name;
    names.sort();
    return names;
}

QStringList MprisPlayerBus::running()
{
    return listNames("ListNames");
}

QStringList MprisPlayerBus::startable()
{
    return listNames("ListActivatableNames");
}

PlayerAnswer MprisPlayerBus::read(const QString& name)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(name, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    message << playerInterface;
    const QDBusMessage reply = ask(message);
    PlayerAnswer answer;
    answer.error = failure(reply);
    if (answer.error.code != 0)
        return answer;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        answer.error = {otherFailure, QStringLiteral("No answer from the player.")};
        return answer;
    }
    const QVariantMap properties = plain(reply.arguments().value(0)).toMap();
    answer.status = properties.value(QStringLiteral("PlaybackStatus")).toString();
    answer.metadata = properties.value(QStringLiteral("Metadata")).toMap();
    answer.positionMicros = properties.value(QStringLiteral("Position")).toLongLong();
    return answer;
}

PlayerBusError MprisPlayerBus::call(const QString& name, const QString& method)
{
    return failure(ask(QDBusMessage::createMethodCall(name, objectPath, playerInterface, method)));
}

PlayerBusError MprisPlayerBus::playFirstPlaylist(const QString& name)
{
    QDBusMessage list =
        QDBusMessage::createMethodCall(name, objectPath, playlistsInterface, QStringLiteral("GetPlaylists"));
    list << 0u << 1u << QStringLiteral("Alphabetical") << false;
    const QDBusMessage reply = ask(list);
    QString first;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
        const QDBusArgument playlists = reply.arguments().at(0).value<QDBusArgument>();
        playlists.beginArray();
        if (!playlists.atEnd()) {
            QDBusObjectPath path;
            QString title, icon;
            playlists.beginStructure();
            playlists >> path >> title >> icon;
            playlists.endStructure();
            first = path.path();
        }
    } else if (const PlayerBusError error = failure(reply); error.code != notUnderstood && error.code != 0) {
        return error;
    }
    if (first.isEmpty())
        return call(name, QStringLiteral("Play"));
    QDBusMessage activate =
        QDBusMessage::createMethodCall(name, objectPath, playlistsInterface, QStringLiteral("ActivatePlaylist"));
    activate << QVariant::fromValue(QDBusObjectPath(first));
    return failure(ask(activate));
}

bool MprisPlayerBus::start(const QString& name)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
    message << name << 0u;
    // The bus answers once the player owns its name, which can take a while on a cold start.
    if (!m_connection.isConnected())
        return false;
    return m_connection.call(message, QDBus::Block, std::max(m_timeoutMs, 25000)).type() == QDBusMessage::ReplyMessage;
}

void MprisPlayerBus::raise(const QString& name)
{
    const QDBusMessage message =
        QDBusMessage::createMethodCall(name, objectPath, rootInterface, QStringLiteral("Raise"));
    m_connection.call(message, QDBus::NoBlock);
}
