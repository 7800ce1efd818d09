#pragma once
// The benchmark loads of any size. Each is built from a fixed seed and grows until it reaches
// the size asked for, so a smaller load is a prefix of a larger one: the engine benchmark
// (vt_throughput, 4 MiB) and the end-to-end run (bench/e2e.sh, 8-32 MiB) see the same bytes.
#include "vt/parser/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace benchloads {

constexpr int kColumns = 120;
constexpr int kRows = 40;

class Gen {
public:
    explicit Gen(uint32_t seed) : m_rng(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    char printable() { return char(between(0x20, 0x7E)); }

private:
    std::mt19937 m_rng;
};

// Lines of printable ASCII, like a build log or `cat` of source.
inline std::string plainAscii(size_t bytes)
{
    Gen g(1);
    std::string s;
    s.reserve(bytes + 256);
    while (s.size() < bytes) {
        const int n = g.between(10, kColumns - 1);
        for (int i = 0; i < n; ++i)
            s += g.printable();
        s += "\r\n";
    }
    return s;
}

// A colour change before every character: 256-colour and 24-bit, foreground and background.
inline std::string denseSgr(size_t bytes)
{
    Gen g(2);
    std::string s;
    s.reserve(bytes + 8192);
    while (s.size() < bytes) {
        for (int col = 0; col < kColumns - 1; ++col) {
            switch (g.between(0, 4)) {
            case 0:
                s += "\x1b[38;5;" + std::to_string(g.between(0, 255)) + "m";
                break;
            case 1:
                s += "\x1b[48;5;" + std::to_string(g.between(0, 255)) + "m";
                break;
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
inline std::string unicodeWide(size_t bytes)
{
    Gen g(3);
    std::string s;
    s.reserve(bytes + 1024);
    while (s.size() < bytes) {
        int width = 0;
        while (width < kColumns - 4) {
            switch (g.between(0, 4)) {
            case 0:
                vt::appendUtf8(s, char32_t(g.between(0x4E00, 0x9FFF)));
                width += 2;
                break; // CJK
            case 1:
                vt::appendUtf8(s, char32_t(g.between(0x1F600, 0x1F64F)));
                width += 2;
                break; // emoji
            case 4: {
                // grapheme clusters of two cells: flag, skin tone, ZWJ sequence, keycap
                static constexpr const char* kClusters[] = {"\U0001F1FA\U0001F1F8", "\U0001F44D\U0001F3FD",
                                                            "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                                            "1\uFE0F\u20E3"};
                s += kClusters[g.between(0, 3)];
                width += 2;
                break;
            }
            case 2:
                vt::appendUtf8(s, char32_t(g.between(0xC0, 0xFF)));
                width += 1;
                break; // Latin-1
            default:
                s += g.printable();
                width += 1;
                break;
            }
        }
        s += "\r\n";
    }
    return s;
}

// Text scrolling inside a DECSTBM region, as a pager or an editor's split does.
inline std::string scrollRegion(size_t bytes)
{
    Gen g(4);
    std::string s = "\x1b[5;35r\x1b[35;1H";
    s.reserve(bytes + 256);
    while (s.size() < bytes) {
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
inline std::string cursorMotion(size_t bytes)
{
    Gen g(5);
    std::string s;
    s.reserve(bytes + 256);
    while (s.size() < bytes) {
        s += "\x1b[" + std::to_string(g.between(1, kRows)) + ";" + std::to_string(g.between(1, kColumns)) + "H";
        const int n = g.between(1, 8);
        for (int i = 0; i < n; ++i)
            s += g.printable();
    }
    return s;
}

// Distinct OSC 8 links, one short word each, that all stay in scrollback: `ls --hyperlink` in a big
// folder. Far more links than the 16-bit link ids, so ids are recycled all the time.
inline std::string linkFlood(size_t bytes)
{
    Gen g(6);
    std::string s;
    s.reserve(bytes + 256);
    for (int i = 0; s.size() < bytes; ++i) {
        s += "\x1b]8;;file:///home/u/f" + std::to_string(i) + "\x1b\\";
        const int n = g.between(1, 12);
        for (int k = 0; k < n; ++k)
            s += char(g.between('a', 'z'));
        s += "\x1b]8;;\x1b\\ ";
        if (g.between(0, 7) == 0)
            s += "\r\n";
    }
    return s;
}

// Uniformly random bytes, as `cat` of a binary or of /dev/urandom sends: invalid UTF-8, C0 and C1 controls
// and escape sequences with random parameters.
inline std::string randomBytes(size_t bytes)
{
    std::mt19937 rng(7);
    std::string s(bytes, '\0');
    for (char& c : s)
        c = char(rng() & 0xFF);
    return s;
}

} // namespace benchloads
