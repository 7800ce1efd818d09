/*
 * Keeps a set of active causes, one paused flag and one timer in step. Source signals go through
 * set, which pauses at once on a cause and arms the timer when the last one clears. The timer
 * calls resume, which checks the causes and the session again before it ends the pause or waits
 * another round. Each Reason's numeric value is its bit, so m_reasons needs one bit per
 * enumerator.
 */
#include "core/drawer/ScreenLockMonitor.h"

#include "platform/ScreenLockSignals.h"

#include <chrono>

ScreenLockMonitor::ScreenLockMonitor(ScreenLockSignals* source, TaskTimer::Factory timers, QObject* parent)
    : QObject(parent)
{
    if (!timers)
        timers = TaskTimer::qtFactory();
    m_resumeWork = timers([this] { resume(); });
    if (!source) {
        // Without a source there is no session to ask, so the causes alone decide when a pause
        // ends.
        sessionLockedNow = [] { return false; };
        return;
    }
    // The source is not owned and may go first; a vanished source counts as unlocked, so it cannot
    // hold the pause.
    const QPointer<ScreenLockSignals> asked(source);
    sessionLockedNow = [asked] { return asked && asked->sessionLocked(); };
    connect(source, &ScreenLockSignals::screenLocked, this, [this](bool on) { set(Reason::screenLocked, on); });
    connect(source, &ScreenLockSignals::screensAsleep, this, [this](bool on) { set(Reason::screensAsleep, on); });
    connect(source, &ScreenLockSignals::systemAsleep, this, [this](bool on) { set(Reason::systemAsleep, on); });
    connect(source, &ScreenLockSignals::sessionInactive, this, [this](bool on) { set(Reason::sessionInactive, on); });
}

ScreenLockMonitor::~ScreenLockMonitor() = default;

void ScreenLockMonitor::set(Reason reason, bool active)
{
    const auto bit = static_cast<std::size_t>(reason);
    if (active) {
        m_reasons.set(bit);
        // Cancels a pending resume: if the lock clears at 0 s and the displays sleep at 1 s,
        // nothing resumes at 2 s, and a full new delay follows the last clear.
        m_resumeWork->stop();
        if (m_isPaused)
            return;
        m_isPaused = true;
        notify(true);
        return;
    }
    m_reasons.reset(bit);
    // A repeated clear leaves a running timer alone, so it does not push the resume back.
    if (!m_isPaused || m_reasons.any() || m_resumeWork->isActive())
        return;
    m_resumeWork->start(std::chrono::milliseconds(qint64(resumeDelay * 1000)), false);
}

void ScreenLockMonitor::resume()
{
    if (!m_isPaused || m_reasons.any())
        return;
    // The session may report the lock a little after the last event cleared, or a desktop may never
    // send the event that ends it: keep asking until the lock is gone rather than stay paused for good.
    if (sessionLockedNow && sessionLockedNow()) {
        m_resumeWork->start(std::chrono::milliseconds(qint64(resumeDelay * 1000)), false);
        return;
    }
    // The flag changes before listeners are told, so one that reads isPaused() sees the new state.
    m_isPaused = false;
    notify(false);
}

QList<ScreenLockMonitor::Reason> ScreenLockMonitor::reasons() const
{
    QList<Reason> active;
    for (std::size_t bit = 0; bit < m_reasons.size(); ++bit)
        if (m_reasons.test(bit))
            active.append(static_cast<Reason>(bit));
    return active;
}

bool ScreenLockMonitor::resumePending() const
{
    return m_resumeWork->isActive();
}

QUuid ScreenLockMonitor::addListener(Listener listener)
{
    const QUuid key = QUuid::createUuid();
    m_listeners.insert(key, listener);
    return key;
}

void ScreenLockMonitor::removeListener(const QUuid& key)
{
    m_listeners.remove(key);
}

// The listeners come out of a hash, so their calling order is unspecified.
void ScreenLockMonitor::notify(bool paused)
{
    // A listener that adds or removes listeners does not change who hears of this change.
    const QList<Listener> listeners = m_listeners.values();
    for (const Listener& listener : listeners)
        if (listener)
            listener(paused);
}
