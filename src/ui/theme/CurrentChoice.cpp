#include "ui/theme/CurrentChoice.h"

#include "core/shell/PromptSelection.h"
#include "core/term/ShellSetup.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"

Defaults& CurrentChoice::defaults()
{
    return ShellSetup::ud();
}

std::optional<QString> CurrentChoice::text(const QString& key)
{
    const QVariant value = defaults().object(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString CurrentChoice::themeID()
{
    return text(ShellSetup::themeKey).value_or(ShellSetup::defaultThemeID);
}

CyberTheme CurrentChoice::theme(const ThemeCatalog& catalog)
{
    return catalog.theme(themeID());
}

QString CurrentChoice::promptStyle(const ThemeCatalog& catalog)
{
    return ShellSetup::promptStyle(catalog);
}

bool CurrentChoice::concerns(const QString& key)
{
    return key == ShellSetup::themeKey || key == PromptSelection::key();
}
