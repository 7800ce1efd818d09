// The busy-mode widget on its own: boot, the settings that reboot it, the loop gated by the run flag,
// the install body, its two line lists and the package rows.
#include "ui/ambient/BusyModeWidget.h"

#include "core/base/Graphemes.h"
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/ambient/BusyLines.h"
#include "ui/ambient/PackageInstallView.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/TailLines.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

CyberTheme theme()
{
    return ThemeCatalog::originals().front();
}

WidgetContext slotContext(int slot, const WidgetConfig& config = {}, bool active = true)
{
    WidgetContext context;
    context.widgetSlotIndex = slot;
    context.widgetConfig = config;
    context.widgetsActive = active;
    return context;
}

std::unique_ptr<BusyModeWidget> shown(const WidgetContext& context)
{
    auto widget = std::make_unique<BusyModeWidget>(theme());
    widget->setContext(context);
    widget->resize(330, 200);
    widget->show();
    TestLoop::flush();
    return widget;
}

} // namespace

TEST(BusyModeWidget, BootsWhenFirstShown)
{
    BusyModeWidget widget(theme());
    widget.setContext(slotContext(1, {}, false));
    EXPECT_FALSE(widget.hasBooted());
    EXPECT_EQ(widget.feed().status, QStringLiteral("BOOT"));
    widget.resize(330, 200);
    widget.show();
    TestLoop::flush();
    ASSERT_TRUE(widget.hasBooted());
    EXPECT_EQ(widget.titleText(), QStringLiteral("SATELLITE UPLINK"));
    EXPECT_EQ(widget.feed().status, QStringLiteral("SATCOM // AOS"));
    EXPECT_EQ(widget.footerWord(), QStringLiteral("SATCOM"));
    EXPECT_EQ(widget.footerText(), QStringLiteral("0%"));
    EXPECT_GE(widget.feed().lines.size(), 3);
    EXPECT_LE(widget.feed().lines.size(), 6);
    EXPECT_EQ(widget.lines()->lines(), widget.feed().lines);
    EXPECT_FALSE(widget.showsPackages());
}

TEST(BusyModeWidget, SameSlotSameSettingsSameScreen)
{
    auto first = shown(slotContext(0, {}, false));
    auto second = shown(slotContext(0, {}, false));
    auto other = shown(slotContext(1, {}, false));
    EXPECT_EQ(first->feed().style, BusyStyle::compile);
    EXPECT_EQ(first->feed().lines, second->feed().lines);
    EXPECT_EQ(other->feed().style, BusyStyle::uplink);
    EXPECT_NE(first->pace(), other->pace());
}

TEST(BusyModeWidget, SettingsOrSlotChangesBootAgain)
{
    auto widget = shown(slotContext(0, {}, false));
    widget->step(widget->feed().nextAt);
    ASSERT_EQ(widget->feed().tick, 1);

    widget->setContext(slotContext(0, {{"style", "cracker"}}, false));
    EXPECT_EQ(widget->feed().style, BusyStyle::cracker);
    EXPECT_EQ(widget->feed().tick, 0);
    EXPECT_EQ(widget->titleText(), QStringLiteral("PASSWORD CRACKER"));
    EXPECT_EQ(widget->feed().status, QStringLiteral("HASHCAT // MD5"));

    // A padded style text is the same setting; nothing reboots.
    widget->step(widget->feed().nextAt);
    widget->setContext(slotContext(0, {{"style", " cracker "}, {"other", "x"}}, false));
    EXPECT_EQ(widget->feed().tick, 1);

    widget->setContext(slotContext(3, {{"style", "cracker"}}, false));
    EXPECT_EQ(widget->feed().tick, 0);
    EXPECT_EQ(widget->feed().rng.s, [] {
        BusyFeed fresh(BusyFeed::Time{});
        fresh.boot(BusyStyle::cracker, BusyStyle::slotHash(QStringLiteral("3|cracker")), 1, BusyFeed::Time{});
        return fresh.rng.s;
    }());
}

TEST(BusyModeWidget, RunsOnlyWhileActiveAndResumesWithoutABoot)
{
    auto widget = shown(slotContext(2));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->feed().tick >= 3; }));
    EXPECT_TRUE(widget->poller().isRunning());
    EXPECT_EQ(widget->lines()->lines(), widget->feed().lines) << "the view follows the feed";

    widget->setContext(slotContext(2, {}, false));
    EXPECT_FALSE(widget->poller().isRunning());
    const qint64 stoppedAt = widget->feed().tick;
    const QStringList lines = widget->feed().lines;
    TestLoop::spin(400);
    EXPECT_EQ(widget->feed().tick, stoppedAt);
    EXPECT_EQ(widget->feed().lines, lines);

    // A boot would start the count again from 0.
    widget->setContext(slotContext(2));
    bool restarted = false;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        restarted |= widget->feed().tick < stoppedAt;
        return widget->feed().tick > stoppedAt + 2;
    }));
    EXPECT_FALSE(restarted) << "the same feed goes on";
    const QStringList after = widget->feed().lines;
    const qsizetype added = widget->feed().tick - stoppedAt;
    ASSERT_LT(added, after.size());
    EXPECT_EQ(after.at(after.size() - 1 - added), lines.last()) << "new lines follow the old ones";

    widget->hide();
    TestLoop::flush();
    EXPECT_FALSE(widget->poller().isRunning()) << "nothing runs off screen";
}

