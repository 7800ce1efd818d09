#pragma once
// The theme operations that need a file dialog or a confirmation, each with its dialog, its question
// and its failure alert, so the theme menu, the theme editor and the settings offer them alike. No
// state; main thread only. Failures end in an alert (the error's description as its informative
// text) and are never passed to the caller, except from performDelete().
#include "core/theme/AccountName.h"
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeLibrary.h"

#include <QString>
#include <functional>
#include <optional>

class LinkOpener;
class ThemeDialogs;
class ThemeStore;

namespace ThemeActions {

// What the actions work with: the library (the application's one in the program), the dialogs that
// ask the user, the desktop that shows the folder, and the author of new themes.
struct Env {
    ThemeLibrary& library;
    ThemeDialogs& dialogs;
    LinkOpener& opener;
    QString author = AccountName::fullName();
};

inline const QString themeFilter = QStringLiteral("QuorTerm theme (*.quortheme)");
inline const QString jsonFilter = QStringLiteral("JSON (*.json)");

// Asks for a theme file and copies it into the library; apply gets the copy's id, which is new when
// the file's id was taken.
void importTheme(const Env& env, const std::function<void(const QString& id)>& apply);
// Asks where to and writes the complete theme there.
void exportTheme(const Env& env, const CyberTheme& theme);
// Shows the Themes folder in the file manager, creating it first.
void openFolder(const Env& env);
// A copy of the theme named "<name> Custom" and authored by the user; its id, or none after an alert.
std::optional<QString> newFromCurrent(const Env& env, const CyberTheme& theme);
// Asks, then deletes a user theme; true when it is gone. Built-in themes answer false at once.
bool confirmDelete(const Env& env, const CyberTheme& theme, ThemeStore& themes);
// Deletes without asking. The first built-in becomes current when the deleted theme was, and the
// store's revision rises either way; a failure changes neither.
ThemeDone performDelete(ThemeLibrary& library, const CyberTheme& theme, ThemeStore& themes);
// Asks, then drops the override of one built-in; nothing when it has none.
void confirmRestore(const Env& env, const QString& id);
// Asks, then drops every override; nothing when there are none.
void confirmRestoreAll(const Env& env);

} // namespace ThemeActions
