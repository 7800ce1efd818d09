#pragma once
// Directory reports (OSC 7, "file://host/path") become a local path only when they name this machine:
// a shell on a remote host reports its own directories, which mean nothing here.
#include <QString>
#include <optional>

namespace LocalCwd {

inline constexpr qsizetype maxPathLength = 4095; // characters

// This machine's host name as gethostname() gives it, unchanged in case; empty when the call fails.
// The one place the local name comes from, so another source can stand in for it.
QString hostName();

// Whether a host named in a report is this machine. Loopback names and the empty host always are. A bare
// name and a fully qualified one match on the first label; two fully qualified names must match whole, so
// "web.a.com" is not "web.b.org".
bool isLocal(const QString& host, const QString& localHostName);

// The absolute path of a "file://" report for a local host, percent-decoded; none when the report is not
// for this machine or the path is not acceptable.
std::optional<QString> path(const QString& osc7Payload, const QString& localHostName);

// Any directory report: a "file://" URL as path() takes it, or an absolute path sent bare, which is taken
// as it is (no decoding) under the same limits. The one reader of OSC 7 payloads.
std::optional<QString> reportedPath(const QString& report, const QString& localHostName);

} // namespace LocalCwd
