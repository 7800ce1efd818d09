#include "vt/grid/Grid.h"

#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using vt::AbsRow;
using vt::Cell;
using vt::Grid;
using vt::Row;

namespace {

// Rows are labelled by the code point in their first cell.
void label(Grid& g, int screenRow, char32_t v)
{
    g.screenRow(screenRow)[0].cp = v;
}

char32_t labelAt(const Grid& g, AbsRow r)
{
    const Row* row = g.rowAt(r);
    return row ? (*row)[0].cp : char32_t(-1);
}

TEST(GridRing, FullScreenScrollFeedsScrollback)
{
    Grid g(4, 3, 10);
    for (int r = 0; r < 3; ++r)
        label(g, r, U'a' + char32_t(r));
    g.scrollUp(0, 2, 1, Cell{}, true);
    EXPECT_EQ(g.firstRow(), AbsRow(0));
    EXPECT_EQ(g.topVisibleRow(), AbsRow(1));
    EXPECT_EQ(g.endRow(), AbsRow(4));
    EXPECT_EQ(labelAt(g, AbsRow(0)), U'a');
    EXPECT_EQ(g.screenRow(0)[0].cp, U'b');
    EXPECT_EQ(g.screenRow(2)[0].cp, 0u);
    EXPECT_TRUE(g.fullDamage());
}

TEST(GridRing, EvictionKeepsNumbers)
{
    Grid g(4, 3, 2);
    for (int i = 0; i < 10; ++i) {
        label(g, 2, U'0' + char32_t(i));
        g.scrollUp(0, 2, 1, Cell{}, true);
    }
    EXPECT_EQ(g.firstRow(), AbsRow(8));
    EXPECT_EQ(g.topVisibleRow(), AbsRow(10));
    EXPECT_EQ(g.endRow(), AbsRow(13));
    EXPECT_EQ(g.rowAt(AbsRow(7)), nullptr);
    EXPECT_EQ(g.rowAt(AbsRow(13)), nullptr);
    // the row written as label i became absolute row i + 2 (it was screen row 2 when numbered)
    EXPECT_EQ(labelAt(g, AbsRow(8)), U'6');
    EXPECT_EQ(labelAt(g, AbsRow(11)), U'9');
}

TEST(GridRing, RegionScrollDropsRowsAndKeepsNumbering)
{
    Grid g(4, 4, 10);
    for (int r = 0; r < 4; ++r)
        label(g, r, U'a' + char32_t(r));
    g.scrollUp(1, 2, 1, Cell{}, true);
    EXPECT_EQ(g.topVisibleRow(), AbsRow(0));
    EXPECT_EQ(g.scrollbackSize(), 0u);
    const char32_t up[] = {U'a', U'c', 0, U'd'};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(g.screenRow(r)[0].cp, up[r]) << r;
    g.scrollDown(0, 3, 2, Cell{});
    const char32_t down[] = {0, 0, U'a', U'c'};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(g.screenRow(r)[0].cp, down[r]) << r;
    // a region that reaches the bottom but not the top is still not the full screen
    g.scrollUp(1, 3, 1, Cell{}, true);
    EXPECT_EQ(g.scrollbackSize(), 0u);
    EXPECT_EQ(g.screenRow(2)[0].cp, U'c');
}

TEST(GridRing, PinnedGridNeverRenumbers)
{
    Grid g(4, 3, 0, true);
    g.setBase(AbsRow(50));
    for (int i = 0; i < 7; ++i)
        g.scrollUp(0, 2, 1, Cell{}, false);
    EXPECT_EQ(g.firstRow(), AbsRow(50));
    EXPECT_EQ(g.topVisibleRow(), AbsRow(50));
    EXPECT_EQ(g.endRow(), AbsRow(53));
}

// The ring against a plain deque model under a long mixed sequence of operations. Region scrolls
// leave the screen's rows out of ring order; every other operation must still see them in order.
TEST(GridRing, MatchesASimpleModel)
{
    constexpr int kRows = 5;
    std::mt19937 rng(1234);
    Grid g(3, kRows, 7);
    std::deque<char32_t> model(kRows, 0); // scrollback then screen
    int64_t first = 0;
    size_t limit = 7;
    char32_t next = 1;
    auto screenIndex = [&](int r) { return model.size() - kRows + size_t(r); };
    auto region = [&](int& top, int& bottom) {
        top = int(rng() % kRows);
        bottom = top + int(rng() % size_t(kRows - top));
    };
    for (int step = 0; step < 20000; ++step) {
        const int op = int(rng() % 12);
        if (op <= 2) { // line written at the bottom, then a full scroll
            label(g, kRows - 1, next);
            model[screenIndex(kRows - 1)] = next++;
            g.scrollUp(0, kRows - 1, 1, Cell{}, true);
            model.push_back(0);
        } else if (op == 3) { // region scroll up
            int top, bottom;
            region(top, bottom);
            g.scrollUp(top, bottom, 1, Cell{}, false);
            for (int r = top; r < bottom; ++r)
                model[screenIndex(r)] = model[screenIndex(r + 1)];
            model[screenIndex(bottom)] = 0;
        } else if (op == 4) { // region scroll down
            int top, bottom;
            region(top, bottom);
            g.scrollDown(top, bottom, 1, Cell{});
            for (int r = bottom; r > top; --r)
                model[screenIndex(r)] = model[screenIndex(r - 1)];
            model[screenIndex(top)] = 0;
        } else if (op == 5 && rng() % 10 == 0) {
            g.clearScrollback();
            while (model.size() > kRows) {
                model.pop_front();
                ++first;
            }
        } else if (op == 6 && rng() % 10 == 0) {
            limit = rng() % 12;
            g.setScrollbackLimit(limit);
        } else if (op == 7) { // a screen row labelled anywhere
            const int r = int(rng() % kRows);
            label(g, r, next);
            model[screenIndex(r)] = next++;
        } else if (op == 8) { // several rows at once; the full screen feeds scrollback only with keep
            int top, bottom;
            region(top, bottom);
            const int n = 1 + int(rng() % 3);
            const bool keep = rng() % 2 == 0;
            const bool down = rng() % 2 == 0;
            if (down)
                g.scrollDown(top, bottom, n, Cell{});
            else
                g.scrollUp(top, bottom, n, Cell{}, keep);
            for (int i = 0; i < n; ++i) {
                if (!down && keep && top == 0 && bottom == kRows - 1) {
                    model.push_back(0);
                    continue;
                }
                if (down) {
                    for (int r = bottom; r > top; --r)
                        model[screenIndex(r)] = model[screenIndex(r - 1)];
                    model[screenIndex(top)] = 0;
                } else {
                    for (int r = top; r < bottom; ++r)
                        model[screenIndex(r)] = model[screenIndex(r + 1)];
                    model[screenIndex(bottom)] = 0;
                }
            }
        } else if (op == 9 && rng() % 4 == 0) { // rewrap at another width: one-cell lines stay as they are
            std::vector<Grid::Point> cursor{{kRows - 1, 0, false}};
            g.reflow(g.columns() == 3 ? 4 : 3, kRows, cursor);
        } else if (op == 10 && rng() % 4 == 0) { // cut to another width, rows kept
            Grid::Point cursor{kRows - 1, 0, false};
            g.crop(g.columns() == 3 ? 4 : 3, kRows, cursor);
        } else if (op == 11 && rng() % 4 == 0) { // a walk over every row sees them oldest first
            std::vector<char32_t> seen;
            g.forEachRow([&](Row& row) { seen.push_back(row[0].cp); });
            ASSERT_EQ(seen, std::vector<char32_t>(model.begin(), model.end())) << step;
        }
        while (model.size() > kRows + limit) {
            model.pop_front();
            ++first;
        }
        ASSERT_EQ(g.firstRow(), AbsRow(first)) << step;
        ASSERT_EQ(g.endRow(), AbsRow(first + int64_t(model.size()))) << step;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(labelAt(g, AbsRow(first + int64_t(i))), model[i]) << step << " row " << i;
        }
        for (int r = 0; r < kRows; ++r) {
            ASSERT_EQ(g.rowAt(g.topVisibleRow() + r), &g.screenRow(r)) << step << " screen row " << r;
        }
    }
}

