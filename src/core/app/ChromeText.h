#pragma once
// The texts of the title bar and the footer, from the program's version and a session's state.
#include <QString>
#include <QStringList>
#include <optional>

namespace ChromeText {

inline const QString appName = QStringLiteral("QUORTERM");
inline const QString separator = QStringLiteral("\u00B7");
// The footer's fixed text at its right end.
inline const QString footerMotto = QStringLiteral("// JACKED IN");

// "— zsh — " and the directory, naming the program the tab runs (its shell, or its command).
QString titleSubtitle(const QString& displayCwd, const QString& program);
// The main pane's header: "MAIN // " and the program the tab runs, in capitals ("MAIN // ZSH").
QString paneTitle(const QString& program);
// The header of any other window's pane says what that window is: its name (-T, or the user's tab name),
// else its command ("sleep 600"), else the program it runs ("zsh": the folder stands beside it already);
// at most paneLabelMax graphemes.
inline constexpr qsizetype paneLabelMax = 48;
QString otherPaneTitle(const std::optional<QString>& customName, const QStringList& command, const QString& program);
// "v" and the version; just "v" without one.
QString titleVersion(const QString& version);

// "QuorTerm " and the version, or "QuorTerm —" without one.
QString footerVersion(const QString& version);

struct Connection {
    QString text;
    bool alive = true; // drawn in ok, else in alert
    bool operator==(const Connection&) const = default;
};
// "SSH: host" or "Local zsh" (the program the tab runs) while the shell is alive, else "Disconnected".
Connection footerConnection(bool shellAlive, const std::optional<QString>& sshHost, const QString& program);
// "host:" before the directory when the session is on ssh (also once the shell is gone).
QString footerDirectory(const std::optional<QString>& sshHost, const QString& displayCwd);
// "· " and the toast; none for no toast or an empty one.
std::optional<QString> footerToast(const std::optional<QString>& toast);

} // namespace ChromeText
