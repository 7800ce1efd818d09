#pragma once
// The drawer as it was before panic mode, so leaving panic mode puts it back exactly.
#include "core/drawer/WidgetSlot.h"

#include <QList>

struct PanicSnapshot {
    // "slots" in the stored JSON; the name is a Qt keyword macro in C++.
    QList<WidgetSlot> slotList;
    bool isOpen = true;
    bool shuffle = false;

    bool operator==(const PanicSnapshot&) const = default;
};
