#pragma once
// Which cells a double-click selects: runs of the same character class around the clicked cell.
#include <utility>
#include <vector>

namespace SelectionRules {

enum class CharClass { Blank, Word, Punctuation };

// Letters, digits, anything beyond ASCII (CJK, accented letters) and the characters that hold paths
// and URLs together are one word; blanks are one class; other punctuation is a class of its own.
CharClass classOf(char32_t cp);

// The inclusive column range of the word around `col` in a row of code points (0 for an empty
// cell; the right half of a wide character repeats its left half's code point).
std::pair<int, int> wordAt(const std::vector<char32_t>& row, int col);

} // namespace SelectionRules
