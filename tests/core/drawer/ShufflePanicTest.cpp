#include "DrawerPrinters.h"
#include "DrawerTestSupport.h"
#include "core/ambient/BusyStyle.h"
#include "core/drawer/DrawerModel.h"
#include "support/DrawerStoreKinds.h"

#include <QDir>
#include <QSignalSpy>
#include <functional>

using namespace DrawerTest;

namespace {

using Shuffle = DrawerFixture;
using Panic = DrawerFixture;
using SlotTitle = DrawerFixture;

constexpr milliseconds kTick{30000};

struct IrcDiscards {
    QList<QUuid> ids;
    explicit IrcDiscards(DrawerModel& drawer)
    {
        QObject::connect(&drawer, &DrawerModel::discardIrcConnection, &drawer,
                         [this](const QUuid& id) { ids.append(id); });
    }
};

// The ms since 2001-01-01 of the fixture's clock at virtual time `at` plus `drift`.
quint64 referenceMs(milliseconds at, qint64 drift)
{
    return quint64(testStart().toMSecsSinceEpoch() -
                   QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() + at.count() +
                   drift);
}

} // namespace

TEST_F(Shuffle, TheFlagIsStoredAndTheFirstTickComesThirtySecondsAfterTheLastAssignment)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"hex")}));
    drawer.setShuffle(true);
    EXPECT_TRUE(defaults->boolValue(DrawerStore::shuffleKey));

    timers.advance(milliseconds(20000));
    drawer.setShuffle(true); // assigning the same value still restarts the wait
    timers.advance(kTick - milliseconds(1));
    EXPECT_EQ(drawer.slotList()[0].kind, WidgetKind(u"hex"));
    timers.advance(milliseconds(1));
    EXPECT_NE(drawer.slotList()[0].kind, WidgetKind(u"hex"));

    // It keeps ticking every 30 s until switched off.
    const WidgetKind afterFirst = drawer.slotList()[0].kind;
    timers.advance(kTick);
    EXPECT_NE(drawer.slotList()[0].kind, afterFirst);
    drawer.setShuffle(false);
    EXPECT_FALSE(defaults->boolValue(DrawerStore::shuffleKey));
    const WidgetKind stopped = drawer.slotList()[0].kind;
    timers.advance(kTick * 3);
    EXPECT_EQ(drawer.slotList()[0].kind, stopped);

    // The stored flag starts the timer at the next launch.
    drawer.setShuffle(true);
    DrawerModel& again = relaunch();
    EXPECT_TRUE(again.shuffle());
    const WidgetKind atStart = again.slotList()[0].kind;
    timers.advance(kTick);
    EXPECT_NE(again.slotList()[0].kind, atStart);
}

TEST_F(Shuffle, AStepGivesEveryUnpinnedSlotAnotherKindFromTheOthers)
{
    // The candidates are all kinds of the table but the current one, in table order.
    const QList<WidgetKind>& kinds = allWidgetKinds();
    const auto at = [&](const WidgetKind& kind) { return quint32(kinds.indexOf(kind)); };
    const auto last = quint32(kinds.size() - 2);
    struct Case {
        WidgetKind from;
        quint32 roll;
        WidgetKind to;
    };
    const WidgetKind first = kinds.first();
    const WidgetKind second = kinds.value(1);
    const WidgetKind irc(u"irc");
    const WidgetKind hex(u"hex");
    const Case cases[] = {
        // The first roll is the first kind, or the second when the first is the slot's.
        {second, 0, first},
        {first, 0, second},
        // A roll below the current kind's place lands on that place; at or past it, one further on.
        {irc, at(irc) - 1, kinds.value(at(irc) - 1)},
        {irc, at(irc), kinds.value(at(irc) + 1)},
        {hex, at(hex), kinds.value(at(hex) + 1)},
        // The last roll is the last kind, or the one before it when the last is the slot's.
        {kinds.last(), last, kinds.value(kinds.size() - 2)},
        {first, last, kinds.last()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.rawValue().toStdString() + " roll " + std::to_string(c.roll));
        DrawerModel& drawer = makeWith({WidgetSlot(c.from, false, {{"keep", "me"}})});
        const WidgetSlot before = drawer.slotList()[0];
        dice.bounds.clear();
        dice.script = {c.roll};
        drawer.rotate();
        EXPECT_EQ(dice.bounds, std::vector<quint32>{quint32(kinds.size() - 1)});
        EXPECT_EQ(drawer.slotList()[0].kind, c.to);
        EXPECT_EQ(drawer.slotList()[0].id, before.id);
        EXPECT_EQ(drawer.slotList()[0].config, before.config);
        EXPECT_EQ(storedSlots(), drawer.slotList());
    }
}

