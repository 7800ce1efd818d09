#pragma once
// The settings and checks of the ambient and fun kinds, the busy slots' titles and panic mode's looks.
#include "core/widgetkit/WidgetRules.h"

namespace AmbientWidgetRules {
QList<WidgetKindRules> rows();
}
