#include "core/drawer/SlotHeights.h"

#include <gtest/gtest.h>

namespace {

using SlotHeights::Need;

// Rows of `pitch` from `from` to `to`.
QList<int> rows(int from, int pitch, int to)
{
    QList<int> out;
    for (int h = from; h <= to; h += pitch)
        out << h;
    return out;
}

// A board of host rows 42 high above "+N more" (least: one row), and a list of rows 20 high.
const Need hosts{100, 310, rows(100, 42, 310)};
const Need domains{40, 140, rows(40, 20, 140)};
const Need whole{60, 60};

} // namespace

TEST(SlotHeights, RowsFirstThenTheRestEvenly)
{
    struct Case {
        const char* name;
        QList<Need> needs;
        int room;
        QList<int> heights;
    };
    const Case cases[] = {
        {"no slots", {}, 500, {}},
        {"least heights that do not fit stay whole", {hosts, domains, whole}, 150, {100, 40, 60}},
        {"one slot takes the column", {hosts}, 700, {700}},
        // 466 for rows: the board takes all its rows, the rest is shared.
        {"every row shows, the rest evenly", {hosts, domains, whole}, 8 * 2 + 310 + 140 + 60 + 31, {321, 150, 70}},
        // Each takes whole rows in turn while they fit; the 8 that no row fits in are shared.
        {"short: whole rows in turn", {hosts, domains}, 300, {188, 104}},
        {"short: what no row fits in is shared", {hosts, whole}, 8 + 60 + 290, {279, 71}},
        // An outage that must show (least 226) above what the rows gave: held there, the others share.
        {"a least above the rows given", {{226, 310, hosts.steps}, domains}, 300, {229, 63}},
        // A least within the rows given moves nothing.
        {"a least within the rows given", {{142, 310, hosts.steps}, domains}, 300, {188, 104}},
        // A drawing grows a point at a time, after the rows of the others.
        {"a drawing takes what rows leave", {{80, 200}, domains}, 208, {100, 100}},
        {"a drawing at its preferred height", {{80, 90}, whole}, 208, {115, 85}},
        {"steps past the preferred height end there", {{40, 70, {40, 60, 80, 100}}, whole}, 8 + 70 + 60, {70, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SlotHeights::share(c.needs, c.room, 8), c.heights);
    }
}
