/*
 * Forwards each call to the DrawerStore function of the same name and fills in allWidgetRules() as
 * its last argument, so a test passes only the JSON, the defaults or the slots. The rules are made
 * anew for each call from one cached list of rows.
 */
#pragma once
#include "core/drawer/DrawerStore.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"

// The store against the application's list of kinds.
namespace Store {
inline auto decodeSlots(QByteArrayView json)
{
    return DrawerStore::decodeSlots(json, allWidgetRules());
}
inline auto decodeSnapshot(QByteArrayView json)
{
    return DrawerStore::decodeSnapshot(json, allWidgetRules());
}
inline auto loadSlots(const Defaults& defaults)
{
    return DrawerStore::loadSlots(defaults, allWidgetRules());
}
inline auto loadPanic(const Defaults& defaults)
{
    return DrawerStore::loadPanic(defaults, allWidgetRules());
}
inline void storeSlots(Defaults& defaults, const QList<WidgetSlot>& slotList)
{
    DrawerStore::storeSlots(defaults, slotList, allWidgetRules());
}
} // namespace Store