TEST_F(Shuffle, ASlotWithItsPickerOrSettingsOpenIsLeftUntilTheyClose)
{
    struct Case {
        const char* name;
        std::function<void(DrawerWindowState&)> open;
        std::function<void(DrawerWindowState&)> close;
    };
    const std::vector<Case> cases{
        {"settings", [](DrawerWindowState& w) { w.openSettings(1); },
         [](DrawerWindowState& w) { w.setSettingsSlot(std::nullopt); }},
        {"picker", [](DrawerWindowState& w) { w.openPicker(1); },
         [](DrawerWindowState& w) { w.setPickerSlot(std::nullopt); }},
    };
    for (const Case& c : cases)
        for (const bool otherWindow : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (otherWindow ? " in another window" : ""));
            DrawerModel& drawer =
                makeWith({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"ping"), false, {{"hosts", "a"}})});
            DrawerWindowState second(drawer);
            DrawerWindowState& editing = otherWindow ? second : *window;
            c.open(editing);
            dice.script = {0, 0, 0, 0};
            drawer.rotate();
            EXPECT_NE(drawer.slotList()[0].kind, WidgetKind(WidgetKind(u"stats"))) << "the others shuffle";
            EXPECT_EQ(drawer.slotList()[1].kind, WidgetKind(WidgetKind(u"ping")));
            c.close(editing);
            drawer.rotate();
            EXPECT_NE(drawer.slotList()[1].kind, WidgetKind(WidgetKind(u"ping"))) << "its turn comes once it closed";
        }
}

TEST_F(Shuffle, PinnedSlotsAndEverythingButTheKindsStayPut)
{
    DrawerModel& drawer = makeWith({WidgetSlot(WidgetKind(u"irc")), WidgetSlot(WidgetKind(u"stats"), true)});
    IrcDiscards discards(drawer);
    const QList<WidgetSlot> before = drawer.slotList();
    drawer.toggle();
    window->setKeyFocusSlot(1);
    window->setFocusedSlot(1);
    window->openPicker(1);
    drawer.setShuffle(true);
    timers.advance(kTick);
    drain();

    EXPECT_NE(drawer.slotList()[0].kind, WidgetKind(u"irc"));
    EXPECT_EQ(discards.ids, QList<QUuid>{before[0].id});
    EXPECT_EQ(drawer.slotList()[1], before[1]);
    EXPECT_TRUE(drawer.isOpen()); // openPicker opened it; the step itself does not touch it
    EXPECT_EQ(window->keyFocusSlot(), 1);
    EXPECT_EQ(window->focusedSlot(), 1);
    EXPECT_EQ(window->pickerSlot(), 1);

    // All pinned: a tick changes nothing and writes nothing.
    DrawerModel& pinned = makeWith({WidgetSlot(WidgetKind(u"hex"), true), WidgetSlot(WidgetKind(u"cam"), true)});
    pinned.setShuffle(true);
    QSignalSpy writes(defaults.get(), &Defaults::changed);
    timers.advance(kTick);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(kindsOf(pinned.slotList()), (QList<WidgetKind>{WidgetKind(u"hex"), WidgetKind(u"cam")}));
}

TEST_F(Panic, EnteringSavesTheDrawerThenTurnsEverySlotIntoItsOwnFakeFeed)
{
    DrawerModel& drawer =
        makeWith({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"irc"), false, {{"nick", "me"}}),
                  WidgetSlot(WidgetKind(u"ping"), true, {{"hosts", "a"}})});
    IrcDiscards discards(drawer);
    drawer.toggle();
    drawer.setShuffle(true);
    const PanicSnapshot before{drawer.slotList(), false, true};

    // The largest roll each time leaves the order as it is: cracker, sniff, uplink.
    dice.fallback = [](quint32 bound) { return bound - 1; };
    clockStep = 3;
    timers.advance(milliseconds(1234));
    drawer.togglePanic();
    drain();

    ASSERT_TRUE(drawer.panicOn());
    EXPECT_EQ(drawer.panicSaved(), before);
    EXPECT_EQ(Store::loadPanic(*defaults), before);
    EXPECT_TRUE(drawer.isOpen());
    EXPECT_FALSE(drawer.shuffle());
    EXPECT_FALSE(defaults->boolValue(DrawerStore::shuffleKey));
    EXPECT_TRUE(discards.ids.isEmpty());

    const char* styles[] = {"cracker", "sniff", "uplink"};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const WidgetSlot& slot = drawer.slotList()[index];
        EXPECT_EQ(slot.id, before.slotList[index].id);
        EXPECT_EQ(slot.kind, WidgetKind(u"busy"));
        EXPECT_TRUE(slot.pinned);
        // The clock is read anew for each slot, 3 ms apart here.
        const quint64 seed = referenceMs(milliseconds(1234), 3 * index) + quint64(index + 1) * DrawerModel::seedStep;
        EXPECT_EQ(slot.config, (WidgetConfig{{"style", styles[index]}, {"seed", QString::number(seed)}}));
        const BusyStyleResolution resolved = BusyStyle::resolve(slot.config, index);
        EXPECT_EQ(resolved.style.rawValue(), styles[index]);
        EXPECT_EQ(resolved.seed, seed);
    }
    const quint64 first = drawer.slotList()[0].config["seed"].toULongLong();
    const quint64 second = drawer.slotList()[1].config["seed"].toULongLong();
    EXPECT_EQ(second - first, DrawerModel::seedStep + 3);
    EXPECT_EQ(storedSlots(), drawer.slotList());
}

