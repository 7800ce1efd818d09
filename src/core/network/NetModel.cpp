#include "core/network/NetModel.h"

#include "core/base/Run.h"
#include "core/network/NetConnections.h"
#include "platform/LinkWatch.h"
#include "platform/NetlinkLinkWatch.h"
#include "platform/WifiRadio.h"

#include <algorithm>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// The difference of a cumulative counter per second; a counter that went back (a reset) gives 0.
double perSecond(std::uint64_t now, std::uint64_t before, double dt)
{
    return now >= before ? double(now - before) / dt : 0.0;
}

QString reverseName(const QString& address)
{
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    QString name = address;
    if (getaddrinfo(address.toUtf8().constData(), nullptr, &hints, &found) == 0 && found) {
        char host[NI_MAXHOST] = {};
        if (getnameinfo(found->ai_addr, found->ai_addrlen, host, sizeof host, nullptr, 0, NI_NAMEREQD) == 0)
            name = QString::fromUtf8(host);
        freeaddrinfo(found);
    }
    return name;
}

} // namespace

NetModel::Sources NetModel::Sources::system(WifiRadio* radio, std::function<bool()> visible, const QString& root)
{
    Sources s;
    s.counters = [root] { return IfStats::counters(root); };
    s.linkSpeed = [root](const QString& name) { return IfStats::linkSpeed(name, root); };
    s.addresses = [] { return IfStats::addresses(); };
    s.kinds = [root] { return NetRoutes::kinds(root); };
    s.routes = [root] { return NetRoutes::read(root); };
    s.watch = [] { return std::make_unique<NetlinkLinkWatch>(); };
    s.radio = radio;
    s.visible = std::move(visible);
    // Universal time: the sample's intervals are then plain arithmetic, with no look at the zone (a stat of
    // the zone file each time); the "upd" line converts to the zone when it shows the time.
    s.clock = [] { return QDateTime::currentDateTimeUtc(); };
    // The rows a list shows keep their sockets from poll to poll: each owner is searched for once.
    s.connections = [owners = std::make_shared<TcpSockets::OwnerCache>()](QObject* context, int rows,
                                                                          std::function<void(QList<NetConn>)> done) {
        NetConnections::poll(context, rows, std::move(done), owners);
    };
    s.lookUp = reverseName;
    return s;
}

NetModel::NetModel(Sources sources, QObject* parent) : QObject(parent), m_sources(std::move(sources))
{
    m_updated = now();
    m_prevAt = m_updated;
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The first firing was aligned to the next whole second; from then on every second.
        if (m_timer.interval() != 1000)
            m_timer.setInterval(1000);
        tick();
    });
}

NetModel::~NetModel() = default;

QDateTime NetModel::now() const
{
    return m_sources.clock ? m_sources.clock() : QDateTime::currentDateTimeUtc();
}

void NetModel::attach()
{
    if (m_users++ > 0)
        return;
    if (!m_watchStarted) {
        m_watchStarted = true;
        if (m_sources.watch) {
            m_watch = m_sources.watch();
            if (m_watch)
                connect(m_watch.get(), &LinkWatch::changed, this, &NetModel::networkChanged);
        }
    }
    networkChanged();
    // A baseline, so the first sample's rates cover only the time since now.
    m_prev = m_sources.counters ? m_sources.counters() : QMap<QString, IfCounters>{};
    m_prevAt = now();
    tick();
    startTimer();
}

void NetModel::startTimer()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    qint64 nextSecond = (ms / 1000 + 1) * 1000;
    if (m_sources.after) {
        // On the whole second, where the statistics' clock samples too: one wake for both. A wake a
        // little early was for the coming second already.
        if (nextSecond - ms < 100)
            nextSecond += 1000;
        if (!m_beat)
            m_beat = std::make_unique<QObject>();
        m_sources.after(m_beat.get(), int(nextSecond - ms), [this] {
            tick();
            if (m_users > 0)
                startTimer();
        });
        return;
    }
    m_timer.start(int(nextSecond - ms + 10));
}

