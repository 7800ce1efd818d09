/*
 * Copies the monitor's paused flag at construction, then follows it through a listener and signals
 * real changes only. Guarded pointers on both sides let either object be destroyed first.
 */
#include "core/drawer/ScreenLockState.h"

#include "core/drawer/ScreenLockMonitor.h"

ScreenLockState::ScreenLockState(ScreenLockMonitor& monitor, QObject* parent)
    : QObject(parent), m_locked(monitor.isPaused()), m_monitor(&monitor)
{
    const QPointer<ScreenLockState> self(this);
    m_listener = monitor.addListener([self](bool paused) {
        if (self)
            self->setLocked(paused);
    });
}

ScreenLockState::~ScreenLockState()
{
    if (m_monitor)
        m_monitor->removeListener(m_listener);
}

void ScreenLockState::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit lockedChanged(locked);
}