// A step repaints its new line without drawing the title row again, and after many steps the screen
// holds what a whole repaint draws.
TEST(BusyModeWidget, AStepRepaintsOnlyTheRowsThatChanged)
{
    auto widget = shown(slotContext(2));
    struct TitlePaints : QObject {
        QRect title;
        int paints = 0;
        int withTitle = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                ++paints;
                withTitle += static_cast<QPaintEvent*>(event)->region().intersects(title);
            }
            return false;
        }
    } counted;
    counted.title = QRect(0, 0, widget->width(), 8);
    TestLoop::flush();
    widget->installEventFilter(&counted);
    const qint64 from = widget->feed().tick;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->feed().tick >= from + 12; }));
    TestLoop::flush();
    EXPECT_GT(counted.paints, 0);
    EXPECT_LT(counted.withTitle, counted.paints) << "the title row is drawn only when it changes";

    widget->setContext(slotContext(2, {}, false));
    TestLoop::flush();
    const QImage screen = widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), whole.size());
    EXPECT_TRUE(screen == whole) << "the partial repaints left the screen as a whole repaint draws it";
}

TEST(BusyModeWidget, InstallShowsThePackageQueue)
{
    // A seed whose first batch has three packages.
    int seed = 1;
    while (true) {
        BusyFeed probe(BusyFeed::Time{});
        probe.boot(BusyStyle::install, std::uint64_t(seed), 1, BusyFeed::Time{});
        if (probe.pkgs.lines.size() == 3)
            break;
        ++seed;
    }
    auto widget = shown(slotContext(0, {{"style", "install"}, {"seed", QString::number(seed)}}, false));
    EXPECT_TRUE(widget->showsPackages());
    EXPECT_TRUE(widget->packages()->isVisible());
    EXPECT_FALSE(widget->lines()->isVisible());
    EXPECT_EQ(widget->footerText(), QStringLiteral("batch 1 · 0/3 · 0 installed"));
    EXPECT_EQ(widget->footerWord(), QStringLiteral("INSTALL"));
    EXPECT_EQ(widget->packages()->queue().lines.size(), 3);
    const PackageQueue::Line first = widget->packages()->queue().lines.first();
    EXPECT_EQ(PackageInstallView::stateText(first), QStringLiteral("0%"));
    EXPECT_EQ(PackageInstallView::stateText(widget->packages()->queue().lines.last()), QStringLiteral("wait"));
    EXPECT_EQ(PackageInstallView::nameText(first), first.pkg.name + u'@' + first.pkg.version);
    PackageQueue::Line done = first;
    done.isDone = true;
    done.pkg.duration = 46.6;
    EXPECT_EQ(PackageInstallView::stateText(done), QStringLiteral("done  47s"));
    for (int step = 1; step <= 5; ++step) {
        widget->step(widget->feed().nextAt);
        EXPECT_EQ(widget->feed().progress, 0);
    }
}

TEST(BusyModeWidget, ColoursComeFromTheTheme)
{
    const CyberTheme t = theme();
    BusyModeWidget widget(t);
    EXPECT_EQ(widget.lineColor(BusyStyle::firewall, QStringLiteral("x ACCEPT 500"), false), t.okColor());
    EXPECT_EQ(widget.lineColor(BusyStyle::k8s, QStringLiteral("WARNING OK"), false), t.alertColor());
    EXPECT_EQ(widget.lineColor(BusyStyle::k8s, QStringLiteral("api  Pending"), false), t.warningColor());
    EXPECT_EQ(widget.lineColor(BusyStyle::dmesg, QStringLiteral("[0.1] ok"), false), t.mutedColor());
    EXPECT_EQ(widget.lineColor(BusyStyle::hacker, QStringLiteral("[TRACING] x"), false),
              CyberTheme::color(t.primary, 0.85));
    EXPECT_EQ(widget.lineColor(BusyStyle::hacker, QStringLiteral("[TRACING] x"), true), t.secondaryColor());
    EXPECT_EQ(widget.barTint(BusyStyle::install), t.okColor());
    EXPECT_EQ(widget.barTint(BusyStyle::k8s), t.warningColor());
    EXPECT_EQ(widget.barTint(BusyStyle::cracker), t.secondaryColor());
    EXPECT_EQ(widget.barTint(BusyStyle::aitrain), t.primaryColor());
}

