#pragma once
// Which characters may stand as a theme's prompt character. The character ends up inside the zsh prompt,
// where "$", "`", "\" and "%" would be expanded, and white space or controls would break the line.
#include <QSet>
#include <QString>

namespace PromptCharPolicy {

inline constexpr qsizetype maxLength = 3; // characters kept by `sanitize`

// The dollar sign, the backtick, the backslash and the percent sign.
const QSet<char16_t>& forbidden();

// No character is forbidden, white space or a control. The empty text is safe; length is judged elsewhere.
bool isSafe(const QString& text);

// The safe characters of the text, at most three; the fallback when none is left.
QString sanitize(const QString& text, const QString& fallback);

} // namespace PromptCharPolicy
