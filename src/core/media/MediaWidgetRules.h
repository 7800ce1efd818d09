#pragma once
// The settings and checks of the media kinds.
#include "core/widgetkit/WidgetRules.h"

namespace MediaWidgetRules {
WidgetKindRules nowplaying();
WidgetKindRules beatgrid();
} // namespace MediaWidgetRules
