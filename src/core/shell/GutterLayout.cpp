/*
 * Picks the gutter's row pitch: 10 rows of 16 keep 16 in a height of 160, while 20 rows get 8.
 */
#include "core/shell/GutterLayout.h"

#include <algorithm>

namespace GutterLayout {

double rowHeight(double cell, double height, qint64 rows)
{
    if (cell > 0 && cell * double(rows) <= height + 0.5)
        return cell;
    return height / double(std::max<qint64>(rows, 1));
}

} // namespace GutterLayout