TEST(GridRow, SideTableStaysBoundedUnderOverwrites)
{
    Row row(8, Cell{});
    for (int i = 1; i < 5000; ++i) {
        row[3].extra = row.penExtra(uint16_t(i), false, vt::Color{});
        row.addMark(5, U'\u0301');
        row[5] = Cell{}; // overwritten: its entry is orphaned
        row.addMark(5, U'\u0302');
    }
    ASSERT_NE(row.extra(3), nullptr);
    EXPECT_EQ(row.extra(3)->link, 4999);
    ASSERT_NE(row.extra(5), nullptr);
    EXPECT_EQ(row.extra(5)->marks, U"\u0302");
    EXPECT_EQ(row.extra(0), nullptr);
}

TEST(GridRow, NeighboursWithTheSamePenShareAnEntry)
{
    Row row(8, Cell{});
    const uint16_t a = row.penExtra(3, true, vt::Color::indexed(2));
    const uint16_t b = row.penExtra(3, true, vt::Color::indexed(2));
    const uint16_t c = row.penExtra(4, true, vt::Color::indexed(2));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    row[0].extra = a;
    row[1].extra = a;
    row.addMark(1, U'\u0301'); // a mark on one sharer must not reach the other
    EXPECT_TRUE(row.extra(0)->marks.empty());
    EXPECT_EQ(row.extra(1)->marks, U"\u0301");
    EXPECT_EQ(row.extra(1)->link, 3);
}

TEST(GridRow, InsertAndDeleteKeepWideCharactersWhole)
{
    Cell wide;
    wide.cp = U'\u4e2d';
    wide.attrs = vt::Attr::Wide;
    Cell spacer;
    spacer.attrs = vt::Attr::Spacer;
    Row row(4, Cell{});
    row[2] = wide;
    row[3] = spacer;
    row.insertCells(0, 1, Cell{}); // pushes the wide char half off the edge
    EXPECT_FALSE(row[3].wide());
    row[0] = wide;
    row[1] = spacer;
    row.deleteCells(1, 1, Cell{});
    EXPECT_FALSE(row[0].wide());
    EXPECT_FALSE(row[0].spacer());
}

} // namespace
