#pragma once
// The "net-links" state file: one line telling the prompt whether a tunnel and a real link are up, e.g.
//   vpn=0 if=wlp2s0 up=1 addr=192.•.•.•
// Only the first octet of the address is ever written. A repeating background timer rewrites it; an
// unchanged line is written at most every 30 s.
#include <QMap>
#include <QString>
#include <chrono>
#include <mutex>
#include <optional>

namespace NetLinks {

using Clock = std::chrono::steady_clock;
using Addresses = QMap<QString, QString>; // interface name -> dotted IPv4 address

inline const QString fileName = QStringLiteral("net-links");
inline const QString defaultSysClassNet = QStringLiteral("/sys/class/net");
inline const QString noLinkName = QStringLiteral("en0");
inline constexpr qsizetype maxNameLength = 15; // Linux interface names
inline constexpr std::chrono::seconds unchangedInterval{30};

// The file's path in the state folder, computed on every call.
QString url();

// Tunnels by name: "utun", "ipsec", "ppp", "tun", "tap", "wg" at the start.
bool isTunnel(const QString& name);

// A wired or wireless interface of this machine: it has a device behind it or is Wi-Fi, by the entry in
// `sysClassNet`. Bridges, veths, tunnels and loopback have neither.
bool isLinkInterface(const QString& name, const QString& sysClassNet = defaultSysClassNet);

// "192.•.•.•" for a dotted address of four numbers 0 to 255; empty otherwise.
QString mask(const QString& address);

// The line without its line feed. The reported link is the first (by text) link interface with a routable
// (not 169.254.*) address; without one, "en0" and up=0 and no address field.
QString line(const Addresses& addresses, const QString& sysClassNet = defaultSysClassNet);

// Writes line + "\n" whole and atomically, creating the folder, unless the same line went out to the same
// file less than 30 s ago. Failures are ignored and not retried before that window ends. The application
// owns the one its network-links timer writes with.
class Writer {
public:
    void write(const Addresses& addresses, const QString& path, Clock::time_point now,
               const QString& sysClassNet = defaultSysClassNet);

private:
    struct LastWrite {
        QString path;
        QString line;
        Clock::time_point at;
    };
    std::mutex m_mutex;
    std::optional<LastWrite> m_lastWrite;
};

} // namespace NetLinks
