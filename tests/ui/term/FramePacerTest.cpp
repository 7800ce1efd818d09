#include "ui/term/FramePacer.h"

#include <gtest/gtest.h>

TEST(FramePacer, FramesComeAtTheDisplayRate)
{
    FramePacer p;
    EXPECT_EQ(p.delayForFrame(1000, false), 0); // idle for long: draw at once
    p.frameDrawn(1000);
    EXPECT_EQ(p.delayForFrame(1005, false), FramePacer::kDisplayIntervalMs - 5);
    EXPECT_EQ(p.delayForFrame(1000 + FramePacer::kDisplayIntervalMs, false), 0);
}

TEST(FramePacer, OutputAfterInputIsDrawnAtOnceUnlessItFloodsOrIsHeld)
{
    struct Case {
        const char* what;
        int64_t inputAt; // the frame is drawn at 1000; the next one is asked for at 1004
        bool flood;
        bool syncHeld;
        int64_t expectedWait;
    };
    const Case cases[] = {
        {"a key typed after the frame", 1002, false, false, 0},
        {"a key typed in the frame's millisecond", 1000, false, false, 0},
        {"a key typed before the frame", 990, false, false, FramePacer::kDisplayIntervalMs - 4},
        {"no key at all", -1, false, false, FramePacer::kDisplayIntervalMs - 4},
        {"a key during a flood", 1002, true, false, 200 - 4},
        {"a key while the program holds its output", 1002, false, true, FramePacer::kSyncTimeoutMs},
    };
    for (const Case& c : cases) {
        FramePacer p;
        p.setFloodInterval(0.2);
        if (c.flood)
            for (int64_t t = 700; t <= 1000; t += 5)
                p.noteOutput(50'000, t);
        p.frameDrawn(1000);
        if (c.inputAt >= 0)
            p.noteInput(c.inputAt);
        p.noteOutput(1, 1003);
        EXPECT_EQ(p.delayForFrame(1004, c.syncHeld), c.expectedWait) << c.what;
    }
}

TEST(FramePacer, FloodingOutputUsesTheFloodInterval)
{
    struct Case {
        double interval;      // seconds
        size_t bytesPerMs;    // output rate during the test
        int64_t expectedWait; // after a frame at t, asked at t
    };
    const Case cases[] = {
        {1.0 / 30, 4096, 33},                            // 4 MiB/s floods: capped at 30 fps
        {1.0 / 30, 100, FramePacer::kDisplayIntervalMs}, // 100 KB/s is no flood
        {0, 4096, FramePacer::kDisplayIntervalMs},       // no cap: the display rate
        {0.2, 4096, 200},
    };
    for (const Case& c : cases) {
        FramePacer p;
        p.setFloodInterval(c.interval);
        int64_t t = 0;
        for (; t < 300; t += 5)
            p.noteOutput(c.bytesPerMs * 5, t);
        p.frameDrawn(t);
        EXPECT_EQ(p.delayForFrame(t, false), c.expectedWait) << c.interval << " s, " << c.bytesPerMs << " B/ms";
    }
}

TEST(FramePacer, AFloodEndsWhenOutputPauses)
{
    FramePacer p;
    p.setFloodInterval(0.1);
    for (int64_t t = 0; t < 300; t += 5)
        p.noteOutput(50'000, t);
    EXPECT_TRUE(p.flooding(300));
    EXPECT_FALSE(p.flooding(300 + FramePacer::kFloodWindowMs + 1));
    p.noteOutput(10, 1000); // a keystroke's echo after the pause is no flood
    EXPECT_FALSE(p.flooding(1000));
}

TEST(FramePacer, SynchronizedOutputHoldsFramesUntilResetOrTimeout)
{
    FramePacer p;
    EXPECT_EQ(p.delayForFrame(1000, true), FramePacer::kSyncTimeoutMs);
    EXPECT_EQ(p.delayForFrame(1100, true), FramePacer::kSyncTimeoutMs - 100);
    EXPECT_EQ(p.delayForFrame(1000 + FramePacer::kSyncTimeoutMs, true), 0); // timed out: draw
    p.frameDrawn(1000 + FramePacer::kSyncTimeoutMs);
    // Still held after the forced frame: a new hold period starts.
    EXPECT_EQ(p.delayForFrame(1200, true), FramePacer::kSyncTimeoutMs - 50);
    // The program ends the update: the next frame comes at the display rate.
    EXPECT_EQ(p.delayForFrame(1200, false), std::max<int64_t>(0, 1150 + FramePacer::kDisplayIntervalMs - 1200));
}

TEST(FramePacer, BadIntervalsMeanNoCap)
{
    FramePacer p;
    for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), 1e9}) {
        p.setFloodInterval(bad);
        EXPECT_EQ(p.floodInterval(), 0) << bad;
    }
    // What was set reads back unrounded: whoever sets it compares before setting again.
    p.setFloodInterval(1.0 / 30);
    EXPECT_EQ(p.floodInterval(), 1.0 / 30);
}
