/*
 * Sorts code points into three classes and grows a range from the clicked column in both
 * directions while the neighbours match. Neither function keeps state between calls.
 */
#include "ui/term/SelectionRules.h"

#include <algorithm>
#include <string_view>

namespace SelectionRules {

CharClass classOf(char32_t cp)
{
    // The no-break space 0xA0 has to be caught here, or the test for 0x80 and above would make it
    // a word character.
    if (cp == 0 || cp == U' ' || cp == U'\t' || cp == 0xA0)
        return CharClass::Blank;
    if (cp >= 0x80)
        return CharClass::Word;
    if ((cp >= U'0' && cp <= U'9') || (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z'))
        return CharClass::Word;
    static constexpr std::u32string_view kWordPunctuation = U"_-./~:@%+#?&=$!*\\";
    return kWordPunctuation.find(cp) != std::u32string_view::npos ? CharClass::Word : CharClass::Punctuation;
}

std::pair<int, int> wordAt(const std::vector<char32_t>& row, int col)
{
    const int n = int(row.size());
    if (n == 0)
        return {0, 0};
    // A column outside the row moves to the nearest cell: 9 in a row of 5 becomes 4.
    col = std::clamp(col, 0, n - 1);
    auto cls = [&](int i) { return classOf(row[size_t(i)]); };
    const CharClass c = cls(col);
    int from = col, to = col;
    // Punctuation runs only join identical characters ("---", "==="), not different signs.
    auto same = [&](int i) {
        if (cls(i) != c)
            return false;
        // For "((>" and column 0 the result is {0, 1}, as ">" shares the class but not the
        // character.
        return c != CharClass::Punctuation || row[size_t(i)] == row[size_t(col)];
    };
    while (from > 0 && same(from - 1))
        --from;
    while (to < n - 1 && same(to + 1))
        ++to;
    return {from, to};
}

} // namespace SelectionRules
