#include "ui/term/TabHandOver.h"

#include "ShellTestSupport.h"

#include <QApplication>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

// The window manager's part is played by the stand-in: which window is key is what it announces, and a
// tick is called where the timer would fire. Nothing here waits on time.

namespace {

struct HandOver : ::testing::Test {
    ShellTest::FakeActivation activation;
    QSet<const QWidget*> selectedAgain;
    TabHandOver driver{activation, [this](const QWidget& w) { return selectedAgain.contains(&w); }};
    QWidget shown, old, other;

    void SetUp() override
    {
        for (QWidget* w : {&shown, &old, &other}) {
            w->resize(200, 100);
            w->show();
        }
        activation.activate(&old);
    }
};

} // namespace

TEST_F(HandOver, TheReplacedWindowStaysUntilTheShownOneIsKey)
{
    driver.replace(shown, {&old});
    EXPECT_EQ(driver.stage(&shown), TabHandOver::Stage::Waiting);
    EXPECT_TRUE(driver.leaving(&old));
    EXPECT_TRUE(old.isVisible()) << "keys typed meanwhile still reach it";

    activation.activate(&other); // not the shown one: nothing changes
    EXPECT_TRUE(old.isVisible());
    activation.activate(&shown);
    EXPECT_EQ(driver.stage(&shown), TabHandOver::Stage::Settled);
    EXPECT_FALSE(driver.leaving(&old));
    EXPECT_FALSE(old.isVisible());
    EXPECT_TRUE(shown.isVisible());
}

TEST_F(HandOver, AShownWindowThatIsKeyAlreadyHidesTheOthersAtOnce)
{
    activation.activate(&shown);
    driver.replace(shown, {&old, &other});
    EXPECT_EQ(driver.stage(&shown), TabHandOver::Stage::Settled);
    EXPECT_FALSE(old.isVisible());
    EXPECT_FALSE(other.isVisible());
}

// While the window it replaces holds the keyboard, the shown one asks again at each tick, and gives up
// waiting after the last try; a tick where the keyboard is elsewhere ends the wait at once.
TEST_F(HandOver, TheWaitAsksAgainWhileTheOldWindowHoldsTheKeyboardThenGivesUp)
{
    driver.replace(shown, {&old});
    for (int tick = 1; tick < TabHandOver::focusWaitTries; ++tick) {
        driver.tick();
        EXPECT_EQ(driver.stage(&shown), TabHandOver::Stage::Waiting) << tick;
        EXPECT_TRUE(old.isVisible()) << tick;
    }
    driver.tick();
    EXPECT_EQ(driver.stage(&shown), TabHandOver::Stage::Settled);
    EXPECT_FALSE(old.isVisible());

    old.show();
    activation.activate(&other);
    driver.replace(shown, {&old});
    driver.tick();
    EXPECT_EQ(driver.stage(&shown), TabHandOver::Stage::Settled) << "nobody it replaces holds the keyboard";
    EXPECT_FALSE(old.isVisible());
}

TEST_F(HandOver, AWindowSelectedAgainBeforeTheEndStaysOnScreen)
{
    driver.replace(shown, {&old, &other});
    selectedAgain.insert(&other);
    driver.replace(other, {&shown}); // a quick switch back
    EXPECT_FALSE(driver.leaving(&other));
    activation.activate(&shown);
    EXPECT_FALSE(old.isVisible());
    EXPECT_TRUE(other.isVisible());
}

// After a move the window manager maps the neighbour in the old place, and gives the window it maps the
// keyboard, possibly after the moved window had it: the moved window asks again each time, until the
// hold's ticks are over.
TEST_F(HandOver, AMovedWindowTakesTheKeyboardBackFromItsNeighbourWhileItHolds)
{
    // Asking raises the window: each raise tells it its place changed.
    int asked = 0;
    struct Watch : QObject {
        int* asked;
        bool eventFilter(QObject*, QEvent* event) override
        {
            *asked += event->type() == QEvent::ZOrderChange;
            return false;
        }
    } watch;
    watch.asked = &asked;
    shown.installEventFilter(&watch);

    activation.activate(&shown);
    driver.hold(shown, old);
    EXPECT_EQ(driver.stage(&shown), TabHandOver::Stage::Holding);
    activation.activate(&other); // the popup menu it was moved through, say: no reason to ask
    EXPECT_EQ(asked, 0);
    activation.activate(&shown);
    activation.activate(&old); // the neighbour mapped and took the keyboard
    EXPECT_EQ(asked, 1);
    driver.tick();
    EXPECT_EQ(asked, 2) << "the neighbour still holds it at the tick";
    for (int tick = 1; tick < TabHandOver::holdTicks; ++tick)
        driver.tick();
    EXPECT_EQ(driver.stage(&shown), TabHandOver::Stage::Settled);
    activation.activate(&old); // the user's own choice, later on
    EXPECT_EQ(asked, 2);
    shown.removeEventFilter(&watch);
}
