#pragma once
// The settings of the command ledger kind.
#include "core/widgetkit/WidgetRules.h"

namespace ShellWidgetRules {
WidgetKindRules ledger();
}
