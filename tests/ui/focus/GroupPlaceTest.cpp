/*
 * Takes the way to a widget in one window and follows it in another, expecting the matching widget
 * if both are built alike and null if the way finds nothing. The last test stores ways in a
 * GroupPlace and counts its moved signal.
 */
#include "ui/focus/GroupPlace.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Two windows built alike, as the tabs of a group are.
struct Built {
    QWidget root;
    QWidget* drawer = new QWidget(&root);
    QLineEdit* first = new QLineEdit(drawer);
    QPushButton* button = new QPushButton(drawer);
    QLineEdit* second = new QLineEdit(drawer);
    Built() { second->setObjectName(QStringLiteral("second")); }
};

} // namespace

TEST(GroupPlace, TheWayToAFieldFindsTheSameFieldInAWindowBuiltAlike)
{
    Built here;
    Built there;
    struct Case {
        const char* name;
        // A pointer to member picks the same field in either window.
        QLineEdit* Built::*field;
    };
    const Case cases[] = {{"the first field", &Built::first}, {"a named field", &Built::second}};
    for (const Case& c : cases) {
        const GroupPlace::Way way = GroupPlace::wayTo(here.root, *(here.*c.field));
        EXPECT_FALSE(way.isEmpty()) << c.name;
        EXPECT_EQ(GroupPlace::follow(there.root, way), there.*c.field) << c.name;
    }
    // An empty way ends at the root itself.
    EXPECT_EQ(GroupPlace::follow(there.root, {}), &there.root);
}

TEST(GroupPlace, AWayThatFindsNothingEndsNowhere)
{
    Built here;
    QWidget other;
    auto* lone = new QLineEdit(&other);
    const GroupPlace::Way way = GroupPlace::wayTo(here.root, *here.second);
    EXPECT_EQ(GroupPlace::follow(other, way), nullptr);
    EXPECT_TRUE(GroupPlace::wayTo(here.root, *lone).isEmpty());
    // A window built apart: its drawer holds fewer fields.
    delete here.second;
    // Deleting the field took it out of its parent, so the way taken earlier has no end.
    EXPECT_EQ(GroupPlace::follow(here.root, way), nullptr);
}

TEST(GroupPlace, OnlyAMoveIsHeard)
{
    GroupPlace place;
    int heard = 0;
    QObject::connect(&place, &GroupPlace::moved, [&] { ++heard; });
    Built here;
    place.set(GroupPlace::wayTo(here.root, *here.first), nullptr);
    place.set(GroupPlace::wayTo(here.root, *here.first), nullptr);
    // Setting an equal way again is silent, while clearing it below counts as a move.
    EXPECT_EQ(heard, 1);
    place.set({}, nullptr);
    EXPECT_EQ(heard, 2);
}
