// Engine throughput on five generated loads, side by side with Debian's libvterm fed the same bytes.
// Both are fed in 64 KiB reads, the size the pty reader hands the parser. Output is bytes/s (MiB/s).
#include "vt/Terminal.h"

#include <benchmark/benchmark.h>

#ifdef QUORTERM_HAVE_LIBVTERM
#include <vterm.h>
#endif

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr int kColumns = 120;
constexpr int kRows = 40;
constexpr size_t kLoadBytes = 4u << 20;
constexpr size_t kReadSize = 64u << 10;

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// A fixed seed per load: every run, on every machine, feeds the same bytes.
class Gen {
public:
    explicit Gen(uint32_t seed) : m_rng(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    char printable() { return char(between(0x20, 0x7E)); }

private:
    std::mt19937 m_rng;
};

// Lines of printable ASCII, like a build log or `cat` of source.
std::string plainAscii()
{
    Gen g(1);
    std::string s;
    while (s.size() < kLoadBytes) {
        const int n = g.between(10, kColumns - 1);
        for (int i = 0; i < n; ++i)
            s += g.printable();
        s += "\r\n";
    }
    return s;
}

// A colour change before every character: 256-colour and 24-bit, foreground and background.
std::string denseSgr()
{
    Gen g(2);
    std::string s;
    while (s.size() < kLoadBytes) {
        for (int col = 0; col < kColumns - 1; ++col) {
            switch (g.between(0, 3)) {
            case 0: s += "\x1b[38;5;" + std::to_string(g.between(0, 255)) + "m"; break;
            case 1: s += "\x1b[48;5;" + std::to_string(g.between(0, 255)) + "m"; break;
            case 2:
                s += "\x1b[38;2;" + std::to_string(g.between(0, 255)) + ";" + std::to_string(g.between(0, 255)) + ";" +
                     std::to_string(g.between(0, 255)) + "m";
                break;
            default:
                s += "\x1b[1;48;2;" + std::to_string(g.between(0, 255)) + ";" + std::to_string(g.between(0, 255)) +
                     ";" + std::to_string(g.between(0, 255)) + "m";
                break;
            }
            s += g.printable();
        }
        s += "\x1b[0m\r\n";
    }
    return s;
}

// Wide CJK ideographs and emoji mixed with Latin text, lines short enough to stay within the width.
std::string unicodeWide()
{
    Gen g(3);
    std::string s;
    while (s.size() < kLoadBytes) {
        int width = 0;
        while (width < kColumns - 4) {
            switch (g.between(0, 3)) {
            case 0: appendUtf8(s, char32_t(g.between(0x4E00, 0x9FFF))); width += 2; break; // CJK
            case 1: appendUtf8(s, char32_t(g.between(0x1F600, 0x1F64F))); width += 2; break; // emoji
            case 2: appendUtf8(s, char32_t(g.between(0xC0, 0xFF))); width += 1; break;       // Latin-1
            default: s += g.printable(); width += 1; break;
            }
        }
        s += "\r\n";
    }
    return s;
}

// Text scrolling inside a DECSTBM region, as a pager or an editor's split does.
std::string scrollRegion()
{
    Gen g(4);
    std::string s = "\x1b[5;35r\x1b[35;1H";
    while (s.size() < kLoadBytes) {
        const int n = g.between(10, kColumns - 1);
        for (int i = 0; i < n; ++i)
            s += g.printable();
        s += "\r\n";
        if (g.between(0, 15) == 0)
            s += "\x1b[5;1H\x1bM\x1b[35;1H"; // a reverse index at the top of the region now and then
    }
    return s + "\x1b[r";
}

// Full-screen programs: CUP to pseudo-random cells and a few characters there.
std::string cursorMotion()
{
    Gen g(5);
    std::string s;
    while (s.size() < kLoadBytes) {
        s += "\x1b[" + std::to_string(g.between(1, kRows)) + ";" + std::to_string(g.between(1, kColumns)) + "H";
        const int n = g.between(1, 8);
        for (int i = 0; i < n; ++i)
            s += g.printable();
    }
    return s;
}

struct Load {
    const char* name;
    std::string bytes;
};

const Load* loads()
{
    static const Load all[] = {
        {"ascii", plainAscii()},       {"sgr", denseSgr()},          {"unicode", unicodeWide()},
        {"scroll_region", scrollRegion()}, {"cursor_motion", cursorMotion()},
    };
    return all;
}
constexpr int kLoadCount = 5;

template <typename Feed>
void feedInReads(const std::string& bytes, Feed&& feed)
{
    for (size_t at = 0; at < bytes.size(); at += kReadSize)
        feed(std::string_view(bytes).substr(at, std::min(kReadSize, bytes.size() - at)));
}

void quorTerm(benchmark::State& state, const Load* load)
{
    vt::Terminal term(kColumns, kRows, 10000);
    term.replyToChild = [](std::string_view) {};
    for (auto _ : state) {
        feedInReads(load->bytes, [&](std::string_view chunk) { term.write(chunk); });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(load->bytes.size()));
}

#ifdef QUORTERM_HAVE_LIBVTERM
void libvterm(benchmark::State& state, const Load* load)
{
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
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
