#pragma once
// A kind prints as its id in failure messages, not as the bytes of its string.
#include "core/widgetkit/WidgetKind.h"

#include <ostream>

inline void PrintTo(const WidgetKind& kind, std::ostream* os)
{
    *os << kind.rawValue().toStdString();
}
