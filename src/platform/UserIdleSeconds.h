#pragma once
// Seconds since the user last pressed a key or moved the mouse anywhere in the session. On X11 the
// XScreenSaver extension answers (libXss, opened on first use); elsewhere (Wayland, no display, a server
// without the extension, no libXss) there is no answer and callers count the user as active.
#include <optional>

namespace UserIdleSeconds {

// Absent without an answer, and for an answer that is negative or not finite. Main thread only.
std::optional<double> current();

} // namespace UserIdleSeconds
