#pragma once
// The settings and checks of the system monitor kinds.
#include "core/widgetkit/WidgetRules.h"

namespace SystemWidgetRules {
WidgetKindRules stats();
WidgetKindRules netmap();
} // namespace SystemWidgetRules
