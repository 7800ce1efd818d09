#pragma once
// A stand-in for systemd-hostnamed: the two names it publishes, served on a bus of the test's choosing.
#include <QDBusConnection>
#include <QObject>
#include <QString>

class FakeHostnamed : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.hostname1")
    Q_PROPERTY(QString PrettyHostname MEMBER pretty)
    Q_PROPERTY(QString StaticHostname MEMBER staticName)

public:
    QString pretty;
    QString staticName;

    // Serves on the bus at `address` under hostnamed's name; false when that fails.
    bool serve(const QString& address)
    {
        m_bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-hostnamed"));
        return m_bus.isConnected() &&
               m_bus.registerObject(QStringLiteral("/org/freedesktop/hostname1"), this,
                                    QDBusConnection::ExportAllProperties) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.hostname1"));
    }

    ~FakeHostnamed() override
    {
        if (m_bus.isConnected()) {
            m_bus.unregisterService(QStringLiteral("org.freedesktop.hostname1"));
            m_bus.unregisterObject(QStringLiteral("/org/freedesktop/hostname1"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-hostnamed"));
    }

private:
    QDBusConnection m_bus{QString()};
};
