#pragma once
// The two rules of Idle-Zero. A window is attended while it is the key window of the active program, is
// visible and the screen is not locked; with the mode on, effects and widgets run only then.
namespace IdleZero {

// Glow, scanlines and widget animation pause.
bool isIdle(bool enabled, bool windowKey, bool appActive, bool visible, bool locked);

// Widgets may run: never in a window nobody can see; with the mode on, only while attended.
bool widgetsActive(bool enabled, bool windowKey, bool appActive, bool visible, bool locked);

} // namespace IdleZero
