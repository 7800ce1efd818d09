#pragma once
// The PATH a shell starts with. A login zsh does not build one: with none inherited it falls back to its
// built-in "/bin:/usr/bin:/usr/ucb:/usr/local/bin", which Debian's /etc/zsh/zshenv leaves alone, so
// /usr/sbin and /usr/games would be missing. The desktop session built the program's own PATH for the
// user; without one, Debian's default from login.defs stands in, as login(1) would set it.
#include <QString>
#include <optional>

namespace ShellPath {

inline const QString loginDefsFile = QStringLiteral("/etc/login.defs");
// What Debian's login.defs ships, for a file that lacks the line.
inline const QString debianUserPath = QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games");
inline const QString debianRootPath = QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");

// ENV_SUPATH (root) or ENV_PATH of a login.defs text ("PATH=..." or the bare list); none when the line is
// missing or empty.
std::optional<QString> fromLoginDefs(const QString& text, bool root);

// `programPath` when it is set and not empty, else login.defs' line for root or for everyone else, else
// Debian's value.
QString value(const std::optional<QString>& programPath, bool root, const QString& loginDefs = loginDefsFile);

// The program's own PATH; none when it has none.
std::optional<QString> programPath();
// "PATH=" and value() of `path` for this process's effective user.
QString entry(const std::optional<QString>& path);

} // namespace ShellPath
