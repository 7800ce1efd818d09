/*
 * Exercises a flat tab order that is split into groups, each with at most one selected member.
 * Every test starts from one id that has founded its own group, then adds, joins, moves or removes
 * ids and reads back the order, the member lists and the selection per group. A group is addressed
 * by an id, and a tab can leave the group that bears its id, so some checks ask about a group
 * through a tab that now sits elsewhere.
 */
#include "core/term/TabGroups.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so no order or selection carries over. The ids
// must stay declared above groups: members are initialised in declaration order, and groups is
// built from main.
struct Groups : ::testing::Test {
    QUuid main = QUuid::createUuid(), a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    TabGroups groups{main};
};

} // namespace

TEST_F(Groups, ASessionFoundsItsOwnGroupOnceAndJoinsAHostRightAfterIt)
{
    EXPECT_EQ(groups.order(), QList<QUuid>{main});
    EXPECT_EQ(groups.selectedIn(main), main);
    groups.add(a);
    groups.add(a);
    EXPECT_EQ(groups.order(), (QList<QUuid>{main, a}));
    EXPECT_EQ(groups.groupOf(a), a);
    EXPECT_EQ(groups.selectedIn(a), a);

    groups.add(b);
    groups.add(c);
    groups.joinAfter(c, main); // opened over the main window after b was made
    groups.select(c);
    // c stood last after add, so joinAfter moves it from the end to the slot right behind main,
    // while a and b keep their order.
    EXPECT_EQ(groups.order(), (QList<QUuid>{main, c, a, b}));
    EXPECT_EQ(groups.members(main), (QList<QUuid>{main, c}));
    EXPECT_TRUE(groups.isSelected(c));
    EXPECT_FALSE(groups.isSelected(main));
    const QUuid stray = QUuid::createUuid();
    EXPECT_EQ(groups.groupOf(stray), stray) << "an unknown id is its own group";
    EXPECT_TRUE(groups.members(stray).isEmpty()) << "and belongs to no member list";
}

TEST_F(Groups, TheNeighbourIsTheNextMemberOrThePreviousForTheLast)
{
    for (const QUuid& id : {a, b})
        groups.joinAfter(id, groups.order().last());
    EXPECT_EQ(groups.members(main), (QList<QUuid>{main, a, b}));
    EXPECT_EQ(groups.neighbour(main), a);
    EXPECT_EQ(groups.neighbour(a), b);
    EXPECT_EQ(groups.neighbour(b), a);
    groups.add(c);
    EXPECT_EQ(groups.neighbour(c), std::nullopt) << "alone";
}

TEST_F(Groups, RemovingForgetsThePlaceTheGroupAndTheSelectionsItHeld)
{
    groups.add(a);
    groups.joinAfter(b, a);
    groups.select(b);
    groups.joinAfter(a, main); // a leaves the group it founded
    groups.remove(b);
    EXPECT_EQ(groups.order(), (QList<QUuid>{main, a}));
    EXPECT_EQ(groups.selectedIn(a), std::nullopt) << "the group a founded and b selected is gone";
    EXPECT_FALSE(groups.hasGroup(b));
    groups.remove(a);
    EXPECT_EQ(groups.members(main), QList<QUuid>{main});
    EXPECT_EQ(groups.selectedIn(main), main) << "a was not selected there";
}

TEST_F(Groups, MovingOutMakesANewGroupAndLeavesTheOldOneWithoutItsSelection)
{
    groups.joinAfter(a, main);
    groups.joinAfter(b, a);
    groups.select(a);
    // a was the selected member of main's group, so moving it out clears that selection instead of
    // passing it on to b.
    const QUuid moved = groups.moveOut(a);
    EXPECT_NE(moved, main);
    EXPECT_EQ(groups.members(moved), QList<QUuid>{a});
    EXPECT_EQ(groups.selectedIn(moved), a);
    EXPECT_EQ(groups.members(main), (QList<QUuid>{main, b}));
    EXPECT_EQ(groups.selectedIn(main), std::nullopt);
}

TEST_F(Groups, MergingTakesInWhoJoinsAndDropsTheSelectionsOfEmptiedGroups)
{
    groups.add(a);
    groups.add(b);
    groups.joinAfter(c, b);
    // The predicate decides who joins: b and c are accepted and keep their order, main is refused
    // and stays where it is.
    groups.merge(a, [&](const QUuid& id) { return id != main; });
    EXPECT_EQ(groups.members(a), (QList<QUuid>{a, b, c}));
    EXPECT_EQ(groups.selectedIn(b), std::nullopt);
    EXPECT_EQ(groups.selectedIn(a), a);
    EXPECT_EQ(groups.members(main), QList<QUuid>{main});
}

TEST_F(Groups, StandingAloneLeavesTheOthersTogetherWithTheRightSelection)
{
    struct Case {
        const char* what;
        bool mainSelected;
        bool noSelection;
    };
    for (const Case& row : {Case{"main selected", true, false}, Case{"another selected", false, false},
                            Case{"none selected", false, true}}) {
        SCOPED_TRACE(row.what);
        const QUuid m = QUuid::createUuid(), x = QUuid::createUuid(), y = QUuid::createUuid();
        TabGroups g{m};
        g.joinAfter(x, m);
        g.joinAfter(y, x);
        // Without a select call m stays selected, because founding a group selects its founder and
        // joining one does not change the selection.
        if (!row.mainSelected)
            g.select(y);
        if (row.noSelection) { // y was selected, moved out and back: none is
            g.moveOut(y);
            g.joinAfter(y, x);
        }
        const std::optional<QUuid> rest = g.standAlone(m);
        ASSERT_TRUE(rest.has_value());
        EXPECT_EQ(g.members(*rest), (QList<QUuid>{x, y}));
        // If m or nobody was selected, x takes over in the remaining group; a selection already on
        // y is kept.
        EXPECT_EQ(g.selectedIn(*rest), row.mainSelected || row.noSelection ? x : y);
        EXPECT_EQ(g.members(g.groupOf(m)), QList<QUuid>{m});
        EXPECT_TRUE(g.isSelected(m));
        // m is both a tab and the id of the old group: the tab is selected in its new group, while
        // the group of that id no longer has a selection.
        EXPECT_EQ(g.selectedIn(m), std::nullopt) << "the old group's selection went";
    }
    EXPECT_EQ(groups.standAlone(main), std::nullopt) << "alone already";
}
