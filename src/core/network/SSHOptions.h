#pragma once
// What an ssh command line needs besides its destination to reach the same host as the user's own ssh
// in a tab: the port, the identity file and the jump hosts (the login travels in the destination as
// "user@host"). Each passes its own check before it becomes an argument.
#include <QString>
#include <QStringList>

namespace SSH {

struct Options {
    QString port;     // ASCII digits, 1 to 65535
    QString identity; // an absolute file path
    QString jump;     // [user@]host[:port], comma-separated

    bool isEmpty() const { return port.isEmpty() && identity.isEmpty() && jump.isEmpty(); }
    bool operator==(const Options&) const = default;

    // "-p" port, "-i" identity, "-J" jump, each only when set; for before the "--" of an ssh command line.
    QStringList args() const;
};

// Every field that is set passes its check: a port of ASCII digits from 1 to 65535, an absolute identity
// path of at most 4096 characters without control characters, jump hosts that are each a safe host.
bool isSafe(const Options& options);

} // namespace SSH
