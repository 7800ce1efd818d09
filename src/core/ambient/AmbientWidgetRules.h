#pragma once
// The settings and checks of the ambient and fun kinds, the busy slots' titles and panic mode's looks.
#include "core/widgetkit/WidgetRules.h"

namespace AmbientWidgetRules {
WidgetKindRules clocks();
WidgetKindRules matrix();
WidgetKindRules radar();
WidgetKindRules globe();
WidgetKindRules busy();
WidgetKindRules glitch();
WidgetKindRules glitchpet();
WidgetKindRules cipherdrop();
} // namespace AmbientWidgetRules
