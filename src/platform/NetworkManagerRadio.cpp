/*
 * Learns an interface's Wi-Fi state through a chain of asynchronous D-Bus calls: interface name to
 * device, device to access point, access point to network name and channel. If the bus has no
 * NetworkManager, fromIw() runs the iw tool instead. withLevels() adds signal and noise on the
 * way, and finish() ends the chain by storing the result in m_cache and taking the interface out
 * of m_busy. read() answers from that cache, so a running event loop is needed for anything to
 * arrive.
 */
#include "platform/NetworkManagerRadio.h"

#include "platform/WifiReadings.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int busTimeoutMs = 2000;
constexpr int iwTimeoutMs = 3000;

QDBusMessage call(const QString& path, const QString& interface, const QString& member, const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, member);
    m.setArguments(args);
    return m;
}

QString findIw()
{
    for (const char* path : {"/usr/sbin/iw", "/sbin/iw", "/usr/bin/iw"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

} // namespace

NetworkManagerRadio::NetworkManagerRadio(QDBusConnection bus, QString root, QString iw, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_root(std::move(root)), m_iw(iw.isEmpty() ? findIw() : std::move(iw))
{
}

// The first call for an interface returns nothing, because replies arrive only later through the
// event loop; refreshed() tells when the refresh has ended.
std::optional<WifiReading> NetworkManagerRadio::read(const QString& iface, bool withName)
{
    refresh(iface);
    std::optional<WifiReading> reading = m_cache.value(iface);
    // The name is taken out of the copy only; the cache keeps it for a caller that asks for it.
    if (reading && !withName)
        reading->ssid.reset();
    return reading;
}

void NetworkManagerRadio::refresh(const QString& iface)
{
    // One chain per interface at a time, so quick calls to read() do not pile up questions. Every
    // way out of the chain has to reach finish(), or the interface stays marked and is never
    // refreshed again.
    if (m_busy.contains(iface))
        return;
    m_busy.insert(iface);
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(call(QStringLiteral("/org/freedesktop/NetworkManager"), service,
                                                         QStringLiteral("GetDeviceByIpIface"), {iface}),
                                                    busTimeoutMs),
                                    this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, iface](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (!reply.isError()) {
            fromDevice(iface, reply.value().path());
            return;
        }
        // No NetworkManager on the bus: ask the tool. NetworkManager not knowing the device: no radio.
        const QString error = reply.error().name();
        if (error == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
            error == u"org.freedesktop.DBus.Error.NameHasNoOwner" || reply.error().type() == QDBusError::Disconnected)
            fromIw(iface);
        else
            finish(iface, std::nullopt);
    });
}

void NetworkManagerRadio::fromDevice(const QString& iface, const QString& device)
{
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(call(device, properties, QStringLiteral("GetAll"),
                             {QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless")}),
                        busTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, iface](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *w;
        // A device without the wireless interface is not Wi-Fi.
        if (reply.isError() || !reply.value().contains(QStringLiteral("ActiveAccessPoint"))) {
            finish(iface, std::nullopt);
            return;
        }
        const QVariantMap all = reply.value();
        const QString ap = qvariant_cast<QDBusObjectPath>(all.value(QStringLiteral("ActiveAccessPoint"))).path();
        // A value of 866700 becomes 866.7 Mbit/s.
        const double bitrate = all.value(QStringLiteral("Bitrate")).toDouble() / 1000.0; // kbit/s
        // The path "/" is how NetworkManager says there is no access point: the radio exists but
        // is not connected, so a reading without name or channel is given rather than none.
        if (ap.isEmpty() || ap == u"/") {
            finish(iface, withLevels(iface, WifiReading{}));
            return;
        }
        fromAccessPoint(iface, ap, bitrate);
    });
}

void NetworkManagerRadio::fromAccessPoint(const QString& iface, const QString& accessPoint, double bitrate)
{
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(call(accessPoint, properties, QStringLiteral("GetAll"),
                             {QStringLiteral("org.freedesktop.NetworkManager.AccessPoint")}),
                        busTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, iface, bitrate](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *w;
        // The rate is already known from the device, so a failed access point query still yields a
        // reading with rate and levels, only without name and channel.
        WifiReading r;
        r.txRate = bitrate;
        if (!reply.isError()) {
            const QVariantMap all = reply.value();
            const QByteArray ssid = all.value(QStringLiteral("Ssid")).toByteArray();
            if (!ssid.isEmpty())
                r.ssid = QString::fromUtf8(ssid); // bad UTF-8 shows as U+FFFD
            if (const auto c = WifiReadings::channel(all.value(QStringLiteral("Frequency")).toDouble())) {
                r.channel = c->number;
                r.band = c->band;
            }
        }
        finish(iface, withLevels(iface, r));
    });
}

void NetworkManagerRadio::fromIw(const QString& iface)
{
    if (m_iw.isEmpty()) {
        finish(iface, std::nullopt);
        return;
    }
    auto* process = new QProcess(this);
    process->setProgram(m_iw);
    process->setArguments({QStringLiteral("dev"), iface, QStringLiteral("link")});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The timer is a child of the process object and goes away with it, so it cannot fire on a
    // deleted process. When it kills the tool, finished still follows and that handler ends the
    // refresh.
    auto* guard = new QTimer(process);
    guard->setSingleShot(true);
    connect(guard, &QTimer::timeout, process, &QProcess::kill);
    connect(process, &QProcess::finished, this, [this, iface, process] {
        process->deleteLater();
        const QString out = QString::fromUtf8(process->readAllStandardOutput().left(64 * 1024));
        std::optional<WifiReading> r = WifiReadings::iwLink(out);
        if (r) {
            const WifiReading levels = withLevels(iface, WifiReading{});
            // The tool's own signal value wins, and the kernel's table fills it in when it is 0.
            // Noise is taken from the table in either case.
            if (r->rssi == 0)
                r->rssi = levels.rssi;
            r->noise = levels.noise;
        }
        finish(iface, r);
    });
    // A program that fails to start never emits finished, so the refresh has to be ended here. A
    // crash or a kill is left to the finished handler, since calling finish() here as well would
    // end the refresh twice.
    connect(process, &QProcess::errorOccurred, this, [this, iface, process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            process->deleteLater();
            finish(iface, std::nullopt);
        }
    });
    process->start();
    guard->start(iwTimeoutMs);
}

WifiReading NetworkManagerRadio::withLevels(const QString& iface, WifiReading reading) const
{
    // The path has to be relative: filePath() returns an absolute one as it is, and m_root would
    // have no effect.
    QFile file(QDir(m_root).filePath(QStringLiteral("proc/net/wireless")));
    if (!file.open(QIODevice::ReadOnly))
        return reading;
    if (const auto levels = WifiReadings::procWireless(QString::fromUtf8(file.read(1 << 20)), iface)) {
        reading.rssi = levels->rssi;
        reading.noise = levels->noise;
    }
    return reading;
}

void NetworkManagerRadio::finish(const QString& iface, std::optional<WifiReading> reading)
{
    // Unmarked before the signal, so that a slot that calls read() can start the next refresh. An
    // empty result replaces an older reading too, so old values do not outlive a lost radio.
    m_busy.remove(iface);
    m_cache.insert(iface, reading);
    emit refreshed(iface);
}
