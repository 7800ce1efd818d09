#pragma once
// What every shell the program starts is given, and how prompt changes reach the shells.
//
// The user's login shell gets our zsh integration without any of the user's files being touched: ZDOTDIR
// points zsh at a copy of resources/zsh in the support folder, the user's own zsh folder travels in
// QUORTERM_ORIG_ZDOTDIR, and the integration reads small state files written here when it draws a prompt.
//
//   $XDG_DATA_HOME/QuorTerm[-Dev]/
//       zsh/            copy of share/quorterm/zsh, refreshed at the first shell start of every run
//       state/          prompt-style  prompt-hazard  prompt-theme  themes.txt  (and net-links, pulse-bars)
//
// Settings come from `ud()`; the tab registry registers itself with `setSessions`. Whatever looks a theme
// up (the prompt files, the "theme" prompt choice) is given the catalog to look in. Main thread only,
// except `token()`.
#include "core/term/ShellSessions.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Defaults;
class ThemeCatalog;

namespace ShellSetup {

inline const QString integrationKey = QStringLiteral("shellIntegration"); // bool, on when absent
inline const QString themeKey = QStringLiteral("theme");
inline const QString defaultThemeID = QStringLiteral("neon-tokyo");
inline const QString zshFolderName = QStringLiteral("zsh");
inline const QString mainScriptName = QStringLiteral("quorterm-integration.zsh");
inline const QString nerdFontFamily = QStringLiteral("MesloLGS NF");
inline const QString termProgramEntry = QStringLiteral("TERM_PROGRAM=QuorTerm");
inline const QString promptStyleFileName = QStringLiteral("prompt-style");
inline const QString promptThemeFileName = QStringLiteral("prompt-theme");
inline const QString themeListFileName = QStringLiteral("themes.txt");
inline constexpr qsizetype integrationEntryCount = 13;

// ---- settings and services -------------------------------------------------------------------------

// The settings store: Defaults::shared() unless another was set.
Defaults& ud();
void setDefaults(Defaults* defaults); // nullptr: back to Defaults::shared()

// The tab registry; none means no shell is running.
void setSessions(ShellSessions* sessions);
ShellSessions* sessions();

// "shellIntegration" when it holds a boolean, else true. Read at every shell start.
bool integrationEnabled();

// The per-launch control token: 32 upper-case hex digits of a fresh random UUID, made on first use and
// kept only in memory. Shells get it as QUORTERM_TOKEN; a control report without it is refused, so only
// shells this process started (and not a remote shell reached through them) can drive the program.
const QString& token();

// ---- environment -----------------------------------------------------------------------------------

// The 13 integration entries, in their fixed order ending with "COLORTERM=truecolor", or an empty list
// when the integration is off, its resources are missing, or the folders cannot be made (logged).
// Creates the folders, refreshes the integration folder, and writes the prompt state files.
QStringList environment(const ThemeCatalog& catalog, const QString& themeID);

// What a shell runs with: `base` (the terminal component's default list), "TERM_PROGRAM=QuorTerm", the
// inherited entries scrubbed, every entry the integration list sets again removed, then `integration`.
QStringList mergeEnvironment(const QStringList& base, const QStringList& integration);
// mergeEnvironment(base, environment(catalog, themeID)).
QStringList launchEnvironment(const ThemeCatalog& catalog, const QStringList& base, const QString& themeID);

const QSet<QString>& scrubEnvKeys(); // {"ZDOTDIR"}
// Drops entries named in scrubEnvKeys() or starting with "QUORTERM_"; entries without "=" stay.
void scrubInherited(QStringList& entries);

// ---- integration folder ----------------------------------------------------------------------------

// The support folder's "zsh": what ZDOTDIR names.
QString integrationFolder();
QString stateFolder();

// The folder copied into the integration folder: the one set for tests, else share/quorterm/zsh beside
// the executable (installed, or a build tree that stages it), else resources/zsh of the source tree.
// None when none of them exists.
std::optional<QString> zshSource();
void setZshSource(std::optional<QString> folder);

// True once the integration folder was copied during this run.
bool shimCopied();

// A leading "~" expanded, "." and ".." resolved, a trailing "/" dropped.
QString standardizedPath(const QString& path);

// Whether a folder is one of the program's integration folders (ours or an earlier install's): it holds
// a readable main script, or its path names one of the known places, in any letter case.
bool isShimZdotdir(const QString& path);

// The user's own zsh folder: QUORTERM_ORIG_ZDOTDIR, else ZDOTDIR, the first that is set, not empty and
// not an integration folder; else the home folder. From the program's own environment, on every read.
QString origZdotdir();

// Tests replace the font and host-name look-ups; an empty function restores the real one.
void setNerdFontProbe(std::function<bool()> probe);
void setHostNameSource(std::function<QString()> source);

// ---- prompt choice ---------------------------------------------------------------------------------

// The user's zsh files (".zshrc", ".zshenv", ".zprofile" in origZdotdir()) load a prompt framework.
bool userHasPromptFramework();
// "Powerlevel10k", "Starship", "Oh My Posh" or "zsh default". Both read the files on every call.
QString userPromptName();

// The canonical tag of a stored choice; "theme" follows the current theme's style when the user has a
// prompt framework. Never fails.
QString canonicalPromptStyle(const ThemeCatalog& catalog, const std::optional<QString>& choice);

// The resolved stored choice ("promptStyle").
QString promptStyle(const ThemeCatalog& catalog);
// Stores the canonical tag, writes "prompt-style", and brings a changed choice to the running shells.
void setPromptStyle(const ThemeCatalog& catalog, const QString& choice);

// Whether the program's own prompt is drawn for a resolved choice (or "theme").
bool wouldUseNative(const QString& style);

// ---- prompt state files ----------------------------------------------------------------------------
// Written whole and atomically as UTF-8 into stateFolder(), created on demand; failures keep the old file.

void writePromptStyle(const ThemeCatalog& catalog);
void writeHazard();
// "prompt-theme" for the theme asked for (the first built-in's colours for an unknown id), then
// "prompt-style" and "prompt-hazard".
void writePromptTheme(const ThemeCatalog& catalog, const QString& themeID);
void writeThemeList(const ThemeCatalog& catalog);

// Whether a theme id can stand in the space-separated "prompt-theme" and the tab-separated "themes.txt":
// not empty, no white space, no control character.
bool isFileSafeID(const QString& id);
// A theme name for "themes.txt": every tab, line break or other control character becomes a blank.
QString fileSafeName(const QString& name);

// ---- prompt reload ---------------------------------------------------------------------------------

// Restarts one shell for a prompt change, or defers it while a command is running.
void restartShellForPromptChange(bool native, ShellSessions::Session& session);
// SIGUSR1 for shells that can reload in place, a restart for the others.
void applyPromptChange(const ThemeCatalog& catalog, const QString& from, const QString& to);
// SIGUSR1 to every ready shell; the toast, if any, when at least one was signalled.
bool signalPromptReloadIfReady(const std::optional<QString>& toast);
// After "hazardAuto" or "hazardHostPatterns" changed.
void hazardChanged(const ThemeCatalog& catalog);

// Tests replace kill(2); it returns whether the signal was sent. An empty function restores kill(2).
void setSignalSender(std::function<bool(qint32 pid, int signal)> sender);

// Everything above back to the start-up state (token excepted).
void resetForTesting();

} // namespace ShellSetup
