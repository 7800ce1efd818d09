#pragma once
// How the drawer's column shares its height among its slots. Each slot gets its least height first; then,
// one row at a time and slot by slot, the heights at which its panel shows another row, up to its
// preferred height; only what is left after that is shared evenly. So a panel drops a row only when no
// other slot has the room for it lying blank. Rows are given by the steps a slot's settings make, not by
// what it shows now: a least height that grows with its content (an outage that must show) moves the
// other slots only when the steps did not already give the slot that much.
#include <QList>

namespace SlotHeights {

struct Need {
    int least = 0;     // never less: what must show
    int preferred = 0; // everything shows
    // The heights at which one more row shows, lowest first; the first is where the slot's share starts.
    // None: the slot shows more at every height up to `preferred`.
    QList<int> steps = {};

    bool operator==(const Need&) const = default;
};

// The heights of slots with `needs` in a column `room` high with `spacing` between them. When their
// least heights do not fit, each slot has its least (and the column scrolls).
QList<int> share(const QList<Need>& needs, int room, int spacing);

} // namespace SlotHeights
