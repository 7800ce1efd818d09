// Hack mode through the real drawer: every slot turns into a running busy feed with its own look, and
// leaving gives the old widgets back.
#include "DrawerUiSupport.h"
#include "core/ambient/BusyStyle.h"
#include "ui/ambient/BusyModeWidget.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/shell/CommandLedgerWidget.h"
#include "ui/system/SystemStatsWidget.h"
#include "ui/widgetkit/Poller.h"

#include <QAbstractButton>
#include <QSet>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

// One drawer goes through ordinary widgets, hack mode, a pause and back again, and each stage
// builds on the one before. Widgets are fetched from their slots anew after each toggle, because
// the toggle replaces them.
TEST(PanicMode, EverySlotRunsABusyFeedOfItsOwnStyle)
{
    DrawerUi::Model model({WidgetKind(u"ledger"), WidgetKind(u"stats"), WidgetKind(u"clocks"), WidgetKind(u"ping"),
                           WidgetKind(u"matrix")});
    // The ping grid pings as soon as it shows: loopback only.
    QList<WidgetSlot> slotList = model.drawer.slotList();
    // Index 3 is the ping slot in the list above; the changed copy has to be set on the model
    // again before the drawer is built and shown.
    slotList[3].config = {{QStringLiteral("hosts"), QStringLiteral("127.0.0.1")}};
    model.drawer.setSlotList(slotList);
    WidgetDrawer view(model.window, model.keyboard, allWidgetViews(), DrawerUi::theme());
    view.resize(370, 1100);
    view.show();
    TestLoop::flush();
    ASSERT_NE(qobject_cast<CommandLedgerWidget*>(view.slotView(0)->widget()), nullptr);

    model.drawer.togglePanic();
    ASSERT_TRUE(model.drawer.panicOn());
    TestLoop::flush();

    // Collects one number per style; two slots with the same style would leave fewer than five
    // entries.
    QSet<int> styles;
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        SlotView* slot = view.slotView(index);
        auto* busy = qobject_cast<BusyModeWidget*>(slot->widget());
        ASSERT_NE(busy, nullptr);
        const WidgetSlot& config = model.drawer.slotList()[index];
        // The model keeps the chosen style and seed as text in the slot's settings, and the widget
        // must resolve to those same values. The style is checked here before it is dereferenced
        // below.
        const auto style = BusyStyle::fromRawValue(config.config.value(QStringLiteral("style")));
        ASSERT_TRUE(style);
        EXPECT_TRUE(std::find(BusyStyle::hackModes().begin(), BusyStyle::hackModes().end(), *style) !=
                    BusyStyle::hackModes().end());
        styles.insert(int(BusyStyle::Case(*style)));
        EXPECT_EQ(busy->resolved().style, *style);
        EXPECT_EQ(busy->resolved().seed, config.config.value(QStringLiteral("seed")).toULongLong());
        EXPECT_TRUE(busy->hasBooted());
        EXPECT_EQ(busy->feed().style, *style);
        EXPECT_EQ(busy->titleText(), style->title().toUpper());
        EXPECT_EQ(slot->titleButton()->text(), model.drawer.displayTitle(index));
        // Holds only while the styles differ from slot to slot, since the title shown must be the
        // bare style title.
        EXPECT_EQ(slot->titleButton()->text(), style->title().toUpper()) << "five slots, five looks, no numbers";
    }
    EXPECT_EQ(styles.size(), 5);

    // They run: every feed moves on by itself.
    QList<qint64> ticks;
    for (int index = 0; index < 5; ++index)
        ticks << qobject_cast<BusyModeWidget*>(view.slotView(index)->widget())->feed().tick;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        // Each feed must gain at least two ticks on its own starting count: from 7, a tick of 8
        // still waits and 9 passes. One slow feed keeps the whole wait going.
        for (int index = 0; index < 5; ++index)
            if (qobject_cast<BusyModeWidget*>(view.slotView(index)->widget())->feed().tick <= ticks[index] + 1)
                return false;
        return true;
    }));

    // The host's pause reaches every feed.
    view.setWidgetsActive(false);
    // Asks each poller directly, so the check needs no waiting to see that ticks have stopped.
    for (int index = 0; index < 5; ++index)
        EXPECT_FALSE(qobject_cast<BusyModeWidget*>(view.slotView(index)->widget())->poller().isRunning());

    // Toggled while the drawer is still paused: the old kinds must return without the widgets
    // being active.
    model.drawer.togglePanic();
    TestLoop::flush();
    EXPECT_NE(qobject_cast<CommandLedgerWidget*>(view.slotView(0)->widget()), nullptr);
    EXPECT_NE(qobject_cast<SystemStatsWidget*>(view.slotView(1)->widget()), nullptr);
}
