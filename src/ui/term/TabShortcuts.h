#pragma once
// The tab chords of ShortcutTable put to work: what each tab command does, and window shortcuts that
// run them. Menus that show these commands call run() with the same names instead of their own code.
#include <QString>

class QWidget;
class TabCenter;

namespace TabShortcuts {

// Runs a tab command of ShortcutTable ("New Tab", "Show Next Tab", "Select Tab 3", ...); false for a
// command that is not a tab command.
bool run(TabCenter& tabs, const QString& command);

// Gives `window` one window-wide action per tab chord; a second call on the same window does nothing.
void install(QWidget& window, TabCenter& tabs);

} // namespace TabShortcuts
