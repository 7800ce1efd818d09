/*
 * Checks the arithmetic and wording behind a grid of sixteen steps, mostly with tables of inputs
 * and expected results. Text settings become a tempo and an audio mode, and the tempo sets how
 * long a step lasts. tick then moves a Playhead on by one thirtieth of a second and updates its
 * peak, from which pulse, status and note derive what is shown. A Playhead is a plain value: tick
 * returns the next one, so the loops feed each result into the following call.
 */
#include "core/media/BeatGridConfig.h"

#include "core/media/AudioViz.h"

#include <gtest/gtest.h>
#include <optional>

using namespace BeatGridConfig;

// A readable number loses its fraction and is held between 40 and 200, while text that is no
// number, and nan, gives 120. So " 97.9 " becomes 97, 39.99 ends at the lower bound 40, and 1e400,
// too large for a double, still counts as large and gives 200.
TEST(BeatGridConfig, TempoOfASetting)
{
    struct Case {
        // nullopt is a setting that is absent, as distinct from one saved as empty text; both must
        // give the default.
        std::optional<QString> value;
        int bpm;
    };
    const Case cases[] = {
        {std::nullopt, 120},
        {"", 120},
        {"abc", 120},
        {" 97.9 ", 97},
        {"97,9", 97},
        {"\t140\t", 140},
        {"20", 40},
        {"-5", 40},
        {"500", 200},
        {"40", 40},
        {"200", 200},
        {"39.99", 40},
        {"200.9", 200},
        {"inf", 200},
        {"-inf", 40},
        {"1e400", 200},
        {"-1e400", 40},
        {"nan", 120},
        {"9999999999999999999999", 200},
        {"120 bpm", 120},
        {"\n", 120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bpm(c.value), c.bpm) << (c.value ? c.value->toStdString() : "<absent>");
    // store applies the same bounds on the way out, so 250 is written as 200 and -3 as 40.
    EXPECT_EQ(store(250), "200");
    EXPECT_EQ(store(97), "97");
    EXPECT_EQ(store(-3), "40");
}

// Only the word off, in whatever case and with blanks around it, turns audio off; the other
// values, absent ones included, fall back to auto. A blank inside the word is kept, so "of f" is
// no match.
TEST(BeatGridConfig, AudioModeOfASetting)
{
    struct Case {
        std::optional<QString> value;
        const char* mode;
    };
    const Case cases[] = {
        {std::nullopt, "auto"}, {"", "auto"},   {"AUTO", "auto"}, {"xyz", "auto"},
        {" Off ", "off"},       {"OFF", "off"}, {"off", "off"},   {"of f", "auto"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audioMode(c.value), QString::fromUtf8(c.mode)) << (c.value ? c.value->toStdString() : "<absent>");
}

TEST(BeatGridConfig, StepTiming)
{
    struct Seconds {
        int bpm;
        double seconds;
    };
    // A step is a quarter of a beat, 60 / bpm / 4 seconds, so 120 gives 0.125. A tempo of 0 or
    // below counts as 1, which gives 15 s instead of a division by zero.
    for (const Seconds& c :
         {Seconds{120, 0.125}, Seconds{40, 0.375}, Seconds{200, 0.075}, Seconds{0, 15.0}, Seconds{-8, 15.0}})
        EXPECT_DOUBLE_EQ(secondsPerStep(c.bpm), c.seconds) << c.bpm;

    struct Advance {
        int step;
        double elapsed;
        int bpm;
        int nextStep;
        double nextElapsed;
    };
    // Whole steps are taken out of the elapsed time and the rest is carried over: 0.3 s at 120 is
    // two steps of 0.125 s with 0.05 s left. Steps wrap at 16, so 14 plus the eight steps in 1 s
    // is 22, which is cell 6. A start of 17 is wrapped to 1 even when no time has passed.
    const Advance cases[] = {
        {15, 0.13, 120, 0, 0.005}, {3, 0.1, 120, 3, 0.1},  {0, 0.3, 120, 2, 0.05},
        {0, 0.125, 120, 1, 0.0},   {17, 0.0, 120, 1, 0.0}, {14, 1.0, 120, 6, 0.0},
    };
    for (const Advance& c : cases) {
        const auto [step, elapsed] = advance(c.step, c.elapsed, c.bpm);
        EXPECT_EQ(step, c.nextStep) << c.step << " " << c.elapsed;
        EXPECT_NEAR(elapsed, c.nextElapsed, 1e-12) << c.step << " " << c.elapsed;
    }
}

TEST(BeatGridConfig, TicksAtOneThirtiethOfASecond)
{
    // At 120 BPM the first step comes on the fourth tick; after 60 ticks the playhead is back at cell 0.
    Playhead p;
    std::vector<int> steps;
    for (int t = 1; t <= 60; ++t) {
        p = tick(p, 120, audioOff, AudioViz::off, {}, {});
        steps.push_back(p.step);
    }
    EXPECT_EQ(steps[0], 0);
    EXPECT_EQ(steps[2], 0);
    EXPECT_EQ(steps[3], 1);
    EXPECT_EQ(steps[7], 2); // tick 8 passes 0.25 s
    // Sixty additions of 1/30 s must count as the full 2 s, or sixteen steps, despite rounding. A
    // sum taken as just short would leave step 15 with almost 0.125 s elapsed, and both this check
    // and the next would fail.
    EXPECT_EQ(steps[59], 0);
    EXPECT_NEAR(p.elapsed, 0.0, 1e-9);
    // The tempo is read at each tick: 200 BPM takes 0.075 s a step.
    Playhead fast;
    for (int t = 0; t < 9; ++t)
        fast = tick(fast, 200, audioOff, AudioViz::off, {}, {});
    EXPECT_EQ(fast.step, 4); // 9/30 s = 0.3 s = four steps of 0.075 s
}

TEST(BeatGridConfig, PulseOfAPeak)
{
    struct Case {
        float peak;
        double pulse;
    };
    // The pulse grows in a straight line from 0 at a peak of 0.12 to 1 at 0.67, and is clamped
    // outside that range: (0.395 - 0.12) / 0.55 is 0.5.
    for (const Case& c : {Case{0, 0}, Case{0.12f, 0}, Case{-1, 0}, Case{0.395f, 0.5}, Case{0.67f, 1}, Case{1.0f, 1},
                          Case{0.2f, (0.2f - 0.12f) / 0.55}})
        EXPECT_NEAR(pulse(c.peak, peakThreshold), c.pulse, 1e-6) << c.peak;
    EXPECT_EQ(peak({}), 0.0f);
    EXPECT_EQ(peak({0.1f, 0.7f, 0.3f}), 0.7f);
}

TEST(BeatGridConfig, PeakFollowsTheSourceOrFades)
{
    // The loudest samples differ, 0.4 for the microphone and 0.9 for the system, so the resulting
    // peak tells which list was read.
    const QVector<float> mic{0.1f, 0.4f};
    const QVector<float> sys{0.9f, 0.2f};
    struct Case {
        const char* mode;
        QString state;
        float peak; // after one tick from 0.5
    };
    // A live source replaces the old peak outright; otherwise it fades by a factor of 0.85 per
    // tick, from 0.5 to 0.425. The microphone's 0.4 lies below that, so its row also rules out
    // taking the larger of the two.
    const Case cases[] = {
        {"auto", AudioViz::system, 0.9f},
        {"auto", AudioViz::systemSilent, 0.9f},
        {"auto", AudioViz::mic, 0.4f},
        {"auto", AudioViz::systemStarting, 0.5f * 0.85f},
        {"auto", AudioViz::systemDenied, 0.5f * 0.85f},
        {"auto", AudioViz::demo, 0.5f * 0.85f},
        {"auto", AudioViz::off, 0.5f * 0.85f},
        {"off", AudioViz::system, 0.5f * 0.85f},
        {"off", AudioViz::mic, 0.5f * 0.85f},
    };
    for (const Case& c : cases) {
        const Playhead p = tick(Playhead{0, 0, 0.5f}, 120, QString::fromUtf8(c.mode), c.state, mic, sys);
        EXPECT_FLOAT_EQ(p.peak, c.peak) << c.mode << " " << c.state.toStdString();
    }
    // With the mode "off" a full peak still pulses after 13 ticks and no longer from the 14th.
    Playhead p{0, 0, 1.0f};
    // 0.85 to the 13th power is about 0.121, just above the threshold of 0.12, and to the 14th
    // about 0.103, below it.
    for (int t = 1; t <= 14; ++t) {
        p = tick(p, 120, audioOff, AudioViz::system, mic, sys);
        if (t <= 13)
            EXPECT_GT(pulse(p.peak, peakThreshold), 0.0) << "tick " << t;
        else
            EXPECT_EQ(pulse(p.peak, peakThreshold), 0.0) << "tick " << t;
    }
}

TEST(BeatGridConfig, StatusLabelAndNote)
{
    using T = Tone;
    struct Case {
        const char* mode;
        QString state;
        const char* label;
        Tone tone;
        const char* note;
    };
    const QString failed = AudioViz::systemUnavailable + "start device (-1)";
    // systemUnavailable is a prefix that may be followed by a detail. The note shows the detail in
    // brackets, without control characters such as the direction override and the line break, and
    // leaves the brackets out when there is none. The mode "off" outranks the state, and an
    // unknown state reads as a plain metronome.
    const Case cases[] = {
        {"off", AudioViz::system, "METRONOME 97", T::secondary, "silent visual metronome · shared EQ unused"},
        {"auto", AudioViz::system, "AUDIO 97", T::ok, "shared EQ tap · peak pulses the playhead"},
        {"auto", AudioViz::systemSilent, "SILENT 97", T::secondary, "shared EQ tap · peak pulses the playhead"},
        {"auto", AudioViz::systemDenied, "NO AUDIO 97", T::alert,
         "system audio silent while others play — metronome only"},
        {"auto", AudioViz::systemStarting, "ARMING 97", T::secondary, "sharing EQ tap…"},
        {"auto", failed, "METRONOME 97", T::alert, "EQ tap failed — metronome only (start device (-1))"},
        {"auto", AudioViz::systemUnavailable + "no \u202Eserver\n", "METRONOME 97", T::alert,
         "EQ tap failed — metronome only (no server)"},
        {"auto", AudioViz::systemUnavailable, "METRONOME 97", T::alert, "EQ tap failed — metronome only"},
        {"auto", AudioViz::systemUnsupported, "METRONOME 97", T::secondary,
         "system audio tap unsupported here — metronome only"},
        {"auto", AudioViz::mic, "METRONOME 97", T::secondary, "metronome · enable AUDIO AUTO for peak pulse"},
        {"auto", AudioViz::off, "METRONOME 97", T::secondary, "metronome · enable AUDIO AUTO for peak pulse"},
        {"auto", AudioViz::demo, "METRONOME 97", T::secondary, "metronome · enable AUDIO AUTO for peak pulse"},
        {"auto", AudioViz::denied, "METRONOME 97", T::secondary, "metronome · enable AUDIO AUTO for peak pulse"},
        {"auto", "unknown", "METRONOME 97", T::secondary, "metronome · enable AUDIO AUTO for peak pulse"},
    };
    for (const Case& c : cases) {
        const QString mode = QString::fromUtf8(c.mode);
        const Status s = status(mode, c.state, 97);
        EXPECT_EQ(s.label, QString::fromUtf8(c.label)) << c.state.toStdString();
        EXPECT_EQ(s.tone, c.tone) << c.state.toStdString();
        EXPECT_EQ(note(mode, c.state), QString::fromUtf8(c.note)) << c.state.toStdString();
    }
}

TEST(BeatGridConfig, TrailAndStepCounter)
{
    struct Case {
        int step;
        std::vector<int> trail;
    };
    // The trail is the two cells behind the playhead, wrapping at the start: step 1 is followed by
    // 0 and 15. The lists are in ascending order because the loop below collects cells from 0
    // upwards.
    for (const Case& c : {Case{0, {14, 15}}, Case{1, {0, 15}}, Case{2, {0, 1}}, Case{9, {7, 8}}}) {
        std::vector<int> got;
        for (int cell = 0; cell < stepCount; ++cell)
            if (isTrail(cell, c.step))
                got.push_back(cell);
        EXPECT_EQ(got, c.trail) << c.step;
    }
    // Steps count from 0 but are shown from 1, padded to two digits.
    EXPECT_EQ(stepCounter(0), "STEP 01");
    EXPECT_EQ(stepCounter(9), "STEP 10");
    EXPECT_EQ(stepCounter(15), "STEP 16");
}
