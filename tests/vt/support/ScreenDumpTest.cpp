// The dump is what every replay and conformance test compares, so its own faults would hide others.
#include "vt/support/ScreenDump.h"

#include "vt/screen/Terminal.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Builds a fresh terminal for each call, so modes, colours or a title set by one input cannot leak
// into the next dump. At the default ten columns a short string is enough to force a wrap.
std::string dumpOf(std::string_view bytes, int columns = 10, int rows = 3)
{
    vt::Terminal term(columns, rows);
    term.write(bytes);
    return vt::test::screenDump(term);
}

bool contains(const std::string& haystack, const std::string& needle)
{
    return haystack.find(needle) != std::string::npos;
}

TEST(ScreenDump, ShowsSizeCursorTitleAndRows)
{
    // The title sequence ends at BEL, so "hi" is the first text on row 0. Columns count from 0:
    // two spaces and "there" fill columns 0 to 6 and leave the cursor at col=7.
    const std::string d = dumpOf("\x1b]2;build\x07hi\r\n  there\x1b[?25l");
    EXPECT_EQ(d, "size 10x3\n"
                 "cursor row=1 col=7 hidden\n"
                 "title \"build\"\n"
                 "screen main\n"
                 "modes default\n"
                 "rows\n"
                 " 0 |hi\n"
                 " 1 |  there\n"
                 " 2 |\n"
                 "attrs\n");
}

TEST(ScreenDump, MarksSoftWrappedRows)
{
    const std::string d = dumpOf("0123456789abc");
    EXPECT_TRUE(contains(d, " 0+|0123456789\n 1 |abc\n")) << d;
}

TEST(ScreenDump, ListsRunsOfEqualLooks)
{
    struct Case {
        const char* bytes;
        const char* line;
    };
    // A cell with the default look gets no line: in the second case "ab" is skipped and only c2 is
    // listed. In the fourth, 27 ends inverse as 3 starts italic, so the run splits at column 2.
    const Case cases[] = {
        {"\x1b[31;1mabc\x1b[0mdef", "r0 c0-2 fg=i1 bold\n"},
        {"ab\x1b[48;2;16;32;48mc", "r0 c2 bg=#102030\n"},
        {"\x1b[4:3;58;5;9mx", "r0 c0 ul=curly ulc=i9\n"},
        {"\x1b[7mab\x1b[27;3mcd", "r0 c0-1 inverse\nr0 c2-3 italic\n"},
        {"\x1b]8;;https://example.org\x1b\\link\x1b]8;;\x1b\\", "r0 c0-3 link=\"https://example.org\"\n"},
    };
    for (const Case& c : cases) {
        const std::string d = dumpOf(c.bytes);
        // Tying the line to the "attrs" heading makes an unexpected earlier run fail the case;
        // further runs after it would go unnoticed.
        EXPECT_TRUE(contains(d, std::string("attrs\n") + c.line)) << c.bytes << "\n" << d;
    }
}

TEST(ScreenDump, WritesWideCharactersOnceAndModesThatDiffer)
{
    // The ideograph covers two cells but is dumped once with no filler, so the typed '|' follows
    // it directly. That bar is screen text, not a border.
    const std::string d = dumpOf("\xe4\xb8\xad|\x1b[?5h\x1b[?2004h");
    EXPECT_TRUE(contains(d, " 0 |\xe4\xb8\xad|\n")) << d;
    EXPECT_TRUE(contains(d, "modes reverse-video bracketed-paste\n")) << d;
}

TEST(ScreenDump, DiffShowsChangedLinesWithContext)
{
    // Two unchanged lines are kept on each side of the change. The skipped "a" becomes "...",
    // while the dropped "g" at the end leaves no marker.
    const std::string diff = vt::test::dumpDiff("a\nb\nc\nd\ne\nf\ng\n", "a\nb\nc\nD\ne\nf\ng\n");
    EXPECT_EQ(diff, "--- expected\n+++ actual\n  ...\n  b\n  c\n- d\n+ D\n  e\n  f\n");
}

TEST(ScreenDump, ReviewedFileNotesAreNotCompared)
{
    // When blessing, the call would rewrite the file instead of comparing, so the mismatches below
    // could not be reported.
    if (vt::test::blessing())
        GTEST_SKIP() << "compares on purpose";
    const auto file = std::filesystem::temp_directory_path() / ("quorterm-dump-" + std::to_string(getpid()) + ".dump");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(file) << "# why this screen differs\nsize 1x1\n";
    EXPECT_TRUE(vt::test::matchesReviewedDump("size 1x1\n", file));
    EXPECT_FALSE(vt::test::matchesReviewedDump("size 2x1\n", file));
    EXPECT_FALSE(vt::test::matchesReviewedDump("size 1x1\n", file.string() + ".missing"));
    std::filesystem::remove(file);
}

} // namespace
