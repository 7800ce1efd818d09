// The buddy list in its panel: the first list of the settings, steps gated by the run flag, a new name
// list starting over while a new seed alone waits, and a reviewed picture.
#include "ui/chat/ChoombasOnlineWidget.h"

#include "../theme/Screenshot.h"
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/widgetkit/Poller.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// Registered during static initialisation, before the tests run; GoogleTest owns the object from
// then on.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Sets just the run flag and the settings; everything else in the context keeps its default.
WidgetContext contextWith(bool active, const WidgetConfig& config = {})
{
    WidgetContext context;
    context.widgetsActive = active;
    context.widgetConfig = config;
    return context;
}

} // namespace

TEST(ChoombasOnlineWidget, StartsFromTheSeedAndStepsLikeTheLogic)
{
    ChoombasOnlineWidget widget(ThemeCatalog::originals().front());
    // Inactive, so the poller takes no step of its own and the roster stays at its first list
    // until step() is called by hand.
    widget.setContext(contextWith(false));
    widget.show();
    TestLoop::flush();
    const QList<ChoombasBuddy> first =
        ChoombasLogic::bootstrap(ChoombasConfig::defaultDecks, ChoombasConfig::defaultSeed);
    EXPECT_EQ(widget.roster(), first);
    EXPECT_EQ(ChoombasLogic::onlineCount(widget.roster()), 5);
    EXPECT_FALSE(widget.poller().isRunning());

    std::uint64_t step = ChoombasConfig::defaultSeed;
    // Worked out from the first list apart from the widget, which must then reach the same result
    // in one step.
    const QList<ChoombasBuddy> second = ChoombasLogic::tick(first, step, ChoombasConfig::flipChance);
    const bool blink = widget.blink();
    widget.step();
    EXPECT_EQ(widget.roster(), second);
    // A fixed number, not one computed by the logic under test, so a change in how the seed
    // advances shows up here.
    EXPECT_EQ(widget.seedStep(), 0x665A8AEEF450C200ULL);
    EXPECT_NE(widget.blink(), blink);
}

TEST(ChoombasOnlineWidget, RunsOnlyWhileActive)
{
    ChoombasOnlineWidget widget(ThemeCatalog::originals().front());
    widget.setContext(contextWith(true));
    widget.show();
    // The step runs at once when the task starts.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.seedStep() != ChoombasConfig::defaultSeed; }));
    EXPECT_TRUE(widget.poller().isRunning());
    widget.setContext(contextWith(false));
    TestLoop::flush();
    EXPECT_FALSE(widget.poller().isRunning());
    // Roster and seed are kept as copies after the poller has stopped; neither may change while
    // the loop runs on.
    const QList<ChoombasBuddy> frozen = widget.roster();
    const std::uint64_t at = widget.seedStep();
    TestLoop::spin(100);
    EXPECT_EQ(widget.roster(), frozen);
    EXPECT_EQ(widget.seedStep(), at);
}

TEST(ChoombasOnlineWidget, NamesResetButASeedAloneWaits)
{
    ChoombasOnlineWidget widget(ThemeCatalog::originals().front());
    widget.setContext(contextWith(false, {{"names", "a|b|c"}, {"seed", "9"}}));
    widget.show();
    TestLoop::flush();
    // One step moves the seed on from its start, so the widget has state that a restart would
    // lose.
    widget.step();
    // Only the seed differs from the settings before, so the list must not start over at 10.
    widget.setContext(contextWith(false, {{"names", "a|b|c"}, {"seed", "10"}}));
    EXPECT_NE(widget.seedStep(), 10u);
    // Changing "c" to "d" starts the list over, and now the waiting seed 10 is taken up. The names
    // are expected in capitals: A, B, D.
    widget.setContext(contextWith(false, {{"names", "a|b|d"}, {"seed", "10"}}));
    EXPECT_EQ(widget.seedStep(), 10u);
    EXPECT_EQ(widget.roster(), ChoombasLogic::bootstrap({"A", "B", "D"}, 10));
}

TEST(ChoombasOnlineWidget, Picture)
{
    const CyberTheme theme = ThemeCatalog::originals().front();
    QWidget frame;
    // The frame paints the theme's background behind the widget, so the picture does not depend on
    // the desktop's palette.
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, theme.bgColor());
    frame.setPalette(palette);
    auto* widget = new ChoombasOnlineWidget(theme, &frame);
    widget->setContext(contextWith(false));
    // A margin of 12 on each side gives the frame its size: 300 + 24 = 324 wide and 350 + 24 = 374
    // high.
    widget->setGeometry(12, 12, 300, 350);
    frame.resize(324, 374);
    frame.show();
    TestLoop::flush();
    widget->step(); // blink on, first flip
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("choombas-default"), QStringLiteral("ui-chat"));
}

// The header counts the buddies on show, and the footer always shows: buddies that do not fit whole are
// left out.
TEST(ChoombasOnlineWidget, AShortPanelShowsWholeRowsAndItsFooter)
{
    ChoombasOnlineWidget widget(ThemeCatalog::originals().front());
    // Twelve names are more than a panel 150 pixels high is expected to hold.
    widget.setContext(contextWith(false, {{ChoombasConfig::namesKey, QStringLiteral("a|b|c|d|e|f|g|h|i|j|k|l")}}));
    widget.resize(320, 150);
    const QList<QRectF> rows = widget.paintedRows();
    // header, notice, buddies, footer
    ASSERT_GE(rows.size(), 4);
    // All twelve buddies with header, notice and footer would make 15 rows, so fewer means that
    // some were left out.
    EXPECT_LT(rows.size(), 12 + 3);
    for (const QRectF& row : rows)
        EXPECT_TRUE(QRectF(widget.rect()).contains(row));
    // Starts at the second row and compares each with the one above: rows may touch but not
    // overlap.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i].top(), rows[i - 1].bottom());
    // The panel must accept the height used here; a larger minimum would keep a layout from making
    // it this short.
    EXPECT_LE(widget.minimumSizeHint().height(), 150);
}
