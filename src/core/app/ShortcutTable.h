#pragma once
// The one table of keyboard chords, shared by the tab strip, the windows and the menus. The other
// platform's Command chords become Ctrl+Shift chords here, so that every bare Ctrl+letter stays the
// shell's (Ctrl+C, Ctrl+D, Ctrl+Z, Ctrl+R, ...). Next and previous tab use the Linux terminals'
// Ctrl+PgDown and Ctrl+PgUp: the Shift of their original chords would make them collide with other
// Command chords once Command is Ctrl+Shift. Control chords (Ctrl+1 to Ctrl+9) stay Control chords.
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

const QList<Entry>& entries();

// The command's chord; empty when the command has none.
QKeySequence chord(const QString& command);
// The command a pressed chord runs (keypad state ignored); none for a chord the table does not hold.
std::optional<QString> command(QKeyCombination pressed);

} // namespace ShortcutTable
