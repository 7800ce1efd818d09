#pragma once
// The settings window's own texts: the fixed notes of its sections, their status lines and the texts it
// works out from what is stored (the jack-in greeting, the hazard verdict, the edited built-in themes).
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeCatalog.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace SettingsText {

inline const QString logFilesNote =
    QStringLiteral("Files: <User>_<Host>_YYYY-MM-DD_HHMMSS.txt \u2014 plain text, ANSI stripped, everything the main "
                   "pane shows from Start Logging on. Local only.");
inline const QString useDefaultFolder = QStringLiteral("Use Default (~/Documents/QuorTerm/Logs)");
inline const QString noModifiedThemes = QStringLiteral("No built-in themes modified.");
inline const QString modifiedMark = QStringLiteral("  \u25CF modified");

inline const QString sshNote = QStringLiteral(
    "On by default. Off: Live SSH Stats / Log Tail open their own ssh connection with your keys or agent (they can't "
    "type a password). On: ssh you start in QuorTerm's local shell also opens a private control socket "
    "(~/.ssh/cm-quorterm-\u2026, ControlPersist 2 min), and widgets for that host run as extra channels over your "
    "logged-in connection \u2014 password and 2FA hosts work. Nothing is typed into your session. Applies to shells "
    "started after the change (Restart Shell). Skipped if you define your own ssh function/alias.");
inline const QString sshOn = QStringLiteral("\u25CF ON \u2014 reconnect ssh sessions to share them");
inline const QString sshOff = QStringLiteral("\u25CF OFF");

inline const QString grokNote = QStringLiteral(
    "Off (default): Grok Bot only sends what you type. On: each question also sends the terminal selection, or the "
    "last 60 lines of the visible screen, to xAI's servers. Your terminal screen may contain device configs, "
    "passwords, API keys or SSH keys \u2014 anything on screen goes to xAI. A red \u25CF SCREEN SHARED badge shows in "
    "the widget and a toast appears each time. Turning this on asks you to confirm first.");
inline const QString grokOn = QStringLiteral("\u25CF ON \u2014 screen is sent to xAI with every question");
inline const QString grokOff = QStringLiteral("\u25CF OFF \u2014 screen never leaves this computer");

inline const QString jackInOn = QStringLiteral("\u25CF ON");
inline const QString jackInOff = QStringLiteral("\u25CF OFF");

inline const QString tabsNote = QStringLiteral("Off: the tab bar appears when a window has two or more tabs.");

// The APPEARANCE note: the greeting names the stored handle when one survives cleaning, else the login name.
QString jackInExplanation(const std::optional<QString>& storedHandle, const std::optional<QString>& loginName);

// The PROMPT note for the patterns as typed (not yet stored) and this machine's two names.
QString hazardExplanation(const QString& fieldText, const QString& computerName, const QString& hostName);

// The current theme's name, marked when it is a built-in `catalog` has an edit of.
QString currentThemeLine(const CyberTheme& theme, const ThemeCatalog& catalog);
// The names of the edited built-ins in code-point order (capitals first), or the "none" line.
QString modifiedThemesLine(const QHash<QString, CyberTheme>& overrides);
QString modifiedThemesLine(QStringList names);

} // namespace SettingsText
