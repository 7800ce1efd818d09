#include "core/shell/ShellWidgetRules.h"

WidgetKindRules ShellWidgetRules::ledger()
{
    return {.settings = {
                WidgetSetting{.key = "hidetext",
                              .label = "Hide command text (show only exit status and time)",
                              .placeholder = "off",
                              .options = WidgetOptions::offOn},
            }};
}
