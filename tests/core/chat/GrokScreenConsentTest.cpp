/*
 * Checks the consent rules as plain calls on values, with no window opened. One table maps a
 * change of the setting to a decision, another maps an alert's button index to a choice, and a
 * third maps a key press to whether it cancels. The presentation guard is the part with state, so
 * its test is a sequence in which the order of begin and end matters.
 */
#include "core/chat/GrokScreenConsent.h"

#include <Qt>
#include <gtest/gtest.h>
#include <optional>

using Decision = GrokScreenConsent::Decision;

TEST(GrokScreenConsent, TurningOnAlwaysAsksAndTurningOffNever)
{
    struct Case {
        bool current;
        bool requested;
        Decision expected;
    };
    // Equal values give none, so setting the same value again raises no alert. Off to on gives
    // confirm rather than apply, which leaves the switch waiting for an answer.
    const Case cases[] = {
        {false, false, {Decision::Kind::none, false}},
        {true, true, {Decision::Kind::none, false}},
        {false, true, {Decision::Kind::confirm, false}},
        {true, false, {Decision::Kind::apply, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrokScreenConsent::decide(c.current, c.requested), c.expected) << c.current << " -> " << c.requested;
}

TEST(GrokScreenConsent, GuardAllowsOneAlertAtATime)
{
    GrokScreenConsent::PresentationGuard guard;
    EXPECT_TRUE(guard.begin());
    // A refused begin leaves presenting set, so the first alert still holds the guard until end
    // releases it.
    EXPECT_FALSE(guard.begin());
    EXPECT_TRUE(guard.presenting);
    guard.end();
    EXPECT_TRUE(guard.begin());
}

TEST(GrokScreenConsent, OnlyTheSecondButtonShares)
{
    using GrokScreenConsent::Choice;
    struct Case {
        int index;
        Choice expected;
    };
    // Indexes outside the two buttons, here 2 and -1, fall back to cancel, so an unexpected result
    // cannot share.
    const Case cases[] = {{0, Choice::cancel}, {1, Choice::share}, {2, Choice::cancel}, {-1, Choice::cancel}};
    for (const Case& c : cases)
        EXPECT_EQ(GrokScreenConsent::choice(c.index), c.expected) << c.index;
}

TEST(GrokScreenConsent, ReturnEnterEscapeAndCtrlPeriodCancel)
{
    struct Case {
        int key;
        std::optional<QString> characters;
        bool control;
        bool cancels;
    };
    const Case cases[] = {
        {Qt::Key_Return, std::nullopt, false, true},
        {Qt::Key_Enter, QStringLiteral("\r"), true, true},
        {Qt::Key_Escape, QStringLiteral("x"), false, true},
        {Qt::Key_Period, QStringLiteral("."), true, true},
        {Qt::Key_Period, QStringLiteral("."), false, false},
        {Qt::Key_A, QStringLiteral("."), true, true}, // the character counts, not the key
        {Qt::Key_Period, std::nullopt, true, false},
        {Qt::Key_Period, QStringLiteral(".."), true, false},
        {Qt::Key_Space, QStringLiteral(" "), false, false},
        {Qt::Key_S, QStringLiteral("s"), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrokScreenConsent::keyCancels(c.key, c.characters, c.control), c.cancels)
            << c.key << " " << c.characters.value_or("<none>").toStdString() << " " << c.control;
}
