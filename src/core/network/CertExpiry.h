#pragma once
// Whole days until the certificate a TLS server presents expires, read with the system's openssl: a
// client run prints the peer's certificate, a second run prints its end date. Any failure (an unsafe
// domain, no connection, a hung tool, unreadable output) gives no result.
#include "core/widgetkit/WidgetConfig.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace CertExpiry {

inline const QString toolPath = QStringLiteral("/usr/bin/openssl");
inline constexpr quint16 defaultPort = 443;
inline constexpr double clientTimeout = 12.0;
inline constexpr double dateTimeout = 5.0;
// One check of every domain every 6 hours.
inline constexpr double checkEvery = 21600.0;

// "domains" split at commas and spaces, repeats dropped; the default list when blank.
QStringList domains(const WidgetConfig& config);
inline const QString defaultDomains = QStringLiteral("github.com, debian.org, kernel.org");

// A domain may reach the tool: a safe host text without a port or a user part.
bool allowed(const QString& domain);

// Where an entry of the list is checked: "domain" on `port`, or "domain:port" on its own port (1 to
// 65535, ASCII digits). None for an entry that names a user ("user@domain") or whose domain or port is
// not allowed.
struct Target {
    QString domain;
    quint16 port = defaultPort;
};
std::optional<Target> target(const QString& entry, quint16 port = defaultPort);

QStringList clientArgs(const QString& domain, quint16 port);
// The first PEM certificate block of the client's output, ended by a line feed; none without one.
std::optional<QString> certificateBlock(const QString& out);
// The end date of the first "notAfter=" line ("Jan  5 12:00:00 2030 GMT"), read in English whatever
// the user's locale; none without a line or with a date that does not read.
std::optional<QDateTime> notAfter(const QString& out);
// Seconds from `now` to `end` over 86400, truncated toward zero.
qint64 daysLeft(const QDateTime& end, const QDateTime& now);

enum class Urgency { ok, soon, alert };
// 30 days or more: ok; 14 to 29: soon; less (expired included): alert.
Urgency urgency(qint64 days);

using Done = std::function<void(std::optional<qint64>)>;
// The days left for `domain` on `port`; `done` runs later on the calling thread while `context` lives,
// never from inside the call.
void expiry(const QString& domain, quint16 port, QObject* context, Done done);

} // namespace CertExpiry
