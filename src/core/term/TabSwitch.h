#pragma once
// The digit shortcuts of the tabs: Select Tab 1 to 8 by position, 9 for the last tab. Pure.
#include <QString>
#include <QStringList>
#include <optional>

namespace TabSwitch {

// The zero-based tab a digit selects; none with fewer than two tabs or a digit outside 1 to 9.
std::optional<int> index(int digit, int tabCount);

// "Select Tab 1" to "Select Tab 8", then "Select Last Tab".
const QStringList& menuTitles();

} // namespace TabSwitch
