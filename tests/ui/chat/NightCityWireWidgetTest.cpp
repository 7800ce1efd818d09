// The wire in its panel: lore by the half hour, the ticker's speed and pause, feeds fetched from an
// HTTPS server on 127.0.0.1 with a refresh loop that an interval change alone does not restart, and
// reviewed pictures of both modes.
#include "ui/chat/NightCityWireWidget.h"

#include "../theme/Screenshot.h"
#include "core/chat/WireLore.h"
#include "core/theme/ThemeCatalog.h"
#include "support/FeedHttpsServer.h"
#include "support/TestLoop.h"
#include "ui/widgetkit/Poller.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <gtest/gtest.h>

namespace {
// Registered during static initialisation, before the tests run, because a QWidget needs a
// QApplication. GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// One minute into half hour number 944444: 1699999260 / 1800 = 944444 with 60 seconds left over.
// The lore checks pass that same number to WireLore::headlines, so the two must change together.
const QDateTime fixedNow = QDateTime::fromSecsSinceEpoch(qint64(1800) * 944444 + 60, Qt::UTC);

WidgetContext contextWith(bool active, const WidgetConfig& config = {})
{
    WidgetContext context;
    context.widgetsActive = active;
    context.widgetConfig = config;
    return context;
}

// Titles are escaped so that a & or < in one keeps the XML well formed. The channel has a title of
// its own, which must not turn up among the headlines the tests expect.
QByteArray rss(const QStringList& titles)
{
    QByteArray xml = "<rss><channel><title>Channel</title>";
    for (const QString& t : titles)
        xml += "<item><title>" + t.toHtmlEscaped().toUtf8() + "</title></item>";
    return xml + "</channel></rss>";
}

// The rectangles a widget was asked to paint.
struct PaintLog : QObject {
    QList<QRect> rects;
    // Returning false lets the event go on to the widget, so watching it does not stop it from
    // painting.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
};

} // namespace

// The ticker's frames repaint its strip alone, and a panel with nothing moving is not repainted at all.
TEST(NightCityWireWidget, RepaintsOnlyTheMovingTickerAndNothingWhenStill)
{
    const CyberTheme theme = ThemeCatalog::originals().front();
    const auto now = [] { return QDateTime::currentDateTimeUtc(); };
    QWidget frame;
    auto* lore = new NightCityWireWidget(theme, now, nullptr, &frame);
    lore->setContext(contextWith(true));
    lore->setGeometry(0, 0, 320, 200);
    auto* still = new NightCityWireWidget(theme, now, nullptr, &frame);
    // Feeds mode with no addresses and no fetcher has nothing to scroll, which makes this the
    // panel that ought to stay still.
    still->setContext(contextWith(true, {{"mode", "feeds"}}));
    still->setGeometry(330, 0, 320, 200);
    PaintLog lorePaints;
    PaintLog stillPaints;
    lore->installEventFilter(&lorePaints);
    still->installEventFilter(&stillPaints);
    frame.resize(660, 200);
    frame.show();
    // Both panels paint when first shown. Those paints are awaited, flushed and cleared so that
    // the counts below hold just what happens afterwards.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !lorePaints.rects.isEmpty() && !stillPaints.rects.isEmpty(); }));
    TestLoop::flush();
    lorePaints.rects.clear();
    stillPaints.rects.clear();

    ASSERT_TRUE(TestLoop::waitUntil([&] { return lorePaints.rects.size() >= 10; }));
    EXPECT_TRUE(stillPaints.rects.isEmpty()) << stillPaints.rects.size() << " repaints of a still panel";
    EXPECT_FALSE(still->frames().isRunning());
    EXPECT_TRUE(lore->frames().isRunning());
    // A full repaint would report 200 rows, so the limit of 17 tells the strip from the whole
    // panel. as_const keeps the loop from detaching the list.
    for (const QRect& rect : std::as_const(lorePaints.rects))
        EXPECT_LE(rect.height(), 17) << "a ticker frame repainted " << rect.height() << " rows";

    // Paused: the ticker stands still and nothing repaints it.
    lore->setContext(contextWith(false));
    EXPECT_FALSE(lore->frames().isRunning());
}

TEST(NightCityWireWidget, LoreFollowsTheHalfHour)
{
    NightCityWireWidget widget(
        ThemeCatalog::originals().front(), [] { return fixedNow; }, nullptr);
    widget.setContext(contextWith(false));
    EXPECT_EQ(widget.headlines(), WireLore::headlines(944444, 12));
    EXPECT_EQ(widget.headlines()[0], "NEON BAN PROTEST FILLS WATSON");
    EXPECT_FALSE(widget.refresh().isRunning());
}

