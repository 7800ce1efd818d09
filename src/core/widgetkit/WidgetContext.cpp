/*
 * Builds the context in two stages: the host's values first, then the slot's. An index outside the
 * drawer returns after the first stage, keeping the defaults for everything about the slot.
 */
#include "core/widgetkit/WidgetContext.h"

#include "core/drawer/DrawerModel.h"

WidgetContext WidgetContext::forSlot(DrawerModel& drawer, int index, bool widgetsActive, double panelScale,
                                     const WidgetServices& services)
{
    WidgetContext context;
    context.services = services;
    context.widgetsActive = widgetsActive;
    context.widgetPanelScale = panelScale;
    if (!drawer.contains(index))
        return context;
    const WidgetSlot& slot = drawer.slotList()[index];
    // A copy: later changes to the slot do not reach this context.
    context.widgetConfig = slot.config;
    context.widgetSetConfig = drawer.configWriter(slot.id, slot.kind);
    context.widgetSlotIndex = index;
    context.widgetSlotID = slot.id;
    return context;
}
