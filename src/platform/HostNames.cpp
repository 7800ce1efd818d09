#include "platform/HostNames.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QUuid>
#include <QVariantMap>

namespace {

// hostnamed answers in a few milliseconds, or after activation in well under this.
constexpr int callTimeoutMs = 1000;

std::optional<QString> textProperty(const QVariantMap& properties, const QString& name)
{
    QVariant value = properties.value(name);
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) // hostnamed's way of saying the name is not set
        return std::nullopt;
    return text;
}

} // namespace

HostNames HostNames::fromHostnamed()
{
    // A connection of our own rather than the shared one, so the bus address is read on every call; its
    // name is unique, so that calls on several threads each have their own.
    const QByteArray given = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const QString address =
        given.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : QString::fromUtf8(given);
    const QString name = QStringLiteral("quorterm-hostnamed-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    HostNames names;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
            call << QStringLiteral("org.freedesktop.hostname1");
            const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const auto properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
                names.pretty = textProperty(properties, QStringLiteral("PrettyHostname"));
                names.staticName = textProperty(properties, QStringLiteral("StaticHostname"));
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return names;
}
