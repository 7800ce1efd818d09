/*
 * Checks what a drawer slot hands to its widget and how later changes find their way back to the
 * right slot. The context carries settings, position, scale and a write function; writes are
 * queued and applied when the event loop runs, so tests call drain() before looking. Between the
 * request and its effect slots may move, change kind or vanish, so writers, the picker and the
 * settings editor hold on to a slot's id and not its index. The last test covers which keys are
 * passed on to slots.
 */
#include "core/widgetkit/WidgetContext.h"

#include "../drawer/DrawerPrinters.h"
#include "../drawer/DrawerTestSupport.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/SlotKeys.h"

#include <QSignalSpy>
#include <thread>

using namespace DrawerTest;

namespace {

using WidgetContextTest = DrawerFixture;
using SlotAddressing = DrawerFixture;

} // namespace

TEST(WidgetContext, OutsideASlotEveryValueIsItsDefault)
{
    const WidgetContext context;
    EXPECT_TRUE(context.widgetsActive);
    EXPECT_TRUE(context.widgetConfig.isEmpty());
    EXPECT_EQ(value(context.widgetConfig, "interval", "5"), "5");
    context.widgetSetConfig("interval", "10"); // does nothing, and does not fail
    EXPECT_EQ(context.widgetPanelScale, 1.0);
    // An index of -1 together with an empty id stands for "not in a slot".
    EXPECT_EQ(context.widgetSlotIndex, -1);
    EXPECT_EQ(context.widgetSlotID, std::nullopt);
}

TEST_F(WidgetContextTest, ASlotHandsItsWidgetItsSettingsPlaceAndAWriter)
{
    DrawerModel& drawer =
        makeWith({WidgetSlot(WidgetKind(u"hex")), WidgetSlot(WidgetKind(u"weather"), false, {{"units", "F"}})});
    const WidgetContext context = drawer.contextFor(1, false, 0.8);
    EXPECT_FALSE(context.widgetsActive);
    EXPECT_EQ(context.widgetPanelScale, 0.8);
    EXPECT_EQ(context.widgetSlotIndex, 1);
    EXPECT_EQ(context.widgetSlotID, drawer.slotList()[1].id);
    EXPECT_EQ(context.widgetConfig, (WidgetConfig{{"units", "F"}}));

    // Two slots exist, so index 2 is one past the end. The slot fields fall back to their
    // defaults, while the scale that was passed in is kept.
    const WidgetContext outside = drawer.contextFor(2, true, 1.2);
    EXPECT_EQ(outside.widgetSlotIndex, -1);
    EXPECT_EQ(outside.widgetSlotID, std::nullopt);
    EXPECT_EQ(outside.widgetPanelScale, 1.2);
}

TEST_F(WidgetContextTest, TheWriterSetsOneKeyLaterAndABlankValueRemovesIt)
{
    DrawerModel& drawer = makeWith({WidgetSlot(WidgetKind(u"weather"), false, {{"units", "F"}, {"interval", "15"}})});
    // The context is a temporary and is gone after this line, so the writer has to work without
    // it.
    const WidgetSetConfig write = drawer.contextFor(0, true, 1.0).widgetSetConfig;

    write("units", "C");
    // Applied on the main loop, not inside the call.
    EXPECT_EQ(drawer.slotList()[0].config["units"], "F");
    drain();
    EXPECT_EQ(drawer.slotList()[0].config, (WidgetConfig{{"units", "C"}, {"interval", "15"}}));

    // An empty value and one made only of blanks both remove their key, which leaves the settings
    // empty here.
    write("interval", "");
    write("units", " ");
    drain();
    EXPECT_TRUE(drawer.slotList()[0].config.isEmpty());
    // The removal reaches the stored slots as well, not just the model in memory.
    EXPECT_TRUE(storedSlots()[0].config.isEmpty());

    // From a widget's worker thread.
    std::thread worker([&] { write("label", "Denver"); });
    // Joining before drain() makes sure the write is already queued; otherwise the queue could be
    // emptied before the worker has added to it.
    worker.join();
    drain();
    EXPECT_EQ(drawer.slotList()[0].config, (WidgetConfig{{"label", "Denver"}}));
}

