#include "ui/widgetkit/FrameClock.h"

#include <algorithm>

FrameClock::FrameClock(QObject* parent) : QObject(parent) {}

FrameClock::~FrameClock() = default;

void FrameClock::wait(int periodMs, QObject* receiver, std::function<void()> fire)
{
    if (!receiver || periodMs <= 0)
        return;
    remove(receiver);
    // Periods nobody waits on any more go, except the one being called (its timer is the sender).
    for (auto it = m_beats.begin(); it != m_beats.end();) {
        if (it->first != periodMs && it->first != m_firing && it->second->waiters.empty())
            it = m_beats.erase(it);
        else
            ++it;
    }
    std::unique_ptr<Beat>& slot = m_beats[periodMs];
    if (!slot) {
        slot = std::make_unique<Beat>();
        slot->timer.setInterval(periodMs);
        connect(&slot->timer, &QTimer::timeout, this, [this, periodMs] { beat(periodMs); });
    }
    Beat& beat = *slot;
    bool skip = false;
    if (!beat.timer.isActive())
        beat.timer.start();
    else
        skip = beat.timer.remainingTime() * 2 < periodMs;
    beat.waiters.push_back({receiver, std::move(fire), skip});
}

void FrameClock::cancel(QObject* receiver)
{
    if (remove(receiver))
        for (auto& [period, beat] : m_beats)
            if (beat->waiters.empty() && period != m_firing)
                beat->timer.stop();
}

bool FrameClock::remove(QObject* receiver)
{
    bool removed = false;
    for (auto& [period, beat] : m_beats) {
        auto& waiters = beat->waiters;
        const auto end = std::remove_if(waiters.begin(), waiters.end(),
                                        [receiver](const Waiter& w) { return !w.receiver || w.receiver == receiver; });
        removed = removed || end != waiters.end();
        waiters.erase(end, waiters.end());
    }
    return removed;
}

int FrameClock::timersRunning() const
{
    return int(std::count_if(m_beats.cbegin(), m_beats.cend(),
                             [](const auto& entry) { return entry.second->timer.isActive(); }));
}

void FrameClock::beat(int periodMs)
{
    const auto found = m_beats.find(periodMs);
    if (found == m_beats.end())
        return;
    Beat& beat = *found->second;
    std::vector<Waiter> due;
    std::vector<Waiter> later;
    for (Waiter& waiter : beat.waiters) {
        if (!waiter.receiver)
            continue;
        if (waiter.skip) {
            waiter.skip = false;
            later.push_back(std::move(waiter));
        } else {
            due.push_back(std::move(waiter));
        }
    }
    beat.waiters = std::move(later);
    // The waiters usually wait again from here, for the next beat of the same timer.
    const int outer = m_firing;
    m_firing = periodMs;
    for (const Waiter& waiter : due)
        if (waiter.receiver)
            waiter.fire();
    m_firing = outer;
    if (beat.waiters.empty())
        beat.timer.stop();
}
