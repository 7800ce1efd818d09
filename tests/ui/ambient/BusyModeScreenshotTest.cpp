// A reviewed picture of two busy panels a while after boot: a training log and the package queue.
#include "../theme/Screenshot.h"
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/ambient/BusyModeWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <chrono>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Booted and stepped before it shows, with `gap` seconds between steps, so the picture is the same on
// every run (the steps' timing is the feed's own) and no slide is under way.
BusyModeWidget* feed(QWidget* parent, const WidgetConfig& config, int steps, double gap)
{
    auto* widget = new BusyModeWidget(ThemeCatalog::originals().front(), parent);
    WidgetContext context;
    context.widgetSlotIndex = 0;
    context.widgetConfig = config;
    context.widgetsActive = false;
    widget->setContext(context);
    widget->resize(330, 230);
    widget->boot();
    BusyFeed::Time at = widget->feed().nextAt;
    for (int step = 0; step < steps; ++step) {
        widget->step(at);
        at += std::chrono::duration_cast<BusyFeed::Time::duration>(std::chrono::duration<double>(gap));
    }
    return widget;
}

} // namespace

TEST(BusyModeScreenshot, TrainingAndInstall)
{
    const CyberTheme theme = ThemeCatalog::originals().front();
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, theme.bgColor());
    frame.setPalette(palette);
    auto* row = new QHBoxLayout(&frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(24);
    row->addWidget(feed(&frame, {{"style", "aitrain"}, {"seed", "7"}}, 30, 1.5));
    row->addWidget(feed(&frame, {{"style", "install"}, {"seed", "7"}}, 50, 2.0));
    frame.resize(2 * 330 + 24 + 24, 230 + 24);
    frame.show();
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("busy-training-install"),
                              QStringLiteral("ui-ambient"));
}
