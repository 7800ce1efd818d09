#pragma once
// The row pitch of the command gutter beside a terminal: marks sit on the text rows while those fit the
// gutter, and are spread evenly over its height when they do not.
#include <QtGlobal>

namespace GutterLayout {

// `cell` when it is positive and `rows` cells fit into `height` (half a point of slack for rounding);
// otherwise `height` divided by `rows`, a row count below 2 counting as 1.
double rowHeight(double cell, double height, qint64 rows);

} // namespace GutterLayout