TEST_F(WidgetContextTest, AWriterThatOutlivesItsDrawerDoesNothing)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"pulse")}));
    const WidgetSetConfig write = drawer.contextFor(0, true, 1.0).widgetSetConfig;
    write("hosts", "early"); // queued while the drawer still exists
    // The local reference hides the member of the same name, hence "this->". From here on the
    // reference points at a destroyed drawer and must not be used.
    this->drawer.reset();
    write("hosts", "late");
    // Runs the write queued before the drawer went away, which must notice that its target is
    // gone.
    drain();
    // Getting this far without a crash is the whole check, as no drawer is left to inspect.
    SUCCEED();
}

TEST_F(SlotAddressing, ACapturedWriterFollowsItsSlotAndNeverLandsInAnother)
{
    struct Case {
        const char* name;
        std::function<void(DrawerModel&)> disturb;
        bool lands; // in the slot the writer was made for
    };
    // The writer belongs to one slot showing one kind. Moving the slot does not matter, but
    // removing it or changing its kind makes the write void, so settings for one widget do not
    // reach another. After panic mode is switched off, the old slot is back and the writer works
    // again.
    const Case cases[] = {
        {"a slot above is removed", [](DrawerModel& d) { d.remove(d.slotList()[0]); }, true},
        {"the slots are reordered",
         [](DrawerModel& d) {
             QList<WidgetSlot> reversed(d.slotList().rbegin(), d.slotList().rend());
             d.setSlotList(reversed);
         },
         true},
        {"its slot is removed", [](DrawerModel& d) { d.remove(d.slotList()[1]); }, false},
        {"a shuffle tick changes its kind", [](DrawerModel& d) { d.rotate(); }, false},
        {"panic mode takes the slot", [](DrawerModel& d) { d.togglePanic(); }, false},
        {"panic mode on and off again",
         [](DrawerModel& d) {
             d.togglePanic();
             d.togglePanic();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawerModel& drawer = makeWith({WidgetSlot(WidgetKind(u"ping"), false, {{"hosts", "a"}}),
                                        WidgetSlot(WidgetKind(u"pulse"), false, {{"hosts", "b"}}),
                                        WidgetSlot(WidgetKind(u"ping"), false, {{"hosts", "c"}})});
        const QUuid target = drawer.slotList()[1].id;
        const WidgetSetConfig write = drawer.contextFor(1, true, 1.0).widgetSetConfig;
        c.disturb(drawer);
        // Taken after the disturbance, so the comparison below shows the effect of the write
        // alone.
        QMap<QUuid, WidgetConfig> before;
        for (const WidgetSlot& slot : drawer.slotList())
            before.insert(slot.id, slot.config);

        // "hosts" is a key in all three slots, so a write that strayed into a neighbour would show
        // up as a changed value.
        write("hosts", "written");
        drain();

        for (const WidgetSlot& slot : drawer.slotList()) {
            if (slot.id == target && c.lands)
                EXPECT_EQ(slot.config["hosts"], "written");
            else
                EXPECT_EQ(slot.config, before[slot.id]) << slot.kind.rawValue().toStdString();
        }
    }
}

TEST_F(SlotAddressing, AnOpenPickerFollowsItsSlotAndClosesWhenItGoes)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"hex"), WidgetKind(u"cam"), WidgetKind(u"git")}));
    const QUuid picked = drawer.slotList()[2].id;
    window->openPicker(2);
    // Created after the picker opens, so opening it is not counted.
    QSignalSpy panels(window.get(), &DrawerWindowState::panelsChanged);

    // Removing the first slot moves the picked one from index 2 to 1. The picker reports the new
    // index with one signal, while its id stays the same.
    drawer.remove(drawer.slotList()[0]);
    EXPECT_EQ(window->pickerSlot(), 1);
    EXPECT_EQ(window->pickerSlotID(), picked);
    EXPECT_EQ(panels.count(), 1);

    // The picker's choice goes to the slot it was opened for; a shuffle of its kind does not close it.
    drawer.rotate();
    EXPECT_EQ(window->pickerSlot(), 1);
    drawer.set(*window->pickerSlotID(), WidgetKind(u"radar"));
    EXPECT_EQ(drawer.slotList()[1].kind, WidgetKind(u"radar"));
    EXPECT_EQ(drawer.slotList()[1].id, picked);

    drawer.remove(drawer.slotList()[1]);
    EXPECT_EQ(window->pickerSlot(), std::nullopt);
    EXPECT_EQ(window->pickerSlotID(), std::nullopt);
    drawer.set(picked, WidgetKind(u"cam")); // the slot is gone: nothing changes
    EXPECT_EQ(drawer.slotCount(), 1);
    // The remaining slot began as "cam" and the shuffle gave it another kind. Finding "cam" here
    // would mean the choice for the removed slot had landed in it.
    EXPECT_NE(drawer.slotList()[0].kind, WidgetKind(u"cam"));
}

