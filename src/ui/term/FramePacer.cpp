#include "ui/term/FramePacer.h"

#include <algorithm>
#include <cmath>

void FramePacer::setFloodInterval(double seconds)
{
    // NaN, negatives and absurd values mean "no cap" rather than a frozen screen.
    if (!(seconds > 0) || seconds > 10)
        seconds = 0;
    m_floodInterval = seconds;
    m_floodIntervalMs = int64_t(std::llround(seconds * 1000.0));
}

void FramePacer::noteOutput(size_t bytes, int64_t nowMs)
{
    if (nowMs - m_lastOutputMs > kFloodWindowMs) { // a pause ends any flood
        m_flooding = false;
        m_windowStartMs = nowMs;
        m_windowBytes = 0;
    }
    m_lastOutputMs = nowMs;
    m_windowBytes += bytes;
    const int64_t elapsed = nowMs - m_windowStartMs;
    if (elapsed >= kFloodWindowMs) {
        m_flooding = double(m_windowBytes) * 1000.0 / double(elapsed) > kFloodBytesPerSecond;
        m_windowStartMs = nowMs;
        m_windowBytes = 0;
    } else if (double(m_windowBytes) > kFloodBytesPerSecond * kFloodWindowMs / 1000.0) {
        m_flooding = true; // more than a window's worth already: no need to wait for the window's end
    }
}

bool FramePacer::flooding(int64_t nowMs) const
{
    return m_flooding && nowMs - m_lastOutputMs <= kFloodWindowMs;
}

int64_t FramePacer::delayForFrame(int64_t nowMs, bool syncHeld)
{
    int64_t wait = 0;
    if (syncHeld) {
        if (m_syncSinceMs < 0)
            m_syncSinceMs = nowMs;
        const int64_t held = nowMs - m_syncSinceMs;
        if (held < kSyncTimeoutMs)
            wait = kSyncTimeoutMs - held;
    } else {
        m_syncSinceMs = -1;
    }
    int64_t interval = kDisplayIntervalMs;
    if (flooding(nowMs)) {
        if (m_floodIntervalMs > 0)
            interval = std::max(interval, m_floodIntervalMs);
    } else if (answersInput(nowMs)) {
        interval = 0; // someone is typing: their echo must not wait for the display-rate slot
    }
    return std::max(wait, m_lastFrameMs + interval - nowMs);
}

void FramePacer::frameDrawn(int64_t nowMs)
{
    m_lastFrameMs = nowMs;
    m_inputSinceFrame = false;
    // A frame drawn at the time-out starts a new hold period if the program still holds.
    if (m_syncSinceMs >= 0)
        m_syncSinceMs = nowMs;
}
