#pragma once
// A tab name typed in the shell ("tabname NAME") is outside text: it is cleaned to one short printable
// line before it reaches the tab strip.
#include <QString>
#include <optional>

namespace TabName {

inline constexpr qsizetype maxLength = 40; // characters

// Control characters become blanks, bidi controls (OutsideText::isBidiControl) go, white space runs collapse to one
// blank and the ends are trimmed; a name longer than maxLength keeps its first maxLength - 1 characters and gains "…".
// None when nothing printable is left.
std::optional<QString> clean(const std::optional<QString>& name);

// What a tab shows: the user's name when it has one, else the automatic title.
inline QString display(const std::optional<QString>& custom, const QString& automatic)
{
    return custom.value_or(automatic);
}

} // namespace TabName
