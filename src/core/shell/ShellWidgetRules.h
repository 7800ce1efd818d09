#pragma once
// The settings of the command ledger kind.
#include "core/drawer/WidgetRules.h"

namespace ShellWidgetRules {
QList<WidgetKindRules> rows();
}
