#pragma once
// The tab stops of a screen: every eighth column by default, set and cleared by HTS and TBC.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt {

class TabStops {
public:
    // Every eighth column (8, 16, ...) of `columns`.
    void reset(int columns);
    // New columns past the old width get the default stops; the others keep theirs.
    void resize(int columns);
    void set(int col) { m_stops[size_t(col)] = 1; }
    void clear(int col) { m_stops[size_t(col)] = 0; }
    void clearAll();

    // The column `n` stops right of `col` (the last column at most), and `n` stops left (0 at least).
    int next(int col, int n) const;
    int previous(int col, int n) const;

private:
    std::vector<uint8_t> m_stops;
};

} // namespace vt
