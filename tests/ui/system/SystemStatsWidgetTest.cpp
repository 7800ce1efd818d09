/*
 * Checks the statistics widget from both sides: fixed figures given to present() while it is
 * paused, and live samples taken while it is active. Context decides whether the poller may run,
 * and it also carries the settings, the stored defaults and a shared frame clock. Timers are
 * counted throughout, because a paused or hidden widget must leave nothing that wakes the program.
 * An optional extra section, built by a function passed in, follows the widget's context and
 * theme.
 */
#include "ui/system/SystemStatsWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "core/drawer/ClockStyle.h"
#include "core/system/SystemStatsText.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "ui/widgetkit/FrameClock.h"
#include "ui/widgetkit/Poller.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <ctime>

namespace {

// The initialiser runs before main(), so the application is registered before the tests start;
// googletest then owns and deletes the environment.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Timers that would wake the program: the widget's own and any of its children's.
int runningTimers(const QObject& root)
{
    int running = 0;
    // isActive() adds 0 or 1. The search covers children at every depth.
    for (const QTimer* timer : root.findChildren<QTimer*>())
        running += timer->isActive();
    return running;
}

// A stand-in for the application's network section that tells what reached it.
class RecordingSection : public CyberWidget {
public:
    explicit RecordingSection(const CyberTheme& theme) : CyberWidget(theme) {}
    int contexts = 0;

protected:
    void contextChanged() override { ++contexts; }
};

// An extra section that counts how often it is built.
struct Sections {
    int built = 0;
    WidgetConfig builtWith;
    // The returned function keeps a pointer to this object, so a Sections must be declared before
    // the widget that uses it and so outlive it.
    SystemStatsWidget::ExtraSection maker()
    {
        return [this](const CyberTheme& theme, const WidgetConfig& config, const WidgetServices&) {
            ++built;
            builtWith = config;
            return std::make_unique<RecordingSection>(theme);
        };
    }
};

} // namespace

TEST(SystemStatsWidget, IsTheViewOfStats)
{
    EXPECT_TRUE(dynamic_cast<SystemStatsWidget*>(DrawerViews::view(WidgetKind(u"stats"), DrawerUi::theme()).get()));
}

TEST(SystemStatsWidget, RunsNoTimerWhileItsSlotIsInactive)
{
    SystemStatsWidget widget(DrawerUi::theme());
    widget.setContext(DrawerUi::context(false));
    widget.resize(340, 260);
    widget.show();
    TestLoop::spin(50);
    EXPECT_FALSE(widget.poller().isRunning());
    EXPECT_EQ(runningTimers(widget), 0);

    // Allowed to run: it samples at once and then waits for the next entry of its timeline.
    widget.setContext(DrawerUi::context(true));
    // Exactly one timer is expected: the one waiting for the next sample.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.poller().isRunning() && runningTimers(widget) == 1; }));

    // Paused again: nothing left that could wake it.
    widget.setContext(DrawerUi::context(false));
    // Pending events are handled first, so a timer started late by one of them would still be
    // counted.
    TestLoop::flush();
    EXPECT_FALSE(widget.poller().isRunning());
    EXPECT_EQ(runningTimers(widget), 0);

    // Hidden while allowed: nothing runs either.
    widget.setContext(DrawerUi::context(true));
    TestLoop::flush();
    widget.hide();
    // Waited for, because hide() need not stop the poller before it returns.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget.poller().isRunning(); }));
    EXPECT_EQ(runningTimers(widget), 0);
}

TEST(SystemStatsWidget, APausedWidgetKeepsItsFiguresAndClock)
{
    SystemStatsWidget widget(DrawerUi::theme());
    widget.setContext(DrawerUi::context(false));
    widget.show();
    SystemStatsWidget::Figures figures;
    figures.now = QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5));
    figures.cpu = 0.05;
    figures.host = QStringLiteral("forge");
    widget.present(figures);
    // If the clock still ticked, the present time would have replaced 21:04:05 by the end of this
    // wait.
    TestLoop::spin(1200);
    EXPECT_EQ(widget.figures().now, figures.now);
    // The expected text comes from the same formatter, so this checks that the right figure
    // reaches the right line, not the wording.
    EXPECT_EQ(widget.cpuText(), SystemStatsText::cpuLine(0.05));
    EXPECT_EQ(widget.hostText(), QStringLiteral("HOST forge"));
}

