#pragma once
// What every shell the program starts is given.
#include <QString>

namespace ShellSetup {

// The per-launch control token: 32 upper-case hex digits of a fresh random UUID, made on first use and
// kept only in memory. Shells get it as QUORTERM_TOKEN; a control report without it is refused, so only
// shells this process started (and not a remote shell reached through them) can drive the program.
const QString& token();

} // namespace ShellSetup
