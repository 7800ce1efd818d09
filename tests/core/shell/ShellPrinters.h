/*
 * Provides PrintTo overloads, which googletest finds by argument lookup and uses to describe
 * values when a comparison fails. They build on one another: an optional event prints its event,
 * which in turn prints its command and its strings. A test that compares these types has to
 * include this header, or googletest falls back to its generic output.
 */
#pragma once
// Readable failure messages for the shell's value types.
#include "core/shell/ShellEvent.h"

#include <QString>
#include <optional>
#include <ostream>

// Writes a missing text as none, so that it is not confused with an empty one.
inline void PrintTo(const std::optional<QString>& text, std::ostream* os)
{
    if (text)
        PrintTo(*text, os);
    else
        *os << "none";
}

inline void PrintTo(const QuorCommand& command, std::ostream* os)
{
    using Kind = QuorCommand::Kind;
    // There is no default case, so compilers that check switches over enums can warn when a kind
    // is added. Each case opens the parenthesis that the line after the switch closes.
    switch (command.kind) {
    case Kind::theme:
        *os << "theme(";
        PrintTo(command.text, os);
        break;
    case Kind::prompt:
        *os << "prompt(";
        PrintTo(command.text, os);
        break;
    // The slot is printed as stored, counted from zero: "widget;1;stats" shows as slot 0.
    case Kind::widget:
        *os << "widget(slot: " << command.slot << ", kind: ";
        PrintTo(command.widgetKind, os);
        break;
    case Kind::snap:
        *os << "snap(";
        PrintTo(command.path, os);
        break;
    case Kind::tabName:
        *os << "tabName(";
        PrintTo(command.name, os);
        break;
    case Kind::hack:
        *os << "hack(";
        break;
    case Kind::drawer:
        *os << "drawer(";
        break;
    case Kind::clear:
        *os << "clear(";
        break;
    }
    *os << ')';
}

// Prints only the fields that belong to the kind, in line with the comparison, which ignores the
// others.
inline void PrintTo(const ShellEvent& event, std::ostream* os)
{
    using Kind = ShellEvent::Kind;
    switch (event.kind) {
    case Kind::commandEnd:
        *os << "commandEnd(exit: ";
        if (event.exit)
            *os << *event.exit;
        else
            *os << "none";
        break;
    case Kind::cwd:
        *os << "cwd(";
        PrintTo(event.text, os);
        break;
    case Kind::remoteHost:
        *os << "remoteHost(";
        PrintTo(event.text, os);
        break;
    case Kind::currentCommand:
        *os << "currentCommand(";
        PrintTo(event.text, os);
        break;
    case Kind::ssh:
        *os << "ssh(host: ";
        PrintTo(event.host, os);
        *os << ", port: ";
        PrintTo(event.sshOptions.port, os);
        *os << ", identity: ";
        PrintTo(event.sshOptions.identity, os);
        *os << ", jump: ";
        PrintTo(event.sshOptions.jump, os);
        break;
    case Kind::control:
        *os << "control(";
        // Nests the command's own text, for example control(hack()).
        PrintTo(event.command, os);
        break;
    case Kind::rejected:
        *os << "rejected(";
        PrintTo(event.text, os);
        break;
    case Kind::promptStart:
        *os << "promptStart(";
        break;
    case Kind::inputStart:
        *os << "inputStart(";
        break;
    case Kind::outputStart:
        *os << "outputStart(";
        break;
    case Kind::promptReady:
        *os << "promptReady(";
        break;
    }
    *os << ')';
}

inline void PrintTo(const std::optional<ShellEvent>& event, std::ostream* os)
{
    if (event)
        PrintTo(*event, os);
    else
        *os << "none";
}