TEST(SystemStatsWidget, ShowsItsFiguresInTheirLines)
{
    SystemStatsWidget widget(DrawerUi::theme());
    widget.setContext(DrawerUi::context(false));
    SystemStatsWidget::Figures figures;
    figures.now = QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5));
    figures.cpu = 0.9;
    // A fraction, shown as a percentage with one decimal: 0.0427 is 4.27%, so 4.3%.
    figures.selfCPU = 0.0427;
    figures.mem = {12.3, 16};
    figures.host = QStringLiteral("forge");
    widget.present(figures);
    EXPECT_EQ(widget.cpuText(), SystemStatsText::cpuLine(0.9));
    EXPECT_EQ(widget.selfCPUText(), QStringLiteral("QuorTerm CPU 4.3%"));
    EXPECT_EQ(widget.memText(), SystemStatsText::memLine(12.3, 16));
    // No stored setting is supplied, so either clock style is accepted; both spell the same time.
    EXPECT_TRUE(widget.clockText() == QStringLiteral("9:04:05 PM") || widget.clockText() == QStringLiteral("21:04:05"))
        << widget.clockText().toStdString();
    EXPECT_TRUE(widget.dateText().contains(QStringLiteral("2026")));

    // "off" exactly hides the own-process line; "Off" does not.
    widget.setContext(DrawerUi::context(false, {{SystemStatsText::selfCPUKey, QStringLiteral("off")}}));
    EXPECT_EQ(widget.selfCPUText(), QString());
    // The line returns with its old value and without another present(), so hiding it must not
    // discard the figure.
    widget.setContext(DrawerUi::context(false, {{SystemStatsText::selfCPUKey, QStringLiteral("Off")}}));
    EXPECT_EQ(widget.selfCPUText(), QStringLiteral("QuorTerm CPU 4.3%"));
}

TEST(SystemStatsWidget, SamplesTheMachineWhileActive)
{
    SystemStatsWidget widget(DrawerUi::theme());
    // A decimal comma is accepted: "0,5" means half a second.
    widget.setContext(DrawerUi::context(true, {{SystemStatsText::refreshKey, QStringLiteral("0,5")}}));
    EXPECT_DOUBLE_EQ(widget.interval(), 0.5);
    widget.show();
    const QDateTime shown = widget.figures().now;
    // A sample lands on a whole half second of the timeline.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.figures().now > shown; }));
    // Sample times are multiples of 500 ms: 1500 leaves 0, while a sample taken late at 1730 would
    // leave 230.
    EXPECT_EQ(widget.figures().now.toMSecsSinceEpoch() % 500, 0);
    // Total memory must be above zero, which shows it was really read. An idle machine may have a
    // load of 0, so that range includes both ends.
    EXPECT_GT(widget.figures().mem.total, 0.0);
    EXPECT_GE(widget.figures().cpu, 0.0);
    EXPECT_LE(widget.figures().cpu, 1.0);
}

