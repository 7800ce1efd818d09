/*
 * Checks the drawer's list of widget slots and the state each window keeps about it. DrawerModel
 * owns the slots and the open state and stores each slot change at once; DrawerWindowState holds
 * one window's focus, panels and armed kind, and adjusts them when slots disappear. The tests
 * build a drawer with make or makeWith, act on it directly or through a window, then compare the
 * live list with storedSlots. A relaunch shows what survives a restart, and drain lets postponed
 * work run.
 */
#include "core/drawer/DrawerModel.h"

#include "DrawerPrinters.h"
#include "DrawerTestSupport.h"
#include "core/drawer/DrawerWindowState.h"

#include <QSignalSpy>
#include <climits>

using namespace DrawerTest;

namespace {

using DrawerModelTest = DrawerFixture;

// Collects the ids announced by discardIrcConnection. The handler captures this object but is tied
// to the drawer's lifetime, so the recorder must stay alive and in place for as long as the drawer
// may still emit.
struct IrcDiscards {
    QList<QUuid> ids;
    explicit IrcDiscards(DrawerModel& drawer)
    {
        QObject::connect(&drawer, &DrawerModel::discardIrcConnection, &drawer,
                         [this](const QUuid& id) { ids.append(id); });
    }
};

} // namespace

TEST_F(DrawerModelTest, StartsOpenOnTheDefaultSlotsWithoutWritingThem)
{
    DrawerModel& drawer = make();
    EXPECT_TRUE(drawer.isOpen());
    EXPECT_EQ(kindsOf(drawer.slotList()),
              (QList<WidgetKind>{WidgetKind(u"stats"), WidgetKind(u"busy"), WidgetKind(u"matrix")}));
    EXPECT_EQ(window->focusedSlot(), 0);
    EXPECT_EQ(window->keyFocusSlot(), std::nullopt);
    EXPECT_EQ(window->pickerSlot(), std::nullopt);
    EXPECT_EQ(window->settingsSlot(), std::nullopt);
    EXPECT_FALSE(window->paletteOpen());
    EXPECT_EQ(window->armed(), std::nullopt);
    EXPECT_FALSE(drawer.shuffle());
    EXPECT_FALSE(drawer.panicOn());
    // Reading the defaults must not store them, otherwise the first start would fix the list for
    // good.
    EXPECT_FALSE(defaults->contains(DrawerStore::slotsKey));
    EXPECT_FALSE(defaults->contains(DrawerStore::shuffleKey));

    // Nothing was written, so the next start builds the default list again with new ids.
    const QUuid first = drawer.slotList().first().id;
    EXPECT_NE(relaunch().slotList().first().id, first);
}

TEST_F(DrawerModelTest, CycleFocusWalksTheRingOfTerminalAndSlots)
{
    struct Case {
        const char* name;
        std::optional<int> from;
        int delta;
        std::optional<int> to;
    };
    // The ring has four stops: the terminal at 0 and slot n at n + 1. Slot 0 with +7 gives 1 + 7 =
    // 8, a multiple of 4, hence the terminal; the terminal with -1 wraps to 3, which is slot 2.
    // INT_MIN is a multiple of 4 and changes nothing. INT_MAX from slot 1 gives 2147483649,
    // remainder 1, so slot 0, and that sum does not fit in an int.
    const Case cases[] = {
        {"terminal, +1", std::nullopt, 1, 0},
        {"slot 0, +1", 0, 1, 1},
        {"slot 1, +1", 1, 1, 2},
        {"last slot, +1 wraps to the terminal", 2, 1, std::nullopt},
        {"terminal, -1", std::nullopt, -1, 2},
        {"slot 0, -1", 0, -1, std::nullopt},
        {"slot 0, +7", 0, 7, std::nullopt},
        {"slot 2, -7", 2, -7, std::nullopt},
        {"terminal, +4 is a full turn", std::nullopt, 4, std::nullopt},
        {"terminal, +6", std::nullopt, 6, 1},
        {"terminal, INT_MIN", std::nullopt, INT_MIN, std::nullopt},
        {"slot 1, INT_MAX", 1, INT_MAX, 0},
        {"a stale focus past the end", 6, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeWith(slotsOf({WidgetKind(u"hex"), WidgetKind(u"cam"), WidgetKind(u"git")}));
        window->setKeyFocusSlot(c.from);
        // Set apart from the keyboard focus, so that a step onto the terminal can be seen to leave
        // it at 2.
        window->setFocusedSlot(2);
        window->cycleFocus(c.delta);
        EXPECT_EQ(window->keyFocusSlot(), c.to);
        // Reaching a slot makes it the focused slot; reaching the terminal leaves that alone.
        EXPECT_EQ(window->focusedSlot(), c.to.value_or(2));
    }
}

TEST_F(DrawerModelTest, FocusOpensTheDrawerOnlyWhenItLandsOnASlot)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"hex"), WidgetKind(u"cam"), WidgetKind(u"git")}));
    drawer.toggle();
    ASSERT_FALSE(drawer.isOpen());
    // From the last slot one step reaches the terminal, which needs no open drawer; the next step
    // reaches slot 0 and opens it.
    window->setKeyFocusSlot(2);
    window->cycleFocus(1);
    EXPECT_FALSE(drawer.isOpen());
    EXPECT_EQ(window->keyFocusSlot(), std::nullopt);
    window->cycleFocus(1);
    EXPECT_TRUE(drawer.isOpen());
    EXPECT_EQ(window->keyFocusSlot(), 0);

    // Only the keyboard focus is given up. The focused slot stays, since commands without an index
    // still need a target.
    window->focusTerminal();
    EXPECT_EQ(window->keyFocusSlot(), std::nullopt);
    EXPECT_EQ(window->focusedSlot(), 0);

    // Slot 9 does not exist, so neither kind of focus moves.
    window->focus(9);
    EXPECT_EQ(window->keyFocusSlot(), std::nullopt);
    EXPECT_EQ(window->focusedSlot(), 0);
}