void NetModel::detach()
{
    m_users = std::max(m_users - 1, 0);
    if (m_users == 0) {
        m_timer.stop();
        m_beat.reset();
    }
}

void NetModel::showConnections(const QObject* viewer, int rows)
{
    if (rows > 0)
        m_connViewers.insert(viewer, rows);
    else
        m_connViewers.remove(viewer);
    // A list coming into view gets its processes now rather than at the next poll.
    if (shownConnections() > m_connRows && m_users > 0 && isSampling()) {
        if (m_connBusy) {
            m_connAgain = true;
            return;
        }
        m_lastConnPoll = now();
        pollConnections();
    }
}

int NetModel::shownConnections() const
{
    int rows = 0;
    for (const int n : m_connViewers)
        rows = std::max(rows, n);
    return rows;
}

const QMap<QString, NetIface::Kind>& NetModel::kinds()
{
    if (!m_kindsRead && m_sources.kinds)
        m_kinds = m_sources.kinds();
    m_kindsRead = true;
    return m_kinds;
}

void NetModel::networkChanged()
{
    m_addressesRead = false;
    m_speeds.clear();
    m_kindsRead = true;
    if (m_sources.kinds)
        m_kinds = m_sources.kinds();
    if (m_sources.routes)
        m_routes = m_sources.routes();
}

void NetModel::setSSID(bool on)
{
    m_wantSSID = on;
    m_wifiCache.clear();
    // Linux reveals the network name without a location permission: wanting it is having it.
    const QString state = on ? QStringLiteral("on") : QStringLiteral("off");
    if (state != m_ssidState) {
        m_ssidState = state;
        emit changed();
    }
}

void NetModel::sort(QList<NetIface>& ifaces)
{
    std::stable_sort(ifaces.begin(), ifaces.end(), [](const NetIface& a, const NetIface& b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        const bool ea = a.kind == NetIface::Kind::ethernet;
        const bool eb = b.kind == NetIface::Kind::ethernet;
        if (ea != eb)
            return ea;
        return a.name < b.name;
    });
}

QString NetModel::channelText(int channel, int band)
{
    QString text = QString::number(channel);
    switch (band) {
    case 1:
        return text + QStringLiteral(" · 2.4G");
    case 2:
        return text + QStringLiteral(" · 5G");
    case 3:
        return text + QStringLiteral(" · 6G");
    default:
        return text;
    }
}

