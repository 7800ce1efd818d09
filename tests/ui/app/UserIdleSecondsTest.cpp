// The user's idle time from the X server's screen-saver extension, on the test display (these tests
// run on Xvfb, not offscreen).
#include "platform/UserIdleSeconds.h"

#include "support/TestLoop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

TEST(UserIdleSeconds, TheX11DisplayAnswers)
{
    if (QGuiApplication::platformName() != u"xcb") {
        // Off X11 there is no answer, and the pet takes the user as active.
        EXPECT_FALSE(UserIdleSeconds::current());
        GTEST_SKIP() << "no X display";
    }
    const std::optional<double> first = UserIdleSeconds::current();
    ASSERT_TRUE(first);
    EXPECT_GE(*first, 0);
    // Nobody touches the test display, so the idle time never goes back.
    QTest::qWait(50);
    const std::optional<double> second = UserIdleSeconds::current();
    ASSERT_TRUE(second);
    EXPECT_GE(*second, *first);
}