TEST_F(DrawerModelTest, PickerSettingsAndPaletteExcludeEachOther)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"hex"), WidgetKind(u"cam"), WidgetKind(u"git")}));

    // The focused slot no longer exists: nothing happens.
    window->setFocusedSlot(4);
    drawer.toggle();
    // Without an index the picker is meant for the focused slot. Index 4 is past the end of three
    // slots, so the call is dropped before it can open the drawer.
    window->openPicker(std::nullopt);
    EXPECT_EQ(window->pickerSlot(), std::nullopt);
    EXPECT_FALSE(drawer.isOpen());

    window->setFocusedSlot(1);
    window->setPaletteOpen(true);
    window->openPicker(std::nullopt);
    EXPECT_EQ(window->pickerSlot(), 1);
    EXPECT_FALSE(window->paletteOpen());
    EXPECT_TRUE(drawer.isOpen());

    // Opening the settings closes the picker and also moves the focused slot to the one being
    // edited.
    window->openSettings(2);
    EXPECT_EQ(window->pickerSlot(), std::nullopt);
    EXPECT_EQ(window->settingsSlot(), 2);
    EXPECT_EQ(window->focusedSlot(), 2);

    // An invalid index is ignored completely: the panel already open stays where it was.
    window->openSettings(-1);
    EXPECT_EQ(window->settingsSlot(), 2);

    window->closePanels();
    EXPECT_EQ(window->pickerSlot(), std::nullopt);
    EXPECT_EQ(window->settingsSlot(), std::nullopt);
    EXPECT_FALSE(window->paletteOpen());
}

// Every window shows the same slots, but what the user does with them is the window's own: a second
// window neither opens the first one's panel nor takes its keyboard slot, and both follow the slots.
TEST_F(DrawerModelTest, EachWindowKeepsItsOwnFocusPanelsAndArmedKind)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"hex"), WidgetKind(u"cam"), WidgetKind(u"git")}));
    DrawerWindowState& first = *window;
    first.focus(2);
    first.openPalette();
    first.setArmed(WidgetKind(u"radar"));
    // Created after the first window has changed everything, so any state shared through the
    // drawer would show up in its starting values.
    DrawerWindowState second(drawer);
    EXPECT_EQ(second.keyFocusSlot(), std::nullopt);
    EXPECT_EQ(second.focusedSlot(), 0);
    EXPECT_FALSE(second.paletteOpen());
    EXPECT_EQ(second.armed(), std::nullopt);

    // Panels exclude each other only within one window: the first window's palette stays open
    // while the second shows settings.
    second.openSettings(1);
    second.setKeyFocusSlot(0);
    EXPECT_EQ(first.settingsSlot(), std::nullopt);
    EXPECT_TRUE(first.paletteOpen());
    EXPECT_EQ(first.keyFocusSlot(), 2);
    first.closePanels();
    EXPECT_EQ(second.settingsSlot(), 1);

    // A slot removed in one window moves the others' panels and focus with the list.
    first.openPicker(2);
    // Removing slot 0 moves later slots down by one: the first window's picker and focused slot go
    // from 2 to 1, the second window's settings from 1 to 0.
    drawer.remove(drawer.slotList()[0]);
    EXPECT_EQ(first.pickerSlot(), 1);
    EXPECT_EQ(first.focusedSlot(), 1);
    EXPECT_EQ(second.settingsSlot(), 0);
    // A kind set through a window makes it that window's focused slot only.
    second.set(1, WidgetKind(u"ports"));
    EXPECT_EQ(second.focusedSlot(), 1);
    EXPECT_EQ(drawer.slotList()[1].kind, WidgetKind(u"ports"));
    // The first window's picker stays on slot 1 even though the other window has just changed that
    // slot's kind.
    EXPECT_EQ(first.pickerSlot(), 1);
}

