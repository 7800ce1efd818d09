#pragma once
// "Quit QuorTerm" from the windows that have no menu bar of their own (settings, help, theme editor):
// the same chord as the File menu's item, so it ends the program from any window.
#include <functional>

class QWidget;

namespace QuitShortcut {

// Gives `window` the quit chord, running `quit`; a window that has it already keeps the one it has.
void attach(QWidget* window, const std::function<void()>& quit);

} // namespace QuitShortcut
