#pragma once
// Grapheme cluster boundaries (UAX #29) as libutf8proc finds them, answered from tables. The library's
// answer depends on the boundary classes of the two code points and on the state it carries between
// calls, so each combination is asked once, with a sample code point of each class, and kept; what the
// tables cannot answer (a state they never saw) goes to the library itself.
#include <cstdint>

namespace vt {

// The code point's boundary class (utf8proc's UTF8PROC_BOUNDCLASS_*).
int graphemeClass(char32_t cp);
// As utf8proc_grapheme_break_stateful(prev, cp, state): true where a cluster ends between the two.
bool graphemeBreak(char32_t prev, char32_t cp, int32_t* state);

} // namespace vt