TEST_F(DrawerModelTest, SetChangesOnlyTheKindAndCarriesSettingsAlong)
{
    DrawerModel& drawer =
        makeWith({WidgetSlot(WidgetKind(u"hex")), WidgetSlot(WidgetKind(u"ping"), true, {{"hosts", "a b"}})});
    const WidgetSlot before = drawer.slotList()[1];

    // Going to irc and back must end in a slot equal to the saved one, which shows that the pin
    // and the hosts setting were carried through a kind they were not entered for.
    window->set(1, WidgetKind(u"irc"));
    EXPECT_EQ(drawer.slotList()[1].kind, WidgetKind(u"irc"));
    EXPECT_EQ(window->focusedSlot(), 1);
    window->set(1, WidgetKind(u"ping"));
    EXPECT_EQ(drawer.slotList()[1], before);
    EXPECT_EQ(storedSlots(), drawer.slotList());

    // With two slots, 2 is just past the end and -1 just before the start. Both are refused
    // without moving the focused slot.
    window->set(2, WidgetKind(u"cam"));
    window->set(-1, WidgetKind(u"cam"));
    EXPECT_EQ(kindsOf(drawer.slotList()), (QList<WidgetKind>{WidgetKind(u"hex"), WidgetKind(u"ping")}));
    EXPECT_EQ(window->focusedSlot(), 1);
}

// The shell's "widget" verb carries any lower-case id; only the drawer's table says which are kinds.
TEST_F(DrawerModelTest, SetRefusesAKindItDoesNotList)
{
    DrawerModel& drawer = makeWith({WidgetSlot(WidgetKind(u"hex")), WidgetSlot(WidgetKind(u"ping"))});
    const QList<WidgetSlot> before = drawer.slotList();
    // Near misses of listed ids: the match is exact, including case, and an empty id is no kind
    // either.
    for (const char16_t* id : {u"clock", u"Stats", u"", u"hex2"})
        drawer.set(1, WidgetKind(id));
    EXPECT_EQ(drawer.slotList(), before);
    EXPECT_EQ(storedSlots(), before);
}

TEST_F(DrawerModelTest, AnIrcSlotLetsGoOfItsConnectionAfterTheChange)
{
    struct Case {
        const char* name;
        std::function<void(DrawerModel&, const WidgetSlot&)> act;
        bool discards;
    };
    // The connection is dropped only when the slot stops being an irc slot. Setting irc again or
    // changing its settings keeps it.
    const Case cases[] = {
        {"irc to stats", [](DrawerModel& d, const WidgetSlot&) { d.set(0, WidgetKind(u"stats")); }, true},
        {"irc to irc", [](DrawerModel& d, const WidgetSlot&) { d.set(0, WidgetKind(u"irc")); }, false},
        {"removed", [](DrawerModel& d, const WidgetSlot& s) { d.remove(s); }, true},
        {"settings change",
         [](DrawerModel& d, const WidgetSlot&) {
             d.setConfig(0, {{"nick", "x"}});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"irc"), WidgetKind(u"hex")}));
        // A copy, because the id is still needed for the check after the slot has been removed.
        const WidgetSlot irc = drawer.slotList().first();
        IrcDiscards discards(drawer);
        c.act(drawer, irc);
        // A separate task: the operation has returned before the connection is told.
        EXPECT_TRUE(discards.ids.isEmpty());
        // Runs the postponed work. The rows that expect no discard need it too, since their list
        // would be empty at this point in any case.
        drain();
        EXPECT_EQ(discards.ids, c.discards ? QList<QUuid>{irc.id} : QList<QUuid>{});
    }
}

