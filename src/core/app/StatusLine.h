#pragma once
// The status bar's texts: the shell state, the theme, and the status line (ssh host, the running
// command with its whole seconds or the last exit status, the toast). Views map each item's tone to
// the theme's colour.
#include "core/shell/CommandRecord.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

struct CyberTheme;

namespace StatusLine {

// The running command is cut to this many characters, without an ellipsis.
inline constexpr qsizetype commandLimit = 28;

enum class Tone { text, primary, secondary, ok, alert };

struct Item {
    QString text;
    Tone tone = Tone::text;
    bool operator==(const Item&) const = default;
};

// "● ZSH ONLINE" (the program the tab runs, in capitals) in ok, or "● SHELL EXITED" in alert.
Item shellState(bool alive, const QString& program);
// "● " and the theme's name in upper case.
QString themeLabel(const QString& name);
// "⇄ SSH " and the host; none without a host.
std::optional<Item> ssh(const std::optional<QString>& host);

// Whole seconds from `started` to `now`; 0 when the clock has gone back past the start.
qint64 elapsedSeconds(const QDateTime& started, const QDateTime& now);
// Whether the command slot counts seconds: a running record that has begun its output.
bool counting(const std::optional<CommandRecord>& running);
// The command slot: the counting command ("▶ ", its first 28 characters, the seconds and "s"), else
// the last finished record's exit ("✓ exit 0" in ok, "✗ exit N" in alert), else none.
std::optional<Item> commandSlot(const std::optional<CommandRecord>& running, const std::optional<CommandRecord>& last,
                                const QDateTime& now);
// The toast in primary; none for no toast or an empty one.
std::optional<Item> toast(const std::optional<QString>& text);

// A toast that reports a failure is drawn in the alert colour.
bool isFailure(const QString& toast);
Tone toastTone(const QString& toast);

// Milliseconds from `now` to the next whole second counted from the timeline epoch, 1…1000; every
// counting view wakes on the same boundaries.
int msToNextSecond(const QDateTime& now);

// The text-size group's label: the whole-number part of the size and "pt".
QString fontSizeText(double points);
QString shuffleTitle(bool on);
QString hackModeTitle(bool on);

// Contrast (WCAG 2) a button's label needs on the bar's panel.
inline constexpr double minButtonContrast = 4.5;
// The colour of the buttons in the second accent (Add Pane, Theme, Shell). Some themes' second accent is
// their first one darkened (Green Rain's #008F11 beside #00FF41): on the panel it reads as that button
// disabled. Such an accent is lifted toward the text colour until it stands out enough; others stay.
std::uint32_t secondaryButtonColor(const CyberTheme& theme);

} // namespace StatusLine