TEST_F(Panic, StylesComeFromAShuffledListOfTheSeventeenHackModes)
{
    QList<WidgetSlot> many;
    for (int index = 0; index < 18; ++index)
        many.append(WidgetSlot(WidgetKind(u"hex")));
    DrawerModel& drawer = makeWith(many);
    dice.bounds.clear();
    dice.fallback = [](quint32) { return 0u; };
    drawer.togglePanic();

    // One roll per position of a Fisher-Yates shuffle of 17.
    std::vector<quint32> expectedBounds;
    for (quint32 bound = 17; bound >= 2; --bound)
        expectedBounds.push_back(bound);
    EXPECT_EQ(dice.bounds, expectedBounds);

    QSet<QString> seen;
    for (int index = 0; index < 17; ++index) {
        const QString style = drawer.slotList()[index].config["style"];
        const auto parsed = BusyStyle::fromRawValue(style);
        ASSERT_TRUE(parsed) << style.toStdString();
        EXPECT_NE(*parsed, BusyStyle::random);
        EXPECT_NE(*parsed, BusyStyle::hacker);
        seen.insert(style);
    }
    EXPECT_EQ(seen.size(), 17);
    // The eighteenth slot starts the list again.
    EXPECT_EQ(drawer.slotList()[17].config["style"], drawer.slotList()[0].config["style"]);
    // Rolling 0 each time moves the first style to the end: sniff leads.
    EXPECT_EQ(drawer.slotList()[0].config["style"], "sniff");
    EXPECT_EQ(drawer.slotList()[16].config["style"], "cracker");
}

TEST_F(Panic, LeavingRestoresTheSavedDrawerExactly)
{
    DrawerModel& drawer =
        makeWith({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"irc"), false, {{"nick", "me"}}),
                  WidgetSlot(WidgetKind(u"ping"), true, {{"hosts", "a"}})});
    IrcDiscards discards(drawer);
    drawer.toggle();
    drawer.setShuffle(true);
    const QList<WidgetSlot> before = drawer.slotList();

    drawer.togglePanic();
    // Shuffle ticks do nothing while panic mode is on, even with shuffle switched on again, and rotate
    // neither.
    drawer.setShuffle(true);
    timers.advance(kTick * 2);
    drawer.rotate();
    EXPECT_EQ(kindsOf(drawer.slotList()),
              (QList<WidgetKind>{WidgetKind(u"busy"), WidgetKind(u"busy"), WidgetKind(u"busy")}));
    // Changes made meanwhile go with the fake slots.
    drawer.remove(drawer.slotList()[0]);
    drawer.addSlot();
    window->setFocusedSlot(3);
    drawer.togglePanic(); // a second entry is the exit
    drain();

    EXPECT_FALSE(drawer.panicOn());
    EXPECT_EQ(drawer.slotList(), before);
    EXPECT_EQ(storedSlots(), before);
    EXPECT_FALSE(defaults->contains(DrawerStore::panicKey));
    EXPECT_FALSE(drawer.isOpen());
    EXPECT_TRUE(drawer.shuffle());
    EXPECT_EQ(window->focusedSlot(), 2);
    // The IRC slot kept its id and its connection was never let go.
    EXPECT_TRUE(discards.ids.isEmpty());

    // The 30-second wait starts again from the exit.
    timers.advance(kTick - milliseconds(1));
    EXPECT_EQ(drawer.slotList(), before);
    timers.advance(milliseconds(1));
    EXPECT_NE(drawer.slotList()[0].kind, WidgetKind(u"stats"));
    EXPECT_EQ(drawer.slotList()[2].kind, WidgetKind(u"ping")); // pinned
}

