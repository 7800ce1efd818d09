/*
 * Advances a bar by random steps, then holds it between two limits set by elapsed time. Elapsed
 * time also counts during stalls, so the hi limit can still push a stalled bar: with hi at 300,
 * 150 s guarantee one half.
 */
#include "core/ambient/SlowProgress.h"

#include <algorithm>
#include <cmath>

namespace {

SlowProgress::Time later(SlowProgress::Time now, double seconds)
{
    return now + std::chrono::duration_cast<SlowProgress::Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

bool SlowProgress::advance(double dt, Time now, BusyRNG& rng)
{
    if (!(dt > 0))
        return false;
    elapsed += dt;
    if (now >= stallUntil) {
        // A stall lasts 0.5 to 4 s but at most lo / 15, which is 2 s for a lo of 30.
        if (rng.unit() < 0.04)
            stallUntil = later(now, std::min(lo / 15, 0.5 + 3.5 * rng.unit()));
        else
            value += (0.2 + 1.6 * rng.unit()) * dt / duration;
    }
    // The bounds hold whatever the draws: never done before lo, always done by hi.
    value = std::max(std::min(value, elapsed / lo), elapsed / hi);
    if (value < 1)
        return false;
    value = 0;
    elapsed = 0;
    stallUntil = distantPast;
    duration = plannedDuration(speed, lo, hi, rng);
    return true;
}

double SlowProgress::baseDuration(double speed, double lo, double hi)
{
    const double k = std::isfinite(speed) ? std::clamp(speed, 0.25, 4.0) : 1.0;
    // With 60 to 300 s, speed 2 gives 300 - 240 * 0.75 = 120.
    return hi - (hi - lo) * std::log(4 * k) / std::log(16.0);
}

double SlowProgress::plannedDuration(double speed, double lo, double hi, BusyRNG& rng)
{
    const double base = baseDuration(speed, lo, hi);
    return std::clamp(base + (hi - lo) * (rng.unit() - 0.5) / 3, lo, hi);
}
