#pragma once
// How many glyphs one frame draws from the font. A flood of random bytes, ideographs or combining marks
// shows a screenful never drawn before, each shaped and rasterised on the window's thread, some from
// fonts opened for them: drawing them all in one frame stops the window for hundreds of milliseconds.
// A frame draws at most a number of them, none begun past a time, and leaves the rest to the frames
// after it; the first one is always drawn, so every frame moves on.
#include <QElapsedTimer>
#include <QtGlobal>

class GlyphBudget {
public:
    static constexpr int kFrameGlyphs = 64;
    static constexpr qint64 kFrameNs = 8'000'000;

    // From now on at most `glyphs` glyphs, none begun `nanoseconds` after this call; a negative
    // number of glyphs lifts the bound.
    void limit(int glyphs, qint64 nanoseconds = kFrameNs)
    {
        m_left = glyphs;
        m_nanoseconds = nanoseconds;
        m_deferred = 0;
        m_taken = false;
        m_clock.start();
    }
    // Whether one more glyph may be drawn: it is counted, or counted in deferred().
    bool take()
    {
        if (m_left < 0)
            return true;
        if (m_left == 0 || (m_taken && m_clock.nsecsElapsed() > m_nanoseconds)) {
            ++m_deferred;
            return false;
        }
        --m_left;
        m_taken = true;
        return true;
    }
    // Glyphs refused since limit().
    int deferred() const { return m_deferred; }

private:
    int m_left = -1;
    qint64 m_nanoseconds = kFrameNs;
    int m_deferred = 0;
    bool m_taken = false;
    QElapsedTimer m_clock;
};
