#pragma once
// Turns the escape-sequence reports of the injected zsh integration into shell events: the working
// directory (OSC 7), prompt and command marks (OSC 133), remote host and command line (OSC 1337) and the
// private control channel of the `quor` command (OSC 7717). Pure; keeps no state; safe on any thread.
#include "core/shell/ShellEvent.h"

#include <QString>
#include <array>
#include <optional>

namespace ShellOSC {

inline constexpr std::array<qint64, 4> codes{7, 133, 1337, 7717};
inline constexpr qint64 controlCode = 7717;

// `payload` is the text after the code and its ";"; `token` the control token the shell was given;
// `localHostName` this machine's name (LocalCwd::hostName()). None when the report is not one the
// integration understands; a control report that fails its checks gives `rejected` with the reason.
std::optional<ShellEvent> parse(qint64 code, const QString& payload, const QString& token,
                                const QString& localHostName);

} // namespace ShellOSC
