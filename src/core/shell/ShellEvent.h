#pragma once
// One report from the shell integration, parsed.
#include "core/base/QuorCommand.h"
#include "core/network/SSHOptions.h"

#include <QString>
#include <optional>

struct ShellEvent {
    enum class Kind {
        commandEnd,     // exit
        cwd,            // text: absolute local path
        remoteHost,     // text: informational only
        currentCommand, // text: the command line about to run, as typed
        ssh,            // host: none when no (safe) host was given; sshOptions: how to reach it
        control,        // command
        rejected,       // text: why the control report was refused
        promptStart,
        inputStart,
        outputStart,
        promptReady,
    };

    explicit ShellEvent(Kind kind = Kind::promptStart) : kind(kind) {}

    Kind kind;
    std::optional<qint64> exit;
    QString text;
    std::optional<QString> host;
    SSH::Options sshOptions;
    QuorCommand command;

    static ShellEvent commandEnd(std::optional<qint64> exit);
    static ShellEvent cwd(const QString& path);
    static ShellEvent remoteHost(const QString& host);
    static ShellEvent currentCommand(const QString& line);
    static ShellEvent ssh(const std::optional<QString>& host, const SSH::Options& options = {});
    static ShellEvent control(const QuorCommand& command);
    static ShellEvent rejected(const QString& reason);
    static ShellEvent promptStart() { return ShellEvent(Kind::promptStart); }
    static ShellEvent inputStart() { return ShellEvent(Kind::inputStart); }
    static ShellEvent outputStart() { return ShellEvent(Kind::outputStart); }
    static ShellEvent promptReady() { return ShellEvent(Kind::promptReady); }

    // Equal when the kind and that kind's payload are equal; fields another kind uses do not count.
    bool operator==(const ShellEvent& other) const;
};
