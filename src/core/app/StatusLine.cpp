/*
 * Builds the short texts of the status bar and picks a tone for those that carry one. The
 * functions keep no state: the caller passes in the records and the current time, and an empty
 * optional means the slot has nothing to show. The elapsed seconds and the delay to the next
 * wake-up are both worked out from such a passed time.
 */
#include "core/app/StatusLine.h"

#include "core/base/Graphemes.h"
#include "core/base/TimelineEpoch.h"
#include "core/theme/CyberTheme.h"

#include <cmath>

namespace StatusLine {

Item shellState(bool alive, const QString& program)
{
    if (alive)
        return {QStringLiteral("\u25CF ") + program.toUpper() + QStringLiteral(" ONLINE"), Tone::ok};
    return {QStringLiteral("\u25CF SHELL EXITED"), Tone::alert};
}

QString themeLabel(const QString& name)
{
    return QStringLiteral("\u25CF ") + name.toUpper();
}

std::optional<Item> ssh(const std::optional<QString>& host)
{
    if (!host || host->isEmpty())
        return std::nullopt;
    return Item{QStringLiteral("\u21C4 SSH ") + *host, Tone::secondary};
}

qint64 elapsedSeconds(const QDateTime& started, const QDateTime& now)
{
    const qint64 ms = started.msecsTo(now);
    // The division drops the fraction: 1999 ms shows as 1 second.
    return ms > 0 ? ms / 1000 : 0;
}

bool counting(const std::optional<CommandRecord>& running)
{
    // An invalid start date would give a difference of 0, leaving the count stuck at 0s.
    return running && running->started && running->started->isValid();
}

std::optional<Item> commandSlot(const std::optional<CommandRecord>& running, const std::optional<CommandRecord>& last,
                                const QDateTime& now)
{
    // A running command that has no valid start yet falls through, so the previous exit status
    // stays up until the count begins.
    if (counting(running)) {
        const QString command = Graphemes::prefix(running->command, commandLimit);
        return Item{QStringLiteral("\u25B6 ") + command + u' ' +
                        QString::number(elapsedSeconds(*running->started, now)) + u's',
                    Tone::text};
    }
    if (last && last->exit) {
        if (*last->exit == 0)
            return Item{QStringLiteral("\u2713 exit 0"), Tone::ok};
        return Item{QStringLiteral("\u2717 exit ") + QString::number(*last->exit), Tone::alert};
    }
    return std::nullopt;
}

std::optional<Item> toast(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return Item{*text, Tone::primary};
}

bool isFailure(const QString& toast)
{
    return toast.startsWith(u'\u2717');
}

Tone toastTone(const QString& toast)
{
    return isFailure(toast) ? Tone::alert : Tone::primary;
}

int msToNextSecond(const QDateTime& now)
{
    const qint64 since = timelineEpoch().msecsTo(now);
    // The remainder of a negative number is negative in C++, so a time before the epoch needs the
    // second step: -300 becomes 700, and the wait is 300 ms instead of 1300.
    const qint64 into = ((since % 1000) + 1000) % 1000;
    // Exactly on a boundary this gives 1000, not 0, so a timer set from it does not fire again at
    // once.
    return int(1000 - into);
}

QString fontSizeText(double points)
{
    // Converting NaN or infinity to an integer is undefined, so those show as 0pt; 13.9 shows as
    // 13pt.
    const double whole = std::isfinite(points) ? std::trunc(points) : 0.0;
    return QString::number(qint64(whole)) + QStringLiteral("pt");
}

QString shuffleTitle(bool on)
{
    return on ? QStringLiteral("Shuffle: On") : QStringLiteral("Shuffle: Off");
}

QString hackModeTitle(bool on)
{
    return on ? QStringLiteral("Hack Mode: ON") : QStringLiteral("Hack Mode");
}

std::uint32_t secondaryButtonColor(const CyberTheme& theme)
{
    constexpr int steps = 20;
    // Each step moves 5 percent further toward the text colour, and the first one that reaches the
    // contrast wins. Step 0 is the untouched accent, which is how a theme with enough contrast
    // keeps its own colour.
    for (int i = 0; i <= steps; ++i) {
        const std::uint32_t lifted = CyberTheme::mix(theme.secondary, theme.fg, double(i) / steps);
        if (CyberTheme::contrast(lifted, theme.panel) >= minButtonContrast)
            return lifted;
    }
    // Reached only when even the last step, the full mix, stays below the needed contrast.
    return CyberTheme::readable({theme.fg}, theme.panel, minButtonContrast);
}

} // namespace StatusLine
