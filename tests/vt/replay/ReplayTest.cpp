// Real programs' output (recorded by scripts/capture-replay.sh) replayed into the engine and compared
// with reviewed screens, taken whenever the user typed and at the end: full-screen programs leave the
// alternate screen when they quit, which would hide everything they drew.
#include "vt/screen/Terminal.h"
#include "vt/support/ScreenDump.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ReplayCase {
    const char* name;
    int columns;
    int rows;
};

const ReplayCase kReplays[] = {
    {"zsh", 80, 24},    // coloured prompt, PROMPT_SP, bracketed paste, typed command
    {"ls", 80, 24},     // coloured directory listing
    {"vim", 80, 24},    // alternate screen, tildes, status line, terminal queries
    {"htop", 80, 24},   // dense colour, scroll region, ECH, 'q' to quit
    {"less", 80, 24},   // paging with reverse-video prompt and ':' prompt
    {"dialog", 80, 24}, // leaves the alternate screen twice: the cursor comes back to the shell's line
    {"emoji", 80, 24},  // grapheme clusters: flags, skin tones, ZWJ sequences, keycaps
};

std::filesystem::path fixture(const std::string& file)
{
    return std::filesystem::path(QUORTERM_FIXTURES) / "replay" / file;
}

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in{path, std::ios::binary};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The screen is recorded when each key was typed (<name>.keys: "offset \"key\"" per line, written
// by the capture) and at the end.
struct Checkpoint {
    size_t offset;
    std::string label;
};

std::vector<Checkpoint> checkpoints(const std::string& name, size_t size)
{
    std::vector<Checkpoint> at;
    std::ifstream keys{fixture(name + ".keys")};
    for (std::string line; std::getline(keys, line);) {
        const size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        at.push_back({std::stoul(line.substr(0, space)), "before typing " + line.substr(space + 1)});
    }
    at.push_back({size, "at the end"});
    return at;
}

// Feeds the stream in pieces of at most maxChunk bytes (1 = one byte at a time, 0 = whole segments)
// and returns the screens at every checkpoint, with a heading each.
std::string replay(const ReplayCase& c, const std::string& bytes, size_t maxChunk, uint32_t seed = 0)
{
    vt::Terminal term(c.columns, c.rows);
    std::mt19937 rng(seed);
    std::string dumps;
    size_t fed = 0;
    for (const Checkpoint& point : checkpoints(c.name, bytes.size())) {
        const size_t stop = point.offset;
        while (fed < stop) {
            size_t n = stop - fed;
            if (maxChunk > 0)
                n = std::min(n, std::uniform_int_distribution<size_t>(1, maxChunk)(rng));
            term.write(std::string_view(bytes).substr(fed, n));
            fed += n;
        }
        dumps += "== byte " + std::to_string(stop) + ", " + point.label + "\n";
        dumps += vt::test::screenDump(term);
    }
    return dumps;
}

void PrintTo(const ReplayCase& c, std::ostream* os)
{
    *os << c.name << ' ' << c.columns << 'x' << c.rows;
}

class Replay : public testing::TestWithParam<ReplayCase> {};

TEST_P(Replay, MatchesReviewedDump)
{
    const ReplayCase& c = GetParam();
    const std::string bytes = readBytes(fixture(std::string(c.name) + ".bin"));
    ASSERT_FALSE(bytes.empty()) << "missing stream; run scripts/capture-replay.sh " << c.name;
    EXPECT_TRUE(vt::test::matchesReviewedDump(replay(c, bytes, 0), fixture(std::string(c.name) + ".dump")));
}

// Reads from a pty end anywhere, in the middle of a UTF-8 sequence or an escape sequence alike.
TEST_P(Replay, SplitReadsGiveTheSameScreens)
{
    const ReplayCase& c = GetParam();
    const std::string bytes = readBytes(fixture(std::string(c.name) + ".bin"));
    ASSERT_FALSE(bytes.empty());
    const std::string whole = replay(c, bytes, 0);
    struct Split {
        size_t maxChunk;
        uint32_t seed;
    };
    for (const Split& s : {Split{1, 0}, Split{7, 1}, Split{64, 2}, Split{997, 3}}) {
        const std::string split = replay(c, bytes, s.maxChunk, s.seed);
        EXPECT_TRUE(whole == split) << "chunks of up to " << s.maxChunk << " bytes (seed " << s.seed << ")\n"
                                    << vt::test::dumpDiff(whole, split);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Replay, testing::ValuesIn(kReplays),
                         [](const testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

} // namespace