TEST(NightCityWireWidget, TickerSpeedAndPause)
{
    struct Case {
        double t;
        double speed;
        double textWidth;
        double available;
        bool active;
        double shift;
    };
    // The text starts at the right edge and moves left 40 units a second at speed 1: after 1 s the
    // shift is 300 - 40 = 260, at speed 2 it is 300 - 80 = 220. One round is text plus room, 500 +
    // 300 = 800 units or 20 s, so t = 20 is back at 300 and t = 21 at 260. Inactive gives 0
    // whatever the time, and an empty text still gives a usable shift.
    const Case cases[] = {
        {0, 1, 500, 300, true, 300},    {1, 1, 500, 300, true, 260},  {1, 2, 500, 300, true, 220},
        {1, 0.25, 500, 300, true, 290}, {20, 1, 500, 300, true, 300}, {21, 1, 500, 300, true, 260},
        {7, 1, 500, 300, false, 0},     {1, 1, 0, 0.5, true, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NightCityWireWidget::tickerShift(c.t, c.speed, c.textWidth, c.available, c.active), c.shift)
            << c.t << " " << c.speed;
    EXPECT_EQ(NightCityWireWidget::tickerText({"A", "B"}), QStringLiteral("A  ◆  B"));
}

TEST(NightCityWireWidget, FetchesFeedsAndKeepsItsLoopOnAnIntervalChange)
{
    int served = 0;
    FeedHttpsServer server([&](const QString& path) -> FeedHttpsServer::Response {
        ++served;
        if (path == "/a")
            return {200, rss({"Alpha one", "Alpha two"})};
        return {404, {}};
    });
    WireFetcher fetcher({server.certificate()});
    // The widget is handed a pointer to the fetcher, so the fetcher is declared first and outlives
    // it.
    NightCityWireWidget widget(
        ThemeCatalog::originals().front(), [] { return fixedNow; }, &fetcher);
    const QString feeds = server.url("/a").toString() + "," + server.url("/b").toString();
    widget.setContext(contextWith(true, {{"mode", "feeds"}, {"feeds", feeds}, {"interval", "15"}}));
    widget.show();
    // The 404 from /b is the signal to go on; by then both answers must be in, from one request
    // for each address.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget.errors().isEmpty(); }));
    EXPECT_EQ(widget.headlines(), QStringList({"Alpha one", "Alpha two"}));
    EXPECT_EQ(widget.errors(), QStringList({"127.0.0.1: HTTP 404"}));
    // The interval is set in minutes and read back in seconds: 15 * 60 = 900.
    EXPECT_EQ(widget.refreshEvery(), 900);
    EXPECT_EQ(served, 2);

    widget.setContext(contextWith(true, {{"mode", "feeds"}, {"feeds", feeds}, {"interval", "60"}}));
    // Gives a wrongly restarted loop time to reach the server and raise served. Reading 900 and
    // not 3600 shows that the old wait is still in force.
    TestLoop::spin(50);
    EXPECT_EQ(served, 2);
    EXPECT_EQ(widget.refreshEvery(), 900);

    // Going inactive stops the loop; the next start fetches at once with the new interval.
    widget.setContext(contextWith(false, {{"mode", "feeds"}, {"feeds", feeds}, {"interval", "60"}}));
    TestLoop::flush();
    EXPECT_FALSE(widget.refresh().isRunning());
    widget.setContext(contextWith(true, {{"mode", "feeds"}, {"feeds", feeds}, {"interval", "60"}}));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return served == 4; }));
    EXPECT_EQ(widget.refreshEvery(), 3600);

    // Lore mode never fetches but keeps the last error rows.
    widget.setContext(contextWith(true, {{"feeds", feeds}}));
    TestLoop::spin(50);
    EXPECT_FALSE(widget.refresh().isRunning());
    EXPECT_EQ(widget.headlines(), WireLore::headlines(944444, 12));
    EXPECT_FALSE(widget.errors().isEmpty());
}

// A feed that drips its answer a byte at a time holds back none of the headlines before it.
TEST(NightCityWireWidget, AGoodFeedShowsWhileASlowOneStillDrips)
{
    FeedHttpsServer server([&](const QString& path) -> FeedHttpsServer::Response {
        if (path == "/drip") {
            // At 100 ms a byte the 100000 leading spaces alone take 10000 seconds, so this answer
            // cannot finish during the test and its title must not appear.
            FeedHttpsServer::Response drip{200, QByteArray(100000, ' ') + rss({"Late"})};
            drip.dripMs = 100;
            return drip;
        }
        return {200, rss({"Alpha one", "Alpha two"})};
    });
    WireFetcher fetcher({server.certificate()});
    NightCityWireWidget widget(
        ThemeCatalog::originals().front(), [] { return fixedNow; }, &fetcher);
    const QString feeds = server.url("/a").toString() + "," + server.url("/drip").toString();
    widget.setContext(contextWith(true, {{"mode", "feeds"}, {"feeds", feeds}}));
    widget.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget.live().isEmpty(); }));
    EXPECT_EQ(widget.headlines(), QStringList({"Alpha one", "Alpha two"}));
    EXPECT_TRUE(widget.errors().isEmpty());
    // Waiting for the second request makes sure that the headlines are checked while the slow
    // answer is open, not before it was asked for.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return server.paths.size() == 2; })) << "the slow feed is asked for";
    EXPECT_EQ(widget.headlines(), QStringList({"Alpha one", "Alpha two"}));
}

TEST(NightCityWireWidget, Pictures)
{
    const CyberTheme theme = ThemeCatalog::originals().front();
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, theme.bgColor());
    frame.setPalette(palette);
    auto* lore = new NightCityWireWidget(
        theme, [] { return fixedNow; }, nullptr, &frame);
    // An inactive panel holds the ticker at shift 0 and the fixed time picks the headlines, so the
    // picture does not change from run to run.
    lore->setContext(contextWith(false));
    lore->setGeometry(12, 12, 320, 200);
    auto* feeds = new NightCityWireWidget(
        theme, [] { return fixedNow; }, nullptr, &frame);
    feeds->setContext(contextWith(false, {{"mode", "feeds"}, {"feeds", "http://plain.example/rss, ftp://x"}}));
    feeds->setGeometry(356, 12, 320, 200);
    frame.resize(688, 224);
    frame.show();
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("wire-lore-and-feeds"), QStringLiteral("ui-chat"));
}
