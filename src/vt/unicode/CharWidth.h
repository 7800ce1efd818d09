#pragma once
// Display width of a code point from the Unicode data: 2 for East Asian Wide/Fullwidth and emoji
// presentation, 0 for combining marks and other zero-width characters, 1 otherwise.
namespace vt {
int charWidth(char32_t cp);
}
