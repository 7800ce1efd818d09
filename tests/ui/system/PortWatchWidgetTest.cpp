// The port watch widget against a listener this test opens, and against tools that fail or are missing.
#include "ui/system/PortWatchWidget.h"

#include "../theme/Screenshot.h"
#include "SystemUiSupport.h"

#include <QTcpServer>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The frame owns the widget: framed() adds it to a layout, which makes it the frame's child, so
// the raw pointer is valid just as long as the frame.
struct Shown {
    PortWatchWidget* widget;
    std::unique_ptr<QWidget> frame;

    explicit Shown(PortWatchWidget* w, bool active = true) : widget(w)
    {
        // The context is set before the frame is shown, so an inactive widget never becomes
        // visible in an active state.
        widget->setContext(DrawerUi::context(active));
        frame.reset(SystemUi::framed(widget, QSize(340, 200)));
        frame->show();
    }

    bool refreshed()
    {
        // The count is taken at the call, so a refresh that had already finished does not satisfy
        // the wait. Call it straight after building or activating the widget.
        const int before = widget->refreshes();
        return TestLoop::waitUntil([&] { return widget->refreshes() > before; });
    }
};

// A "tool" that prints a fixture file as lsof or ss would have printed it.
PortWatchWidget::Finder printing(PortWatch::Tool tool, const QString& fixture, bool succeed = true)
{
    // Captures by copy, because the finder is called long after this function's arguments are
    // gone.
    return [=] {
        // With succeed, cat prints the fixture and exits with 0. Without it, sh receives the
        // fixture as the first argument after the -c text, which is "$0", so the same output comes
        // with exit status 2.
        return std::optional<PortWatch::Command>(
            {tool, succeed ? QStringLiteral("/bin/cat") : QStringLiteral("/bin/sh"),
             succeed ? QStringList{fixture}
                     : QStringList{QStringLiteral("-c"), QStringLiteral("cat \"$0\"; exit 2"), fixture},
             6});
    };
}

QString fixture(const char* name)
{
    // The macro must expand to a string literal, since it is joined to "/system/" by the compiler.
    return QStringLiteral(QUORTERM_FIXTURES "/system/") + QLatin1String(name);
}

} // namespace

TEST(PortWatchWidget, ListsARealListenerWithThisProcess)
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the number is
    // known only once listen() has succeeded.
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(server.serverPort());

    Shown shown(new PortWatchWidget(DrawerUi::theme()));
    ASSERT_TRUE(shown.refreshed());
    EXPECT_TRUE(shown.widget->loaded());
    EXPECT_TRUE(shown.widget->messageText().isEmpty()) << shown.widget->messageText().toStdString();
    const QString pid = QString::number(::getpid());
    const QStringList lines = shown.widget->lineTexts();
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(address); });
    ASSERT_NE(line, lines.end()) << lines.join('\n').toStdString();
    // The leading space makes the whole number match: a line ending in 4123 does not pass for
    // process 123.
    EXPECT_TRUE(line->endsWith(u' ' + pid)) << line->toStdString();
    // The address and what follows it fill 34 characters, then comes the space, so the pid starts
    // at index 35. This pins the column layout.
    EXPECT_EQ(line->indexOf(u' ' + pid), 34);
}

TEST(PortWatchWidget, SaysWhenTheListIsUnavailable)
{
    // An empty message means two things here: with rows expected, no message may show; with 0
    // lines, the exact wording is left open and just its beginning is checked.
    struct Case {
        const char* name;
        PortWatchWidget::Finder finder;
        QString message;
        int lines;
    };
    // A run that succeeds but lists nothing must give the empty text, while a failing run must
    // give the unavailable text followed by what the tool printed. Both failing cases use the same
    // fixture, so the message may not depend on which tool ran.
    const Case cases[] = {
        {"header only", printing(PortWatch::Tool::lsof, fixture("lsof-header-only.txt")), PortWatchWidget::emptyText,
         0},
        {"lsof rows", printing(PortWatch::Tool::lsof, fixture("lsof-listen.txt")), QString(), 4},
        {"ss rows", printing(PortWatch::Tool::ss, fixture("ss-listen.txt")), QString(), 4},
        {"lsof fails with an error", printing(PortWatch::Tool::lsof, fixture("lsof-error.txt"), false),
         PortWatchWidget::unavailableText + QStringLiteral("lsof: unsupported option: -sTCP:LISTEN"), 0},
        {"ss fails", printing(PortWatch::Tool::ss, fixture("lsof-error.txt"), false),
         PortWatchWidget::unavailableText + QStringLiteral("lsof: unsupported option: -sTCP:LISTEN"), 0},
        {"neither tool", [] { return std::optional<PortWatch::Command>(); }, PortWatchWidget::noToolText, 0},
        {"tool cannot start",
         [] { return std::optional<PortWatch::Command>(PortWatch::lsofCommand(QStringLiteral("/nonexistent/lsof"))); },
         {},
         0},
    };
    for (const Case& c : cases) {
        Shown shown(new PortWatchWidget(DrawerUi::theme(), c.finder));
        // Until the first run ends the widget claims nothing: it is neither loaded nor showing a
        // message, so "not known yet" cannot be taken for "no listeners".
        EXPECT_FALSE(shown.widget->loaded());
        EXPECT_TRUE(shown.widget->messageText().isEmpty()) << c.name;
        ASSERT_TRUE(shown.refreshed()) << c.name;
        if (c.message.isEmpty() && c.lines == 0) {
            EXPECT_TRUE(shown.widget->messageText().startsWith(PortWatchWidget::unavailableText)) << c.name;
        } else {
            EXPECT_EQ(shown.widget->messageText(), c.message) << c.name;
        }
        EXPECT_EQ(shown.widget->lineTexts().size(), c.lines) << c.name;
    }
}

