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
// One object per program: the tab registry owns it, over the program's settings and its running shells,
// and hands it to whoever starts a shell or changes the prompt; a test makes its own with its own
// settings and stand-ins (`Probes`). Whatever looks a theme up (the prompt files, the "theme" prompt
// choice) is given the catalog to look in. Main thread only, except `token()`.
#include "core/term/ShellSessions.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Defaults;
class ThemeCatalog;

class ShellSetup {
public:
    static inline const QString integrationKey = QStringLiteral("shellIntegration"); // bool, on when absent
    static inline const QString themeKey = QStringLiteral("theme");
    static inline const QString defaultThemeID = QStringLiteral("neon-tokyo");
    static inline const QString zshFolderName = QStringLiteral("zsh");
    static inline const QString mainScriptName = QStringLiteral("quorterm-integration.zsh");
    static inline const QString nerdFontFamily = QStringLiteral("MesloLGS NF");
    static inline const QString termProgramEntry = QStringLiteral("TERM_PROGRAM=QuorTerm");
    static inline const QString promptStyleFileName = QStringLiteral("prompt-style");
    static inline const QString promptThemeFileName = QStringLiteral("prompt-theme");
    static inline const QString themeListFileName = QStringLiteral("themes.txt");
    static constexpr qsizetype integrationEntryCount = 13;

    // What the system would answer; each empty one has the real answer. Tests set their own.
    struct Probes {
        // The folder copied into the integration folder; none: found beside the program (zshSource()).
        std::optional<QString> zshSource;
        std::function<bool()> nerdFont;                         // the font database's "MesloLGS NF"
        std::function<QString()> hostName;                      // DisplayHostName::current()
        std::function<bool(qint32 pid, int signal)> sendSignal; // kill(2); returns whether it was sent
    };

    // `sessions` (none: no shell is running) must outlive the object.
    explicit ShellSetup(Defaults& defaults, ShellSessions* sessions = nullptr, Probes stand_ins = {});
    ShellSetup(const ShellSetup&) = delete;
    ShellSetup& operator=(const ShellSetup&) = delete;

    // ---- settings and services ---------------------------------------------------------------------

    // The settings store.
    Defaults& ud() const { return m_defaults; }
    ShellSessions* sessions() const { return m_sessions; }
    // Public so a test can swap one between two steps.
    Probes probes;

    // "shellIntegration" when it holds a boolean, else true. Read at every shell start.
    bool integrationEnabled() const;

    // The per-launch control token: 32 upper-case hex digits of a fresh random UUID, made on first use
    // and kept only in memory. Shells get it as QUORTERM_TOKEN; a control report without it is refused,
    // so only shells this process started (and not a remote shell reached through them) can drive the
    // program. One per process, like the process id it stands beside.
    static const QString& token();

    // ---- environment -------------------------------------------------------------------------------

    // The 13 integration entries, in their fixed order ending with "COLORTERM=truecolor", or an empty
    // list when the integration is off, its resources are missing, or the folders cannot be made
    // (logged). Creates the folders, refreshes the integration folder, and writes the prompt state files.
    QStringList environment(const ThemeCatalog& catalog, const QString& themeID);

    // What a shell runs with: `base` (the terminal component's default list), "TERM_PROGRAM=QuorTerm", the
    // inherited entries scrubbed, every entry the integration list sets again removed, then `integration`.
    static QStringList mergeEnvironment(const QStringList& base, const QStringList& integration);
    // mergeEnvironment(base, environment(catalog, themeID)).
    QStringList launchEnvironment(const ThemeCatalog& catalog, const QStringList& base, const QString& themeID);

    static const QSet<QString>& scrubEnvKeys(); // {"ZDOTDIR"}
    // Drops entries named in scrubEnvKeys() or starting with "QUORTERM_"; entries without "=" stay.
    static void scrubInherited(QStringList& entries);

    // ---- integration folder ------------------------------------------------------------------------

    // The support folder's "zsh": what ZDOTDIR names.
    static QString integrationFolder();
    static QString stateFolder();

    // The folder copied into the integration folder: the probe's, else share/quorterm/zsh beside the
    // executable (installed, or a build tree that stages it), else resources/zsh of the source tree.
    // None when none of them exists.
    std::optional<QString> zshSource() const;

