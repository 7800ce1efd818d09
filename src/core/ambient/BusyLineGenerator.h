#pragma once
// One line of the busy feed in a style's form, its values drawn from the feed's generator. Stateless:
// the same generator state and tick always give the same line. Only aitrain, dmesg and traceroute read
// `tick` (0 at boot, one more per line); random writes the hacker form.
#include "core/ambient/BusyRNG.h"
#include "core/ambient/BusyStyle.h"

#include <QString>

namespace BusyLineGenerator {

// The two invented names the feed shows: the host of the clone's "From" line and the top-level word of
// the exfiltration relays.
inline constexpr const char* codeHost = "github.com";
inline constexpr const char* relayTopLevel = "void";

QString line(BusyStyle style, BusyRNG& rng, qint64 tick);

} // namespace BusyLineGenerator