TEST(PortWatchWidget, StartsNoToolWhileInactive)
{
    int asked = 0;
    Shown shown(new PortWatchWidget(DrawerUi::theme(),
                                    [&asked] {
                                        ++asked;
                                        return PortWatch::command();
                                    }),
                false);
    // The event loop gets time to run, so that a run started in spite of the pause would be
    // noticed.
    TestLoop::spin(200);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(shown.widget->loaded());
    shown.widget->setContext(DrawerUi::context(true));
    ASSERT_TRUE(shown.refreshed());
    // The finder is asked when a run starts, not on construction, and one refresh asks it once.
    EXPECT_EQ(asked, 1);
}

TEST(PortWatchWidget, Picture)
{
    // Rows come from the fixture, because the real listeners of a machine would change the
    // picture.
    Shown shown(new PortWatchWidget(DrawerUi::theme(), printing(PortWatch::Tool::lsof, fixture("lsof-listen.txt"))));
    ASSERT_TRUE(shown.refreshed());
    // The frame is grabbed, not the widget, so the card colour and the margin are in the picture.
    Screenshot::expectMatches(shown.frame->grab().toImage(), QStringLiteral("port-watch"), QStringLiteral("ui-system"));
}

// Fourteen real listeners in a short panel: the first rows show, the last row there is room for counts
// the others, and the drawer is told the height at which each next row shows.
TEST(PortWatchWidget, ShowsItsFirstRowsAndCountsTheRest)
{
    // The servers stay open until the test ends; destroying one would close its port and take its
    // row away.
    std::vector<std::unique_ptr<QTcpServer>> servers;
    for (int i = 0; i < 14; ++i) {
        servers.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(servers.back()->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    }
    Shown shown(new PortWatchWidget(DrawerUi::theme()));
    ASSERT_TRUE(shown.refreshed());
    PortWatchWidget& w = *shown.widget;
    const QStringList all = w.lineTexts();
    // The machine may have listeners of its own, so 14 is a lower bound and the later checks count
    // from all.size().
    ASSERT_GE(all.size(), 14);

    struct Case {
        int height;
        bool allShow;
    };
    // The extra 20 is the frame's margin, 10 above and 10 below, which leaves the widget exactly
    // its preferred height.
    for (const Case& c : {Case{120, false}, Case{60, false}, Case{w.sizeHint().height() + 20, true}}) {
        shown.frame->resize(340, c.height);
        // The new size reaches the rows through the layout, so pending events are handled before
        // they are read.
        TestLoop::flush();
        const QStringList lines = w.shownLines();
        SCOPED_TRACE(c.height);
        // An empty list would equal the empty prefix and slip through the next check.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines, all.mid(0, lines.size()));
        if (c.allShow) {
            EXPECT_EQ(lines.size(), all.size());
            EXPECT_TRUE(w.moreText().isEmpty()) << w.moreText().toStdString();
        } else {
            // With 14 rows of which 5 show, the text is "+9 more".
            EXPECT_EQ(w.moreText(), QStringLiteral("+%1 more").arg(all.size() - lines.size()));
        }
    }
    // One step a row, from the panel's least height to every row.
    const QList<int> steps = w.rowSteps();
    // 14 rows give 13 heights, and since neighbours differ by 14, the last lies 12 * 14 = 168
    // above the first.
    ASSERT_EQ(steps.size(), all.size() - 1);
    EXPECT_EQ(steps.first(), w.minimumSizeHint().height());
    EXPECT_EQ(steps.last(), w.sizeHint().height());
    for (qsizetype i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i] - steps[i - 1], 14);
}
