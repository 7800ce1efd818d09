#pragma once
// Who this copy of the program is and where its own files live. A development copy (any application id but
// the release one) keeps its folder and keyring service apart, so trying a build never touches the
// installed program's themes, prompt state or secrets.
//
//   $XDG_DATA_HOME/QuorTerm[-Dev]/          supportFolder
//       state/                              prompt state files (net-links, prompt-style, ...)
//       Themes/                             user themes
//           Overrides/                      edited built-in themes
//   ~/Documents/QuorTerm[-Dev]/Logs         default session-log folder
//
// Nothing here creates a folder: each writer creates the one it writes into.
#include <QString>
#include <optional>

namespace AppIdentity {

inline const QString releaseBundleID = QStringLiteral("studio.zelvane.QuorTerm");
inline const QString releaseFolderName = QStringLiteral("QuorTerm");
inline const QString developmentFolderName = QStringLiteral("QuorTerm-Dev");
inline const QString stateFolderName = QStringLiteral("state");
inline const QString themesFolderName = QStringLiteral("Themes");
inline const QString overridesFolderName = QStringLiteral("Overrides");

// Runs first at start-up, before anything reads a path or a secret. None or the release id change
// nothing; any other id makes this a development copy (folder "QuorTerm-Dev", keyring service
// "studio.zelvane.QuorTerm.dev"). There is no way back to the release names within a process.
void configure(const std::optional<QString>& bundleID);

bool isDevelopmentCopy();
QString supportFolderName();
// The keyring service this copy keeps its secrets under.
QString keychainService();

// Computed on every call from the per-user data folder ($XDG_DATA_HOME, else ~/.local/share).
QString supportFolder();
QString stateFolder();
QString themesFolder();
QString themeOverridesFolder();
// The Documents folder, then `supportFolderName()`, then "Logs".
QString defaultLogFolder();

// Back to the start-up state (release names and keyring service), for tests that configure.
void resetForTesting();

} // namespace AppIdentity
