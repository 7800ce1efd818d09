#pragma once
// The door through which the program reaches other machines by name over ssh, ping and openssl. Every
// remote command goes through /usr/bin/ssh in batch mode over a shared control socket in ~/.ssh, so a
// widget's poll rides on the user's own logged-in connection when there is one, and otherwise keeps its
// own connection open for the next poll.
#include "core/base/Run.h"
#include "core/network/SSHConfig.h"
#include "core/network/SSHOptions.h"
#include "core/network/SafeHost.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace SSH {

// The ssh executable and the home folder whose .ssh holds the control sockets. Tests give a wrapper and
// a temporary home; the program uses system().
struct Client {
    QString ssh;
    QString home;

    // "/usr/bin/ssh" and the user's home folder.
    static Client system();
};

inline constexpr double killGrace = 1.0; // seconds between asking a stopped ssh to end and killing it
// Seconds the output is still read after ssh itself has exited: the connection master writes the last
// of a command's output just after the client ends, and may then hold the pipe for its whole life.
inline constexpr double afterExit = 1.0;

// The fixed option list for a host, the host last and unchanged, after "--" so it can never be read as an
// option. `home` without its trailing slash goes into the control path. It does not check the host.
QStringList args(const QString& host, const QString& home);
QStringList args(const QString& host); // with the user's home folder
// With the port, identity and jump hosts of the user's own ssh to that host, before the "--".
QStringList args(const QString& host, const QString& home, const Options& options);

// Runs `command` (one string for the remote login shell) on `host` and hands back ssh's combined output
// and whether it exited with 0. An unsafe host gives ("invalid host", false) without starting anything; a
// launch failure gives its description; a run still going at `timeout` seconds is asked to end, killed a
// second later, and gives what it wrote so far with false. The run ends at the end of the output or
// `afterExit` seconds after ssh itself has exited, whichever comes first. `done` runs later on the
// calling thread (never from inside this call), only while `context` lives; the ssh run itself is not
// cut short when `context` goes.
void run(const Client& client, const QString& host, const QString& command, double timeout, QObject* context,
         Run::Completion done);
// The same with options; options that fail their check count as an unsafe host.
void run(const Client& client, const QString& host, const Options& options, const QString& command, double timeout,
         QObject* context, Run::Completion done);

} // namespace SSH
