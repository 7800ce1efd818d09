#pragma once
// The automatic title of a tab: the shell's own title when it says something, else the folder, else
// the shell's name; short, without a leading "user@host:" and never a bare shell name. Pure.
#include <QString>
#include <optional>

namespace TabTitle {

inline constexpr qsizetype maxLength = 28; // characters

// `shell` is the login shell's path; a longer result keeps maxLength - 1 characters and gains "…".
QString make(const QString& terminalTitle, const std::optional<QString>& cwd, const QString& home,
             const QString& shell);

// Whether a title says more than the shell's name or punctuation.
bool isMeaningful(const QString& title, const QString& shellName);

// The last component of a folder; home reads as "<shell> ~".
QString folder(const QString& path, const QString& home, const QString& shellName);

} // namespace TabTitle
