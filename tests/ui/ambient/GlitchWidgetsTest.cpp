// The glitch face and the glitch pet in their panels: ticks gated by the run flag, the face standing
// still while paused, the pet's mood and animation from injected readings, and renaming.
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/ambient/GlitchFaceWidget.h"
#include "ui/ambient/GlitchPetWidget.h"
#include "ui/widgetkit/Poller.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

CyberTheme theme()
{
    return ThemeCatalog::originals().front();
}

WidgetContext contextWith(bool active, const WidgetConfig& config = {})
{
    WidgetContext context;
    context.widgetsActive = active;
    context.widgetConfig = config;
    return context;
}

} // namespace

TEST(GlitchFaceWidget, PausedItNeitherTicksNorChangesAndResumesWhereItStopped)
{
    QRandomGenerator random(4);
    GlitchFaceWidget widget(theme(), &random);
    widget.setContext(contextWith(true, {{"frequency", "chaos"}, {"messages", "FIRST QUIP|SECOND QUIP"}}));
    widget.resize(330, 170);
    widget.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.face().tick >= 30; }));

    widget.setContext(contextWith(false, {{"frequency", "chaos"}, {"messages", "FIRST QUIP|SECOND QUIP"}}));
    TestLoop::flush();
    EXPECT_FALSE(widget.poller().isRunning());
    const int tick = widget.face().tick;
    const QString bubble = widget.face().bubble;
    const bool visible = widget.face().visible;
    const double glitch = widget.face().glitch;
    TestLoop::spin(400);
    EXPECT_EQ(widget.face().tick, tick);
    EXPECT_EQ(widget.face().bubble, bubble);
    EXPECT_EQ(widget.face().visible, visible);
    EXPECT_EQ(widget.face().glitch, glitch);
    EXPECT_TRUE(bubble == "FIRST QUIP" || bubble == "SECOND QUIP");

    widget.setContext(contextWith(true, {{"frequency", "chaos"}, {"messages", "FIRST QUIP|SECOND QUIP"}}));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.face().tick > tick; }));
}

TEST(GlitchFaceWidget, NewMessagesReplaceTheBagAtOnce)
{
    QRandomGenerator random(6);
    GlitchFaceWidget widget(theme(), &random);
    widget.setContext(contextWith(false, {{"messages", "OLD ONE|OLD TWO"}}));
    for (int i = 0; i < GlitchFace::firstSwap; ++i)
        widget.tick();
    EXPECT_TRUE(widget.face().bubble.startsWith(QStringLiteral("OLD")));
    widget.setContext(contextWith(false, {{"messages", "  NEW ONLY  "}}));
    // The bubble keeps its quip until the next change, which comes from the new list.
    EXPECT_TRUE(widget.face().bubble.startsWith(QStringLiteral("OLD")));
    const int swapAt = widget.face().nextSwap;
    while (widget.face().tick < swapAt)
        widget.tick();
    EXPECT_EQ(widget.face().bubble, QStringLiteral("NEW ONLY"));
}

TEST(GlitchPetWidget, MoodAndFramesFollowTheReadings)
{
    double load = 0.1;
    std::optional<double> idle = 5.0;
    int loads = 0;
    GlitchPetWidget widget(
        theme(),
        [&] {
            ++loads;
            return load;
        },
        [&] { return idle; });
    widget.setContext(contextWith(false));
    widget.resize(330, 170);
    widget.show();
    TestLoop::flush();
    // On appearing: one reading to set the baseline, one refresh without animation.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(widget.pet().mood, GlitchPetMood::happy);
    EXPECT_EQ(widget.pet().frame, 0);
    TestLoop::spin(600);
    EXPECT_EQ(loads, 2) << "no refresh while the slot may not run";

    widget.setContext(contextWith(true));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.pet().frame >= 2; }));
    load = 0.9;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.pet().mood == GlitchPetMood::stressed; }));
    widget.setContext(contextWith(false));
    TestLoop::flush();
    idle = std::nullopt;
    load = 0.1;
    widget.refresh(false);
    EXPECT_EQ(widget.pet().mood, GlitchPetMood::happy);
    EXPECT_EQ(widget.pet().idleCaption(), QStringLiteral("IDLE 0s"));
}

TEST(GlitchPetWidget, DoubleClickRenamesThroughTheSlotSettings)
{
    WidgetConfig stored;
    WidgetContext context = contextWith(false, {{"name", "byte"}});
    context.widgetSetConfig = WidgetSetConfig([&](const QString& key, const QString& value) { stored[key] = value; });
    GlitchPetWidget widget(
        theme(), [] { return 0.0; }, [] { return std::optional<double>(); });
    widget.setContext(context);
    widget.resize(330, 170);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    EXPECT_EQ(widget.nameLabel()->text(), QStringLiteral("BYTE"));
    EXPECT_EQ(widget.nameLabel()->toolTip(), QStringLiteral("Double-click to rename"));

    QTest::mouseDClick(widget.nameLabel(), Qt::LeftButton);
    ASSERT_TRUE(widget.editing());
    EXPECT_TRUE(widget.nameField()->isVisible());
    EXPECT_EQ(widget.nameField()->text(), QStringLiteral("BYTE"));
    widget.nameField()->selectAll();
    QTest::keyClicks(widget.nameField(), QStringLiteral("  glitch    kitty the third  "));
    QTest::keyClick(widget.nameField(), Qt::Key_Return);
    EXPECT_FALSE(widget.editing());
    EXPECT_EQ(stored.value("name"), QStringLiteral("GLITCH KITTY THE"));
    EXPECT_EQ(widget.draft(), QStringLiteral("GLITCH KITTY THE"));

    // The drawer hands the stored setting back; the shown name follows.
    context.widgetConfig = stored;
    widget.setContext(context);
    EXPECT_EQ(widget.nameLabel()->text(), QStringLiteral("GLITCH KITTY THE"));
}
