// The ping grid: its host list and interval, real pings on loopback, the interval menu and its picture.
#include "ui/network/PingGridWidget.h"

#include "../theme/Screenshot.h"
#include "NetworkUiSupport.h"
#include "core/network/PulseModel.h"
#include "support/AllWidgetKinds.h"
#include "ui/kit/OutlineButton.h"

#include <QMenu>

using Grid = NetworkUi::Shown<PingGridWidget>;

TEST(PingGridWidget, ReadsItsHostsAndInterval)
{
    struct Case {
        WidgetConfig config;
        QStringList hosts;
        double interval;
    };
    const QStringList defaults = PulseModel::parseHosts(PulseModel::defaultHosts);
    // Duplicates are dropped by exact text, so "a, a, b" gives two hosts while "A, a" keeps both.
    // A blank setting falls back to the defaults, but ",," counts as a list without entries and
    // stays empty. An interval of 90 is held at 60, "fast" becomes 3, and the comma in "0,5" is
    // read as a decimal point.
    const Case cases[] = {
        {{}, defaults, 3},
        {{{"hosts", "a, a, b"}}, {"a", "b"}, 3},
        {{{"hosts", "A, a"}}, {"A", "a"}, 3},
        {{{"hosts", "  "}}, defaults, 3},
        {{{"hosts", ",,"}}, {}, 3},
        {{{"hosts", "-c x;y"}, {"interval", "90"}}, {"-c", "x;y"}, 60},
        {{{"interval", "fast"}}, defaults, 3},
        {{{"interval", "0,5"}}, defaults, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PingGridWidget::hosts(c.config), c.hosts);
        EXPECT_EQ(PingGridWidget::interval(c.config), c.interval);
    }
    EXPECT_EQ(defaults.size(), 3);
    EXPECT_EQ(defaults.first(), QStringLiteral("gateway"));
}

TEST(PingGridWidget, PingsEachHostAndShowsRefusedOnesDown)
{
    Grid grid({{"hosts", NetworkUi::loopbackHosts() + ", -c"}, {"interval", "0.5"}}, true);
    const QStringList hosts = grid.widget->hosts();
    // The refused "-c" counts here too: it has a loop like the hosts that answer.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return grid.widget->runningLoops() == hosts.size(); }));
    // Must come before the checks below: a host missing from the results would also read as having
    // no value, and "-c" would pass without having been tried.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return grid.widget->results().size() == hosts.size(); }));
    for (const QString& host : hosts)
        EXPECT_EQ(grid.widget->results().value(host).has_value(), host != "-c") << host.toStdString();

    // Hidden drawer: every loop stops, the tiles keep their last results.
    grid.setActive(false);
    // There is no waiting here, so the loops have to be gone by the time the context call returns.
    EXPECT_EQ(grid.widget->runningLoops(), 0);
    EXPECT_EQ(grid.widget->results().size(), hosts.size());
    // A shorter list restarts with one loop per remaining host.
    grid.set("hosts", "127.0.0.1");
    grid.setActive(true);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return grid.widget->runningLoops() == 1; }));
}

TEST(PingGridWidget, IntervalMenuWritesTheSetting)
{
    // Inactive, so no ping runs while the menu is tested; with no interval setting the title shows
    // the default of 3 s.
    Grid grid({{"hosts", "127.0.0.1"}}, false);
    EXPECT_EQ(grid.widget->intervalButton()->title(), QStringLiteral("Interval: 3s"));
    QStringList items;
    for (QAction* item : grid.widget->intervalMenu()->actions())
        items.append(item->text());
    EXPECT_EQ(items, (QStringList{"0.5s", "1s", "2s", "3s", "5s", "10s", "30s", "60s"}));
    EXPECT_TRUE(grid.widget->intervalMenu()->actions().at(3)->isChecked());

    // The trigger writes the config, but the widget hears of it through a queued call. Without the
    // flush its interval, title and check mark would still be the old ones.
    grid.widget->intervalMenu()->actions().at(0)->trigger();
    TestLoop::flush();
    EXPECT_EQ(grid.config.value("interval"), QStringLiteral("0.5"));
    EXPECT_EQ(grid.widget->interval(), 0.5);
    EXPECT_EQ(grid.widget->intervalButton()->title(), QStringLiteral("Interval: 0.5s"));
    EXPECT_TRUE(grid.widget->intervalMenu()->actions().at(0)->isChecked());
}

TEST(PingGridWidget, IsTheViewOfItsKind)
{
    const auto view = DrawerViews::view(WidgetKind(u"ping"), NetworkUi::theme());
    EXPECT_TRUE(qobject_cast<PingGridWidget*>(view.get()));
}

TEST(PingGridWidget, Picture)
{
    // Not active: nothing is pinged, the results are placed by hand.
    Grid grid({{"hosts", "gateway, 127.0.0.1, ::1, 10.9.9.9, nas.lan"}}, false, QSize(340, 170));
    // Four of the five hosts get a result: three times and one empty value for a host that is
    // down. Nothing is stored for nas.lan, so the picture also covers a tile still without a
    // result.
    grid.widget->store(QStringLiteral("gateway"), 2.37);
    grid.widget->store(QStringLiteral("127.0.0.1"), 0.04);
    grid.widget->store(QStringLiteral("::1"), 0.06);
    grid.widget->store(QStringLiteral("10.9.9.9"), std::nullopt);
    TestLoop::flush();
    Screenshot::expectMatches(grid.frame->grab().toImage(), QStringLiteral("ping-grid"), QStringLiteral("ui-network"));
}
