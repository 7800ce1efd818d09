/*
 * Derives both rules from one attended() test, so with the mode on exactly one of them holds; with
 * it off, visibility alone decides for widgets.
 */
#include "core/shell/IdleZero.h"

namespace IdleZero {

namespace {
bool attended(bool windowKey, bool appActive, bool visible, bool locked)
{
    return windowKey && appActive && visible && !locked;
}
} // namespace

bool isIdle(bool enabled, bool windowKey, bool appActive, bool visible, bool locked)
{
    return enabled && !attended(windowKey, appActive, visible, locked);
}

bool widgetsActive(bool enabled, bool windowKey, bool appActive, bool visible, bool locked)
{
    return visible && (!enabled || attended(windowKey, appActive, visible, locked));
}

} // namespace IdleZero
