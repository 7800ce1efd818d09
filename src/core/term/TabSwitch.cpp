/*
 * Maps a digit shortcut to a tab and supplies the matching menu texts; the title at list position
 * n belongs to digit n + 1.
 */
#include "core/term/TabSwitch.h"

namespace TabSwitch {

std::optional<int> index(int digit, int tabCount)
{
    if (tabCount < 2 || digit < 1 || digit > 9)
        return std::nullopt;
    // Tested before the range check below, so 9 with three tabs gives 2 rather than nothing.
    if (digit == 9)
        return tabCount - 1;
    if (digit > tabCount)
        return std::nullopt;
    return digit - 1;
}

const QStringList& menuTitles()
{
    static const QStringList titles = [] {
        QStringList out;
        for (int digit = 1; digit <= 8; ++digit)
            out << QStringLiteral("Select Tab %1").arg(digit);
        out << QStringLiteral("Select Last Tab");
        return out;
    }();
    return titles;
}

} // namespace TabSwitch
