/*
 * Reads the theme and prompt-style choice from the settings on each call and keeps nothing, so a
 * caller gets what is stored at that moment. A theme is found by its stored id in the catalog; the
 * prompt style is left to ShellSetup.
 */
#include "ui/theme/CurrentChoice.h"

#include "core/shell/PromptSelection.h"
#include "core/term/ShellSetup.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"

std::optional<QString> CurrentChoice::text(const Defaults& defaults, const QString& key)
{
    const QVariant value = defaults.object(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString CurrentChoice::themeID(const Defaults& defaults)
{
    // The default stands in only when text() finds no string; a stored empty string is passed on
    // as it is.
    return text(defaults, ShellSetup::themeKey).value_or(ShellSetup::defaultThemeID);
}

CyberTheme CurrentChoice::theme(const Defaults& defaults, const ThemeCatalog& catalog)
{
    return catalog.theme(themeID(defaults));
}

QString CurrentChoice::promptStyle(const Defaults& defaults, const ThemeCatalog& catalog)
{
    return ShellSetup::promptStyle(defaults, catalog);
}

bool CurrentChoice::concerns(const QString& key)
{
    return key == ShellSetup::themeKey || key == PromptSelection::key();
}
