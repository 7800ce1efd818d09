/*
 * GoogleTest picks up these PrintTo overloads when an expectation fails, so an absent string reads
 * none, settings read {key: value, key: value} and a drag reads collapse or width(300).
 */
#pragma once
// Readable failure messages for the drawer's value types.
#include "core/drawer/DrawerWidth.h"
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetKind.h"
#include "support/WidgetKindPrinter.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>

inline void PrintTo(const std::optional<QString>& text, std::ostream* os)
{
    if (text)
        PrintTo(*text, os);
    else
        *os << "none";
}

inline void PrintTo(const WidgetConfig& config, std::ostream* os)
{
    *os << '{';
    for (auto it = config.cbegin(); it != config.cend(); ++it) {
        // The separator goes before each entry but the first, so empty settings print as {}.
        if (it != config.cbegin())
            *os << ", ";
        PrintTo(it.key(), os);
        *os << ": ";
        PrintTo(it.value(), os);
    }
    *os << '}';
}

inline void PrintTo(const DrawerWidth::Drag& drag, std::ostream* os)
{
    if (drag.kind == DrawerWidth::Drag::Kind::collapse)
        *os << "collapse";
    else
        *os << "width(" << drag.value << ')';
}
