/*
 * Checks when the monitor pauses and resumes as lock, sleep and session causes come and go. Most
 * tests drive it through a scripted desktop and virtual timers, and the last two put the D-Bus
 * source underneath. The first cause pauses at once; once the last one clears, a two-second wait
 * begins, and at its end the monitor asks the desktop whether the session is still locked before
 * it resumes. Listeners hear true for a pause and false for a resume, and ScreenLockState mirrors
 * that as a property. Timers are advanced by hand, while bus signals need the event loop to run.
 */
#include "core/drawer/ScreenLockMonitor.h"

#include "../../platform/FakeDesktopBus.h"
#include "DrawerTestSupport.h"
#include "core/drawer/ScreenLockState.h"
#include "platform/DBusScreenLockSignals.h"
#include "platform/ScreenLockSignals.h"

#include <QSignalSpy>
#include <optional>

using namespace DrawerTest;
using Reason = ScreenLockMonitor::Reason;

namespace {

// A desktop that the test drives by hand.
class ScriptedLockSignals : public ScreenLockSignals {
public:
    // Read when the monitor asks, and changed without a signal: setting it alone neither pauses
    // nor resumes anything.
    bool locked = false;
    bool sessionLocked() const override { return locked; }
};

// A monitor with its desktop, its clock and a log of what a listener hears. Desktop and timers are
// declared before the monitor, which takes both when it is built. The listener captures `this`, so
// a Rig must stay where it was created.
struct Rig {
    ManualTimers timers;
    ScriptedLockSignals desktop;
    ScreenLockMonitor monitor{&desktop, timers.factory()};
    QList<bool> heard;
    Rig()
    {
        monitor.addListener([this](bool paused) { heard.append(paused); });
    }
};

} // namespace

// Found by argument lookup, which does not look into the unnamed namespace.
static void PrintTo(Reason reason, std::ostream* os)
{
    // Indexed by the enumerator's value, so the names must stay in the order of Reason, and a new
    // reason needs an entry here.
    static const char* const names[] = {"screenLocked", "screensAsleep", "systemAsleep", "sessionInactive"};
    *os << names[static_cast<int>(reason)];
}

