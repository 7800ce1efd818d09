#pragma once
// When a window shows its tab strip: with more than one tab, or always when the user asked for it.
#include <QString>

namespace TabStripVisibility {

inline const QString alwaysKey = QStringLiteral("alwaysShowTabBar"); // default false

inline bool visible(int tabCount, bool always)
{
    return tabCount > 1 || always;
}

} // namespace TabStripVisibility
