// The spectrum analyser on one 1024-sample frame into 28 bands, as the system-audio tap calls it up to
// 30 times a second on the capture thread: at 48 kHz a frame is 21 ms of sound, and the analysis must
// take a small part of the 33 ms between analyses.
#include "core/media/BandAnalyzer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::vector<float> music(int count, double rate)
{
    // A chord with some noise: every band has something to sum.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> out(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        const double t = n / rate;
        out[static_cast<std::size_t>(n)] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                                                              0.2 * std::sin(2 * std::numbers::pi * 1320 * t) +
                                                              0.1 * std::sin(2 * std::numbers::pi * 5000 * t)) +
                                           noise(random);
    }
    return out;
}

void analyseFrame(benchmark::State& state)
{
    SpectrumAnalyzer analyser(1024, 28, 48000);
    const auto frame = music(1024, 48000);
    std::vector<float> levels(28);
    for (auto _ : state) {
        analyser.analyze(frame, levels);
        benchmark::DoNotOptimize(levels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(analyseFrame)->Unit(benchmark::kMicrosecond);

void makeAnalyser(benchmark::State& state)
{
    for (auto _ : state) {
        SpectrumAnalyzer analyser(1024, 28, 48000);
        benchmark::DoNotOptimize(&analyser);
    }
}
BENCHMARK(makeAnalyser)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
