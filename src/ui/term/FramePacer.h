#pragma once
// When the next frame may be drawn: at the display rate normally, at once when the output answers
// input sent since the last frame (a typed key's echo), at the flood frame interval while output
// floods in, and not at all while the program holds synchronized output (mode 2026), up to a time-out. Pure logic on a
// millisecond clock that the caller passes in, so it is testable.
#include <cstddef>
#include <cstdint>

class FramePacer {
public:
    static constexpr int64_t kDisplayIntervalMs = 16;
    static constexpr int64_t kSyncTimeoutMs = 150;
    static constexpr int64_t kFloodWindowMs = 100;
    static constexpr double kFloodBytesPerSecond = 1024.0 * 1024.0;

    // Seconds between frames while output floods; 0 means no cap (the display rate).
    void setFloodInterval(double seconds);
    double floodInterval() const { return m_floodInterval; } // as set, so callers can compare it

    // Output arrived (bytes parsed since the last call).
    void noteOutput(size_t bytes, int64_t nowMs);
    bool flooding(int64_t nowMs) const;
    // Input went to the child (typed, pasted, a mouse report).
    void noteInput(int64_t nowMs)
    {
        if (nowMs >= m_lastFrameMs)
            m_inputSinceFrame = true;
    }

    // Milliseconds to wait before the next frame (0: draw now). `syncHeld` says whether the
    // terminal currently holds synchronized output.
    int64_t delayForFrame(int64_t nowMs, bool syncHeld);
    // Whether the next frame answers input sent since the last one (and no flood is on): its echo is
    // worth drawing before anything else the event loop has queued.
    bool answersInput(int64_t nowMs) const { return !flooding(nowMs) && m_inputSinceFrame; }

    void frameDrawn(int64_t nowMs);

private:
    double m_floodInterval = 0;
    int64_t m_floodIntervalMs = 0;
    int64_t m_lastFrameMs = -1'000'000;
    int64_t m_windowStartMs = 0;
    size_t m_windowBytes = 0;
    int64_t m_lastOutputMs = -1'000'000;
    bool m_flooding = false;
    bool m_inputSinceFrame = false; // input went out after the last frame was drawn
    int64_t m_syncSinceMs = -1;     // when synchronized output was first seen held; -1 when not held
};
