/*
 * Checks how SpectrumAnalyzer turns a frame of samples into one level per frequency band. The band
 * layout is tested on its own through the static edges(), then whole analysers are fed generated
 * sines and their output is compared with levels worked out here independently. Helpers at the top
 * make the input, model the level scale and map an FFT bin back to its band. The remaining tests
 * cover odd input lengths, non-finite samples, output sizing, a missing FFT library and rejected
 * frame lengths.
 */
#include "core/media/BandAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using Range = SpectrumAnalyzer::BinRange;

// The phase is computed in double and narrowed only at the end, and starts at zero for n = 0.
// Count must not be negative, since it is cast to an unsigned size.
std::vector<float> sine(int count, double frequency, double rate, double amplitude)
{
    std::vector<float> out(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        out[static_cast<std::size_t>(n)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * n / rate));
    return out;
}

// Maps mean band power to the 0..1 scale: -70 dB gives 0 and -10 dB gives 1. For example, 1e-4 ×
// 2/3 is about -41.8 dB, so (-41.8 + 70) / 60 is about 0.47. The 1e-12 floor keeps log10 away from
// zero and lands at -120 dB, which clamps to 0.
float expectedLevel(double bandPower)
{
    return static_cast<float>(std::clamp((10.0 * std::log10(std::max(bandPower, 1e-12)) + 70.0) / 60.0, 0.0, 1.0));
}

// Ranges are half-open, so a bin equal to hi belongs to the next band. Returns -1 for a bin
// outside every band, such as bin 0; callers must check before using it as an index.
int bandOfBin(const SpectrumAnalyzer& analyser, int bin)
{
    const auto& ranges = analyser.binRanges();
    for (std::size_t b = 0; b < ranges.size(); ++b)
        if (bin >= ranges[b].lo && bin < ranges[b].hi)
            return static_cast<int>(b);
    return -1;
}

} // namespace

TEST(SpectrumAnalyzer, BandEdges)
{
    // Bins are 48000 / 1024 = 46.875 Hz wide, so the 16 kHz top falls at bin 341.3 and the last
    // band ends at 341. The lowest 13 bands are held at one bin each, and every later band starts
    // where the one before ends.
    std::vector<Range> at48k;
    for (int bin = 1; bin <= 13; ++bin)
        at48k.push_back({bin, bin + 1});
    for (const Range r : {Range{14, 17},
                          {17, 21},
                          {21, 26},
                          {26, 32},
                          {32, 40},
                          {40, 50},
                          {50, 62},
                          {62, 76},
                          {76, 95},
                          {95, 117},
                          {117, 145},
                          {145, 180},
                          {180, 222},
                          {222, 276},
                          {276, 341}})
        at48k.push_back(r);
    // With 64 samples a bin is 750 Hz wide, so 28 bands can only be 28 consecutive single bins,
    // ending at 29 and still below the limit of 32.
    std::vector<Range> small;
    for (int bin = 1; bin <= 28; ++bin)
        small.push_back({bin, bin + 1});

    struct Case {
        const char* name;
        int bands;
        int size;
        double rate;
        std::vector<Range> expected; // empty: only the last range is checked
        Range last;
    };
    const Case cases[] = {
        {"1024 samples, 28 bands, 48 kHz", 28, 1024, 48000, at48k, {276, 341}},
        // The one-bin minimum pushes the upper bands past the logarithmic top (near bin 21).
        {"64 samples, 28 bands, 48 kHz", 28, 64, 48000, small, {28, 29}},
        {"1024 samples, 28 bands, 44.1 kHz", 28, 1024, 44100, {}, {300, 372}},
        {"no bands", 0, 1024, 48000, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ranges = SpectrumAnalyzer::edges(c.bands, c.size, c.rate, 40, 16000);
        // Must be an ASSERT: the loop below indexes c.expected by the returned size, so a wrong
        // count has to stop the test first.
        ASSERT_EQ(ranges.size(), static_cast<std::size_t>(c.bands));
        if (!c.expected.empty()) {
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                EXPECT_EQ(ranges[i].lo, c.expected[i].lo) << "band " << i + 1;
                EXPECT_EQ(ranges[i].hi, c.expected[i].hi) << "band " << i + 1;
            }
        }
        // The case without bands returns an empty list, on which back() would be undefined.
        if (c.bands > 0) {
            EXPECT_EQ(ranges.back().lo, c.last.lo);
            EXPECT_EQ(ranges.back().hi, c.last.hi);
        }
        for (const Range r : ranges) {
            EXPECT_GE(r.lo, 1) << "bin 0 is never read";
            EXPECT_GE(r.hi - r.lo, 1);
            EXPECT_LE(r.hi, c.size / 2);
        }
    }
}

