/*
 * Pins the generator to exact 64-bit draws from known seeds, so a change to its arithmetic fails
 * here. The seed becomes the state s as given, apart from 0, which turns into 1.
 */
#include "core/ambient/BusyRNG.h"

#include <gtest/gtest.h>

TEST(BusyRNG, SeedOneSequence)
{
    BusyRNG rng(1);
    EXPECT_EQ(rng.next(), 6364136223846793006ull);
    EXPECT_EQ(rng.next(), 13885033948157127959ull);
    EXPECT_EQ(rng.next(), 14678909342070756876ull);
    // The first draw, 6364136223846793006, divided by 2^64 is about 0.345.
    EXPECT_DOUBLE_EQ(BusyRNG(1).unit(), 0.3450005159944193);
}

TEST(BusyRNG, SeedZeroIsSeedOne)
{
    BusyRNG zero(0);
    BusyRNG one(1);
    EXPECT_EQ(zero.s, 1u);
    for (int step = 0; step < 5; ++step)
        EXPECT_EQ(zero.next(), one.next());
    EXPECT_EQ(BusyRNG().s, 1u);
    EXPECT_EQ(BusyRNG(42).s, 42u);
}

TEST(BusyRNG, UnitStaysBelowOneAndLowBitsCount)
{
    // The largest state maps to the largest fraction below 1.
    BusyRNG top(9137839865990459062ull); // one step before the all-ones state
    EXPECT_EQ(top.next(), 0xFFFFFFFFFFFFFFFFull);
    top = BusyRNG(9137839865990459062ull);
    EXPECT_LT(top.unit(), 1.0);
    BusyRNG rng(987654321);
    std::uint64_t previous = rng.s % 4;
    for (int step = 0; step < 16; ++step) {
        const std::uint64_t now = rng.next() % 4;
        // The two lowest bits just count up: 987654321 % 4 is 1, so the draws give 2, 3, 0, 1.
        EXPECT_EQ(now, (previous + 1) % 4);
        previous = now;
    }
}