// With the drawer's frame clock, the seconds end on its beats: one timer wakes the program for them and
// for the animations, and no timer of the widget's own runs.
TEST(SystemStatsWidget, SamplesOnTheBeatsOfTheDrawersAnimations)
{
    // Declared first, so that it is destroyed after the widgets and the poller that use it.
    FrameClock clock;
    WidgetContext context = DrawerUi::context(true);
    context.services.frames = &clock;
    SystemStatsWidget widget(DrawerUi::theme());
    widget.setContext(context);
    widget.resize(340, 260);
    CyberWidget animation(DrawerUi::theme());
    // Both widgets get the same context and with it the same clock; with separate clocks the timer
    // count below would prove nothing.
    animation.setContext(context);
    animation.resize(100, 50);
    Poller frames(&animation);
    int frameRuns = 0;
    // The interval is in seconds, and dividing by 1000.0 keeps the fraction of the frame time.
    frames.poll(FrameClock::drawerFrameMs / 1000.0, true, {}, [&] { ++frameRuns; });
    widget.show();
    animation.show();

    // The second round shows that sampling goes on after the first beat.
    for (int sample = 0; sample < 2; ++sample) {
        const QDateTime before = widget.figures().now;
        ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.figures().now > before; }));
        EXPECT_EQ(widget.figures().now.toMSecsSinceEpoch() % 1000, 0) << "still on the whole second";
        TestLoop::flush();
        EXPECT_TRUE(widget.poller().isRunning());
        // The widget's poller is running although the widget owns no active timer: its wake-ups
        // come from the clock.
        EXPECT_EQ(runningTimers(widget), 0);
        EXPECT_EQ(clock.timersRunning(), 1) << "the seconds and the frames share one timer";
    }
    EXPECT_GT(frameRuns, 2) << "the frames kept running";

    widget.hide();
    animation.hide();
    // Both users must let go of the clock before its timer can stop.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget.poller().isRunning() && !frames.isRunning(); }));
    EXPECT_EQ(clock.timersRunning(), 0) << "hidden: nothing waits on the clock";
}

TEST(SystemStatsWidget, BuildsTheExtraSectionItWasGivenAndDropsItWhenOff)
{
    {
        // Without a maker there is no section, even though nothing in the settings switches it
        // off.
        SystemStatsWidget plain(DrawerUi::theme());
        plain.setContext(DrawerUi::context(false));
        EXPECT_EQ(plain.extra(), nullptr);
    }
    Sections hook;
    SystemStatsWidget widget(DrawerUi::theme(), hook.maker());
    // This key belongs to the section itself: it is passed through and does not remove the
    // section, unlike the network key below.
    widget.setContext(DrawerUi::context(false, {{QStringLiteral("ssid"), QStringLiteral("off")}}));
    ASSERT_NE(widget.extra(), nullptr);
    EXPECT_EQ(hook.built, 1);
    // The section follows the slot: its settings and run flag, and the theme.
    EXPECT_EQ(widget.extra()->context().widgetConfig.value(QStringLiteral("ssid")), QStringLiteral("off"));
    EXPECT_FALSE(widget.extra()->context().widgetsActive);
    CyberTheme other = DrawerUi::theme();
    // Flipping all 24 colour bits gives a different colour whatever the theme holds: 0x00FFCC
    // becomes 0xFF0033.
    other.primary ^= 0xFFFFFF;
    widget.setTheme(other);
    EXPECT_EQ(widget.extra()->theme(), other);
    // A change of theme reaches the existing section and does not build a new one.
    EXPECT_EQ(hook.built, 1);

    widget.setContext(DrawerUi::context(false, {{SystemStatsText::networkKey, QStringLiteral("off")}}));
    // Switching off destroys the section, so a pointer taken from extra() earlier must not be used
    // after this.
    EXPECT_EQ(widget.extra(), nullptr);
    widget.setContext(DrawerUi::context(false, {{SystemStatsText::networkKey, QStringLiteral("Off")}}));
    ASSERT_NE(widget.extra(), nullptr);
    // As with the own-process line, the match is exact, so "Off" means on; the section is built
    // anew, not revived.
    EXPECT_EQ(hook.built, 2);
}

