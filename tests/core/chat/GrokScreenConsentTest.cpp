#include "core/chat/GrokScreenConsent.h"

#include <gtest/gtest.h>

using Decision = GrokScreenConsent::Decision;

TEST(GrokScreenConsent, TurningOnAlwaysAsksAndTurningOffNever)
{
    struct Case {
        bool current;
        bool requested;
        Decision expected;
    };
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
    EXPECT_FALSE(guard.begin());
    EXPECT_TRUE(guard.presenting);
    guard.end();
    EXPECT_TRUE(guard.begin());
}
