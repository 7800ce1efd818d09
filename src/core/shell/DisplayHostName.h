#pragma once
// One short, printable, shell-safe name for this machine, for the prompt ($QUORTERM_HOSTNAME), the system
// statistics widget and the hazard-host patterns. The sources in order: hostnamed's pretty name, its static
// host name (first label), the kernel's host name (first label), else "localhost".
#include <QString>
#include <optional>

namespace DisplayHostName {

inline constexpr qsizetype maxLength = 40; // characters
// Characters a shell would act on inside a double-quoted prompt string.
inline const QString forbidden = QStringLiteral("$`\\");

// Drops forbidden characters and whole characters holding a control, format or line/paragraph separator
// scalar (a tab joins its neighbours, a ZWJ emoji vanishes); collapses whitespace runs to one space and
// drops leading ones; keeps 40 characters, then trims trailing spaces. None for none or an empty result.
std::optional<QString> sanitize(const std::optional<QString>& name);

// The text before the first ".": "mac.local" gives "mac", ".local" the empty text.
QString shortName(const QString& name);

// The first usable of the three names (the last one shortened first), else "localhost".
QString resolve(const std::optional<QString>& computerName, const std::optional<QString>& localHostName,
                const std::optional<QString>& bsdHostName);

// The machine's names read now: hostnamed's pretty and static names (the static one shortened, as the
// kernel's name is, so a machine shows one name whether or not hostnamed answers) and LocalCwd::hostName().
QString current();

// `current()` at first use, kept for the life of the process.
QString cached();

} // namespace DisplayHostName
