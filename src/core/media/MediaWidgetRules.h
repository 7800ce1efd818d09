#pragma once
// The settings and checks of the media kinds.
#include "core/drawer/WidgetRules.h"

namespace MediaWidgetRules {
QList<WidgetKindRules> rows();
}
