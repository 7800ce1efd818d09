/*
 * Checks falling columns of glyphs as plain numbers, without drawing. step() takes the column
 * count, the row count and the current time; it rebuilds the columns when their count changes and
 * otherwise moves each head down by its own speed. cells() turns the head positions into the
 * visible cells of heads and trails. Tests that need exact positions call step() once to set the
 * column count and then overwrite the drops, since a later change of count would replace them.
 */
#include "core/ambient/RainModel.h"

#include "core/theme/BuiltInThemes.h"
#include "core/theme/CyberTheme.h"

#include <gtest/gtest.h>

namespace {

// A failed size check returns from this helper only, which is enough to keep the loop from reading
// past the shorter list; the calling test goes on.
void expectRows(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "column " << i;
}

} // namespace

TEST(RainModel, CharacterSets)
{
    struct Case {
        const char* name;
        const char* custom;
        const char* expected;
    };
    const char* katakana = "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ0123456789ABCDEF<>/*+";
    // Names are matched exactly, so "Binary" falls back to katakana like an unknown name. The
    // custom text counts only for "custom"; whitespace is removed from it, and if nothing is left
    // the set is 01.
    const Case cases[] = {
        {"binary", "", "01"},
        {"hex", "", "0123456789ABCDEF"},
        {"latin", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+<>"},
        {"custom", "Q U\tO\nR", "QUOR"},
        {"custom", "   \t ", "01"},
        {"custom", "", "01"},
        {"katakana", "XYZ", katakana},
        {"Binary", "", katakana},
        {"", "", katakana},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.custom);
        EXPECT_EQ(RainModel::charset(QString::fromUtf8(c.name), QString::fromUtf8(c.custom)).join(QString()),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(RainModel::charset(QStringLiteral("katakana"), {}).size(), 41);
    // Whole clusters: an accented letter written as two code points and a flag stay one glyph each.
    EXPECT_EQ(RainModel::charset(QStringLiteral("custom"), QStringLiteral("e\u0301🇯🇵x")),
              (QStringList{QStringLiteral("e\u0301"), QStringLiteral("🇯🇵"), QStringLiteral("x")}));
}

TEST(RainModel, SpeedAndColourSettings)
{
    struct Case {
        const char* text;
        double speed;
    };
    // A comma works as the decimal point and results are held to 0.25–4. Here "nan" gives the
    // default 1, while "-inf" goes to the lower limit.
    for (const Case& c : {Case{"2,5", 2.5}, Case{"abc", 1}, Case{"10", 4}, Case{"0", 0.25}, Case{"", 1}, Case{"nan", 1},
                          Case{"-inf", 0.25}, Case{"1.5", 1.5}})
        EXPECT_DOUBLE_EQ(RainModel::speedSetting(QString::fromUtf8(c.text)), c.speed) << c.text;

    const CyberTheme theme = BuiltInThemes::make().first();
    EXPECT_EQ(RainModel::rainColor(theme, QStringLiteral("accent2")), theme.secondary);
    EXPECT_EQ(RainModel::rainColor(theme, QStringLiteral("success")), theme.ok);
    EXPECT_EQ(RainModel::rainColor(theme, QStringLiteral("text")), theme.fg);
    EXPECT_EQ(RainModel::rainColor(theme, QStringLiteral("failure")), theme.alert);
    EXPECT_EQ(RainModel::rainColor(theme, QStringLiteral("accent")), theme.primary);
    EXPECT_EQ(RainModel::rainColor(theme, QStringLiteral("purple")), theme.primary);
}

TEST(RainModel, GridFitsTwelvePointCells)
{
    // Whole cells of 12 points are counted, with at least one: 400 / 12 = 33.3 gives 33, and a
    // size of 0 still gives 1.
    EXPECT_EQ(RainModel::fit(23.9), 1);
    EXPECT_EQ(RainModel::fit(0), 1);
    EXPECT_EQ(RainModel::fit(24), 2);
    EXPECT_EQ(RainModel::fit(400), 33);
}

TEST(RainModel, ColumnsAreBuiltWithinTheirRangesAndRebuiltOnlyOnANewCount)
{
    QRandomGenerator random(7);
    RainModel model(100, &random);
    model.step(30, 20, 100);
    ASSERT_EQ(model.drops.size(), 30U);
    ASSERT_EQ(model.speeds.size(), 30U);
    for (std::size_t i = 0; i < 30; ++i) {
        EXPECT_GE(model.drops[i], -20);
        EXPECT_LE(model.drops[i], 0);
        EXPECT_GE(model.speeds[i], 8);
        EXPECT_LE(model.speeds[i], 22);
    }
    const std::vector<double> speeds = model.speeds;
    model.step(30, 25, 100.05); // taller, same columns: the rain goes on
    EXPECT_EQ(model.speeds, speeds);
    // One more column redraws them all, so even the first 30 speeds differ from before.
    model.step(31, 25, 100.1);
    EXPECT_EQ(model.drops.size(), 31U);
    EXPECT_NE(std::vector<double>(model.speeds.begin(), model.speeds.begin() + 30), speeds);
    model.step(0, 25, 100.1);
    EXPECT_TRUE(model.drops.empty());
}

TEST(RainModel, ATimeStepIsCappedAndAClockSetBackMovesNothing)
{
    QRandomGenerator random(1);
    RainModel model(0, &random);
    model.step(3, 100, 0);
    // Set by hand only after step() has built three columns, so that the steps below keep these
    // values.
    model.drops = {0, 10, 20};
    model.speeds = {10, 20, 8};
    model.speed = 2;

    model.step(3, 100, 0.1);
    // Each head moves by its speed × the model's speed × the time: 20 + 8 × 2 × 0.1 = 21.6.
    expectRows(model.drops, {2, 14, 21.6});
    model.step(3, 100, 3600); // a long pause: at most 0.2 s worth
    // With the time capped at 0.2 s the columns move by 4, 8 and 3.2 rows.
    expectRows(model.drops, {6, 22, 24.8});
    model.step(3, 100, 10); // set back
    expectRows(model.drops, {6, 22, 24.8});
    // The earlier time is stored although nothing moved, so the next step is measured from 10 and
    // the rain does not stand still until 3600 is reached again.
    EXPECT_EQ(model.last, 10);
}

TEST(RainModel, AColumnPastTheBottomStartsAgainAboveAtItsOwnSpeed)
{
    QRandomGenerator random(3);
    RainModel model(0, &random);
    model.step(2, 10, 0);
    // With 10 rows the limit is 24. A head there has its 13 trail cells on rows 11 to 23, all
    // below the last visible row 9, so nothing visible jumps when the column restarts.
    model.drops = {24, 23};
    model.speeds = {10, 10};
    model.step(2, 10, 0.01); // 24.1 is past 10 + 14; 23.1 is not
    EXPECT_GE(model.drops[0], -10);
    EXPECT_LE(model.drops[0], 0);
    EXPECT_DOUBLE_EQ(model.drops[1], 23.1);
    EXPECT_EQ(model.speeds, (std::vector<double>{10, 10}));
}

TEST(RainModel, CellsOfAHeadAndItsTrail)
{
    QRandomGenerator random(1);
    RainModel model(0, &random);
    model.step(3, 10, 0);
    model.glyphs = RainModel::charset(QStringLiteral("hex"), {});

    // The head's row is the position with its fraction cut toward zero: −0.5 is already on row 0,
    // −1 is still above the screen, and 20.7 is row 20.
    model.drops = {-0.5, -1, 20.7};
    std::vector<RainModel::Cell> cells = model.cells(10);
    // Column 0: head on row 0, no trail on screen. Column 1: nothing. Column 2: head at 20, trail down
    // to 7, rows 7…9 on screen as trail cells 11…13.
    ASSERT_EQ(cells.size(), 4U);
    EXPECT_EQ(cells[0].col, 0);
    EXPECT_EQ(cells[0].row, 0);
    EXPECT_EQ(cells[0].k, 0);
    EXPECT_EQ(cells[0].glyph, 0);
    for (int i = 1; i < 4; ++i) {
        const RainModel::Cell& cell = cells[std::size_t(i)];
        EXPECT_EQ(cell.col, 2);
        EXPECT_EQ(cell.row, 10 - i);
        EXPECT_EQ(cell.k, 10 + i);
        // The glyph is an index into the 16 hex characters, computed from row, column and head
        // row. For row 9 it is (117 + 14 + 20) % 16 = 7. It changes when the head reaches a new
        // row, not with each small move.
        EXPECT_EQ(cell.glyph, (13 * cell.row + 7 * 2 + 20) % 16);
    }
    // Opacity falls evenly as 1 − k / 14, so the last trail cell, 13, is faint but not yet
    // invisible.
    EXPECT_DOUBLE_EQ(RainModel::trailOpacity(1), 13.0 / 14.0);
    EXPECT_DOUBLE_EQ(RainModel::trailOpacity(13), 1.0 / 14.0);

    model.drops = {5.9, 0, 0};
    cells = model.cells(10);
    ASSERT_EQ(cells.size(), 8U); // rows 5…0 of column 0, then the heads of 1 and 2
    // Cells of a column run from the head upward, so the sixth one is on row 0, five cells behind
    // the head on row 5. The rest of the trail lies above the screen and is left out.
    EXPECT_EQ(cells[5].row, 0);
    EXPECT_EQ(cells[5].k, 5);
}
