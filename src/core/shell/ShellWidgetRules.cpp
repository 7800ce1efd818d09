#include "core/shell/ShellWidgetRules.h"

QList<WidgetKindRules> ShellWidgetRules::rows()
{
    return {
        {.kind = WidgetKind::ledger,
         .settings =
             {
                 WidgetSetting{.key = "hidetext",
                               .label = "Hide command text (show only exit status and time)",
                               .placeholder = "off",
                               .options = WidgetOptions::offOn},
             }},
    };
}
