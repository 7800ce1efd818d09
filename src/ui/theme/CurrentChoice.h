#pragma once
// The current theme and prompt-style choice as the settings hold them. Views read these rather than a
// store of their own, and watch Defaults::changed for the keys below to redraw.
#include "core/theme/CyberTheme.h"

#include <QString>
#include <optional>

class Defaults;
class ThemeCatalog;

namespace CurrentChoice {

// The settings every theme view reads: ShellSetup::ud().
Defaults& defaults();

// The stored text of a key; none when absent or of another type.
std::optional<QString> text(const QString& key);
// "theme", or "neon-tokyo" when it holds no text.
QString themeID();
// The catalog's theme for themeID() (the first built-in for an id no theme has).
CyberTheme theme(const ThemeCatalog& catalog);
// The canonical tag of the stored prompt-style choice.
QString promptStyle(const ThemeCatalog& catalog);

// Whether a change of the key can change what the views show: "theme" or "promptStyle".
bool concerns(const QString& key);

} // namespace CurrentChoice
