#pragma once
// Every widget subsystem's kinds joined into the one table the drawer model is built with.
#include "core/widgetkit/WidgetRules.h"

WidgetRules allWidgetRules();
