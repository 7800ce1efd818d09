#pragma once
// A window out of sight keeps no pixels: a hidden tab window would otherwise hold a window-sized
// backing store (some 4 MiB at 1320x820) for as long as the tab lives. Shown again, the window is
// painted whole before its first frame reaches the screen.
class QWidget;

namespace HiddenWindowStore {

// Watches the top-level `window` for as long as it lives.
void install(QWidget* window);

// Whether `window`'s backing store holds pixels now.
bool holdsPixels(const QWidget* window);

} // namespace HiddenWindowStore
