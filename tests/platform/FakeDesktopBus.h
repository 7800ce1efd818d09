#pragma once
// The desktop's side of the screen-lock signals, for tests: a bus daemon of the test's own standing in
// for the system bus, a logind on it (the manager's session look-up, one session's LockedHint and
// Active properties and its signals), and a screen saver that announces on the session bus.
// Header-only and free of moc so that other test folders can include it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <atomic>

namespace FakeDesktop {

inline QString uniqueName(const char* prefix)
{
    static std::atomic<int> next{0};
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(++next);
}

// A dbus-daemon of our own; gone with the object. It can start only the services in `serviceFolder`
// (none without one), never the machine's: an installed player's helper would join the test.
class PrivateBus {
public:
    explicit PrivateBus(const QString& serviceFolder = {}, int serviceStartTimeoutMs = 25000)
    {
        QFile model(QStringLiteral(QUORTERM_SOURCE_DIR "/tests/support/private-bus.conf"));
        if (!m_folder.isValid() || !model.open(QIODevice::ReadOnly))
            return;
        const QString services =
            serviceFolder.isEmpty() ? m_folder.filePath(QStringLiteral("services")) : serviceFolder;
        QDir().mkpath(services);
        QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(model.readAll()
                         .replace("@SERVICEDIR@", services.toUtf8())
                         .replace("@SERVICE_START_TIMEOUT_MS@", QByteArray::number(serviceStartTimeoutMs)));
        config.close();
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (m_daemon.waitForStarted(10000))
            while (m_address.isEmpty() && m_daemon.waitForReadyRead(10000))
                m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return m_address; }
    // A connection of its own (each name is a separate client of the bus).
    QDBusConnection connect(const char* purpose) const
    {
        return QDBusConnection::connectToBus(m_address, uniqueName(purpose));
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

inline const QString& login1()
{
    static const QString name = QStringLiteral("org.freedesktop.login1");
    return name;
}
inline const QString& sessionInterface()
{
    static const QString name = QStringLiteral("org.freedesktop.login1.Session");
    return name;
}
inline const QString& propertiesInterface()
{
    static const QString name = QStringLiteral("org.freedesktop.DBus.Properties");
    return name;
}

// logind as far as the screen lock needs it, on a connection that owns org.freedesktop.login1.
class Logind : public QDBusVirtualObject {
public:
    Logind(QDBusConnection connection, QString sessionPath)
        : m_connection(std::move(connection)), m_sessionPath(std::move(sessionPath))
    {
        m_registered = m_connection.registerService(login1()) &&
                       m_connection.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this,
                                                          QDBusConnection::SubPath);
    }
    ~Logind() override
    {
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/login1"), QDBusConnection::UnregisterTree);
        m_connection.unregisterService(login1());
    }

    bool registered() const { return m_registered; }
    const QString& sessionPath() const { return m_sessionPath; }
    // "GetSession <id>" or "GetSessionByPID <pid>", as asked.
    const QStringList& lookups() const { return m_lookups; }

    bool lockedHint = false;
    bool active = true;

    // Signals from logind's own name.
    void sendLock(const QString& path = {})
    {
        emitSignal(path.isEmpty() ? m_sessionPath : path, sessionInterface(), QStringLiteral("Lock"), {});
    }
    void sendUnlock() { emitSignal(m_sessionPath, sessionInterface(), QStringLiteral("Unlock"), {}); }
    void sendPrepareForSleep(bool start)
    {
        emitSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                   QStringLiteral("PrepareForSleep"), {start});
    }
    // Changes a property and announces it, as logind does.
    void setLockedHint(bool value)
    {
        lockedHint = value;
        sendPropertiesChanged(sessionInterface(), {{QStringLiteral("LockedHint"), value}}, {});
    }
    void setActive(bool value)
    {
        active = value;
        sendPropertiesChanged(sessionInterface(), {{QStringLiteral("Active"), value}}, {});
    }
    void sendPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
    {
        emitSignal(m_sessionPath, propertiesInterface(), QStringLiteral("PropertiesChanged"),
                   {interface, QVariant::fromValue(changed), QVariant::fromValue(invalidated)});
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (member == u"GetSession" || member == u"GetSessionByPID") {
            const QVariant asked = message.arguments().value(0);
            m_lookups << member + u' ' + asked.toString();
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(m_sessionPath))));
            return true;
        }
        if (message.interface() == propertiesInterface() && message.path() == m_sessionPath) {
            const QVariantMap all{{QStringLiteral("LockedHint"), lockedHint}, {QStringLiteral("Active"), active}};
            if (member == u"GetAll") {
                connection.send(message.createReply(QVariant::fromValue(all)));
                return true;
            }
            if (member == u"Get") {
                const QString name = message.arguments().value(1).toString();
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
                return true;
            }
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        return true;
    }

private:
    void emitSignal(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        m_connection.send(signal);
    }

    QDBusConnection m_connection;
    QString m_sessionPath;
    QStringList m_lookups;
    bool m_registered = false;
};

// A screen saver's ActiveChanged on the session bus, from a connection of its own.
inline void sendScreenSaverActive(QDBusConnection& connection, bool active,
                                  const QString& path = QStringLiteral("/org/freedesktop/ScreenSaver"),
                                  const QString& interface = QStringLiteral("org.freedesktop.ScreenSaver"))
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("ActiveChanged"));
    signal << active;
    connection.send(signal);
}

} // namespace FakeDesktop
