/*
 * Builds events that fill just the payload their kind uses, and compares them by that same
 * payload. The factories and the comparison must therefore agree on which field belongs to which
 * kind.
 */
#include "core/shell/ShellEvent.h"

namespace {

ShellEvent withText(ShellEvent::Kind kind, const QString& text)
{
    ShellEvent event{kind};
    event.text = text;
    return event;
}

} // namespace

ShellEvent ShellEvent::commandEnd(std::optional<qint64> exit)
{
    // An absent exit status stays distinct from 0: the two events compare unequal.
    ShellEvent event{Kind::commandEnd};
    event.exit = exit;
    return event;
}

ShellEvent ShellEvent::cwd(const QString& path)
{
    return withText(Kind::cwd, path);
}

ShellEvent ShellEvent::remoteHost(const QString& host)
{
    return withText(Kind::remoteHost, host);
}

ShellEvent ShellEvent::currentCommand(const QString& line)
{
    return withText(Kind::currentCommand, line);
}

ShellEvent ShellEvent::ssh(const std::optional<QString>& host, const SSH::Options& options)
{
    ShellEvent event{Kind::ssh};
    event.host = host;
    // Options mean nothing without a host. Dropping them makes two hostless reports equal, even if
    // one came with port 22 and the other with 2222.
    event.sshOptions = host ? options : SSH::Options{};
    return event;
}

ShellEvent ShellEvent::control(const QuorCommand& command)
{
    ShellEvent event{Kind::control};
    event.command = command;
    return event;
}

ShellEvent ShellEvent::rejected(const QString& reason)
{
    return withText(Kind::rejected, reason);
}

bool ShellEvent::operator==(const ShellEvent& other) const
{
    if (kind != other.kind)
        return false;
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added without its own comparison.
    switch (kind) {
    case Kind::commandEnd:
        return exit == other.exit;
    case Kind::cwd:
    case Kind::remoteHost:
    case Kind::currentCommand:
    case Kind::rejected:
        return text == other.text;
    case Kind::ssh:
        return host == other.host && sshOptions == other.sshOptions;
    case Kind::control:
        return command == other.command;
    case Kind::promptStart:
    case Kind::inputStart:
    case Kind::outputStart:
    case Kind::promptReady:
        return true;
    }
    // Reached only when the kind holds a value outside the enumerators.
    return false;
}
