// Option chips: selection from the owner, clicks report their option, rows wrap.
#include "ui/drawer/OptionChips.h"

#include "PanelTestSupport.h"

#include <QAbstractButton>
#include <QTest>

TEST(OptionChips, ShowTheOwnersSelectionAndReportEveryClick)
{
    QStringList picked;
    // The selection "K" is none of the options; the owner may hold such a value, and it gets no
    // chip.
    OptionChips chips(
        PanelTest::theme(), {"F", "C"}, [](const QString& option) { return option + "°"; }, QStringLiteral("K"),
        [&](const QString& option) { picked << option; });
    chips.resize(200, 40);
    chips.show();
    EXPECT_EQ(chips.chip("F")->text(), "F°");
    EXPECT_EQ(chips.chip("K"), nullptr);

    // Nothing changes until the owner says so; a click on the selected chip reports again.
    QTest::mouseClick(chips.chip("C"), Qt::LeftButton, {}, chips.chip("C")->rect().center());
    // The click only ran the callback; the selection is still the one given at construction.
    EXPECT_EQ(chips.selected(), "K");
    chips.setSelected("C");
    QTest::mouseClick(chips.chip("C"), Qt::LeftButton, {}, chips.chip("C")->rect().center());
    // The inside of a chip answers too, not only its text.
    QTest::mouseClick(chips.chip("F"), Qt::LeftButton, {}, QPoint(2, 2));
    // The callback gets the bare option, without the degree sign that the label function adds.
    EXPECT_EQ(picked, (QStringList{"C", "C", "F"}));
}

TEST(OptionChips, WrapIntoRowsSixPixelsApart)
{
    QStringList options;
    for (int i = 0; i < 12; ++i)
        options << QStringLiteral("option-%1").arg(i);
    OptionChips chips(PanelTest::theme(), options, {}, QString(), {});
    const int oneRow = chips.heightForWidth(10000);
    // At this width each chip must stand in a row of its own, so twelve chips make twelve rows
    // with eleven gaps.
    const int narrow = chips.heightForWidth(chips.minimumSizeHint().width());
    EXPECT_EQ(narrow, 12 * oneRow + 11 * 6);
    chips.resize(10000, oneRow);
    const QRect first = chips.chip("option-0")->geometry();
    const QRect second = chips.chip("option-1")->geometry();
    // QRect::right() is left + width - 1, hence the extra 1: a chip at 0 that is 40 wide ends at
    // 39, the next starts at 46, and 46 - 39 - 1 = 6.
    EXPECT_EQ(second.left() - first.right() - 1, 6);
}

// The arrows move along the group and stop at its ends.
TEST(OptionChips, ArrowsMoveWithinTheGroupAndStopAtItsEnds)
{
    OptionChips chips(PanelTest::theme(), {"a", "b", "c"}, {}, QStringLiteral("a"), {});
    chips.resize(300, 40);
    chips.show();
    struct Case {
        const char* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* to;
    };
    // Right and Down go forward, Left and Up go back; at "c" and "a" the focus stays instead of
    // wrapping round.
    const Case cases[] = {
        {"a", Qt::Key_Right, {}, "b"}, {"b", Qt::Key_Down, {}, "c"}, {"c", Qt::Key_Right, {}, "c"},
        {"c", Qt::Key_Down, {}, "c"},  {"c", Qt::Key_Left, {}, "b"}, {"b", Qt::Key_Up, {}, "a"},
        {"a", Qt::Key_Left, {}, "a"},  {"a", Qt::Key_Up, {}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + QKeySequence(c.key | c.modifiers).toString().toStdString());
        chips.chip(c.from)->setFocus(Qt::TabFocusReason);
        // focusWidget() gives the child that last took the focus within the group, so the check
        // does not depend on the window being active.
        ASSERT_EQ(chips.focusWidget(), chips.chip(c.from));
        QTest::keyClick(chips.chip(c.from), c.key, c.modifiers);
        EXPECT_EQ(chips.focusWidget(), chips.chip(c.to));
    }
}
