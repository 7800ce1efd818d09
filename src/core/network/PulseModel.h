#pragma once
// The memory behind the pulse widget: the pinned hosts and, per host, its last 60 ping results, its run
// of consecutive misses and whether it counts as down. One cycle of results turns into "went down" and
// "came back" transitions, and the state of all hosts into a signal strength of 0 to 4 bars for the
// prompt. No timers, no input or output.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class PulseModel {
public:
    struct Track {
        QList<std::optional<double>> samples; // oldest first, at most `window`; none for a miss
        int misses = 0;                       // consecutive, since the last reply
        bool down = false;
        // When the first unanswered ping of this run of misses went out, in seconds on the clock the
        // cycles are recorded with; none while the host answers or when no time came with the miss.
        std::optional<double> silentSince;

        bool known() const { return !samples.isEmpty(); }
        std::optional<double> now() const;
        std::optional<double> average() const;
        int lossPercent() const;
        int silentSeconds(double interval) const;
        // How long the host has been silent at `now` (the cycles' clock): the time since its first
        // unanswered ping, whatever the interval was meanwhile; silentSeconds(interval) for a run of
        // misses recorded without times.
        int downSeconds(double now, double interval) const;

        bool operator==(const Track&) const = default;
    };

    struct Transition {
        enum class Kind { wentDown, cameBack };
        Kind kind;
        QString host;

        static Transition wentDown(const QString& host) { return {Kind::wentDown, host}; }
        static Transition cameBack(const QString& host) { return {Kind::cameBack, host}; }
        bool operator==(const Transition&) const = default;
    };

    // One cycle: host as listed to its round-trip time in ms, or none for no reply.
    using Results = QMap<QString, std::optional<double>>;

    static constexpr int window = 60;
    static constexpr int maxHosts = 8;
    static inline const QString hostsKey = QStringLiteral("hosts");
    static inline const QString alertKey = QStringLiteral("alert");
    static inline const QString barsKey = QStringLiteral("promptBars");
    static inline const QString gatewayWord = QStringLiteral("gateway");
    static inline const QString defaultHosts = QStringLiteral("gateway, 1.1.1.1, 8.8.8.8");
    static constexpr double defaultInterval = 2.0;

    PulseModel() = default;
    explicit PulseModel(const QStringList& hosts) : m_hosts(hosts) {}

    const QStringList& hosts() const { return m_hosts; }
    const QMap<QString, Track>& tracks() const { return m_tracks; }
    // The host's track, or an empty one.
    Track track(const QString& host) const { return m_tracks.value(host); }

    // Tracks of hosts that stay listed keep their history; the others are dropped.
    void setHosts(const QStringList& hosts);
    // At most one transition per listed host, in list order; hosts missing from `results` are untouched.
    // `sentAt`: when the cycle's pings went out, in seconds on a steady clock of the caller's.
    QList<Transition> record(const Results& results, double interval, std::optional<double> sentAt = std::nullopt);

    int upCount() const;
    int downCount() const;
    // 0 (all down) … 4 (all up, fast, no loss); none until a listed host has a sample.
    std::optional<int> bars() const;

    // The word "gateway" and safe hosts, no two equal without regard to case, at most eight.
    static QStringList parseHosts(const QString& text);

    // The toast for a transition and how many seconds it stays.
    static QString toastText(const Transition& transition);
    static double toastSeconds(const Transition& transition);

    bool operator==(const PulseModel&) const = default;

private:
    QStringList m_hosts;
    QMap<QString, Track> m_tracks;
};
