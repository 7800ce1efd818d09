#pragma once
// Wi-Fi readings from NetworkManager over D-Bus (the device's access point: name, frequency; the
// device's bit rate), with signal and noise from /proc/net/wireless under a root folder; where
// NetworkManager is not running, from `iw dev IF link`. Every question is asynchronous: read() answers
// from what the last refresh learnt and starts the next one, so the main thread never waits for the
// bus or the tool, and a reading is at most one sample old.
#include "platform/WifiRadio.h"

#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <QSet>

class NetworkManagerRadio : public QObject, public WifiRadio {
    Q_OBJECT
public:
    explicit NetworkManagerRadio(QDBusConnection bus, QString root = QStringLiteral("/"), QString iw = {},
                                 QObject* parent = nullptr);

    std::optional<WifiReading> read(const QString& iface, bool withName) override;

signals:
    // A refresh of the interface ended (with a reading or without).
    void refreshed(const QString& iface);

private:
    void refresh(const QString& iface);
    void fromDevice(const QString& iface, const QString& device);
    void fromAccessPoint(const QString& iface, const QString& accessPoint, double bitrate);
    void fromIw(const QString& iface);
    void finish(const QString& iface, std::optional<WifiReading> reading);
    WifiReading withLevels(const QString& iface, WifiReading reading) const;

    QDBusConnection m_bus;
    QString m_root;
    QString m_iw;
    QMap<QString, std::optional<WifiReading>> m_cache;
    QSet<QString> m_busy;
};
