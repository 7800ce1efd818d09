#pragma once
// What the terminal pane decides without a view: when a waiting pane launches its shell, which shell
// and directory it uses, the exit banner, which directory reports it believes, and the text context it
// hands to the assistant. Pure; safe on any thread.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace TerminalPaneRules {

inline constexpr int retryMs = 50;      // between checks of a waiting pane (the first is at once)
inline constexpr int retryLimit = 40;   // a check counted above this launches whatever the view's state
inline constexpr int waitLogEvery = 10; // wait checks that write a log line
inline constexpr double minWidth = 100; // points; the view must be wider
inline constexpr int killGraceMs = 600; // a hung-up shell still there after this gets SIGKILL
inline constexpr int relaunchMs = 50;   // from a restarted shell's exit to the new launch
inline constexpr qsizetype contextSelectionLength = 6000; // characters of a selection handed on
inline constexpr qsizetype contextLines = 60;             // last non-blank lines otherwise

inline const QString termName = QStringLiteral("xterm-256color");
// The status line's word when a paste finds the clipboard held by a program that does not answer.
inline const QString pasteUnansweredToast = QStringLiteral("\u2717 Nothing pasted: the clipboard's owner is silent");
inline constexpr double pasteUnansweredToastSeconds = 4;
// ...and when the copy is larger than a paste takes whole.
inline const QString pasteTooLargeToast = QStringLiteral("\u2717 Nothing pasted: the copy is larger than 16 MiB");
// Why a paste of another program's copy made nothing; the status line says which, for as long.
enum class PasteMiss { silent, tooLarge, ownerGone, refused, notText, empty, unreadable };
QString pasteMissToast(PasteMiss why);
inline const QString fallbackShell = QStringLiteral("/bin/zsh");

// A view shown in a window and wider than minWidth launches; so does the check after retryLimit.
bool shouldLaunch(bool inWindow, double width, int tries);

// A width as the log writes it: "400.0", "100.5".
QString pointText(double width);

// "QuorTerm term wait tries=N window=B w=W" on every waitLogEvery-th check; none otherwise.
std::optional<QString> waitLogLine(int tries, bool inWindow, double width);
QString startLogLine(double width);

// CR LF, "[Process exited (N)]" in bright red ("?" without a code), " Press Return to restart", CR LF.
QByteArray exitBanner(std::optional<int> code);

// $SHELL when it is set and not empty, else /bin/zsh.
QString shellPath(const std::optional<QString>& shellVariable);
// The file name of what a pane runs: the command's program, else the login shell (shellPath()).
QString programName(const QStringList& command, const std::optional<QString>& shellVariable);
// The environment of a command run for a caller: the caller's entries, with TERM and COLORTERM taken
// from `defaults` (the terminal's own) in their place.
QStringList callerEnvironment(const QStringList& defaults, const QStringList& caller);
// "-" and the shell's file name: how a login shell is named.
QString loginArgv0(const QString& shell);
// `cwd` when it names an existing directory, else `home`.
QString workingDirectory(const QString& cwd, const QString& home);

// With a non-empty selection its last contextSelectionLength characters; else the last contextLines
// lines of `buffer` that hold more than blanks, each trimmed of spaces and tabs, joined by line feeds.
QString textContext(const std::optional<QString>& selection, const QString& buffer);

} // namespace TerminalPaneRules