TEST_F(DrawerModelTest, SetConfigDropsBlankValuesAndKeepsTheRestAsGiven)
{
    struct Case {
        const char* name;
        WidgetConfig given;
        WidgetConfig stored;
    };
    // A value made only of spaces or tabs counts as blank and its key is dropped, while a kept
    // value is not trimmed. The given map replaces the old one, so "old" is gone in every row,
    // even when nothing is given.
    const Case cases[] = {
        {"spaces are blank, a trailing space is kept", {{"host", "  "}, {"nick", "a "}}, {{"nick", "a "}}},
        {"tabs are blank", {{"interval", "\t \t"}}, {}},
        {"a line break is a value", {{"note", "\n"}}, {{"note", "\n"}}},
        {"empty is blank", {{"units", ""}, {"zones", "UTC"}}, {{"zones", "UTC"}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawerModel& drawer = makeWith({WidgetSlot(WidgetKind(u"clocks"), false, {{"old", "value"}})});
        drawer.setConfig(0, c.given);
        EXPECT_EQ(drawer.slotList()[0].config, c.stored);
        EXPECT_EQ(storedSlots()[0].config, c.stored);
    }

    DrawerModel& drawer = makeWith({WidgetSlot(WidgetKind(u"clocks"), false, {{"old", "value"}})});
    // Index 1 is past the single slot and -1 is before it, so the stored settings stay untouched.
    drawer.setConfig(1, {{"zones", "UTC"}});
    drawer.setConfig(-1, {{"zones", "UTC"}});
    EXPECT_EQ(drawer.slotList()[0].config, (WidgetConfig{{"old", "value"}}));
}

TEST_F(DrawerModelTest, AddSlotOpensTheDrawerAndStopsAtFive)
{
    struct Case {
        const char* name;
        int before;
        int after;
    };
    // Five limits adding, not the list itself: a list that already holds seven is neither cut nor
    // extended.
    const Case cases[] = {
        {"room left", 3, 4},
        {"four", 4, 5},
        {"full", 5, 5},
        {"a hand-made list of seven stays seven", 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<WidgetSlot> slotList;
        for (int index = 0; index < c.before; ++index)
            slotList.append(WidgetSlot(WidgetKind(u"hex")));
        DrawerModel& drawer = makeWith(slotList);
        EXPECT_EQ(drawer.slotCount(), c.before);
        drawer.toggle();
        // Clears the bounds recorded while the drawer was built, so only the draw made by addSlot
        // is compared. The scripted 19 then selects entry 19 of the kind table.
        dice.bounds.clear();
        dice.script = {19};
        drawer.addSlot();
        // Holds for the full rows as well: the drawer opens even when no slot can be added.
        EXPECT_TRUE(drawer.isOpen());
        EXPECT_EQ(drawer.slotCount(), c.after);
        // The new slot goes to the end and does not take the focus.
        EXPECT_EQ(window->focusedSlot(), 0);
        if (c.after > c.before) {
            // Any kind of the table, whatever is already there.
            EXPECT_EQ(dice.bounds, std::vector<quint32>{quint32(allWidgetKinds().size())});
            const WidgetSlot& added = drawer.slotList().last();
            EXPECT_EQ(added.kind, allWidgetKinds().value(19));
            EXPECT_FALSE(added.pinned);
            EXPECT_TRUE(added.config.isEmpty());
            EXPECT_EQ(storedSlots(), drawer.slotList());
        }
    }
}

TEST_F(DrawerModelTest, RemoveKeepsTheLastSlotAndClampsTheFocusedSlot)
{
    DrawerModel& drawer = makeWith(slotsOf(
        {WidgetKind(u"hex"), WidgetKind(u"cam"), WidgetKind(u"git"), WidgetKind(u"ports"), WidgetKind(u"radar")}));
    // The focused slot is the last of five. Removing slot 3 leaves four, so index 4 would point
    // past the end and becomes 3.
    window->setFocusedSlot(4);
    drawer.remove(drawer.slotList()[3]);
    EXPECT_EQ(kindsOf(drawer.slotList()),
              (QList<WidgetKind>{WidgetKind(u"hex"), WidgetKind(u"cam"), WidgetKind(u"git"), WidgetKind(u"radar")}));
    EXPECT_EQ(window->focusedSlot(), 3);
    EXPECT_EQ(storedSlots(), drawer.slotList());

    // By id: a copy with another kind still names the same slot.
    WidgetSlot copy = drawer.slotList()[0];
    copy.kind = WidgetKind(u"weather");
    drawer.remove(copy);
    EXPECT_EQ(kindsOf(drawer.slotList()),
              (QList<WidgetKind>{WidgetKind(u"cam"), WidgetKind(u"git"), WidgetKind(u"radar")}));

    // A slot that is not there removes nothing.
    drawer.remove(WidgetSlot(WidgetKind(u"cam")));
    // The slot passed in was newly made and has an id of its own, so sharing the kind cam with
    // slot 0 is not enough to match it.
    EXPECT_EQ(drawer.slotCount(), 3);

    // The last slot cannot be removed, so its irc connection must not be discarded either;
    // draining first makes sure no discard is still waiting.
    DrawerModel& single = makeWith(slotsOf({WidgetKind(u"irc")}));
    IrcDiscards discards(single);
    single.remove(single.slotList()[0]);
    drain();
    EXPECT_EQ(single.slotCount(), 1);
    EXPECT_TRUE(discards.ids.isEmpty());
}

TEST_F(DrawerModelTest, EveryChangeOfTheSlotsIsStoredAtOnceAndSurvivesARestart)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"hex"), WidgetKind(u"cam")}));
    // Counts the notifications: one pin change must give exactly one.
    QSignalSpy changes(&drawer, &DrawerModel::slotsChanged);

    drawer.setPinned(drawer.slotList()[1].id, true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(storedSlots()[1].pinned);

    drawer.set(0, WidgetKind(u"weather"));
    drawer.setConfig(0, {{"label", "Denver"}, {"lat", "39.74"}});
    // Closes the drawer and moves the focus away from 0, so that finding it open and at 0 after
    // the restart proves neither was stored.
    drawer.toggle();
    window->setFocusedSlot(1);
    // Copied before the relaunch, after which only the newly returned drawer is used.
    const QList<WidgetSlot> expected = drawer.slotList();

    DrawerModel& again = relaunch();
    EXPECT_EQ(again.slotList(), expected);
    // The open state and the focus are not stored.
    EXPECT_TRUE(again.isOpen());
    EXPECT_EQ(window->focusedSlot(), 0);

    // A whole new list is stored as well; an empty one is refused.
    again.setSlotList(slotsOf({WidgetKind(u"globe")}));
    EXPECT_EQ(kindsOf(storedSlots()), QList<WidgetKind>{WidgetKind(u"globe")});
    again.setSlotList({});
    EXPECT_EQ(again.slotCount(), 1);
    // The second restart shows that the refused empty list did not overwrite the stored one.
    EXPECT_EQ(kindsOf(relaunch().slotList()), QList<WidgetKind>{WidgetKind(u"globe")});
}

