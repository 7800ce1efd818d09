#pragma once
// A progress bar that looks like real work: it fills at a jittered rate, stalls now and then, never
// completes before `lo` seconds of advanced time and always by `hi`, then wraps to zero and plans its
// next fill from `speed`. A plain value; its owner passes the generator in for every draw.
#include "core/ambient/BusyRNG.h"

#include <chrono>

struct SlowProgress {
    using Clock = std::chrono::system_clock;
    using Time = Clock::time_point;
    static constexpr Time distantPast = Time::min();

    double value = 0;      // 0 to 1, below 1 after every advance
    double duration = 180; // seconds the current fill is planned to take
    double elapsed = 0;    // seconds advanced since the current fill began
    double speed = 1;      // only read when a new duration is planned
    double lo = 60;        // 0 < lo <= hi
    double hi = 300;
    Time stallUntil = distantPast;

    // Moves the bar by `dt` seconds; true exactly when this call completed the fill (the bar has then
    // wrapped to 0 with a new duration). A dt that is not above 0 changes nothing.
    bool advance(double dt, Time now, BusyRNG& rng);

    // The fill time for `speed` between lo and hi: hi at 0.25× or slower, the middle at 1×, lo at 4× or
    // faster (logarithmic between), jittered by up to a sixth of the span with one draw. A speed that is
    // infinite or not a number counts as 1.
    static double plannedDuration(double speed, double lo, double hi, BusyRNG& rng);
    // The centre of plannedDuration's jitter.
    static double baseDuration(double speed, double lo, double hi);
};
