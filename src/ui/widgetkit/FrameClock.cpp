/*
 * Calls waiting receivers back on numbered beats, one single-shot timer per period. A wait goes
 * through enqueue(), which picks the beat number, and arm(), which sets the timer for the earliest
 * one; beat() then fires the due waiters and arms again. Beat times are computed from one running
 * clock, so a late wake-up does not shift later beats.
 */
#include "ui/widgetkit/FrameClock.h"

#include <algorithm>
#include <climits>
#include <utility>

FrameClock::FrameClock(QObject* parent) : QObject(parent)
{
    m_since.start();
}

FrameClock::~FrameClock() = default;

void FrameClock::wait(int periodMs, QObject* receiver, std::function<void()> fire)
{
    enqueue(periodMs, 0, receiver, std::move(fire));
}

void FrameClock::waitAbout(int periodMs, int delayMs, QObject* receiver, std::function<void()> fire)
{
    // With a period of 50 and a delay of 200 asked for at 120 ms, the earliest time is 120 + 200 -
    // 12 = 308, which rounds up to beat 7 at 350.
    enqueue(periodMs, m_since.elapsed() + delayMs - periodMs / 4, receiver, std::move(fire));
}

void FrameClock::enqueue(int periodMs, qint64 earliestMs, QObject* receiver, std::function<void()> fire)
{
    if (!receiver || periodMs <= 0)
        return;
    // Searches all periods, so a receiver has one wait in the whole clock.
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
        slot->timer.setSingleShot(true);
        slot->timer.setTimerType(Qt::PreciseTimer);
        connect(&slot->timer, &QTimer::timeout, this, [this, periodMs] { beat(periodMs); });
    }
    const qint64 now = m_since.elapsed();
    // For a period of 50: at 120 ms beat 3 (150) is 30 away and is taken; at 130 ms it is only 20
    // away, less than half a period, so beat 4 is.
    qint64 next = now / periodMs + 1;
    if ((next * periodMs - now) * 2 < periodMs)
        ++next;
    // While its waiters are called, a beat's own number is still to come for those that wait again.
    if (periodMs == m_firing)
        next = std::max(next, slot->armed + 1);
    next = std::max(next, (earliestMs + periodMs - 1) / periodMs);
    slot->waiters.push_back({receiver, std::move(fire), next});
    // During firing, beat() arms this period itself once all its waiters have been called.
    if (periodMs != m_firing)
        arm(periodMs, *slot);
}

void FrameClock::arm(int periodMs, Beat& beat)
{
    qint64 first = LLONG_MAX;
    for (const Waiter& waiter : beat.waiters)
        if (waiter.receiver)
            first = std::min(first, waiter.due);
    if (first == LLONG_MAX) {
        beat.timer.stop();
        return;
    }
    if (beat.timer.isActive() && beat.armed == first)
        return;
    beat.armed = first;
    // A beat already past gives a negative wait, which becomes 0 and fires on the next turn.
    beat.timer.start(int(std::max<qint64>(0, first * periodMs - m_since.elapsed())));
}

void FrameClock::cancel(QObject* receiver)
{
    if (remove(receiver))
        for (auto& [period, beat] : m_beats)
            if (period != m_firing)
                arm(period, *beat);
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

void FrameClock::hold(int limitMs)
{
    // A beat that was put off to an earlier limit tests this again when it wakes and waits on.
    m_heldUntil = m_since.elapsed() + std::max(0, limitMs);
}

void FrameClock::resume()
{
    if (m_heldUntil < 0)
        return;
    m_heldUntil = -1;
    // On the next turn of the event loop: the echo's flush goes out before any frame is painted.
    for (auto& [period, beat] : m_beats)
        if (std::exchange(beat->held, false))
            beat->timer.start(0);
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
    const qint64 now = m_since.elapsed();
    // The armed number stays as it is, so a beat due at 150 and held until 160 still finds its
    // waiters, and the next remains at 200.
    if (now < m_heldUntil) {
        beat.held = true;
        beat.timer.start(int(m_heldUntil - now)); // the hold's limit, when nothing resumes it earlier
        return;
    }
    beat.held = false;
    // The due waiters are moved out first, because fire() may call wait() or cancel() and change
    // the list during the loop.
    std::vector<Waiter> due;
    std::vector<Waiter> later;
    for (Waiter& waiter : beat.waiters) {
        if (!waiter.receiver)
            continue;
        if (waiter.due <= beat.armed)
            due.push_back(std::move(waiter));
        else
            later.push_back(std::move(waiter));
    }
    beat.waiters = std::move(later);
    // The waiters usually wait again from here, for a later beat of the same period.
    const int outer = m_firing;
    m_firing = periodMs;
    for (const Waiter& waiter : due)
        if (waiter.receiver)
            waiter.fire();
    m_firing = outer;
    arm(periodMs, beat);
}
