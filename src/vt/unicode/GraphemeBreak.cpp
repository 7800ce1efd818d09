/*
 * Answers grapheme break questions by lookup, after one costly build on first use. tables() fills
 * in a class byte per code point and, for each pair of classes and each small state, the library's
 * verdict packed with the state that follows. graphemeBreak turns both code points into classes
 * and reads that one cell. Whatever has no cell goes to the library, which then updates the
 * caller's state itself.
 */
#include "vt/unicode/GraphemeBreak.h"

#include <memory>
#include <utf8proc.h>

namespace vt {

namespace {

// Classes of the first two planes (every class has code points there) are kept one byte each.
constexpr char32_t kClassTableEnd = 0x20000;
constexpr int kClasses = UTF8PROC_BOUNDCLASS_E_ZWG + 1;
// Stays distinct from a packed answer while kClasses is at most 0x7f: only kBreak with state 0x7f
// would also give 0xff.
constexpr uint8_t kAsk = 0xff; // no answer kept: ask the library
constexpr uint8_t kBreak = 0x80;

int libraryClass(char32_t cp)
{
    return utf8proc_get_property(utf8proc_int32_t(cp))->boundclass;
}

struct Tables {
    std::unique_ptr<uint8_t[]> classes = std::make_unique<uint8_t[]>(kClassTableEnd);
    // [left class][right class][state before]: kBreak | the state after, or kAsk
    uint8_t answers[kClasses][kClasses][kClasses];
};

const Tables& tables()
{
    // The language runs this initialiser once, even if several threads make the first call
    // together.
    static const std::unique_ptr<const Tables> built = [] {
        auto t = std::make_unique<Tables>();
        char32_t sample[kClasses] = {};
        bool have[kClasses] = {};
        for (char32_t c = 0; c < kClassTableEnd; ++c) {
            const int bc = libraryClass(c);
            t->classes[c] = uint8_t(bc);
            if (bc >= 0 && bc < kClasses && !have[bc]) {
                have[bc] = true;
                sample[bc] = c;
            }
        }
        for (int l = 0; l < kClasses; ++l) {
            for (int r = 0; r < kClasses; ++r) {
                for (int s = 0; s < kClasses; ++s) {
                    uint8_t& answer = t->answers[l][r][s];
                    answer = kAsk;
                    // A class with no sample below kClassTableEnd keeps kAsk, so its pairs are
                    // asked live.
                    if (!have[l] || !have[r])
                        continue;
                    int32_t state = s;
                    const bool brk = utf8proc_grapheme_break_stateful(utf8proc_int32_t(sample[l]),
                                                                      utf8proc_int32_t(sample[r]), &state);
                    if (state >= 0 && state < kClasses)
                        answer = uint8_t((brk ? kBreak : 0) | state);
                }
            }
        }
        return std::unique_ptr<const Tables>(std::move(t));
    }();
    return *built;
}

} // namespace

int graphemeClass(char32_t cp)
{
    return cp < kClassTableEnd ? tables().classes[cp] : libraryClass(cp);
}

bool graphemeBreak(char32_t prev, char32_t cp, int32_t* state)
{
    const Tables& t = tables();
    const int l = prev < kClassTableEnd ? t.classes[prev] : libraryClass(prev);
    const int r = cp < kClassTableEnd ? t.classes[cp] : libraryClass(cp);
    const int32_t s = *state;
    // The state is an index here, so it is range-checked first. It must be the value the previous
    // call left.
    if (l < kClasses && r < kClasses && s >= 0 && s < kClasses) {
        const uint8_t answer = t.answers[l][r][s];
        if (answer != kAsk) {
            *state = answer & ~kBreak;
            return answer & kBreak;
        }
    }
    return utf8proc_grapheme_break_stateful(utf8proc_int32_t(prev), utf8proc_int32_t(cp), state);
}

} // namespace vt
