#include "core/drawer/SlotHeights.h"

#include <algorithm>
#include <numeric>

namespace SlotHeights {

namespace {

// The next height above `height` at which the slot shows more; `height` itself when there is none.
int nextHeight(const Need& need, int height)
{
    const int preferred = std::max(need.least, need.preferred);
    if (height >= preferred)
        return height;
    if (need.steps.isEmpty())
        return height + 1;
    const auto step = std::upper_bound(need.steps.begin(), need.steps.end(), height);
    return step == need.steps.end() ? preferred : std::min(*step, preferred);
}

} // namespace

QList<int> share(const QList<Need>& needs, int room, int spacing)
{
    QList<int> heights;
    for (const Need& need : needs)
        heights << std::max(0, need.least);
    const auto count = int(needs.size());
    if (count == 0)
        return heights;
    const int least = std::accumulate(heights.begin(), heights.end(), 0);
    const int height = room - spacing * (count - 1);
    if (height <= least)
        return heights;

    // A slot whose rows alone would leave it under its least height is held at that least, and the others
    // are shared out again around it.
    QList<bool> held(count, false);
    int left = 0;
    for (bool again = true; again;) {
        for (int i = 0; i < count; ++i) {
            const Need& need = needs[i];
            const int start = need.steps.isEmpty() ? need.least : std::min(need.least, need.steps.first());
            heights[i] = held[i] ? std::max(0, need.least) : std::max(0, start);
        }
        left = height - std::accumulate(heights.begin(), heights.end(), 0);
        for (bool grew = true; grew;) {
            grew = false;
            for (int i = 0; i < count; ++i) {
                const int next = nextHeight(needs[i], heights[i]);
                if (next > heights[i] && next - heights[i] <= left) {
                    left -= next - heights[i];
                    heights[i] = next;
                    grew = true;
                }
            }
        }
        again = false;
        for (int i = 0; i < count; ++i)
            if (!held[i] && heights[i] < needs[i].least)
                held[i] = again = true;
    }
    for (int i = 0; i < count; ++i)
        heights[i] += left / count + (i < left % count ? 1 : 0);
    return heights;
}

} // namespace SlotHeights
