// The cipher drop in its panel: copying, the flash, the interval menu, new custom lines and the rotation
// gated by the run flag.
#include "ui/ambient/CipherDropWidget.h"

#include "core/ambient/CipherDropConfig.h"
#include "core/system/Clipboard.h"
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/kit/OutlineButton.h"
#include "ui/widgetkit/Poller.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct Slot {
    WidgetConfig config;
    bool active = false;
    CipherDropWidget* widget = nullptr;
    Clipboard clipboard{QGuiApplication::clipboard()};

    WidgetContext context()
    {
        WidgetContext c;
        c.widgetsActive = active;
        c.services.clipboard = &clipboard;
        c.widgetConfig = config;
        c.widgetSetConfig = WidgetSetConfig([this](const QString& key, const QString& value) {
            config[key] = value;
            widget->setContext(context());
        });
        return c;
    }
};

} // namespace

TEST(CipherDropWidget, CopyPutsTheLineOnTheClipboardAndFlashes)
{
    QRandomGenerator random(1);
    Slot slot;
    CipherDropWidget widget(ThemeCatalog::originals().front(), &random);
    slot.widget = &widget;
    widget.setContext(slot.context());
    widget.resize(330, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    EXPECT_EQ(widget.statusLabel()->text(), QStringLiteral("OFFLINE PACK"));
    EXPECT_EQ(widget.footerLabel()->text(), QStringLiteral("no feeds · shuffle bag · 56 lines"));

    QTest::mouseClick(widget.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), widget.drop().line);
    EXPECT_EQ(widget.statusLabel()->text(), QStringLiteral("COPIED"));
    widget.tick();
    widget.tick();
    EXPECT_EQ(widget.statusLabel()->text(), QStringLiteral("COPIED"));
    widget.tick();
    EXPECT_EQ(widget.statusLabel()->text(), QStringLiteral("OFFLINE PACK"));

    // A click on the line copies it too.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(widget.lineLabel(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), widget.lineLabel()->text());
}

TEST(CipherDropWidget, TheMenuWritesTheIntervalAndNewLinesShowAtOnce)
{
    QRandomGenerator random(2);
    Slot slot;
    CipherDropWidget widget(ThemeCatalog::originals().front(), &random);
    slot.widget = &widget;
    widget.setContext(slot.context());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    EXPECT_EQ(widget.intervalMenu()->title(), QStringLiteral("12s ▾"));
    ASSERT_TRUE(widget.intervalMenu()->menu());
    QStringList entries;
    QAction* fortyFive = nullptr;
    for (QAction* action : widget.intervalMenu()->menu()->actions()) {
        entries << action->text();
        if (action->text() == u"45s")
            fortyFive = action;
    }
    EXPECT_EQ(entries, (QStringList{"8s", "12s", "20s", "30s", "45s"}));
    ASSERT_TRUE(fortyFive);
    fortyFive->trigger();
    EXPECT_EQ(slot.config.value(CipherDropConfig::intervalKey), QStringLiteral("45"));
    EXPECT_EQ(widget.interval(), 45);
    EXPECT_EQ(widget.intervalMenu()->title(), QStringLiteral("45s ▾"));
    EXPECT_TRUE(fortyFive->isChecked());

    slot.config[CipherDropConfig::linesKey] = QStringLiteral("first line.|second line.");
    widget.setContext(slot.context());
    EXPECT_TRUE(widget.lineLabel()->text() == "FIRST LINE." || widget.lineLabel()->text() == "SECOND LINE.");
    EXPECT_EQ(widget.footerLabel()->text(), QStringLiteral("no feeds · shuffle bag · 2 lines"));
    const QString shown = widget.lineLabel()->text();
    QTest::mouseClick(widget.nextButton(), Qt::LeftButton);
    EXPECT_NE(widget.lineLabel()->text(), shown);
}

TEST(CipherDropWidget, RotatesOnlyWhileActive)
{
    QRandomGenerator random(3);
    Slot slot;
    slot.config[CipherDropConfig::intervalKey] = QStringLiteral("5");
    CipherDropWidget widget(ThemeCatalog::originals().front(), &random);
    slot.widget = &widget;
    widget.setContext(slot.context());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    EXPECT_FALSE(widget.poller().isRunning());
    const double elapsed = widget.drop().elapsed;
    TestLoop::spin(700);
    EXPECT_EQ(widget.drop().elapsed, elapsed);

    slot.active = true;
    widget.setContext(slot.context());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return widget.drop().elapsed >= 1.0; }));
    slot.active = false;
    widget.setContext(slot.context());
    TestLoop::flush();
    EXPECT_FALSE(widget.poller().isRunning());
}