TEST(SpectrumAnalyzer, BandEdgesStayInsideTheSpectrumForOddRates)
{
    // Zero, negative, NaN and huge rates give no usable bin width, yet the ranges must still be
    // non-empty and lie within bins 1 to 31.
    for (const double rate : {0.0, -1.0, 1.0, 100.0, std::numeric_limits<double>::quiet_NaN(), 1e12}) {
        SCOPED_TRACE(rate);
        for (const Range r : SpectrumAnalyzer::edges(28, 64, rate, 40, 16000)) {
            EXPECT_GE(r.lo, 1);
            EXPECT_GT(r.hi, r.lo);
            EXPECT_LE(r.hi, 32);
        }
    }
}

// The level scale: a sine of amplitude A at a bin centre puts A² × 2/3 into its own bin and a quarter
// of that into each neighbour (the Hann window), nothing further out.
TEST(SpectrumAnalyzer, SineAtABinCentre)
{
    struct Case {
        const char* name;
        int bin;
        double amplitude;
        double bandPower; // of the band holding `bin`
    };
    const Case cases[] = {
        {"full scale, one-bin band (clamped)", 10, 1.0, 2.0 / 3.0},
        {"-40 dBFS, one-bin band", 10, 0.01, 1e-4 * 2.0 / 3.0},
        {"-60 dBFS, one-bin band", 6, 0.001, 1e-6 * 2.0 / 3.0},
        // Band 14..<17 averages the centre and both neighbours: (1 + 1/4 + 1/4) × 2/3 / 3.
        {"-20 dBFS, three-bin band, the mean", 15, 0.1, 0.01 / 3.0},
        {"too quiet to show", 10, 1e-4, 1e-8 * 2.0 / 3.0},
    };
    SpectrumAnalyzer analyser(1024, 28, 48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frequency is a whole number of cycles per frame, for example 10 × 46.875 = 468.75
        // Hz, so the tone sits exactly on its bin. Off-centre tones would spread differently and
        // break the expected powers.
        const auto levels = analyser.analyze(sine(1024, c.bin * 48000.0 / 1024, 48000, c.amplitude));
        const int band = bandOfBin(analyser, c.bin);
        // A result of -1 cast to size_t would index far past the end of the levels.
        ASSERT_GE(band, 0);
        EXPECT_NEAR(levels[static_cast<std::size_t>(band)], expectedLevel(c.bandPower), 1e-3);
        // Two bins away the window leaks nothing.
        const int far = bandOfBin(analyser, analyser.binRanges()[static_cast<std::size_t>(band)].hi + 2);
        // Exact equality works because rounding residue far under -70 dB clamps to 0. For bin 15
        // the band is 14..<17, so bin 19 is looked up and band 17..<21 must be silent.
        EXPECT_EQ(levels[static_cast<std::size_t>(far)], 0.0f);
    }
}

TEST(SpectrumAnalyzer, LevelsStayBetweenZeroAndOne)
{
    SpectrumAnalyzer analyser(1024, 28, 48000);
    EXPECT_EQ(analyser.analyze(std::vector<float>(1024, 0.0f)), std::vector<float>(28, 0.0f));

    // Amplitude 1000 is 60 dB above full scale and tests the upper clamp; the NaN and infinity can
    // spoil every bin of the transform. A NaN level would fail both comparisons below.
    std::vector<float> wild = sine(1024, 3000, 48000, 1000.0);
    wild[17] = std::numeric_limits<float>::quiet_NaN();
    wild[400] = std::numeric_limits<float>::infinity();
    for (const float level : analyser.analyze(wild)) {
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 1.0f);
    }
}

TEST(SpectrumAnalyzer, ShortInputIsPaddedInFrontAndLongInputUsesItsNewestFrame)
{
    SpectrumAnalyzer analyser(1024, 28, 48000);
    const auto tone = sine(1024, 1000, 48000, 0.3);

    const std::vector<float> shortInput(tone.end() - 300, tone.end());
    // 724 zeros followed by the 300 samples make one full frame, with the newest sample last in
    // both inputs.
    std::vector<float> padded(1024 - 300, 0.0f);
    padded.insert(padded.end(), shortInput.begin(), shortInput.end());
    EXPECT_EQ(analyser.analyze(shortInput), analyser.analyze(padded));

    // The older 5000 samples are louder and at another frequency, so any of them reaching the
    // frame would change the levels.
    std::vector<float> longInput = sine(5000, 7000, 48000, 0.9);
    longInput.insert(longInput.end(), tone.begin(), tone.end());
    EXPECT_EQ(analyser.analyze(longInput), analyser.analyze(tone));

    EXPECT_EQ(analyser.analyze(std::vector<float>{}), std::vector<float>(28, 0.0f));
}

