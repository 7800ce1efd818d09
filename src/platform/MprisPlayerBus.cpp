/*
 * Finds, queries and steers desktop music players through D-Bus. Except for start() and raise(),
 * calls go through ask(), which turns a missing connection into an error reply, and failure()
 * folds error replies into the model's numbers. Names come from the bus daemon through
 * listNames(); state comes from getAll(), whose reply plain() unwraps into ordinary Qt values
 * before read() or identify() picks out keys. No player state is kept between calls, so each
 * answer is fresh.
 */
#include "platform/MprisPlayerBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString playlistsInterface = QStringLiteral("org.mpris.MediaPlayer2.Playlists");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Anything that is not an error reply comes back as code 0, so a caller that needs a real answer
// still has to check for ReplyMessage, as getAll() does.
PlayerBusError failure(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {};
    const QDBusError error(reply);
    // QDBusError has no enum value for this error, so it is matched by name; left to codeFor() it
    // would end up as otherFailure instead of notRunning.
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
        // Nested values, such as the Metadata map among a player's properties, can still be
        // wrapped after this, which is why each one goes through plain() again.
        argument >> map;
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    // An array that arrives marshalled becomes a list of strings, which suits xesam:artist;
    // elements that are not text go through toString().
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

MprisPlayerBus::MprisPlayerBus(QDBusConnection connection, int timeoutMs, std::optional<QStringList> applicationDirs)
    : m_connection(std::move(connection)), m_timeoutMs(timeoutMs),
      m_applicationDirs(applicationDirs ? *applicationDirs
                                        : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
{
}

bool MprisPlayerBus::isProxy(const QString& name)
{
    // playerctld owns an MPRIS name to forward to whichever player was active last; started with no
    // player about, it only answers that it controls none.
    static const QStringList proxies{QStringLiteral("playerctld")};
    // Only the part up to the next dot counts, so an instance suffix does not hide a proxy:
    // org.mpris.MediaPlayer2.playerctld.instance7 gives playerctld. The name must start with the
    // prefix, because its length is cut off without a check.
    const QString own = name.mid(prefix.size()).section(u'.', 0, 0);
    return proxies.contains(own, Qt::CaseInsensitive);
}

namespace {

// Whether a desktop entry's main group declares the MPRIS interface in its Implements key.
bool implementsMpris(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 1024 * 1024)
        return false;
    bool mainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as desktop actions, may follow the main one, and their keys must
            // not count.
            mainGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!mainGroup || !line.startsWith(QStringLiteral("Implements")))
            continue;
        const QString value = line.section(u'=', 1).trimmed();
        // The prefix test above also lets longer keys such as ImplementsFoo through, so the whole
        // key is compared here. The first exact match decides:
        // "org.mpris.MediaPlayer2;org.example.Other;" is split at the semicolons and contains the
        // interface.
        if (line.section(u'=', 0, 0).trimmed() == u"Implements")
            return value.split(u';', Qt::SkipEmptyParts).contains(QStringLiteral("org.mpris.MediaPlayer2"));
    }
    return false;
}

} // namespace

QStringList MprisPlayerBus::declaredPlayers(const QStringList& names, const QStringList& dirs)
{
    QStringList ids; // desktop ids of applications that declare MPRIS, lower-cased
    for (const QString& dir : dirs) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!implementsMpris(path))
                continue;
            // The id is the path below the folder with slashes turned to dashes:
            // /usr/share/applications/kde/foo.desktop gives kde-foo. The folder must be given
            // without a trailing slash, since exactly one separator is skipped after it.
            QString id = path.mid(dir.size() + 1);
            id.chop(int(strlen(".desktop")));
            ids << id.replace(u'/', u'-').toLower();
        }
    }
    QStringList declared;
    for (const QString& name : names) {
        if (isProxy(name))
            continue;
        const QString own = name.mid(prefix.size()).toLower();
        const QString first = own.section(u'.', 0, 0);
        // "vlc" matches vlc.desktop and org.videolan.vlc.desktop alike.
        for (const QString& id : std::as_const(ids))
            if (id == own || id.section(u'.', -1) == first) {
                declared << name;
                // One match is enough; going on would list the same name again for a second
                // matching id.
                break;
            }
    }
    return declared;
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
    // The made-up error reply lets callers treat a missing bus like any other failed call;
    // failure() turns it into notRunning.
    if (!m_connection.isConnected())
        return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("The session bus is not available."));
    return m_connection.call(message, QDBus::Block, m_timeoutMs);
}

