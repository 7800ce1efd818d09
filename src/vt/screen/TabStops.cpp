/*
 * Keeps one flag per column and walks the flags to move by tabs, stopping at the screen edges.
 */
#include "vt/screen/TabStops.h"

#include <algorithm>

namespace vt {

void TabStops::reset(int columns)
{
    m_stops.assign(size_t(columns), 0);
    for (size_t c = 8; c < m_stops.size(); c += 8)
        m_stops[c] = 1;
}

void TabStops::resize(int columns)
{
    const size_t old = m_stops.size();
    m_stops.resize(size_t(columns), 0);
    // Only new columns get default stops; the old ones keep what was set or cleared.
    for (size_t c = old; c < m_stops.size(); ++c)
        m_stops[c] = c % 8 == 0 && c != 0;
}

void TabStops::clearAll()
{
    std::fill(m_stops.begin(), m_stops.end(), 0);
}

// Without a further stop it ends in the last column: with 80 default columns, 77 goes to 79.
int TabStops::next(int col, int n) const
{
    const int cols = int(m_stops.size());
    int c = col;
    for (int i = 0; i < n && c < cols - 1; ++i) {
        ++c;
        while (c < cols - 1 && !m_stops[size_t(c)])
            ++c;
    }
    return std::min(c, cols - 1);
}

int TabStops::previous(int col, int n) const
{
    int c = col;
    for (int i = 0; i < n && c > 0; ++i) {
        --c;
        while (c > 0 && !m_stops[size_t(c)])
            --c;
    }
    return c;
}

} // namespace vt
