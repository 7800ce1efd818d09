#pragma once
// Moving between the tabs of a window group: which member a step lands on, and which member takes the
// place of one that goes. Pure.
#include <QtGlobal>
#include <optional>

namespace TabRules {

// The index `delta` steps to from `index` among `count` members: one forward for 1 or more, one back
// otherwise, wrapping around at both ends.
qsizetype step(qsizetype index, qsizetype count, int delta);

// The member that takes the place of the one at `index`: the next one, or the previous one when it is
// the last. None with fewer than two members or an index outside them.
std::optional<qsizetype> neighbour(qsizetype index, qsizetype count);

} // namespace TabRules