TEST(SystemStatsWidget, FollowsTheTwentyFourHourSettingAtOnce)
{
    QTemporaryDir config;
    // The settings live in a temporary folder, so the user's own are not touched.
    Defaults defaults(config.filePath(QStringLiteral("settings.json")));
    defaults.set(ClockStyle::key, false);

    SystemStatsWidget widget(DrawerUi::theme());
    WidgetContext context = DrawerUi::context(false);
    context.services.defaults = &defaults;
    widget.setContext(context);
    SystemStatsWidget::Figures figures;
    figures.now = QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5));
    widget.present(figures);
    EXPECT_EQ(widget.clockText(), QStringLiteral("9:04:05 PM"));
    defaults.set(ClockStyle::key, true);
    // Read straight after set(), with no event loop and no new figures between, so the change must
    // arrive within the call.
    EXPECT_EQ(widget.clockText(), QStringLiteral("21:04:05"));
}

TEST(SystemStatsWidget, TheClocksGlowFollowsTheTime)
{
    CyberTheme theme = DrawerUi::theme();
    // Glow is switched on, since without it there would be nothing that could go stale.
    theme.glow = 1;
    SystemStatsWidget::Figures first;
    first.now = QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5));
    first.host = QStringLiteral("forge");
    SystemStatsWidget::Figures later = first;
    later.now = QDateTime(QDate(2026, 12, 9), QTime(21, 4, 6));

    SystemStatsWidget ticking(theme);
    SystemStatsWidget fresh(theme);
    for (SystemStatsWidget* widget : {&ticking, &fresh}) {
        widget->setContext(DrawerUi::context(false));
        widget->resize(340, 260);
    }
    ticking.present(first);
    // Painting the first time gives the widget a chance to keep a glow for 21:04:05. If it reused
    // that for 21:04:06, its picture would differ from that of the fresh widget, which never drew
    // the earlier time.
    ticking.grab();
    ticking.present(later);
    fresh.present(later);
    EXPECT_EQ(ticking.grab().toImage(), fresh.grab().toImage());
}

// The samples are timed in universal time; what they show is still the local time and date, in whatever
// zone the process is in when they are taken. East of the date line and far west of it, one of the two
// has another date than universal time at any hour.
TEST(SystemStatsWidget, ShowsTheLocalDateOfEachSampleInTheCurrentZone)
{
    const QByteArray hadZone = qgetenv("TZ");
    // qgetenv() returns an empty value both for an unset variable and for one set to nothing, so
    // this flag is needed to restore the right state.
    const bool hadOne = qEnvironmentVariableIsSet("TZ");
    struct Case {
        const char* zone; // POSIX: the offset is west of Greenwich
        int offsetSeconds;
    };
    // The POSIX sign is reversed: XYZ-14 is 14 hours ahead of universal time, XYZ+12 is 12 behind.
    // At 09:00 universal time it is 23:00 the same day in the first and 21:00 the day before in
    // the second; at 13:00 the first is already at 03:00 the next day.
    for (const Case& c : {Case{"XYZ-14", 14 * 3600}, Case{"XYZ+12", -12 * 3600}}) {
        SCOPED_TRACE(c.zone);
        qputenv("TZ", c.zone);
        // The C library must be told to read TZ again, or the old zone could stay in use.
        tzset();
        SystemStatsWidget widget(DrawerUi::theme());
        widget.setContext(DrawerUi::context(true, {{SystemStatsText::refreshKey, QStringLiteral("0,5")}}));
        widget.show();
        const QDateTime shown = widget.figures().now;
        ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.figures().now > shown; }));
        const QDateTime sample = widget.figures().now;
        EXPECT_EQ(sample.offsetFromUtc(), c.offsetSeconds);
        // Built from the fixed offset, not the process's zone, so the expected date does not
        // depend on the setting under test.
        const QDateTime there = QDateTime::fromMSecsSinceEpoch(sample.toMSecsSinceEpoch(), QTimeZone(c.offsetSeconds));
        EXPECT_EQ(widget.dateText(), SystemStatsText::dateLine(there));
    }
    // The zone belongs to the whole process, so it is put back for the tests that follow.
    if (hadOne)
        qputenv("TZ", hadZone);
    else
        qunsetenv("TZ");
    tzset();
}