void NetModel::tick()
{
    // Nobody can see the numbers: nothing is read, so the next seen sample averages over the gap.
    if (m_sources.visible && !m_sources.visible())
        return;
    const QDateTime at = now();
    const QMap<QString, IfCounters> counters = m_sources.counters ? m_sources.counters() : QMap<QString, IfCounters>{};
    // Addresses come and go with the links, which the watch tells of; without one they are read each time.
    const bool watched = m_watch && m_watch->isWatching();
    if (!watched || !m_addressesRead) {
        m_addresses = m_sources.addresses ? m_sources.addresses() : QMap<QString, QString>{};
        m_addressesRead = watched;
    }
    const QMap<QString, QString>& addresses = m_addresses;
    const double dt = std::max(double(m_prevAt.msecsTo(at)) / 1000.0, minInterval);

    QList<NetIface> list;
    for (auto a = addresses.cbegin(); a != addresses.cend(); ++a) {
        const QString& name = a.key();
        NetIface f;
        if (const auto kind = m_kinds.constFind(name); kind != m_kinds.cend())
            f.kind = *kind;
        else if (name == m_routes.primary)
            f.kind = NetIface::Kind::other;
        else
            continue;
        const auto c = counters.constFind(name);
        if (c == counters.cend())
            continue;
        f.name = name;
        f.ip = a.value();
        f.gateway = m_routes.routers.value(name);
        f.isDefault = name == m_routes.primary;
        f.errors = c->ierr + c->oerr; // wraps as the counters do
        f.drops = c->idrop;
        f.totalIn = c->ibytes;
        f.totalOut = c->obytes;
        f.baud = c->baud;
        if (m_sources.linkSpeed) {
            auto speed = m_speeds.constFind(name);
            if (speed == m_speeds.cend())
                speed = m_speeds.insert(name, m_sources.linkSpeed(name));
            f.baud = *speed;
        }
        if (const auto p = m_prev.constFind(name); p != m_prev.cend()) {
            f.inRate = perSecond(c->ibytes, p->ibytes, dt);
            f.outRate = perSecond(c->obytes, p->obytes, dt);
            f.inPk = perSecond(c->ipk, p->ipk, dt);
            f.outPk = perSecond(c->opk, p->opk, dt);
        }
        History& h = m_hist[name];
        h.i.append(f.inRate);
        h.o.append(f.outRate);
        while (h.i.size() > historyLimit)
            h.i.removeFirst();
        while (h.o.size() > historyLimit)
            h.o.removeFirst();
        f.inHist = h.i;
        f.outHist = h.o;

        if (f.kind == NetIface::Kind::wifi) {
            const auto cached = m_wifiCache.constFind(name);
            if (cached != m_wifiCache.cend() && double(cached->at.msecsTo(at)) / 1000.0 < radioReuse) {
                f.rssi = cached->f.rssi;
                f.noise = cached->f.noise;
                f.channel = cached->f.channel;
                f.txRate = cached->f.txRate;
                f.ssid = cached->f.ssid;
            } else if (m_sources.radio) {
                const bool withName = m_wantSSID && m_ssidState == u"on";
                if (const std::optional<WifiReading> r = m_sources.radio->read(name, withName)) {
                    if (r->rssi != 0)
                        f.rssi = r->rssi;
                    if (r->noise != 0)
                        f.noise = r->noise;
                    if (r->channel)
                        f.channel = channelText(*r->channel, r->band);
                    if (r->txRate > 0)
                        f.txRate = r->txRate;
                    if (withName)
                        f.ssid = r->ssid;
                    m_wifiCache.insert(name, Radio{at, f});
                }
            }
        }
        list.append(f);
    }
    sort(list);
    // An interface that went is read afresh if it comes back.
    for (auto it = m_speeds.begin(); it != m_speeds.end();)
        it = counters.contains(it.key()) ? std::next(it) : m_speeds.erase(it);
    m_prev = counters;
    m_prevAt = at;
    m_ifaces = list;
    m_updated = at;
    emit changed();

    if (!m_lastConnPoll.isValid() || double(m_lastConnPoll.msecsTo(at)) / 1000.0 >= connInterval) {
        m_lastConnPoll = at;
        pollConnections();
    }
}

void NetModel::pollConnections()
{
    if (m_connBusy || !m_sources.connections)
        return;
    m_connBusy = true;
    m_connRows = shownConnections();
    m_connAgain = false;
    m_sources.connections(this, m_connRows, [this](QList<NetConn> result) {
        m_connBusy = false;
        m_conns = std::move(result);
        emit changed();
        for (const NetConn& c : std::as_const(m_conns))
            resolve(c.remote);
        if (m_connAgain && shownConnections() > m_connRows && m_users > 0 && isSampling()) {
            m_lastConnPoll = now();
            pollConnections();
        }
    });
}

void NetModel::resolve(const QString& address)
{
    if (m_names.contains(address) || m_resolving.contains(address) || m_resolving.size() >= maxLookUps ||
        !m_sources.lookUp)
        return;
    if (m_names.size() > namesLimit)
        m_names.clear();
    m_resolving.insert(address);
    Run::offMain<QString>(
        this, [lookUp = m_sources.lookUp, address] { return lookUp(address); },
        [this, address](QString name) {
            m_resolving.remove(address);
            // A failed look-up stores the address itself, so it is not asked again.
            m_names.insert(address, name.isEmpty() ? address : name);
            emit changed();
        });
}

QString NetModel::display(const QString& address) const
{
    return m_names.value(address, address);
}
