// The world clocks in a slot: which clocks, which format, which colours, and standing still while the
// slot may not run.
#include "ui/ambient/WorldClocksWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "core/drawer/ClockStyle.h"
#include "ui/widgetkit/Poller.h"

#include <QTest>

namespace {
// The variable is never read; its initialiser runs during static initialisation, so the
// environment is registered before the first test. GoogleTest owns it from then on and deletes it.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// The widget reads the time through the lambda, so a test moves the clock by assigning `now`.
// Members are built from top to bottom: the folder before the settings file in it, and `now`
// before the widget that may ask for it.
struct Clocks : ::testing::Test {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    QDateTime now{QDate(2026, 3, 10), QTime(15, 15, 0), QTimeZone::utc()};
    WorldClocksWidget widget{DrawerUi::theme(), defaults, [this] { return now; }};

    // Each call starts from a fresh context, so no key of an earlier config carries over. What is
    // stored in `defaults` does stay.
    void configure(const WidgetConfig& config, bool active = true)
    {
        WidgetContext context;
        context.widgetConfig = config;
        context.widgetsActive = active;
        widget.setContext(context);
    }
};

} // namespace

TEST_F(Clocks, TheDefaultsShowFourWithTheLastInTheSecondAccent)
{
    configure({{"zones", "  "}});
    const QList<WorldClockRow> rows = widget.rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3].label, "NIGHT CITY");
    // 15:15 UTC less seven hours is 8:15; winter time would give 7:15. Tokyo is nine hours ahead,
    // so 00:15 on the 11th, hence not day.
    EXPECT_EQ(rows[3].time, "8:15:00 AM");  // Los Angeles in March, summer time
    EXPECT_EQ(rows[1].time, "12:15:00 AM"); // Tokyo, after midnight
    EXPECT_FALSE(rows[1].day);
    EXPECT_EQ(widget.timeColor(3), CyberTheme::color(DrawerUi::theme().secondary));
    EXPECT_EQ(widget.timeColor(0), CyberTheme::color(DrawerUi::theme().primary));

    // Neither entry names a time zone, and a list with nothing usable gives the four defaults
    // instead of an empty panel.
    configure({{"zones", "Mars/Base, Nowhere"}});
    EXPECT_EQ(widget.rows().size(), 4);

    // A single clock is first and last at once; it keeps the primary accent.
    configure({{"zones", "HQ=UTC"}});
    ASSERT_EQ(widget.rows().size(), 1);
    EXPECT_EQ(widget.timeColor(0), CyberTheme::color(DrawerUi::theme().primary));
}

TEST_F(Clocks, FormatChoiceOverTheApplicationsSetting)
{
    struct Case {
        const char* format;
        bool app24;
        const char* time;
        int points;
    };
    // "12h" and "24h" win over the setting, while "app" and an empty format follow it. The longer
    // 12-hour text goes with 16 points, the shorter 24-hour one with 18.
    const Case cases[] = {
        {"12h", true, "3:15:00 PM", 16}, {"24h", false, "15:15:00", 18}, {"app", false, "3:15:00 PM", 16},
        {"app", true, "15:15:00", 18},   {"24H", true, "15:15:00", 18},  {"", false, "3:15:00 PM", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.app24 ? " app24" : " app12"));
        defaults.set(ClockStyle::key, c.app24);
        configure({{"zones", "UTC"}, {"format", c.format}});
        ASSERT_EQ(widget.rows().size(), 1);
        EXPECT_EQ(widget.rows()[0].time, QString::fromUtf8(c.time));
        EXPECT_EQ(widget.timePointSize(), c.points);
    }
}

TEST_F(Clocks, StandStillWhileInactiveAndCatchUpWhenActiveAgain)
{
    widget.resize(300, 160);
    configure({{"zones", "UTC"}, {"format", "24h"}}, false);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    TestLoop::flush();
    EXPECT_FALSE(widget.poller().isRunning());
    // The rows must keep the old time although the source is ten minutes on: 15:15 stays until the
    // slot is active, then becomes 15:25.
    now = now.addSecs(600);
    TestLoop::spin(50);
    EXPECT_EQ(widget.rows()[0].time, "15:15:00");

    configure({{"zones", "UTC"}, {"format", "24h"}}, true);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return widget.rows()[0].time == "15:25:00"; }));
    EXPECT_TRUE(widget.poller().isRunning());

    // The context is still active here, so being hidden is enough to stop the poller.
    widget.hide();
    TestLoop::flush();
    EXPECT_FALSE(widget.poller().isRunning());
}

// Only whole rows: six clocks in a short panel show as many as fit and a last line for the rest; in a
// tall one all six show and nothing more.
TEST_F(Clocks, ClocksThatDoNotFitAreCountedNotCut)
{
    configure({{"zones", "UTC, Asia/Tokyo, Europe/London, America/Denver, Asia/Kathmandu, Pacific/Auckland"},
               {"format", "24h"}});
    widget.resize(300, 100);
    QList<QRectF> rows = widget.paintedRows();
    ASSERT_GE(rows.size(), 2);
    // The closing line counts as a row: at most five clocks and that line, so six.
    EXPECT_LT(rows.size(), 7) << "some clocks and the +N more line";
    for (const QRectF& row : rows)
        EXPECT_TRUE(QRectF(widget.rect()).contains(row)) << row.y() << " " << row.height();
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i].top(), rows[i - 1].bottom());

    // The widget is never shown here, so Qt holds back its resize event; the rows have to follow
    // the current size without one.
    widget.resize(300, 400);
    rows = widget.paintedRows();
    EXPECT_EQ(rows.size(), 6);
}
