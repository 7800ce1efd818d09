#include "core/shell/GutterLayout.h"

#include <gtest/gtest.h>
#include <limits>

TEST(GutterLayout, RowHeightFollowsCellsWhileTheyFitElseSpreadsEvenly)
{
    struct Case {
        double cell;
        double height;
        qint64 rows;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {17, 340, 20, 17},   // fits exactly
        {17, 300, 20, 15},   // too tall: squeezed
        {0, 300, 0, 300},    // nothing known: one row of everything
        {17, 407.5, 24, 17}, // half a point of slack for rounding
        {17, 407.4, 24, 407.4 / 24},
        {17, 400, 24, 400.0 / 24}, // the gutter is shorter than the terminal
        {-3, 120, 6, 20},          // a nonsense cell height is not used
        {nan, 120, 6, 20},
        {10, 50, 1, 10},
        {100, 50, 1, 50}, // one row taller than the canvas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cell " << c.cell << " height " << c.height << " rows " << c.rows);
        EXPECT_DOUBLE_EQ(GutterLayout::rowHeight(c.cell, c.height, c.rows), c.expected);
    }
}
