#pragma once
// One network interface as the network section shows it at one sample, and one TCP connection.
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct NetIface {
    enum class Kind { wifi, ethernet, other };
    // "WI-FI", "ETHERNET", "LINK": the raw value, which is also the label the section shows.
    static QString label(Kind kind);
    // The kind whose label is exactly `text`.
    static std::optional<Kind> kindFrom(const QString& text);

    QString name;
    Kind kind = Kind::other;
    QString ip;
    QString gateway;
    bool isDefault = false;
    double inRate = 0;
    double outRate = 0;
    double inPk = 0;
    double outPk = 0;
    std::uint64_t errors = 0;
    std::uint64_t drops = 0;
    std::uint64_t totalIn = 0;
    std::uint64_t totalOut = 0;
    std::uint64_t baud = 0;
    QList<double> inHist;
    QList<double> outHist;
    std::optional<int> rssi;
    std::optional<int> noise;
    std::optional<QString> channel;
    std::optional<double> txRate;
    std::optional<QString> ssid;

    const QString& id() const { return name; }
    bool operator==(const NetIface&) const = default;
};

struct NetConn {
    QString app = QStringLiteral("?");
    int pid = 0;
    QString iface;
    QString remote;
    QString port;
    QString state;
    std::uint64_t bytes = 0;

    QString id() const { return app + u'|' + remote + u'|' + port; }
    bool operator==(const NetConn&) const = default;
};