// Serves both ListNames and ListActivatableNames, which answer with a plain array of strings. Any
// failure gives an empty list, so callers cannot tell an absent bus from one without players.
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
    QStringList names = listNames("ListNames");
    names.removeIf(isProxy);
    return names;
}

QStringList MprisPlayerBus::startable()
{
    // The bus can start any name a service file claims, proxies included; only a player application the
    // desktop knows is a player to start.
    return declaredPlayers(listNames("ListActivatableNames"), m_applicationDirs);
}

PlayerBusError MprisPlayerBus::getAll(const QString& name, const QString& interface, QVariantMap& properties) const
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(name, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    message << interface;
    const QDBusMessage reply = ask(message);
    if (const PlayerBusError error = failure(reply); error.code != 0)
        return error;
    // failure() lets a reply that is neither an error nor an answer through as success, so it is
    // caught here.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {otherFailure, QStringLiteral("No answer from the player.")};
    // The caller's map is written only on success; after a failure it stays as it was, which
    // leaves identify() with an empty name and canRaise false.
    properties = plain(reply.arguments().value(0)).toMap();
    return {};
}

PlayerIdentity MprisPlayerBus::identify(const QString& name)
{
    QVariantMap properties;
    PlayerIdentity identity;
    identity.error = getAll(name, rootInterface, properties);
    identity.identity = properties.value(QStringLiteral("Identity")).toString().trimmed();
    identity.canRaise = properties.value(QStringLiteral("CanRaise")).toBool();
    return identity;
}

PlayerAnswer MprisPlayerBus::read(const QString& name)
{
    QVariantMap properties;
    PlayerAnswer answer;
    answer.error = getAll(name, playerInterface, properties);
    if (answer.error.code != 0)
        return answer;
    answer.status = properties.value(QStringLiteral("PlaybackStatus")).toString();
    answer.metadata = properties.value(QStringLiteral("Metadata")).toMap();
    answer.positionMicros = properties.value(QStringLiteral("Position")).toLongLong();
    return answer;
}

PlayerBusError MprisPlayerBus::call(const QString& name, const QString& method)
{
    return failure(ask(QDBusMessage::createMethodCall(name, objectPath, playerInterface, method)));
}

// Asks for a single playlist and activates it. A player that does not understand the request, or
// that answers with an empty list, gets Play instead; other errors, such as a time-out, are
// returned at once without a second call.
PlayerBusError MprisPlayerBus::playFirstPlaylist(const QString& name)
{
    QDBusMessage list =
        QDBusMessage::createMethodCall(name, objectPath, playlistsInterface, QStringLiteral("GetPlaylists"));
    // The types must match the method's signature, hence the unsigned literals: start index,
    // maximum count, order, reversed.
    list << 0u << 1u << QStringLiteral("Alphabetical") << false;
    const QDBusMessage reply = ask(list);
    QString first;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
        const QDBusArgument playlists = reply.arguments().at(0).value<QDBusArgument>();
        playlists.beginArray();
        if (!playlists.atEnd()) {
            QDBusObjectPath path;
            QString title, icon;
            // Each entry is a structure of object path, name and icon; the fields must be read in
            // this order, although only the path is kept.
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
    // Sent as an object path, since a plain string has another D-Bus type and would not match the
    // method's argument.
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
    // Goes around ask() because it needs a longer limit: with the default 3000 ms the wait may
    // still last 25000 ms, and only a larger m_timeoutMs raises that. A player that already runs
    // also counts as started, since the bus answers that with a normal reply.
    return m_connection.call(message, QDBus::Block, std::max(m_timeoutMs, 25000)).type() == QDBusMessage::ReplyMessage;
}

void MprisPlayerBus::raise(const QString& name)
{
    const QDBusMessage message =
        QDBusMessage::createMethodCall(name, objectPath, rootInterface, QStringLiteral("Raise"));
    // Does not wait for an answer, so a player that fails to come to the front goes unnoticed.
    m_connection.call(message, QDBus::NoBlock);
}