TEST_F(SlotAddressing, AnOpenSettingsEditorClosesWhenItsSlotGoesOrShowsAnotherKind)
{
    struct Case {
        const char* name;
        std::function<void(DrawerModel&)> disturb;
        std::optional<int> editorAfter;
    };
    // The editor holds settings for one kind, so unlike the picker it closes when the slot's kind
    // changes. The open editor keeps its slot out of the shuffle, so that tick leaves it at index
    // 1; removing the slot above moves it to 0.
    const Case cases[] = {
        {"a slot above is removed", [](DrawerModel& d) { d.remove(d.slotList()[0]); }, 0},
        {"its pin is flipped", [](DrawerModel& d) { d.setPinned(d.slotList()[1].id, true); }, 1},
        {"its slot is removed", [](DrawerModel& d) { d.remove(d.slotList()[1]); }, std::nullopt},
        {"a shuffle tick (the edited slot waits)", [](DrawerModel& d) { d.rotate(); }, 1},
        {"the hack verb", [](DrawerModel& d) { d.togglePanic(); }, std::nullopt},
        {"another kind from the context menu", [](DrawerModel& d) { d.set(1, WidgetKind(u"cam")); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawerModel& drawer = makeWith({WidgetSlot(WidgetKind(u"ping"), false, {{"hosts", "a"}}),
                                        WidgetSlot(WidgetKind(u"weather"), false, {{"units", "F"}})});
        const QUuid edited = drawer.slotList()[1].id;
        // Must come before the disturbance: the shuffle spares the slot only because its settings
        // are open.
        window->openSettings(1);
        c.disturb(drawer);
        EXPECT_EQ(window->settingsSlot(), c.editorAfter);

        // Save goes by id and kind: into its own slot, or nowhere.
        const QList<WidgetSlot> before = drawer.slotList();
        const bool saved = drawer.setConfig(edited, WidgetKind(u"weather"), {{"units", "C"}});
        // Saving and the editor agree: setConfig() succeeds exactly in the cases where the editor
        // stays open, and otherwise returns false and changes nothing.
        EXPECT_EQ(saved, c.editorAfter.has_value());
        for (const WidgetSlot& slot : drawer.slotList()) {
            const int index = drawer.indexOf(slot.id);
            if (saved && slot.id == edited)
                EXPECT_EQ(slot.config, (WidgetConfig{{"units", "C"}}));
            else
                EXPECT_EQ(slot, before[index]);
        }
    }
}

TEST(SlotKeys, OnlySpaceLeftAndRightAreForwarded)
{
    struct Case {
        int qtKey;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {Qt::Key_Space, QStringLiteral("space")}, {Qt::Key_Left, QStringLiteral("left")},
        {Qt::Key_Right, QStringLiteral("right")}, {Qt::Key_Up, std::nullopt},
        {Qt::Key_Escape, std::nullopt},           {Qt::Key_A, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotKeys::keyName(c.qtKey), c.name) << c.qtKey;

    QList<std::pair<int, QString>> heard;
    SlotKeys keys;
    // Connected without a receiver object, so the function runs directly inside post() and no
    // event loop is needed before the check.
    QObject::connect(&keys, &SlotKeys::quorTermSlotKey, [&](int slot, const QString& key) {
        heard.append({slot, key});
    });
    keys.post(1, "space");
    // A name that is not forwarded is dropped without a signal, so the result holds just the other
    // two, in the order they were posted.
    keys.post(2, "up");
    keys.post(0, "right");
    EXPECT_EQ(heard, (QList<std::pair<int, QString>>{{1, "space"}, {0, "right"}}));
}