TEST(ScreenLockMonitor, PausesAtOnceAndResumesTwoSecondsAfterTheLastCauseClears)
{
    using Act = std::function<void(Rig&)>;
    // Each helper returns an action that takes the rig as its argument, so the table can be
    // written before any rig exists and each case runs on a fresh one.
    const auto on = [](Reason r) -> Act { return [r](Rig& rig) { rig.monitor.set(r, true); }; };
    const auto off = [](Reason r) -> Act { return [r](Rig& rig) { rig.monitor.set(r, false); }; };
    const auto wait = [](int ms) -> Act { return [ms](Rig& rig) { rig.timers.advance(milliseconds(ms)); }; };
    const auto sessionLocked = [](bool locked) -> Act { return [locked](Rig& rig) { rig.desktop.locked = locked; }; };
    struct Step {
        Act act;
        QList<bool> heard; // everything the listener has heard after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // While the session still reports a lock, the question is repeated every 2000 ms. In the case
    // of an unlock during that time, the first check comes 2000 ms after the first unlock and
    // finds the lock. The second unlock clears nothing and starts no new wait, so the resume comes
    // at 4000 ms: 1999 and then 1 after the first check.
    const Case cases[] = {
        {"lock, then unlock",
         {{on(Reason::screenLocked), {true}},
          {off(Reason::screenLocked), {true}},
          {wait(1999), {true}},
          {wait(1), {true, false}}}},
        {"displays sleep, then the screen locks: one pause; waking displays alone do not resume",
         {{on(Reason::screensAsleep), {true}},
          {on(Reason::screenLocked), {true}},
          {off(Reason::screensAsleep), {true}},
          {wait(5000), {true}},
          {off(Reason::screenLocked), {true}},
          {wait(2000), {true, false}}}},
        {"a cause that begins during the wait cancels the resume and pauses no second time",
         {{on(Reason::systemAsleep), {true}},
          {off(Reason::systemAsleep), {true}},
          {wait(1500), {true}},
          {on(Reason::sessionInactive), {true}},
          {wait(5000), {true}},
          {off(Reason::sessionInactive), {true}},
          {wait(2000), {true, false}}}},
        {"the session still reports a lock: ask again until it no longer does",
         {{on(Reason::screenLocked), {true}},
          {sessionLocked(true), {true}},
          {off(Reason::screenLocked), {true}},
          {wait(2000), {true}},
          {wait(10000), {true}},
          {sessionLocked(false), {true}},
          {wait(2000), {true, false}}}},
        {"an unlock that comes while asking again changes nothing",
         {{on(Reason::screenLocked), {true}},
          {sessionLocked(true), {true}},
          {off(Reason::screenLocked), {true}},
          {wait(2000), {true}},
          {sessionLocked(false), {true}},
          {off(Reason::screenLocked), {true}},
          {wait(1999), {true}},
          {wait(1), {true, false}}}},
        {"an end while running changes nothing", {{off(Reason::screenLocked), {}}, {wait(5000), {}}}},
        {"pause, resume, pause again",
         {{on(Reason::screenLocked), {true}},
          {on(Reason::screenLocked), {true}},
          {off(Reason::screenLocked), {true}},
          {wait(2000), {true, false}},
          {on(Reason::screensAsleep), {true, false, true}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (std::size_t index = 0; index < c.steps.size(); ++index) {
            SCOPED_TRACE(index);
            c.steps[index].act(rig);
            // The whole log is compared after each step, so a repeated pause or an early resume
            // fails at the step that caused it.
            EXPECT_EQ(rig.heard, c.steps[index].heard);
            // isPaused() must agree with the last thing listeners were told, and is false before
            // they have heard anything.
            EXPECT_EQ(rig.monitor.isPaused(), !rig.heard.isEmpty() && rig.heard.last());
        }
    }
}

TEST(ScreenLockMonitor, KeepsTheCausesAndAResumeOnlyWhileAllCausesAreClear)
{
    Rig rig;
    rig.monitor.set(Reason::sessionInactive, true);
    rig.monitor.set(Reason::screenLocked, true);
    // The causes come back in a fixed order, not the order they were set in: sessionInactive was
    // set first but is listed second.
    EXPECT_EQ(rig.monitor.reasons(), (QList<Reason>{Reason::screenLocked, Reason::sessionInactive}));
    rig.monitor.set(Reason::screenLocked, false);
    EXPECT_EQ(rig.monitor.reasons(), QList<Reason>{Reason::sessionInactive});
    // One cause is left, so clearing the other must not start the wait.
    EXPECT_FALSE(rig.monitor.resumePending());
    rig.monitor.set(Reason::sessionInactive, false);
    EXPECT_TRUE(rig.monitor.reasons().isEmpty());
    EXPECT_TRUE(rig.monitor.resumePending());
    rig.monitor.set(Reason::systemAsleep, true);
    // A new cause during the wait drops the pending resume at once, not only when the timer would
    // have fired.
    EXPECT_FALSE(rig.monitor.resumePending());
}

TEST(ScreenLockMonitor, FollowsItsSourceAndAsksItWhetherTheSessionIsLocked)
{
    Rig rig;
    // The signal alone is enough: the monitor connects itself to its source when it is built.
    emit rig.desktop.screensAsleep(true);
    EXPECT_EQ(rig.monitor.reasons(), QList<Reason>{Reason::screensAsleep});
    emit rig.desktop.systemAsleep(true);
    emit rig.desktop.sessionInactive(true);
    emit rig.desktop.screenLocked(true);
    EXPECT_EQ(rig.monitor.reasons().size(), 4);
    rig.desktop.locked = true;
    // The source is asked at the moment of the call, so the change is seen without any signal.
    EXPECT_TRUE(rig.monitor.sessionLockedNow());
    rig.desktop.locked = false;
    EXPECT_FALSE(rig.monitor.sessionLockedNow());
}

// Adding a listener from inside a listener must not disturb the round of calls in progress, nor
// include the newcomer in it.
TEST(ScreenLockMonitor, AListenerAddedDuringACallHearsOnlyLaterChanges)
{
    Rig rig;
    QList<bool> late;
    QUuid lateKey;
    rig.monitor.addListener([&](bool) {
        // The outer listener is called again on the resume; the key check keeps it from adding a
        // second one then.
        if (lateKey.isNull())
            lateKey = rig.monitor.addListener([&](bool paused) { late.append(paused); });
    });
    rig.monitor.set(Reason::screenLocked, true);
    EXPECT_TRUE(late.isEmpty());
    rig.monitor.set(Reason::screenLocked, false);
    rig.timers.advance(milliseconds(2000));
    // The pause that was being announced when it joined is missing; the resume is the first change
    // it hears.
    EXPECT_EQ(late, QList<bool>{false});
    rig.monitor.removeListener(lateKey);
    rig.monitor.set(Reason::screenLocked, true);
    // Still one entry: after removal the new pause no longer reaches it.
    EXPECT_EQ(late, QList<bool>{false});
}

TEST(ScreenLockState, MirrorsTheMonitorFromTheStateItFindsAtCreation)
{
    Rig rig;
    rig.monitor.set(Reason::screenLocked, true);
    // Created during a pause, so it has to take the current state from the monitor; waiting for
    // the next change would leave it wrong until then.
    auto state = std::make_unique<ScreenLockState>(rig.monitor);
    EXPECT_TRUE(state->locked());

    QSignalSpy changes(state.get(), &ScreenLockState::lockedChanged);
    rig.monitor.set(Reason::screenLocked, false);
    rig.timers.advance(milliseconds(2000));
    EXPECT_FALSE(state->locked());
    // Clearing the cause is no change yet, so the one signal belongs to the resume at the end of
    // the wait.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toBool(), false);

    const ScreenLockState fresh(rig.monitor);
    EXPECT_FALSE(fresh.locked());

    // A state object that is gone has stopped listening.
    state.reset();
    // Calls the remaining listeners. Had the destroyed state object stayed registered, the monitor
    // would call into freed memory here.
    rig.monitor.set(Reason::screenLocked, true);
    EXPECT_TRUE(fresh.locked());
}

// The whole path: the desktop's signals on real buses, through the D-Bus source, into the monitor.
TEST(ScreenLockOverDBus, TheDesktopsSignalsDriveThePause)
{
    app();
    // logind is played on a private system bus, so the machine's own one is neither needed nor
    // touched.
    FakeDesktop::PrivateBus systemBus;
    ASSERT_FALSE(systemBus.address().isEmpty()) << "dbus-daemon did not start";
    std::optional<FakeDesktop::PrivateBus> ownSessionBus;
    QDBusConnection sessionClient =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, FakeDesktop::uniqueName("client"));
    // Uses the session bus the test was started with if there is one, and starts a private one
    // otherwise.
    if (!sessionClient.isConnected()) {
        ownSessionBus.emplace();
        sessionClient = ownSessionBus->connect("client");
    }
    // The fake screen saver must sit on the same session bus as the client, or its signals would
    // never reach it.
    QDBusConnection saver =
        ownSessionBus ? ownSessionBus->connect("saver")
                      : QDBusConnection::connectToBus(QDBusConnection::SessionBus, FakeDesktop::uniqueName("saver"));
    QDBusConnection systemClient = systemBus.connect("client");
    QDBusConnection logindConnection = systemBus.connect("logind");
    // Kept by name because the connections are closed by name at the end, after the inner block
    // has destroyed the objects that use them.
    const QList<QString> names{sessionClient.name(), saver.name(), systemClient.name(), logindConnection.name()};
    {
        FakeDesktop::Logind logind(logindConnection, QStringLiteral("/org/freedesktop/login1/session/c2"));
        ASSERT_TRUE(logind.registered());
        DBusScreenLockSignals desktop(systemClient, sessionClient);
        // Signals sent before the source has finished setting up could be missed, so nothing is
        // sent until it is ready.
        ASSERT_TRUE(waitUntil([&] { return desktop.isReady(); }));
        // Only the two-second wait is virtual. Bus traffic takes real time, which is why each
        // signal below is followed by a waitUntil.
        ManualTimers timers;
        ScreenLockMonitor monitor(&desktop, timers.factory());
        const ScreenLockState state(monitor);
        const auto reasonsAre = [&](QList<Reason> expected) {
            return waitUntil([&] { return monitor.reasons() == expected; });
        };

        // An active screen saver counts as sleeping displays, not as a lock; the lock comes from
        // logind's own signal.
        FakeDesktop::sendScreenSaverActive(saver, true);
        EXPECT_TRUE(reasonsAre({Reason::screensAsleep}));
        EXPECT_TRUE(state.locked());
        logind.sendLock();
        EXPECT_TRUE(reasonsAre({Reason::screenLocked, Reason::screensAsleep}));
        // The hint is a separate property from the Lock signal. It adds no cause, but it is what
        // the monitor finds when it asks at the end of the wait.
        logind.setLockedHint(true);
        EXPECT_TRUE(waitUntil([&] { return desktop.sessionLocked(); }));
        FakeDesktop::sendScreenSaverActive(saver, false);
        EXPECT_TRUE(reasonsAre({Reason::screenLocked}));
        logind.sendUnlock();
        EXPECT_TRUE(reasonsAre({}));
        EXPECT_TRUE(monitor.resumePending());

        // logind still says locked when the wait is over: stay paused and ask again.
        timers.advance(milliseconds(2000));
        EXPECT_TRUE(monitor.isPaused());
        EXPECT_TRUE(monitor.resumePending());
        logind.setLockedHint(false);
        // The source must have received the new hint before time moves on, or the next check would
        // still see the old one and stay paused.
        EXPECT_TRUE(waitUntil([&] { return !desktop.sessionLocked(); }));
        timers.advance(milliseconds(2000));
        EXPECT_FALSE(monitor.isPaused());
        EXPECT_FALSE(state.locked());

        // logind sends this signal with true before the system sleeps and with false after it
        // wakes.
        logind.sendPrepareForSleep(true);
        EXPECT_TRUE(reasonsAre({Reason::systemAsleep}));
        logind.sendPrepareForSleep(false);
        EXPECT_TRUE(reasonsAre({}));
        timers.advance(milliseconds(2000));
        EXPECT_FALSE(monitor.isPaused());

        // A session that is no longer the active one, as after switching users, pauses as well.
        logind.setActive(false);
        EXPECT_TRUE(reasonsAre({Reason::sessionInactive}));
        EXPECT_TRUE(state.locked());
    }
    for (const QString& name : names)
        QDBusConnection::disconnectFromBus(name);
}

TEST(ScreenLockOverDBus, WithoutAnyBusNothingEverPauses)
{
    app();
    // No connection was ever opened under these names, so both objects are disconnected from the
    // start.
    DBusScreenLockSignals desktop(QDBusConnection(QStringLiteral("no-system-bus")),
                                  QDBusConnection(QStringLiteral("no-session-bus")));
    ScreenLockMonitor monitor(&desktop);
    // Readiness must come even without a bus, or code waiting for it would wait for ever.
    EXPECT_TRUE(waitUntil([&] { return desktop.isReady(); }));
    EXPECT_FALSE(monitor.isPaused());
    EXPECT_FALSE(monitor.sessionLockedNow());
}
