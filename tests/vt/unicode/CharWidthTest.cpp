/*
 * Checks vt::charWidth, which gives the number of terminal cells a code point takes: 0, 1 or 2.
 * One test goes through named single code points, many at the edge of a rule, and the other two
 * sweep printable ASCII and whole blocks, so a gap inside a range shows up too. Failures name the
 * code point through hex().
 */
#include "vt/unicode/CharWidth.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    char32_t cp;
    int width;
};

// Pads to at least four digits, so 0x41 gives "U+0041". The longest result, "U+FFFFFFFF", needs 11
// bytes with its terminator and fits the buffer.
std::string hex(char32_t cp)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

} // namespace

TEST(CharWidth, MatchesTheUnicodeData)
{
    // Where two rules meet, the row fixes which one wins: 0x302A is a wide mark, yet combining
    // makes it 0. The Hangul jamo add up to one syllable: 2 for the leading consonant, 0 for the
    // vowel and 0 for the final match the 2 of 0xAC00. Values beyond 0x10FFFF must still return 1.
    const Case cases[] = {
        {"space", U' ', 1},
        {"letter", U'A', 1},
        {"tilde", U'~', 1},
        {"NUL", 0x00, 0},
        {"line feed", 0x0A, 0},
        {"ESC", 0x1B, 0},
        {"DEL", 0x7F, 0},
        {"C1 CSI", 0x9B, 0},
        {"last C1", 0x9F, 0},
        {"no-break space", 0xA0, 1},
        {"e acute", 0xE9, 1},
        {"soft hyphen", 0xAD, 1},
        {"Cyrillic", 0x0416, 1},
        {"combining acute", 0x0301, 0},
        {"combining enclosing circle", 0x20DD, 0},
        {"Devanagari vowel sign (spacing mark)", 0x093E, 1},
        {"Arabic number sign (visible format)", 0x0600, 1},
        {"Hangul leading consonant", 0x1100, 2},
        {"Hangul medial vowel", 0x1161, 0},
        {"Hangul final consonant", 0x11A8, 0},
        {"Hangul extended-B final", 0xD7CB, 0},
        {"zero width space", 0x200B, 0},
        {"zero width joiner", 0x200D, 0},
        {"left-to-right mark", 0x200E, 0},
        {"word joiner", 0x2060, 0},
        {"byte order mark", 0xFEFF, 0},
        {"variation selector 16", 0xFE0F, 0},
        {"tag character", 0xE0041, 0},
        {"euro sign", 0x20AC, 1},
        {"heavy black heart (text presentation)", 0x2764, 1},
        {"watch (emoji presentation)", 0x231A, 2},
        {"CJK ideograph", 0x4E2D, 2},
        {"unassigned in the CJK block", 0x9FFF, 2},
        {"ideographic space", 0x3000, 2},
        {"wide combining mark", 0x302A, 0},
        {"hiragana", 0x3042, 2},
        {"Hangul syllable", 0xAC00, 2},
        {"last Hangul syllable", 0xD7A3, 2},
        {"fullwidth A", 0xFF21, 2},
        {"halfwidth katakana", 0xFF71, 1},
        {"grinning face", 0x1F600, 2},
        {"regional indicator", 0x1F1E6, 2},
        {"skin tone modifier", 0x1F3FB, 2},
        {"CJK extension B", 0x20000, 2},
        {"plane 3", 0x30000, 2},
        {"unassigned in plane 1", 0x1FFFD, 1},
        {"private use", 0xE000, 1},
        {"replacement character", 0xFFFD, 1},
        {"highest code point", 0x10FFFF, 1},
        {"past the code space", 0x110000, 1},
        {"far past the code space", 0xFFFFFFFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + hex(c.cp));
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
        EXPECT_EQ(vt::charWidth(c.cp), c.width);
    }
}

TEST(CharWidth, PrintableAsciiIsOneWide)
{
    // Stops at 0x7E, since DEL at 0x7F has width 0.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        EXPECT_EQ(vt::charWidth(c), 1) << hex(c);
}

TEST(CharWidth, WholeRangesAgree)
{
    struct Range {
        const char* name;
        // Both ends are included. The loop below uses <=, so last must stay under 0xFFFFFFFF or
        // the counter would wrap to 0 and never finish.
        char32_t first, last;
        int width;
    };
    const Range ranges[] = {
        {"C0", 0x00, 0x1F, 0},
        {"C1", 0x80, 0x9F, 0},
        {"combining diacritics", 0x0300, 0x036F, 0},
        {"Hangul medial and final jamo", 0x1160, 0x11FF, 0},
        {"Hangul syllables", 0xAC00, 0xD7A3, 2},
        {"CJK unified ideographs", 0x4E00, 0x9FFF, 2},
        {"variation selectors", 0xFE00, 0xFE0F, 0},
        {"emoticons", 0x1F600, 0x1F64F, 2},
        {"surrogates", 0xD800, 0xDFFF, 1},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        // ASSERT leaves the test at the first mismatch, so a wrong Hangul block gives one message
        // instead of 11172; the ranges listed after it are then not checked.
        for (char32_t c = r.first; c <= r.last; ++c)
            ASSERT_EQ(vt::charWidth(c), r.width) << hex(c);
    }
}
