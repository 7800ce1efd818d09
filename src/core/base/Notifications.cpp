/*
 * Creates the shared object on first use, so the first caller's thread becomes its QObject thread.
 */
#include "core/base/Notifications.h"

Notifications& Notifications::shared()
{
    static Notifications* const instance = new Notifications; // outlives every receiver
    return *instance;
}
