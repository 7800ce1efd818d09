#pragma once
// How a top-level window comes up the next time it is mapped, as the window manager reads it (the initial
// state in WM_HINTS). Qt marks a window it minimises to come up as an icon, and clears the mark only when it
// restores the window itself: a window the user brought back through the window manager keeps it, and once
// the program hides it and shows it again (a tab group trading its windows) the manager maps it straight back
// to an icon, leaving nothing on screen. Does nothing on other window systems.
class QWindow;

namespace X11MapState {

// The next map of `window` shows it as a normal window; whether it is minimised now does not change.
// Main thread only.
void comeUpNormal(QWindow* window);

} // namespace X11MapState