TEST(SpectrumAnalyzer, KeepsNoStateBetweenFrames)
{
    SpectrumAnalyzer analyser(1024, 28, 48000);
    // A loud frame goes first so that smoothing or decay carried into the silent one would show as
    // a non-zero level.
    analyser.analyze(sine(1024, 1000, 48000, 1.0));
    EXPECT_EQ(analyser.analyze(std::vector<float>(1024, 0.0f)), std::vector<float>(28, 0.0f));
}

TEST(SpectrumAnalyzer, OutputRowIsSizedToTheBands)
{
    SpectrumAnalyzer analyser(1024, 28, 48000);
    for (const std::size_t length : {0u, 5u, 28u, 100u}) {
        // 7 is outside the level range, so an entry left unwritten fails the upper bound. The
        // lengths cover growing, an exact fit and shrinking to 28.
        std::vector<float> levels(length, 7.0f);
        analyser.analyze(sine(1024, 1000, 48000, 0.5), levels);
        ASSERT_EQ(levels.size(), 28u);
        for (const float level : levels)
            EXPECT_LE(level, 1.0f);
    }
}

// The constructor raises the count to one, whereas edges() called directly with zero bands returns
// an empty list.
TEST(SpectrumAnalyzer, BandsBelowOneBecomeOne)
{
    for (const int bands : {0, -3}) {
        SpectrumAnalyzer analyser(64, bands, 48000);
        EXPECT_EQ(analyser.bands(), 1);
        EXPECT_EQ(analyser.analyze(std::vector<float>(64, 0.0f)).size(), 1u);
    }
}

// FFTW is opened when an analyser is made: the system's serves; a file that is missing, or is a library
// but not FFTW, leaves an analyser whose levels are all 0 and whose error names the file and the reason.
TEST(SpectrumAnalyzer, WithoutFftwTheLevelsStayZeroAndTheErrorSaysWhy)
{
    const std::vector<float> loud = sine(1024, 1000, 48000, 0.5);
    SpectrumAnalyzer system(1024, 28, 48000);
    ASSERT_TRUE(system.ready()) << system.error().toStdString();
    EXPECT_TRUE(system.error().isEmpty());
    const std::vector<float> heard = system.analyze(loud);
    // Shows that this input is clearly audible, so the zeros expected below come from the unusable
    // library and not from a quiet signal.
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.5f);

    struct Case {
        const char* file;
        // Only a prefix of the error: the first case stops at the bracket and leaves the loader's
        // own wording open.
        QString expected;
    };
    const Case cases[] = {
        {"libquorterm-no-such-library.so.0", QStringLiteral("load libquorterm-no-such-library.so.0 (")},
        {"libz.so.1", QStringLiteral("load libz.so.1 (no fftwf_alloc_complex)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SpectrumAnalyzer analyser(1024, 28, 48000, c.file);
        EXPECT_FALSE(analyser.ready());
        EXPECT_TRUE(analyser.error().startsWith(c.expected)) << analyser.error().toStdString();
        EXPECT_EQ(analyser.bands(), 28);
        // The band layout does not depend on FFTW, so it must match that of the working analyser.
        EXPECT_EQ(analyser.binRanges(), system.binRanges());
        // Even without FFTW the row must be resized from 3 to 28 and its old values overwritten.
        std::vector<float> levels(3, 7.0f);
        analyser.analyze(loud, levels);
        EXPECT_EQ(levels, std::vector<float>(28, 0.0f));
    }
}

TEST(SpectrumAnalyzerDeathTest, FrameLengthMustBeAPowerOfTwo)
{
    // This style runs the child by re-executing the test binary, which avoids forking while other
    // threads may hold locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SpectrumAnalyzer(1000, 28, 48000), "power of two");
    // 32 is a power of two but is refused with the same message, while 64 is accepted in the tests
    // above.
    EXPECT_DEATH(SpectrumAnalyzer(32, 28, 48000), "power of two");
}