TEST(BusyLines, ShowsTheNewestRowsAndMarksTheLast)
{
    QStringList lines;
    for (int index = 1; index <= 10; ++index)
        lines << QStringLiteral("line %1").arg(index);
    QList<std::pair<QString, bool>> calls;
    BusyLines view(
        lines,
        [&calls](const QString& text, bool isLast) {
            calls.append({text, isLast});
            return QColor(Qt::green);
        },
        14);
    view.resize(200, 4 * 14 + 5);
    view.grab();
    EXPECT_EQ(view.visibleLines(), (QStringList{"line 7", "line 8", "line 9", "line 10"}));
    EXPECT_EQ(calls, (QList<std::pair<QString, bool>>{
                         {"line 7", false}, {"line 8", false}, {"line 9", false}, {"line 10", true}}));

    calls.clear();
    view.resize(200, 6);
    view.grab();
    EXPECT_EQ(view.visibleLines(), QStringList{"line 10"}) << "less room than one row still shows the newest";
    EXPECT_EQ(calls, (QList<std::pair<QString, bool>>{{"line 10", true}}));

    view.setLines({"a", "b"});
    view.resize(200, 200);
    EXPECT_EQ(view.visibleLines(), (QStringList{"a", "b"}));
}

TEST(TailLines, ColoursRowsByPosition)
{
    QList<std::pair<int, int>> calls;
    TailLines view(
        {"1", "2", "3", "4", "5"},
        [&calls](int row, int rows) {
            calls.append({row, rows});
            return QColor(Qt::cyan);
        },
        10);
    view.resize(100, 35);
    view.grab();
    EXPECT_EQ(calls, (QList<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(TailLines::visible(view.lines(), 3), (QStringList{"3", "4", "5"}));

    struct Case {
        double height;
        double lineHeight;
        int rows;
    };
    for (const Case c : {Case{35, 10, 3}, Case{9, 10, 1}, Case{0, 10, 1}, Case{-5, 10, 1}, Case{40, 10, 4},
                         Case{40, 0, 1}, Case{1e12, 1, 10000}})
        EXPECT_EQ(TailLines::rowsFor(c.height, c.lineHeight), c.rows) << c.height << " / " << c.lineHeight;
    EXPECT_TRUE(TailLines::visible({}, 3).isEmpty());
}

TEST(TailLines, ALongLineIsCutToWhatARowShowsBeforeShaping)
{
    const auto repeat = [](const QString& unit, qsizetype size) {
        QString line;
        while (line.size() < size)
            line += unit;
        return line;
    };
    struct Case {
        const char* name;
        QString line;
    };
    const Case cases[] = {
        {"devanagari", repeat(QStringLiteral("नमस्ते दुनिया "), 54000)},
        {"thai", repeat(QStringLiteral("สวัสดีชาวโลก "), 54000)},
        {"ascii", repeat(QStringLiteral("kernel: eth0 link up "), 100000)},
        {"emoji", repeat(QStringLiteral("👩🏽‍💻"), 54000)},
        {"marks", repeat(QStringLiteral("a") + QString(300, QChar(0x0301)), 54000)},
    };
    const double width = 300;
    const qsizetype most = TailLines::rowCharacters(width);
    EXPECT_LT(most, 200);
    const QFontMetricsF metrics(WidgetFonts::mono());
    for (const Case& c : cases) {
        const QString text = TailLines::rowText(c.line, width);
        // What goes to shaping is bounded whatever the line's length.
        EXPECT_LE(Graphemes::count(text), most + 1) << c.name;
        EXPECT_LE(text.size(), most * 16 + 1) << c.name;
        EXPECT_TRUE(text.endsWith(u'…')) << c.name;
        EXPECT_TRUE(c.line.startsWith(text.chopped(1))) << c.name;
    }
    // The row shows what it showed before the cut.
    for (const Case& c : {cases[0], cases[1], cases[2]})
        EXPECT_EQ(metrics.elidedText(TailLines::rowText(c.line, width), Qt::ElideRight, width),
                  metrics.elidedText(c.line, Qt::ElideRight, width))
            << c.name;
    // A line a row holds whole is left alone.
    for (const QString& line : {QStringLiteral("kernel: ERROR x"), QString(), QStringLiteral("नमस्ते")})
        EXPECT_EQ(TailLines::rowText(line, width), line);
}

TEST(PackageInstallView, KeepsTheNewestRowAtTheBottomAndSlidesToIt)
{
    BusyRNG rng(5);
    PackageQueue queue(1, rng);
    const auto at = [](double seconds) {
        return SlowProgress::Time(
            std::chrono::duration_cast<SlowProgress::Time::duration>(std::chrono::duration<double>(1.8e9 + seconds)));
    };
    double clock = 0;
    while (queue.lines.size() < 8) {
        clock += 2;
        queue.advance(2, at(clock), rng);
    }
    PackageInstallView view(theme(), queue, Qt::green, 15);
    view.resize(300, 60);
    view.show();
    TestLoop::flush();
    EXPECT_EQ(view.offset(), 60 - 15.0 * double(queue.lines.size())) << "the newest row sits at the bottom";

    const qint64 batch = queue.batch;
    while (queue.batch == batch) {
        clock += 2;
        queue.advance(2, at(clock), rng);
    }
    const double before = view.offset();
    view.setQueue(queue);
    const double target = view.targetOffset();
    ASSERT_LT(target, before);
    EXPECT_EQ(view.offset(), before) << "a new line slides in rather than jumping";
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view.offset() == target; }));

    view.resize(300, 1000);
    EXPECT_EQ(view.offset(), 0) << "rows that fit start at the top";
}
