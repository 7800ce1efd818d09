// Engine throughput on seven generated loads, side by side with Debian's libvterm fed the same bytes.
// Both are fed in 64 KiB reads, the size the pty reader hands the parser. Output is bytes/s (MiB/s).
#include "BenchLoads.h"
#include "vt/screen/Terminal.h"

#include <benchmark/benchmark.h>

#ifdef QUORTERM_HAVE_LIBVTERM
#include <vterm.h>
#endif

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using benchloads::kColumns;
using benchloads::kRows;
// Generated byte loads are replayed from memory through each terminal engine, with one benchmark
// per engine and load. The loads are built while the benchmarks are registered, so generating them
// stays out of the timed loops. Both engines get their input through the same splitter, and each
// run keeps one terminal across its iterations, so a pass starts from the state the previous pass
// left.
constexpr size_t kLoadBytes = 4u << 20;
constexpr size_t kReadSize = 64u << 10;

struct Load {
    const char* name;
    std::string bytes;
};

const Load* loads()
{
    // Filled on the first call and kept until exit, so the pointers main registers stay valid
    // while the benchmarks run.
    static const Load all[] = {
        {"ascii", benchloads::plainAscii(kLoadBytes)},
        {"sgr", benchloads::denseSgr(kLoadBytes)},
        {"unicode", benchloads::unicodeWide(kLoadBytes)},
        {"scroll_region", benchloads::scrollRegion(kLoadBytes)},
        {"cursor_motion", benchloads::cursorMotion(kLoadBytes)},
        {"link_flood", benchloads::linkFlood(kLoadBytes)},
        {"binary", benchloads::randomBytes(kLoadBytes)},
    };
    return all;
}
// Must match the entries in loads(): a larger value makes main index past the array, a smaller one
// silently drops loads.
constexpr int kLoadCount = 7;

template <typename Feed> void feedInReads(const std::string& bytes, Feed&& feed)
{
    // Cuts fall at fixed offsets, so an escape sequence or UTF-8 character may straddle two reads.
    // The last read is shorter when the size is no multiple: 150000 bytes go as 65536, 65536 and
    // 18928.
    for (size_t at = 0; at < bytes.size(); at += kReadSize)
        feed(std::string_view(bytes).substr(at, std::min(kReadSize, bytes.size() - at)));
}

void quorTerm(benchmark::State& state, const Load* load)
{
    vt::Terminal term(kColumns, kRows, 10000);
    for (auto _ : state) {
        feedInReads(load->bytes, [&](std::string_view chunk) { term.write(chunk); });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(load->bytes.size()));
}

#ifdef QUORTERM_HAVE_LIBVTERM
void libvterm(benchmark::State& state, const Load* load)
{
    // Rows come first here, the reverse of the vt::Terminal constructor.
    VTerm* vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        feedInReads(load->bytes, [&](std::string_view chunk) { vterm_input_write(vt, chunk.data(), chunk.size()); });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(load->bytes.size()));
    vterm_free(vt);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    for (int i = 0; i < kLoadCount; ++i) {
        const Load* load = &loads()[i];
        benchmark::RegisterBenchmark((std::string("QuorTerm/") + load->name).c_str(), quorTerm, load)
            ->Unit(benchmark::kMillisecond);
#ifdef QUORTERM_HAVE_LIBVTERM
        benchmark::RegisterBenchmark((std::string("libvterm/") + load->name).c_str(), libvterm, load)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left besides the program
    // name is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
