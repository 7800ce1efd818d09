/*
 * Defines the destructor out of line; it releases nothing itself.
 */
#include "platform/ScreenLockSignals.h"

ScreenLockSignals::~ScreenLockSignals() = default;
