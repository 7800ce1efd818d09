#pragma once
// The one table of keyboard chords, shared by the tab strip, the windows, the menus and the help book.
// Every chord that xterm turns into bytes belongs to the program in the terminal, so the other platform's
// Command chords become Ctrl+Shift+letter chords (a bare Ctrl+letter sends the same byte), its digit
// chords take the function key in the digit's place (Ctrl+F1 … Ctrl+F9 for the tabs, Ctrl+Shift+F1 …
// for the drawer's slots, with Alt for Option), and the chords on symbols move to Ctrl+Shift+letter or
// Ctrl+Shift+PgUp/PgDown. Next and previous tab use the Linux terminals' Ctrl+PgDown and Ctrl+PgUp.
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>

namespace ShortcutTable {

struct Entry {
    QString command; // the menu item's title
    QKeySequence chord;
};

// Command names of the tab chords.
inline const QString newTab = QStringLiteral("New Tab");
inline const QString newWindow = QStringLiteral("New Window");
inline const QString closeTab = QStringLiteral("Close Tab");
inline const QString nextTab = QStringLiteral("Show Next Tab");
inline const QString previousTab = QStringLiteral("Show Previous Tab");
// "Select Tab 1" to "Select Tab 8" and "Select Last Tab" are the tab-switch menu titles.

// The other menu commands that have a chord.
inline const QString mainWindow = QStringLiteral("Main Window");
inline const QString help = QStringLiteral("QuorTerm Help");
inline const QString settings = QStringLiteral("Settings…");
inline const QString quit = QStringLiteral("Quit QuorTerm");
inline const QString toggleWidgetDrawer = QStringLiteral("Toggle Widget Drawer");
inline const QString switchFocusedWidget = QStringLiteral("Switch Widget in Focused Slot…");
inline const QString focusedWidgetSettings = QStringLiteral("Widget Settings for Focused Slot…");
inline const QString commandPalette = QStringLiteral("Command Palette…");
inline const QString hackPanic = QStringLiteral("Hack Mode Panic");
inline const QString toggleDrawer = QStringLiteral("Toggle Drawer");
inline const QString focusTerminal = QStringLiteral("Focus Terminal");
inline const QString focusNextPane = QStringLiteral("Focus Next Pane");
inline const QString focusPreviousPane = QStringLiteral("Focus Previous Pane");
inline const QString previousPrompt = QStringLiteral("Jump to Previous Prompt");
inline const QString nextPrompt = QStringLiteral("Jump to Next Prompt");
inline const QString copyLastOutput = QStringLiteral("Copy Last Command Output");
inline const QString restartShell = QStringLiteral("Restart Shell");
inline const QString sessionLogging = QStringLiteral("Session Logging");
inline const QString clearTerminal = QStringLiteral("Clear Terminal");
inline const QString biggerText = QStringLiteral("Bigger Text");
inline const QString smallerText = QStringLiteral("Smaller Text");
inline const QString toggleGlow = QStringLiteral("Toggle Neon Glow");
// The terminal's own copy and paste chords: not menu commands, but shown in the menus and the help.
inline const QKeySequence copyChord{QStringLiteral("Ctrl+Shift+C")};
inline const QKeySequence pasteChord{QStringLiteral("Ctrl+Shift+V")};
// "Focus Slot 1" … "Focus Slot 5" and "Switch Slot 1…" … "Switch Slot 5…".
QString focusSlot(int number);
QString switchSlot(int number);

const QList<Entry>& entries();

// The command's chord; empty when the command has none.
QKeySequence chord(const QString& command);
// The chord and how the toolkit's shortcut matching sees it: a chord on a symbol typed with Shift
// (Ctrl+Shift++ on a US keyboard is Ctrl+Shift+= pressed) reaches the shortcuts as the symbol with the
// Shift taken up by it (Ctrl++). The chord itself first; empty when the command has none. command()
// also knows the unshifted key with Shift (Ctrl+Shift+=).
QList<QKeySequence> chords(const QString& command);
// The chord as the help book and the menus show it ("Ctrl+Shift+↑"); empty when the command has none.
QString text(const QString& command);
// The command a pressed chord runs (keypad state ignored); none for a chord the table does not hold.
std::optional<QString> command(QKeyCombination pressed);

} // namespace ShortcutTable
