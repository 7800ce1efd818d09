#pragma once
// Cleans the window title that a program in the terminal sets by escape sequence: no control characters
// or direction overrides reach the tab, the title bar or the window system, and a runaway title is cut.
#include <QString>

namespace TitlePolicy {

inline constexpr qsizetype maxLength = 200; // characters

// Drops C0, DEL and C1 controls and the bidi controls (OutsideText::isBidiControl), trims spaces and
// tabs, and cuts a title longer than `maxLength` to its first `maxLength` characters followed by "…".
QString sanitize(const QString& title);

} // namespace TitlePolicy
