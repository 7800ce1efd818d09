/*
 * Checks the gutter's marks in two steps: first the plain arithmetic that places a mark, then the
 * whole path from shell output to pixels. In the second, escape sequences fed to the view become
 * command records in the session's tracker, refresh() turns those into marks, and painting colours
 * them by exit status.
 */
#include "ui/term/CommandGutter.h"

#include "ShellTestSupport.h"
#include "TestApp.h"
#include "core/shell/SessionContext.h"
#include "core/term/ShellSetup.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/term/ShellBridge.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using ShellTest::osc;

namespace {

// Lets an expected value be written in one line and compared with gutter.marks(); `ys` and `ok`
// run in parallel, one entry per command.
CommandGutter::Marks marks(int rows, double cell, QList<int> ys, QList<bool> ok)
{
    return {rows, cell, std::move(ys), std::move(ok)};
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the gutter, so counting does not stop it from painting.
        return false;
    }
};

} // namespace

TEST(CommandGutter, MarksSitOnTheirRowsOrSpreadEvenlyWhenRowsDoNotFit)
{
    struct Case {
        const char* name;
        CommandGutter::Marks marks;
        QSizeF canvas;
        QRectF expected;
    };
    // 24 rows of 17 need 408. With that height row 3 starts at 51, and a pixel off each end gives
    // y 52, height 15. With 400 each row gets 400 / 24 instead. 200 rows in 400 are 2 high, so row
    // 10 gives y 21, and the height of 0 is raised to 3.
    const Case cases[] = {
        {"cells fit", marks(24, 17, {3}, {true}), {5, 408}, {1, 52, 3, 15}},
        {"too short a gutter", marks(24, 17, {3}, {true}), {5, 400}, {1, 400.0 / 24 * 3 + 1, 3, 400.0 / 24 - 2}},
        {"tiny rows are still 3 high", marks(200, 0, {10}, {false}), {5, 400}, {1, 21, 3, 3}},
        {"no rows, nothing", marks(0, 17, {3}, {true}), {5, 408}, {}},
        {"index past the lists", marks(24, 17, {}, {}), {5, 408}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF r = CommandGutter::markRect(c.marks, 0, c.canvas);
        EXPECT_DOUBLE_EQ(r.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(r.y(), c.expected.y());
        EXPECT_DOUBLE_EQ(r.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(r.height(), c.expected.height());
    }
}

TEST(CommandGutter, DrawsEachFinishedCommandInItsStatusColourAndRepaintsOnlyOnChange)
{
    QTemporaryDir dir;
    Defaults settings(dir.filePath(QStringLiteral("settings.json")));
    ShellSetup shell(settings);
    const ThemeCatalog catalog;
    auto session = std::make_shared<TermSession>(false);
    TerminalView view;
    view.resize(view.sizeForCells(40, 12));
    session->setView(&view);
    const ActiveWindow activeWindow;
    session->setBridge(std::make_unique<ShellBridge>(&view, session, shell, catalog, activeWindow));
    const CyberTheme theme = ThemeCatalog::originals().front();

    CommandGutter gutter(theme, session);
    // Exactly the view's 12 rows high, so marks use the real cell height and the pixel checks
    // below can count in cells.
    gutter.resize(CommandGutter::gutterWidth, 12 * view.cellHeight());
    EXPECT_TRUE(CommandGutter::tick().isActive());
    EXPECT_EQ(gutter.marks(), CommandGutter::Marks{});

    // In OSC 133, A starts the prompt, C the output, and D ends the command with its exit code.
    // Each call fills two rows, so prompts land on rows 0, 2 and 4.
    const auto command = [&](int exit) {
        view.feed(osc("133;A") + "$ x\r\n" + osc("133;C") + "out\r\n" + osc("133;D;" + QByteArray::number(exit)));
    };
    command(0);   // prompt on row 0
    command(130); // prompt on row 2
    TestApp::waitUntil([&] { return session->ctx().tracker().records().size() == 2; });
    gutter.refresh();
    EXPECT_EQ(gutter.marks(), marks(12, view.cellHeight(), {0, 2}, {true, false}));

    const QImage shot = gutter.grab().toImage();
    const int h = view.cellHeight();
    // Column 2 lies inside the mark, which spans 1 to 4, and h / 2 is the middle of the row.
    EXPECT_EQ(shot.pixelColor(2, h / 2).rgb(), CyberTheme::color(theme.ok).rgb());
    EXPECT_EQ(shot.pixelColor(2, 2 * h + h / 2).rgb(), CyberTheme::color(theme.alert).rgb());
    const QRgb between = shot.pixelColor(2, h + h / 2).rgb();
    EXPECT_NE(between, CyberTheme::color(theme.ok).rgb()) << "no mark between commands";
    EXPECT_NE(between, CyberTheme::color(theme.alert).rgb());

    gutter.show();
    PaintCounter counter;
    gutter.installEventFilter(&counter);
    // The condition never holds, so this simply runs for 100 ms and lets the paints caused by
    // show() pass before counting starts.
    TestApp::waitUntil([] { return false; }, 100);
    counter.paints = 0;
    gutter.refresh(); // nothing changed
    TestApp::waitUntil([] { return false; }, 100);
    EXPECT_EQ(counter.paints, 0);

    // It follows the shared tick by itself.
    command(0);
    // No refresh() here: the third mark has to arrive through the timer alone.
    EXPECT_TRUE(TestApp::waitUntil([&] { return gutter.marks().ys.size() == 3; }, 3000));
    gutter.hide();
}
