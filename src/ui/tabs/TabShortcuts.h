#pragma once
// The tab chords of ShortcutTable put to work: what each tab command does, and window shortcuts that
// run them. Menus that show these commands call run() with the same names instead of their own code.
#include <QString>

class QAction;
class QWidget;
class TabCenter;

namespace TabShortcuts {

// Runs a tab command of ShortcutTable ("New Tab", "Show Next Tab", "Select Tab 3", ...); false for a
// command that is not a tab command.
bool run(TabCenter& tabs, const QString& command);
// Whether the table's command is one of the tab commands run() knows.
bool isTabCommand(const QString& command);

// Gives `window` one window-wide action per tab chord; a second call on the same window does nothing.
void install(QWidget& window, TabCenter& tabs);

// The action install() gave `window` for a tab command; none before install() or for another command.
// A menu shows this very action, so that one shortcut owns the chord (two would be ambiguous).
QAction* action(const QWidget& window, const QString& command);

} // namespace TabShortcuts
