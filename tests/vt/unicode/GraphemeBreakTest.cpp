#include "vt/unicode/GraphemeBreak.h"

#include <gtest/gtest.h>
#include <utf8proc.h>
#include <vector>

namespace {

bool libraryBreak(char32_t prev, char32_t cp, int32_t* state)
{
    return utf8proc_grapheme_break_stateful(utf8proc_int32_t(prev), utf8proc_int32_t(cp), state);
}

// Code points of every boundary class, the ones the terminal meets most, and a few past the tables.
std::vector<char32_t> samples()
{
    std::vector<char32_t> out = {U'a',   U'\r',  U'\n',   0x0301,  0x200D,  0xFE0F,  0xFE0E,  0x20E3,
                                 0x0915, 0x093F, 0x094D,  0x0600,  0x1100,  0x1161,  0x11A8,  0xAC00,
                                 0xAC01, 0x200B, 0x00AD,  0x1F1FA, 0x1F1F8, 0x1F3FD, 0x1F468, 0x1F44D,
                                 0x2764, 0x4E2D, 0xE0020, 0xE0100, 0x30000, 0x10FFFF};
    std::vector<bool> have(64);
    for (char32_t c = 0; c < 0x20000; ++c) {
        const int bc = utf8proc_get_property(utf8proc_int32_t(c))->boundclass;
        if (!have[size_t(bc)]) {
            have[size_t(bc)] = true;
            out.push_back(c);
        }
    }
    return out;
}

// Every code point of the first two planes after and before each sample, from the first state, and
// from every state for a spread of them: the tables must answer as the library does, state included.
TEST(GraphemeBreak, AnswersAsTheLibraryDoes)
{
    const std::vector<char32_t> some = samples();
    int mismatches = 0;
    auto check = [&](char32_t prev, char32_t cp, int32_t state) {
        int32_t ours = state, theirs = state;
        const bool a = vt::graphemeBreak(prev, cp, &ours);
        const bool b = libraryBreak(prev, cp, &theirs);
        if ((a != b || ours != theirs) && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << "U+" << uint32_t(prev) << " U+" << uint32_t(cp) << " from state " << state
                          << ": " << a << '/' << ours << " against " << b << '/' << theirs;
    };
    for (char32_t c = 0; c < 0x20000; ++c) {
        for (char32_t s : some) {
            check(s, c, 0);
            check(c, s, 0);
        }
        if (c % 61 == 0)
            for (char32_t s : some)
                for (int32_t state = 0; state <= UTF8PROC_BOUNDCLASS_E_ZWG; ++state)
                    check(s, c, state);
    }
    for (char32_t a : some)
        for (char32_t b : some)
            for (int32_t state = 0; state <= UTF8PROC_BOUNDCLASS_E_ZWG; ++state)
                check(a, b, state);
    EXPECT_EQ(mismatches, 0);
}

TEST(GraphemeBreak, ClassesAreTheLibrarys)
{
    for (char32_t c : {char32_t(0), char32_t(U'a'), char32_t(0x200D), char32_t(0x1F1FA), char32_t(0x1F3FD),
                       char32_t(0xE0020), char32_t(0x10FFFF)})
        EXPECT_EQ(vt::graphemeClass(c), utf8proc_get_property(utf8proc_int32_t(c))->boundclass) << uint32_t(c);
}

} // namespace