TEST_F(Panic, PanicModeSurvivesARestart)
{
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"stats"), WidgetKind(u"git")}));
    const QList<WidgetSlot> before = drawer.slotList();
    drawer.togglePanic();
    const QList<WidgetSlot> fake = drawer.slotList();

    DrawerModel& again = relaunch();
    EXPECT_TRUE(again.panicOn());
    EXPECT_EQ(again.slotList(), fake);
    EXPECT_TRUE(again.isOpen());
    again.togglePanic();
    EXPECT_EQ(again.slotList(), before);
    EXPECT_FALSE(relaunch().panicOn());
}

TEST_F(Panic, ASavedDrawerWithoutSlotsRestoresTheDefaultSlots)
{
    defaults->set(DrawerStore::panicKey, QStringLiteral("{\"slots\":[],\"isOpen\":true,\"shuffle\":false}"));
    DrawerModel& drawer = makeWith(slotsOf({WidgetKind(u"busy")}));
    ASSERT_TRUE(drawer.panicOn());
    drawer.togglePanic();
    EXPECT_EQ(kindsOf(drawer.slotList()),
              (QList<WidgetKind>{WidgetKind(u"stats"), WidgetKind(u"busy"), WidgetKind(u"matrix")}));
    EXPECT_EQ(window->focusedSlot(), 0);
}

TEST_F(Panic, WhenTheSavedDrawerCannotBeStoredPanicModeStaysOff)
{
    // Settings on a path that cannot be written: the folder named like the file stands in the way.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("blocked.json")));
    defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("blocked.json")));
    DrawerModel& drawer = make();
    drawer.setSlotList({WidgetSlot(WidgetKind(u"irc"), true, {{"nick", "me"}}), WidgetSlot(WidgetKind(u"git"))});
    drawer.toggle();
    const QList<WidgetSlot> before = drawer.slotList();
    QSignalSpy failed(&drawer, &DrawerModel::panicFailed);

    drawer.togglePanic();

    EXPECT_FALSE(drawer.panicOn());
    EXPECT_EQ(drawer.slotList(), before);
    EXPECT_FALSE(drawer.isOpen());
    EXPECT_EQ(failed.count(), 1);
    // Nothing half-written waits to come up in panic mode later.
    EXPECT_FALSE(defaults->contains(DrawerStore::panicKey));
}

TEST_F(SlotTitle, BusySlotsAreNamedByTheirStyleAndNumberedFromTheSecondOn)
{
    struct Case {
        const char* name;
        QList<WidgetSlot> slotList;
        QStringList titles;
    };
    const auto busy = [](const char* style) { return WidgetSlot(WidgetKind(u"busy"), false, {{"style", style}}); };
    const Case cases[] = {
        {"styles repeat",
         {busy("cracker"), busy("sniff"), busy("cracker")},
         {"PASSWORD CRACKER", "PACKET SNIFF", "PASSWORD CRACKER 2"}},
        {"another kind in between",
         {busy("cracker"), WidgetSlot(WidgetKind(u"stats")), busy("cracker")},
         {"PASSWORD CRACKER", "SYS STATS", "PASSWORD CRACKER 2"}},
        {"random and unset resolve by position, never RANDOM",
         {WidgetSlot(WidgetKind(u"busy")), busy("random"), WidgetSlot(WidgetKind(u"busy")), busy("  Cracker ")},
         {"COMPILE / EXPLOIT", "SATELLITE UPLINK", "FIREWALL", "FIREWALL 2"}},
        {"a seed picks the random style",
         {WidgetSlot(WidgetKind(u"busy"), false, {{"seed", "42"}})},
         {"PACKAGE INSTALL"}},
        {"hacker only when asked for", {busy("hacker"), busy("hacker")}, {"CLASSIC HACKER", "CLASSIC HACKER 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawerModel& drawer = makeWith(c.slotList);
        QStringList titles;
        for (int index = 0; index < drawer.slotCount(); ++index)
            titles << drawer.displayTitle(index);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(drawer.displayTitle(7), QString());
        EXPECT_EQ(drawer.displayTitle(-1), QString());
    }

    // The number follows the slots: once the first cracker goes, the second loses its number.
    DrawerModel& drawer = makeWith({busy("cracker"), busy("cracker")});
    drawer.set(0, WidgetKind(u"hex"));
    EXPECT_EQ(drawer.displayTitle(1), "PASSWORD CRACKER");

    // After entering panic mode with five slots or fewer, no title has a number.
    DrawerModel& panic = makeWith(
        slotsOf({WidgetKind(u"hex"), WidgetKind(u"hex"), WidgetKind(u"hex"), WidgetKind(u"hex"), WidgetKind(u"hex")}));
    panic.togglePanic();
    for (int index = 0; index < 5; ++index)
        EXPECT_FALSE(panic.displayTitle(index).back().isDigit()) << panic.displayTitle(index).toStdString();
}
