/*
 * Runs a small state machine on its owner's tick: while tracing, the bar moves and is mirrored
 * into the progress; in any other state a random roll may resume the trace. Ending a trace
 * prepares the next bar and caller at once, so resuming only has to change the state.
 */
#include "core/ambient/IncomingCall.h"

#include "core/theme/CyberTheme.h"

#include <algorithm>
#include <chrono>
#include <cmath>

IncomingCall::IncomingCall(Time now, QRandomGenerator* random) : rng(random->generate64()), barAt(now), m_random(random)
{
    caller = drawCaller();
}

QString IncomingCall::drawCaller()
{
    return callers[m_random->bounded(std::uint32_t(callers.size()))];
}

void IncomingCall::makeBar(Time now)
{
    const double u = rng.unit();
    SlowProgress fresh;
    fresh.duration = std::clamp(180 + (u - 0.5) * 240 / 3, 60.0, 300.0);
    bar = fresh;
    barAt = now;
}

void IncomingCall::reset(const QString& newState, Time now)
{
    state = newState;
    progress = 0;
    makeBar(now);
    caller = drawCaller();
}

void IncomingCall::tick(Time now)
{
    blink = !blink;
    const double dt = std::chrono::duration<double>(now - barAt).count();
    // Updated in every state, so time spent in an ended state is not charged to the bar when
    // tracing resumes.
    barAt = now;
    if (state == tracing) {
        const bool ended = bar.advance(std::min(dt, maxStep), now, rng);
        progress = bar.value;
        if (ended)
            reset(blocked, now);
        return;
    }
    if (m_random->generateDouble() < returnChance)
        state = tracing;
}

QString IncomingCall::percent() const
{
    // The finite check and clamp come before the int conversion, which is undefined for NaN or
    // out-of-range values.
    const double whole = std::isfinite(progress) ? std::floor(std::clamp(progress, 0.0, 1.0) * 100) : 0;
    return QString::number(int(whole)) + u'%';
}

std::uint32_t IncomingCall::stateColor(const CyberTheme& theme, const QString& state)
{
    return state == tracing ? theme.secondary : theme.ok;
}