    // True once the integration folder was copied by this object.
    bool shimCopied() const { return m_shimCopied; }

    // A leading "~" expanded, "." and ".." resolved, a trailing "/" dropped.
    static QString standardizedPath(const QString& path);

    // Whether a folder is one of the program's integration folders (ours or an earlier install's): it
    // holds a readable main script, or its path names one of the known places, in any letter case.
    static bool isShimZdotdir(const QString& path);

    // The user's own zsh folder: QUORTERM_ORIG_ZDOTDIR, else ZDOTDIR, the first that is set, not empty
    // and not an integration folder; else the home folder. From the program's own environment, on
    // every read.
    static QString origZdotdir();

    // ---- prompt choice -----------------------------------------------------------------------------

    // The user's zsh files (".zshrc", ".zshenv", ".zprofile" in origZdotdir()) load a prompt framework.
    static bool userHasPromptFramework();
    // "Powerlevel10k", "Starship", "Oh My Posh" or "zsh default". Both read the files on every call.
    static QString userPromptName();

    // The canonical tag of a stored choice; "theme" follows the current theme's style when the user has
    // a prompt framework. Never fails.
    static QString canonicalPromptStyle(const Defaults& defaults, const ThemeCatalog& catalog,
                                        const std::optional<QString>& choice);
    QString canonicalPromptStyle(const ThemeCatalog& catalog, const std::optional<QString>& choice) const;

    // The resolved stored choice ("promptStyle") of a settings store, and of this object's.
    static QString promptStyle(const Defaults& defaults, const ThemeCatalog& catalog);
    QString promptStyle(const ThemeCatalog& catalog) const;
    // Stores the canonical tag, writes "prompt-style", and brings a changed choice to the running shells.
    void setPromptStyle(const ThemeCatalog& catalog, const QString& choice);

    // Whether the program's own prompt is drawn for a resolved choice (or "theme").
    bool wouldUseNative(const QString& style) const;

    // ---- prompt state files ------------------------------------------------------------------------
    // Written whole and atomically as UTF-8 into stateFolder(), created on demand; failures keep the old
    // file.

    void writePromptStyle(const ThemeCatalog& catalog) const;
    void writeHazard() const;
    // "prompt-theme" for the theme asked for (the first built-in's colours for an unknown id), then
    // "prompt-style" and "prompt-hazard".
    void writePromptTheme(const ThemeCatalog& catalog, const QString& themeID) const;
    static void writeThemeList(const ThemeCatalog& catalog);

    // Whether a theme id can stand in the space-separated "prompt-theme" and the tab-separated
    // "themes.txt": not empty, no white space, no control character.
    static bool isFileSafeID(const QString& id);
    // A theme name for "themes.txt": every tab, line break or other control character becomes a blank.
    static QString fileSafeName(const QString& name);

    // ---- prompt reload -----------------------------------------------------------------------------

    // Restarts one shell for a prompt change, or defers it while a command is running.
    static void restartShellForPromptChange(bool native, ShellSessions::Session& session);
    // SIGUSR1 for shells that can reload in place, a restart for the others.
    void applyPromptChange(const ThemeCatalog& catalog, const QString& from, const QString& to);
    // SIGUSR1 to every ready shell; the toast, if any, when at least one was signalled.
    bool signalPromptReloadIfReady(const std::optional<QString>& toast);
    // After "hazardAuto" or "hazardHostPatterns" changed.
    void hazardChanged(const ThemeCatalog& catalog);

private:
    bool nerdFontInstalled() const;
    QString hostName() const;
    std::optional<QString> prepareFolders(const QString& source);
    QString promptStyleEntry(const ThemeCatalog& catalog, const QString& themeID) const;
    QString promptThemeLine(const ThemeCatalog& catalog, const QString& themeID) const;
    bool sendSignal(qint32 pid, int signal) const;
    QList<ShellSessions::Session*> registered() const;
    void toastFocused(const QString& text, double seconds) const;

    Defaults& m_defaults;
    ShellSessions* m_sessions;
    bool m_shimCopied = false;
};
