#pragma once
// The settings and checks of the network and remote monitor kinds.
#include "core/drawer/WidgetRules.h"

namespace NetworkWidgetRules {
QList<WidgetKindRules> rows();
}
