#pragma once
// The network section's one model: it samples the interfaces once a second while at least one section
// is attached and the main window can be seen, and publishes per interface its address, router, rates
// with one-minute histories, totals, link speed and Wi-Fi readings; also the machine's TCP connections
// (polled at most every 3 s, with the owning processes of only as many rows as a list shows) and a cache
// of reverse-DNS names. Owned by the application, which hands it
// to every section it builds. Main thread only.
//
// Where it reads from is handed in (Sources), so tests script counters, routes, radio and connections;
// Sources::system() reads the real machine. Nothing runs while no section is attached.
#include "core/network/NetIface.h"
#include "core/network/NetRoutes.h"
#include "core/system/IfStats.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class LinkWatch;
class WifiRadio;

class NetModel : public QObject {
    Q_OBJECT
public:
    static constexpr int historyLimit = 60;
    static constexpr double minInterval = 0.2;  // seconds a sample interval counts as at least
    static constexpr double radioReuse = 3.0;   // seconds a radio reading is reused
    static constexpr double connInterval = 3.0; // seconds between connection polls
    static constexpr int maxLookUps = 8;        // reverse look-ups at once
    static constexpr int namesLimit = 2000;     // more names than this and the cache starts again

    struct Sources {
        std::function<QMap<QString, IfCounters>()> counters;
        std::function<QMap<QString, QString>()> addresses;
        std::function<QMap<QString, NetIface::Kind>()> kinds;
        std::function<RouteTable()> routes;
        // One interface's link speed in bits per second, read when the interface comes and again after
        // a link change. Absent: the speeds come with the counters.
        std::function<std::uint64_t(const QString& name)> linkSpeed;
        // Made once, at the first attach; its changed() reads kinds and routes again.
        std::function<std::unique_ptr<LinkWatch>()> watch;
        WifiRadio* radio = nullptr; // none: no radio readings
        // The main window is on screen (or there is none). Absent: always.
        std::function<bool()> visible;
        std::function<QDateTime()> clock;
        // One connection poll, with the owners of the first `rows` rows; `done` runs later on the main
        // thread while `context` lives.
        std::function<void(QObject* context, int rows, std::function<void(QList<NetConn>)> done)> connections;
        // One reverse look-up, blocking, run off the main thread: the name, or the address itself.
        std::function<QString(const QString& address)> lookUp;
        // Calls `fire` once, about `ms` from now while `receiver` lives, on a wake the program shares with
        // its other periodic work. Absent: the model keeps a timer of its own.
        std::function<void(QObject* receiver, int ms, std::function<void()> fire)> after;

        // The real machine under `root`: /proc/net, /sys/class/net, getifaddrs, rtnetlink, `ss`, getnameinfo.
        static Sources system(WifiRadio* radio, std::function<bool()> visible,
                              const QString& root = QStringLiteral("/"));
    };

    explicit NetModel(Sources sources, QObject* parent = nullptr);
    ~NetModel() override;

    void attach();
    void detach();
    void setSSID(bool on);
    // How many connection rows `viewer` has on screen (0: none, or it is gone); the polls look up the
    // owners of as many rows as the longest list shows. More rows than the last poll had start one at once.
    void showConnections(const QObject* viewer, int rows);
    int shownConnections() const;

    const QList<NetIface>& ifaces() const { return m_ifaces; }
    const QList<NetConn>& conns() const { return m_conns; }
    // The machine's interfaces by kind: as the last attach or link change read them, before that read now
    // (a few small files), so a section makes room for the cards it will have before its first sample.
    const QMap<QString, NetIface::Kind>& kinds();
    const QDateTime& updated() const { return m_updated; }
    const QString& ssidState() const { return m_ssidState; }
    // The host name known for an address, else the address.
    QString display(const QString& address) const;

    // One sample; the timer calls it every second.
    void tick();
    // Kinds, routes, addresses and link speeds read again: what a link change does.
    void networkChanged();
    void pollConnections();
    void resolve(const QString& address);

    int users() const { return m_users; }
    bool isSampling() const { return m_timer.isActive() || m_beat; }
    bool isPolling() const { return m_connBusy; }
    qsizetype resolvingCount() const { return m_resolving.size(); }
    const QMap<QString, QString>& names() const { return m_names; }
    const RouteTable& routes() const { return m_routes; }

    // The stable order of the list: default first, then Ethernet, then by name.
    static void sort(QList<NetIface>& ifaces);
    // "36 · 5G", "6 · 2.4G", "149".
    static QString channelText(int channel, int band);

signals:
    // Any published field changed: interfaces, connections, names, the update time or the name state.
    void changed();

private:
    QDateTime now() const;
    void startTimer();

    Sources m_sources;
    QList<NetIface> m_ifaces;
    QList<NetConn> m_conns;
    QDateTime m_updated;
    QString m_ssidState = QStringLiteral("off");
    QMap<QString, QString> m_names;
    QMap<QString, IfCounters> m_prev;
    // What only a link change changes, kept between samples while the watch tells of changes.
    QMap<QString, QString> m_addresses;
    bool m_addressesRead = false;
    QMap<QString, std::uint64_t> m_speeds;
    QDateTime m_prevAt;
    struct History {
        QList<double> i;
        QList<double> o;
    };
    QMap<QString, History> m_hist;
    QTimer m_timer;
    std::unique_ptr<QObject> m_beat; // waits on Sources::after; gone, the wait is over
    int m_users = 0;
    std::unique_ptr<LinkWatch> m_watch;
    bool m_watchStarted = false;
    QMap<QString, NetIface::Kind> m_kinds;
    bool m_kindsRead = false;
    RouteTable m_routes;
    QDateTime m_lastConnPoll;
    struct Radio {
        QDateTime at;
        NetIface f;
    };
    QMap<QString, Radio> m_wifiCache;
    bool m_connBusy = false;
    int m_connRows = 0;       // rows the last poll looked owners up for
    bool m_connAgain = false; // more rows came into view while a poll ran
    QHash<const QObject*, int> m_connViewers;
    QSet<QString> m_resolving;
    bool m_wantSSID = false;
};
