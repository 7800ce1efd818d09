/*
 * Plain index arithmetic that keeps no state between calls.
 */
#include "core/term/TabRules.h"

namespace TabRules {

qsizetype step(qsizetype index, qsizetype count, int delta)
{
    if (count <= 0)
        return 0;
    const qsizetype by = delta >= 1 ? 1 : -1;
    // A C++ remainder keeps its sign: one back from 0 of 3 gives -1, and adding 3 makes it 2.
    return ((index + by) % count + count) % count;
}

std::optional<qsizetype> neighbour(qsizetype index, qsizetype count)
{
    if (count < 2 || index < 0 || index >= count)
        return std::nullopt;
    return index + 1 < count ? index + 1 : index - 1;
}

} // namespace TabRules
