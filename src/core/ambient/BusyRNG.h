#pragma once
// The seeded source of every random choice of the busy feed and the incoming-call panel: a 64-bit
// linear congruential generator (Knuth's MMIX multiplier, increment 1), so a seed replays the same
// screen. Full period; the low two bits just count up, which the callers' picks expect.
#include <cstdint>

struct BusyRNG {
    std::uint64_t s = 1;

    constexpr BusyRNG() = default;
    // Seeds 0 and 1 both start at 1: the state is never 0.
    constexpr explicit BusyRNG(std::uint64_t seed) : s(seed <= 1 ? 1 : seed) {}

    // One step; the new state.
    constexpr std::uint64_t next()
    {
        s = s * 6364136223846793005ull + 1;
        return s;
    }

    // One step; the top 53 bits of the new state as a fraction in [0, 1).
    constexpr double unit() { return double(next() >> 11) * 0x1.0p-53; }
};