TEST_F(DrawerModelTest, ChangesCarryTheirAnimationHint)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"hex"), WidgetKind(u"cam")}));
    QList<DrawerModel::Animation> seen;
    // The hint is read inside the handlers because it holds only while a change is being
    // announced; after the last call it is back to none.
    QObject::connect(&drawer, &DrawerModel::openChanged, &drawer, [&] { seen.append(drawer.animation()); });
    QObject::connect(&drawer, &DrawerModel::slotsChanged, &drawer, [&] { seen.append(drawer.animation()); });

    // The drawer starts open, so this closes it. That is why addSlot later announces two changes,
    // the opening and the new slot, and why rotate then has three slots to change.
    drawer.toggle();
    drawer.set(0, WidgetKind(u"git"));
    drawer.setConfig(0, {{"a", "b"}});
    drawer.addSlot();
    drawer.rotate();
    using A = DrawerModel::Animation;
    // toggle; set; setConfig; addSlot opens and appends; rotate changes each of the three slots
    EXPECT_EQ(seen, (QList<A>{A::drawerSpring, A::quickEase, A::none, A::drawerSpring, A::drawerSpring, A::shuffleEase,
                              A::shuffleEase, A::shuffleEase}));
    EXPECT_EQ(drawer.animation(), A::none);
}
