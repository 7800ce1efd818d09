#pragma once
// The settings and checks of the system monitor kinds.
#include "core/drawer/WidgetRules.h"

namespace SystemWidgetRules {
QList<WidgetKindRules> rows();
}
