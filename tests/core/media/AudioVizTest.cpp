/*
 * Tests the shared audio level source behind the equaliser widgets: who starts and stops it, how
 * tap and microphone results become state texts, how samples become band levels, and how a screen
 * lock interrupts it. Most tests use a rig whose fake tap and microphone write what was asked of
 * them into logs, while the test plays the device by calling their handlers. Timers are moved by
 * hand, so unlock delays take no real time. The last tests use a real sound server and wait for
 * sound, loss or recovery.
 */
#include "core/media/AudioViz.h"

#include "../drawer/DrawerTestSupport.h"
#include "core/drawer/ScreenLockMonitor.h"
#include "support/PulseTone.h"
#include "support/TestLoop.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using DrawerTest::ManualTimers;
using Plan = EQAudio::Plan;
using TapState = AudioViz::SystemTap::State;
using Reason = ScreenLockMonitor::Reason;
using std::chrono::milliseconds;

namespace {

// Every tap the source made, in order, with what was asked of it.
struct TapLog {
    // An entry outlives its tap, so starts and stops can still be read after the source has
    // released it.
    struct Entry {
        AudioViz::SystemTap* tap = nullptr; // null once destroyed
        int starts = 0;
        int stops = 0;
    };
    std::vector<Entry> taps;

    // Counts taps that exist and were never stopped. A tap that was made but not started counts
    // too.
    int live() const
    {
        int n = 0;
        for (const Entry& e : taps)
            n += e.tap != nullptr && e.stops == 0 ? 1 : 0;
        return n;
    }
    // Needs at least one tap made and the newest one not yet destroyed, as it dereferences the
    // logged pointer.
    AudioViz::SystemTap& last() { return *taps.back().tap; }
};

class FakeTap : public AudioViz::SystemTap {
public:
    // The index is taken before the push, so it is the position of this tap's own entry: the first
    // tap gets 0.
    FakeTap(TapLog& log) : m_log(log), m_index(log.taps.size()) { log.taps.push_back({this}); }
    // Writes to the log on destruction, so the log has to outlive the tap.
    ~FakeTap() override { m_log.taps[m_index].tap = nullptr; }
    void start() override { ++m_log.taps[m_index].starts; }
    void stop() override { ++m_log.taps[m_index].stops; }

private:
    TapLog& m_log;
    // An index rather than a pointer, because the vector may move its entries when another tap is
    // added.
    size_t m_index;
};

// One set of counters for all microphones made by a rig, so a restart shows as made rising from 1
// to 2.
struct MicLog {
    int made = 0;
    int starts = 0;
    int stops = 0;
    // Returned by each start; a test sets it beforehand to make the start fail.
    AudioViz::Microphone::Started answer;
    // Kept so that a test can deliver buffers itself, from whatever thread it likes.
    AudioViz::Microphone::Samples samples; // of the last start
    // The newest microphone still alive, for raising its change callback.
    AudioViz::Microphone* current = nullptr;
};

class FakeMic : public AudioViz::Microphone {
public:
    explicit FakeMic(MicLog& log) : m_log(log)
    {
        ++log.made;
        log.current = this;
    }
    ~FakeMic() override
    {
        // A replacement may be made before the old one is destroyed; the old one must not then
        // wipe out the pointer to its successor.
        if (m_log.current == this)
            m_log.current = nullptr;
    }
    Started start(Samples samples) override
    {
        ++m_log.starts;
        m_log.samples = std::move(samples);
        return m_log.answer;
    }
    void stop() override { ++m_log.stops; }

private:
    MicLog& m_log;
};

// Member order matters: viz comes last because its initialiser uses the monitor and captures the
// logs and flags. It is also destroyed first, while the logs its fakes write to still exist.
struct Rig {
    ManualTimers timers;
    ScreenLockMonitor monitor{nullptr, timers.factory()};
    TapLog taps;
    MicLog mics;
    bool allowed = true;
    bool playing = false;
    AudioViz viz{monitor, sources()};

    // The lambdas hold this, so a rig must stay where it was built. They read allowed and playing
    // when called, which lets a test change either one later.
    AudioViz::Sources sources()
    {
        AudioViz::Sources s;
        s.makeTap = [this] { return std::make_unique<FakeTap>(taps); };
        s.tapAllowed = [this] { return allowed; };
        s.makeMicrophone = [this] { return std::make_unique<FakeMic>(mics); };
        s.trackPlaying = [this] { return playing; };
        return s;
    }

    void lock() { monitor.set(Reason::screenLocked, true); }
    // Clears the reason and then moves the manual clock two seconds on, so that timers due in that
    // time fire at once. A deferred restart has happened by the time this returns.
    void unlock()
    {
        monitor.set(Reason::screenLocked, false);
        timers.advance(milliseconds(2000));
    }
    // Plays the newest tap announcing a state; the failure text matters for failed.
    void report(TapState state, const QString& failure = {}) { taps.last().onState(state, failure); }
    // Brings the source into `state` the way the program gets there.
    void enter(const QString& state)
    {
        // A new source is already off.
        if (state == AudioViz::off)
            return;
        if (state == AudioViz::mic) {
            viz.startMic();
            return;
        }
        // Texts with no tap behind them, such as "demo" or a microphone failure, are set directly.
        // The second test is needed because the tap failure text begins with a capital S and does
        // not match "system".
        if (!state.startsWith(QStringLiteral("system")) && !state.startsWith(AudioViz::systemUnavailable)) {
            viz.setState(state);
            return;
        }
        if (state == AudioViz::systemUnsupported) {
            // Refused just for this one start, so that a later start in the test is allowed again.
            allowed = false;
            viz.startSystem();
            allowed = true;
            return;
        }
        // This alone leads to "system-starting", which is why that state has no branch below.
        viz.startSystem();
        if (state == AudioViz::system)
            report(TapState::running);
        else if (state == AudioViz::systemSilent || state == AudioViz::systemDenied) {
            // A tap first runs and then falls silent or is refused, so running is reported before
            // either.
            report(TapState::running);
            report(state == AudioViz::systemSilent ? TapState::silent : TapState::denied);
        } else if (state.startsWith(AudioViz::systemUnavailable))
            report(TapState::failed, state.mid(AudioViz::systemUnavailable.size()));
    }
};

// The full state text for a failed tap; enter() cuts the prefix off again to get the failure it
// reports.
QString unavailable(const char* what)
{
    return AudioViz::systemUnavailable + QString::fromUtf8(what);
}

} // namespace

// eqDemand() records the client and returns a plan; it starts and stops nothing itself. That is
// why the other clients can join here without disturbing the state set up by enter().
TEST(AudioViz, DemandSaysWhoStartsAndWhoStops)
{
    struct Case {
        const char* state; // the source's state before the call
        int others;        // clients already in
        bool joinedBefore; // the caller itself was in before
        bool wants;
        Plan plan;
    };
    const QString failed = unavailable("create aggregate device (-50)");
    const Case cases[] = {
        {"off", 0, false, true, Plan::start},            // the first client starts the source
        {"off", 1, false, true, Plan::start},            // a source that is off starts whoever joins
        {"denied", 0, false, true, Plan::start},         // a refused microphone is asked again
        {"system", 1, false, true, Plan::keep},          // already running
        {"system-starting", 1, false, true, Plan::keep}, // already starting
        {"system-silent", 1, false, true, Plan::keep},
        {"mic", 0, false, true, Plan::keep},
        {"demo", 0, false, true, Plan::keep},
        {"system", 1, true, false, Plan::keep}, // one client stays: leave it running
        {"system", 0, true, false, Plan::stop}, // the last client stops it
        {"system-denied", 0, true, false, Plan::stop},
        {"off", 0, false, false, Plan::keep},    // never joined, nobody left, off: nothing to do
        {"system", 0, false, false, Plan::stop}, // never joined, but nobody wants the running source
    };
    for (const Case& c : cases) {
        Rig rig;
        const QString state = QString::fromUtf8(c.state);
        rig.enter(state);
        // Makes sure the rig reached the wanted state, or the plan below would be judged against
        // the wrong one.
        ASSERT_EQ(rig.viz.state(), state);
        for (int i = 0; i < c.others; ++i)
            rig.viz.eqDemand(QUuid::createUuid(), true);
        const QUuid me = QUuid::createUuid();
        if (c.joinedBefore)
            rig.viz.eqDemand(me, true);
        EXPECT_EQ(rig.viz.eqDemand(me, c.wants), c.plan) << c.state << " others " << c.others << " wants " << c.wants;
        // The caller counts once if it now wants the source, whether or not it was in before, and
        // not at all if it has left.
        EXPECT_EQ(rig.viz.clientCount(), c.others + (c.wants ? 1 : 0)) << c.state;
    }
    // A failed source is kept for joiners; it is tried again only once all left and stop() set "off".
    Rig rig;
    rig.enter(failed);
    // Unlike "off" and "denied", a tap failure does not make a joining client start again.
    EXPECT_EQ(rig.viz.eqDemand(QUuid::createUuid(), true), Plan::keep);
}

TEST(AudioViz, TwoClientsShareOneTapAndTheLastToLeaveStopsIt)
{
    Rig rig;
    const QUuid grid = QUuid::createUuid();
    const QUuid eq = QUuid::createUuid();
    // Each caller carries out its plan the way the widgets do.
    const auto demand = [&](const QUuid& client, bool wants) {
        const Plan plan = rig.viz.eqDemand(client, wants);
        if (plan == Plan::start)
            rig.viz.startSystem();
        else if (plan == Plan::stop)
            rig.viz.stop();
        return plan;
    };
    EXPECT_EQ(demand(grid, true), Plan::start);
    ASSERT_EQ(rig.taps.taps.size(), 1u);
    EXPECT_EQ(rig.taps.taps[0].starts, 1);
    EXPECT_EQ(rig.viz.state(), AudioViz::systemStarting);
    rig.report(TapState::running);
    EXPECT_EQ(demand(eq, true), Plan::keep);
    EXPECT_EQ(demand(grid, true), Plan::keep); // joining twice changes nothing
    // The other client is still in, so the tap stays live.
    EXPECT_EQ(demand(grid, false), Plan::keep);
    EXPECT_EQ(rig.taps.live(), 1);
    EXPECT_EQ(demand(eq, false), Plan::stop);
    EXPECT_EQ(rig.taps.taps[0].stops, 1);
    // Stopping comes first and release second: the log shows one stop and then a null pointer.
    EXPECT_EQ(rig.taps.taps[0].tap, nullptr) << "a stopped tap is released";
    EXPECT_EQ(rig.viz.state(), AudioViz::off);
    // One tap served both clients from start to end.
    EXPECT_EQ(rig.taps.taps.size(), 1u);
}

TEST(AudioViz, TapStatesBecomeTheStateTexts)
{
    // The failure text is used for failed alone, where it follows the fixed prefix.
    struct Case {
        TapState state;
        const char* failure;
        const char* text;
    };
    const Case cases[] = {
        {TapState::running, "", "system"},
        {TapState::silent, "", "system-silent"},
        {TapState::denied, "", "system-denied"},
        {TapState::off, "", "off"},
        {TapState::failed, "create aggregate device (-50)", "System audio unavailable: create aggregate device (-50)"},
        {TapState::failed, "connect to the sound server (-3)",
         "System audio unavailable: connect to the sound server (-3)"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.viz.startSystem();
        EXPECT_EQ(rig.viz.state(), "system-starting");
        rig.report(c.state, QString::fromUtf8(c.failure));
        EXPECT_EQ(rig.viz.state(), QString::fromUtf8(c.text));
    }
    // Silence and denial clear when sound comes back.
    Rig rig;
    // The same tap reports each change, so the source goes on listening to it after a denial
    // instead of giving it up.
    rig.enter(AudioViz::systemDenied);
    rig.report(TapState::silent);
    EXPECT_EQ(rig.viz.state(), "system-silent");
    rig.report(TapState::running);
    EXPECT_EQ(rig.viz.state(), "system");
}

TEST(AudioViz, StopResetsTheSourceStatesButKeepsTheFailureTexts)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // A failed tap goes back to "off", so the next client can start it. A refused or failed
    // microphone keeps its text, since there the reason should stay readable.
    const Case cases[] = {
        {"system", "off"},
        {"system-starting", "off"},
        {"system-silent", "off"},
        {"system-denied", "off"},
        {"system-unsupported", "off"},
        {"System audio unavailable: start device (-1)", "off"},
        {"mic", "off"},
        {"demo", "off"},
        {"off", "off"},
        {"denied", "denied"},
        {"Mic unavailable: pa_stream_connect_record: Access denied",
         "Mic unavailable: pa_stream_connect_record: Access denied"},
        {"No microphone input available", "No microphone input available"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.enter(QString::fromUtf8(c.before));
        ASSERT_EQ(rig.viz.state(), QString::fromUtf8(c.before));
        rig.viz.stop();
        EXPECT_EQ(rig.viz.state(), QString::fromUtf8(c.after)) << c.before;
        EXPECT_EQ(rig.taps.live(), 0) << c.before;
        // Holds at 0 and 0 for cases without a microphone, and at 1 and 1 for "mic".
        EXPECT_EQ(rig.mics.stops, rig.mics.starts) << c.before << ": every microphone is released";
    }
}

TEST(AudioViz, SystemStartGuardsAndTheScreenLock)
{
    {
        SCOPED_TRACE("a running, starting, silent or denied source is left alone");
        for (const QString& state :
             {AudioViz::system, AudioViz::systemStarting, AudioViz::systemSilent, AudioViz::systemDenied}) {
            Rig rig;
            rig.enter(state);
            rig.viz.startSystem();
            EXPECT_EQ(rig.viz.state(), state);
            // The second start made no further tap.
            EXPECT_EQ(rig.taps.taps.size(), 1u) << state.toStdString();
        }
    }
    {
        SCOPED_TRACE("system-denied is set up anew after a lock and an unlock");
        Rig rig;
        rig.enter(AudioViz::systemDenied);
        rig.lock();
        // The lock gives the tap up at once but shows the state of a start under way, with the
        // restart marked as deferred until the unlock.
        EXPECT_EQ(rig.viz.state(), "system-starting");
        EXPECT_EQ(rig.taps.live(), 0);
        EXPECT_TRUE(rig.viz.systemDeferred());
        rig.unlock();
        // The log keeps the released tap, so two entries with one live means that a fresh tap
        // replaced the old one.
        EXPECT_EQ(rig.taps.taps.size(), 2u);
        EXPECT_EQ(rig.taps.live(), 1);
        EXPECT_EQ(rig.taps.taps[1].starts, 1);
        EXPECT_EQ(rig.viz.state(), "system-starting");
    }
    {
        SCOPED_TRACE("a start while locked waits for the unlock");
        Rig rig;
        // Starts from a running microphone to show that it is stopped as soon as the tap is asked
        // for, not when the tap is made after the unlock.
        rig.enter(AudioViz::mic);
        rig.lock();
        rig.viz.startSystem();
        EXPECT_EQ(rig.viz.state(), "system-starting");
        EXPECT_TRUE(rig.taps.taps.empty());
        EXPECT_EQ(rig.mics.stops, 1) << "the microphone stops";
        QStringList seen;
        // Connected after the lock and the start, so it records just what the unlock causes.
        QObject::connect(&rig.viz, &AudioViz::stateChanged, [&] { seen << rig.viz.state(); });
        rig.unlock();
        // The waiting state is first reset to "off", because a start in "system-starting" would be
        // ignored by the guard tested above.
        EXPECT_EQ(seen, QStringList({"off", "system-starting"}));
        EXPECT_EQ(rig.taps.live(), 1);
    }
    {
        SCOPED_TRACE("locking in mic, demo or a failed tap changes nothing");
        for (const QString& state :
             {AudioViz::mic, AudioViz::demo, unavailable("start device (-1)"), AudioViz::systemUnsupported}) {
            Rig rig;
            rig.enter(state);
            // A failed tap was made once and the other states made none, so the count is compared
            // with this starting value rather than with 0.
            const int made = int(rig.taps.taps.size());
            rig.lock();
            EXPECT_EQ(rig.viz.state(), state);
            rig.unlock();
            EXPECT_EQ(rig.viz.state(), state);
            EXPECT_EQ(int(rig.taps.taps.size()), made);
            EXPECT_EQ(rig.mics.stops, 0);
        }
    }
    {
        SCOPED_TRACE("no tap allowed: system-unsupported, and a running microphone keeps running");
        Rig rig;
        rig.enter(AudioViz::mic);
        rig.allowed = false;
        rig.viz.startSystem();
        EXPECT_EQ(rig.viz.state(), "system-unsupported");
        EXPECT_TRUE(rig.taps.taps.empty());
        // The check for permission comes before the microphone is stopped, so a refusal costs no
        // running source.
        EXPECT_EQ(rig.mics.stops, 0);
    }
    {
        SCOPED_TRACE("a stop during the lock cancels the restart");
        Rig rig;
        rig.enter(AudioViz::system);
        rig.lock();
        // Without clearing the deferred start, the unlock would bring back a source that nobody
        // wants.
        rig.viz.stop();
        rig.unlock();
        EXPECT_EQ(rig.viz.state(), "off");
        EXPECT_EQ(rig.taps.taps.size(), 1u);
    }
}

// A row of zeros leaves 0.82 of the old level, while a higher value replaces it at once.
TEST(AudioViz, SystemLevelsRiseAtOnceAndFallBy18PercentPerRow)
{
    Rig rig;
    rig.enter(AudioViz::system);
    AudioViz::Levels row(AudioViz::bandCount, 0.0f);
    row[0] = 1.0f;
    row[5] = 0.3f;
    rig.taps.last().onBands(row);
    EXPECT_FLOAT_EQ(rig.viz.systemBands()[0], 1.0f);
    EXPECT_FLOAT_EQ(rig.viz.systemBands()[5], 0.3f);
    const AudioViz::Levels zeros(AudioViz::bandCount, 0.0f);
    // Powers of 0.82: after two rows of silence 0.82 × 0.82 = 0.6724, after four about 0.452.
    const float expected[] = {0.82f, 0.6724f, 0.551368f, 0.45212176f};
    for (float e : expected) {
        rig.taps.last().onBands(zeros);
        EXPECT_NEAR(rig.viz.systemBands()[0], e, 1e-6);
    }
    // A louder row lifts the level again at once; a short row touches only its own bands.
    rig.taps.last().onBands(AudioViz::Levels{0.9f, 0.2f});
    // The held level would have been about 0.37 by now, so the louder 0.9 wins.
    EXPECT_FLOAT_EQ(rig.viz.systemBands()[0], 0.9f);
    EXPECT_FLOAT_EQ(rig.viz.systemBands()[1], 0.2f);
    // A row of two values must not shrink the stored levels, since drawing code can count on one
    // value per band.
    EXPECT_EQ(rig.viz.systemBands().size(), AudioViz::bandCount);
    // The system levels never announce themselves; the microphone's and the demo's do.
    EXPECT_EQ(rig.viz.bands(), AudioViz::Levels(AudioViz::bandCount, 0.0f));
    rig.viz.stop();
    // stop() clears the system levels, whereas the microphone's stay, as a later test shows.
    EXPECT_EQ(rig.viz.systemBands(), zeros);
}

// After a restart, a message from the previous tap may still arrive; it must not touch the state
// or levels of the new one.
TEST(AudioViz, AStaleTapChangesNothing)
{
    Rig rig;
    rig.enter(AudioViz::system);
    AudioViz::SystemTap* old = rig.taps.taps[0].tap;
    // Keep the old tap's handlers, as a late delivery would still carry them.
    const auto oldBands = old->onBands;
    // Copied before the lock, as the tap and its members are gone afterwards.
    const auto oldState = old->onState;
    // Lock and unlock together swap the tap for a new one, which stays in "system-starting"
    // because nothing has reported for it.
    rig.lock();
    rig.unlock();
    ASSERT_EQ(rig.taps.taps.size(), 2u);
    ASSERT_EQ(rig.viz.state(), "system-starting");
    oldBands(AudioViz::Levels(AudioViz::bandCount, 1.0f));
    oldState(TapState::running, {});
    // Both kinds of stale report are tried: success would wrongly show "system", and failure would
    // wrongly end the new start.
    oldState(TapState::failed, QStringLiteral("start device (-1)"));
    EXPECT_EQ(rig.viz.state(), "system-starting");
    EXPECT_EQ(rig.viz.systemBands(), AudioViz::Levels(AudioViz::bandCount, 0.0f));
}

// A buffer is cut into 28 equal slices in time, one per band, and a band's level is the root mean
// square of its slice times 6, held to 1. Bands 0 to 13 use the samples themselves, bands 14 to 27
// the change from one sample to the next.
TEST(AudioViz, MicrophoneLevelsAreTimeSlicesOfEachBuffer)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        std::array<float, AudioViz::bandCount> levels;
    };
    // Lists just the bands that are not 0; the rest stay at zero.
    const auto levelsOf = [](std::initializer_list<std::pair<int, float>> set) {
        std::array<float, AudioViz::bandCount> out{};
        for (const auto& [i, v] : set)
            out[size_t(i)] = v;
        return out;
    };
    // 1024 frames: slices of 36; frames 1008 to 1023 are not used.
    std::vector<float> tail(1024, 0.0f);
    // 1024 / 28 is 36 in whole numbers, and 28 × 36 = 1008, so these loud frames lie behind the
    // last slice and must leave no trace.
    for (int k = 1008; k < 1024; ++k)
        tail[size_t(k)] = 1.0f;
    // A constant 0.1 in slice 2 (frames 72-107): RMS 0.1, times 6.
    std::vector<float> slice2(1024, 0.0f);
    for (int k = 72; k < 108; ++k)
        slice2[size_t(k)] = 0.1f;
    // The upper half reads the first difference: a constant is silent there except at its edge.
    std::vector<float> slice20(1024, 0.0f);
    // Frames 720 to 755. The step up falls on frame 720, in slice 20, and the step down on frame
    // 756, the first of slice 21. Each slice thus holds a single difference of size 0.1.
    for (int k = 20 * 36; k < 21 * 36; ++k)
        slice20[size_t(k)] = 0.1f;
    // 56 frames: slices of 2; an alternating ±0.05 differs by 0.1 from frame to frame.
    std::vector<float> alternating(56);
    // The sign changes with each frame, so the upper half is louder than the lower one: 0.6
    // against 0.3 after the factor of 6.
    for (size_t k = 0; k < alternating.size(); ++k)
        alternating[k] = k % 2 ? -0.05f : 0.05f;
    const float rmsAlt = 0.05f * 6.0f;
    const float diff = 0.1f * 6.0f;
    const Case cases[] = {
        {"unused tail of 1024", tail, levelsOf({})},
        {"a quiet slice", slice2, levelsOf({{2, 0.6f}})},
        {"difference at a step", slice20,
         // slice 20 sees the rise at its first frame: sqrt(0.01 / 36) * 6; slice 21 the fall.
         levelsOf({{20, float(std::sqrt(0.01 / 36) * 6)}, {21, float(std::sqrt(0.01 / 36) * 6)}})},
        {"alternating, 56 frames", alternating,
         [&] {
             std::array<float, AudioViz::bandCount> out{};
             for (int i = 0; i < 14; ++i)
                 out[size_t(i)] = rmsAlt;
             // Slice 14 reaches its full value because its first difference is taken against the
             // last frame of slice 13.
             for (int i = 14; i < 28; ++i)
                 out[size_t(i)] = diff;
             return out;
         }()},
        {"loud clips to 1", std::vector<float>(280, 0.9f),
         levelsOf({{0, 1},
                   {1, 1},
                   {2, 1},
                   {3, 1},
                   {4, 1},
                   {5, 1},
                   {6, 1},
                   {7, 1},
                   {8, 1},
                   {9, 1},
                   {10, 1},
                   {11, 1},
                   {12, 1},
                   {13, 1}})},
        // Fewer than 28 frames: one frame a slice; the slices past the end read 0.
        {"10 frames", std::vector<float>(10, 0.1f),
         levelsOf({{0, 0.6f},
                   {1, 0.6f},
                   {2, 0.6f},
                   {3, 0.6f},
                   {4, 0.6f},
                   {5, 0.6f},
                   {6, 0.6f},
                   {7, 0.6f},
                   {8, 0.6f},
                   {9, 0.6f}})},
        {"1 frame", std::vector<float>{0.1f}, levelsOf({{0, 0.6f}})},
        {"27 frames", std::vector<float>(27, 0.1f),
         [] {
             // 27 / 28 is 0 in whole numbers, so the slice length is raised to 1 and the first 14
             // bands read one frame each.
             std::array<float, AudioViz::bandCount> out{};
             for (int i = 0; i < 14; ++i)
                 out[size_t(i)] = 0.6f;
             return out; // the differences of a constant are 0; slice 27 is past the end
         }()},
        {"empty", {}, levelsOf({})},
    };
    for (const Case& c : cases) {
        // The length is the number of frames, and the result always has one value per band, even
        // for an empty buffer.
        const auto got = AudioViz::micLevels(c.samples.data(), qsizetype(c.samples.size()));
        for (int i = 0; i < AudioViz::bandCount; ++i)
            EXPECT_NEAR(got[size_t(i)], c.levels[size_t(i)], 1e-5) << c.name << " slice " << i;
    }
    // A null pointer gives silence whatever length comes with it.
    EXPECT_EQ(AudioViz::micLevels(nullptr, 100), (std::array<float, AudioViz::bandCount>{}));
}

TEST(AudioViz, MicrophoneStartsStopsAndReportsItsFailures)
{
    using Failure = AudioViz::Microphone::Failure;
    // The detail text is shown for error; the other failures have fixed texts.
    struct Case {
        Failure failure;
        const char* detail;
        const char* state;
    };
    const Case cases[] = {
        {Failure::none, "", "mic"},
        {Failure::noInput, "", "No microphone input available"},
        {Failure::denied, "", "denied"},
        {Failure::error, "Connection refused", "Mic unavailable: Connection refused"},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Set before startMic(), which asks the fake once and turns the answer into a state.
        rig.mics.answer = {c.failure, QString::fromUtf8(c.detail)};
        rig.viz.startMic();
        EXPECT_EQ(rig.viz.state(), QString::fromUtf8(c.state));
        // The source stops the device even when its start failed, so nothing half opened is left
        // behind.
        EXPECT_EQ(rig.mics.stops, c.failure == Failure::none ? 0 : 1) << c.state << ": a failed device is closed";
    }
    Rig rig;
    rig.enter(AudioViz::system);
    rig.viz.startMic();
    EXPECT_EQ(rig.viz.state(), "mic");
    // Starting the microphone ends the running tap, so the two never feed the levels together.
    EXPECT_EQ(rig.taps.live(), 0) << "the microphone replaces the tap";
    rig.viz.startMic();
    EXPECT_EQ(rig.mics.made, 1) << "a running microphone is left alone";
    // The device changed: the capture starts afresh.
    rig.mics.current->onConfigurationChange();
    EXPECT_EQ(rig.mics.made, 1) << "the restart is queued";
    TestLoop::flush();
    EXPECT_EQ(rig.mics.made, 2);
    // The old microphone was stopped once; its replacement is still running.
    EXPECT_EQ(rig.mics.stops, 1);
    EXPECT_EQ(rig.viz.state(), "mic");
}

// Samples arrive on a foreign thread and are handed over to the event loop, where the levels are
// updated and announced once per buffer.
TEST(AudioViz, MicrophoneBuffersReachTheBandsWithPeakHold)
{
    Rig rig;
    rig.viz.startMic();
    ASSERT_EQ(rig.viz.state(), "mic");
    QSignalSpy changed(&rig.viz, &AudioViz::bandsChanged);
    // 0.2 × 6 = 1.2, held to 1. The upper bands stay at 0 because a constant has no differences.
    const std::vector<float> loud(1024, 0.2f); // slices 0-13 read 1
    const std::vector<float> quiet(1024, 0.0f);
    // From the capture's own thread, as the device delivers.
    std::thread capture([&] {
        rig.mics.samples(loud.data(), qsizetype(loud.size()));
        rig.mics.samples(quiet.data(), qsizetype(quiet.size()));
    });
    // Both buffers have been handed in once the thread has ended, but their levels change only
    // when the loop runs.
    capture.join();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return changed.count() == 2; }));
    // The loud buffer sets 1 and the quiet one lets it fall to 0.82, so this also shows that the
    // two were handled in order.
    EXPECT_NEAR(rig.viz.bands()[0], 0.82f, 1e-6);
    EXPECT_NEAR(rig.viz.bands()[13], 0.82f, 1e-6);
    EXPECT_NEAR(rig.viz.bands()[14], 0.0f, 1e-6);
    // Buffers still queued when the microphone stops are dropped.
    rig.mics.samples(loud.data(), qsizetype(loud.size()));
    // The stop comes before the loop has run. Had the queued loud buffer been applied, band 0
    // would be back at 1 and a third change would have been counted.
    rig.viz.stop();
    TestLoop::flush();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_NEAR(rig.viz.bands()[0], 0.82f, 1e-6) << "the bars keep their last levels";
}

TEST(AudioViz, DemoMovesOnlyInDemoAndStaysInRange)
{
    Rig rig;
    QSignalSpy changed(&rig.viz, &AudioViz::bandsChanged);
    for (const QString& state : {AudioViz::off, AudioViz::mic, AudioViz::system}) {
        Rig other;
        other.enter(state);
        const AudioViz::Levels before = other.viz.bands();
        // A tick in any of these states must leave the levels as they were, so the timer may go on
        // ticking without harm to real levels.
        other.viz.tickDemo(12.5);
        EXPECT_EQ(other.viz.bands(), before) << state.toStdString();
    }
    rig.viz.setState(AudioViz::demo);
    for (bool playing : {false, true}) {
        rig.playing = playing;
        for (int frame = 0; frame < 300; ++frame) {
            // Ten seconds of animation at 30 steps a second, once with music and once without.
            rig.viz.tickDemo(1000.0 + frame / 30.0);
            ASSERT_EQ(rig.viz.bands().size(), AudioViz::bandCount);
            for (float v : rig.viz.bands()) {
                // The lower limit is above 0, so no bar vanishes altogether in the demo.
                ASSERT_GE(v, 0.03f);
                ASSERT_LE(v, 1.0f);
            }
        }
    }
    // Two runs of 300 ticks, each announced once.
    EXPECT_EQ(changed.count(), 600);
    // The row tilts down towards the high bands: at t = 0 with no music the low band's mean is 0.5,
    // the top band's 0.5 × (1 − 0.4 × 27/28) plus the wave.
    double low = 0, high = 0;
    rig.playing = false;
    // The same time is used for all 400 ticks, so what differs between them is the random part,
    // and averaging brings out the steady part.
    for (int i = 0; i < 400; ++i) {
        rig.viz.tickDemo(0.0);
        low += rig.viz.bands()[0];
        high += rig.viz.bands()[27];
    }
    EXPECT_NEAR(low / 400, 0.5, 0.03);
    // The wave gives about 0.221 for band 27 and the tilt multiplies that by about 0.614, so the
    // expected mean is about 0.136.
    const double top = (std::sin(0.17 * 27) * std::sin(0.5 * 27) * 0.35 + 0.5) * (1 - 0.4 * 27 / 28.0);
    EXPECT_NEAR(high / 400, top, 0.03);
}

// Covers the order of the messages: a tap failure comes before missing track information, and
// silence counts as a fault only while a track is playing. With the player idle, silence is normal
// and gives no message of its own.
TEST(AudioViz, StatusMessagesOfTheNowPlayingPanel)
{
    struct Case {
        const char* state;
        bool playing;
        const char* playerStatus;
        const char* text; // empty: no message
    };
    const char* noAudio = "✕ NO SYSTEM AUDIO — the default output's monitor stays silent while other programs play.";
    const char* noInfo = "✕ NO TRACK INFO — the session bus refused QuorTerm's calls to the music player / Spotify. "
                         "The EQ still reacts to any sound.";
    // A player status is reported when it begins with "Permission denied"; a player that simply is
    // not running leaves the panel without a message.
    const Case cases[] = {
        {"system-denied", false, "", noAudio},
        {"system-silent", true, "", noAudio},
        {"system-silent", false, "", ""},
        {"system-silent", false, "Permission denied: allow QuorTerm", noInfo},
        {"System audio unavailable: create aggregate device (-50)", true, "Permission denied",
         "✕ EQ TAP FAILED — create aggregate device (-50). Showing the idle animation."},
        {"system", true, "Permission denied: allow QuorTerm to control the music player/Spotify", noInfo},
        {"system", true, "", ""},
        {"off", false, "Neither a music player nor Spotify is running.", ""},
    };
    for (const Case& c : cases) {
        const auto status = EQAudio::status(QString::fromUtf8(c.state), c.playing, QString::fromUtf8(c.playerStatus));
        if (!*c.text) {
            // No message means an empty optional, not an empty text.
            EXPECT_FALSE(status.has_value()) << c.state;
            continue;
        }
        ASSERT_TRUE(status.has_value()) << c.state;
        EXPECT_EQ(status->text, QString::fromUtf8(c.text));
        // Each message given here is a complaint, so none is marked ok.
        EXPECT_FALSE(status->ok);
    }
}

// The monitor outlives the model here, so the model has to remove itself from it on destruction.
TEST(AudioViz, LeavesTheLockMonitorWhenDestroyed)
{
    ManualTimers timers;
    ScreenLockMonitor monitor{nullptr, timers.factory()};
    TapLog taps;
    {
        // Only the tap factory is filled in, and the start works without the other sources.
        AudioViz::Sources s;
        s.makeTap = [&] { return std::make_unique<FakeTap>(taps); };
        AudioViz viz(monitor, s);
        viz.startSystem();
        EXPECT_EQ(taps.live(), 1);
    }
    EXPECT_EQ(taps.taps[0].tap, nullptr) << "the tap goes with the model";
    // The destructor stops the tap before releasing it, just as stop() does.
    EXPECT_EQ(taps.taps[0].stops, 1);
    monitor.set(Reason::screenLocked, true); // must not reach the destroyed model
    monitor.set(Reason::screenLocked, false);
    // Also runs what an unlock would have delayed, in case a restart were still waiting there.
    timers.advance(milliseconds(2000));
    // Reaching this line is the result: a call into the destroyed model would have shown up on the
    // way.
    SUCCEED();
}

// The real sound server of the test environment: a tone played into its null sink reaches the default
// input (a remap of the sink's monitor) and the shared source's system tap.
TEST(AudioViz, ALiveToneMovesTheMicrophoneAndTheSystemLevels)
{
    const QString missing = PulseTone::serverMissing();
    // Fails with the reason when there is no usable server, rather than passing without having
    // tested anything.
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    // Held to the end of the test, so that a tone from elsewhere does not take part.
    const PulseTone::ServerLock alone;
    // These timers drive the lock monitor alone; the sound itself takes real time.
    ManualTimers timers;
    ScreenLockMonitor monitor{nullptr, timers.factory()};
    AudioViz viz(monitor);
    // Needs a list that is not empty, which holds because the source keeps one level per band from
    // the start.
    const auto loudest = [](const AudioViz::Levels& levels) { return *std::max_element(levels.begin(), levels.end()); };

    viz.startMic();
    ASSERT_EQ(viz.state(), "mic");
    {
        // The player lives in its own block, so the tone is gone before the source is stopped and
        // the next part begins.
        PulseTone::Player player(440, 2.0);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return loudest(viz.bands()) > 0.5f; }, 30000))
            << "the microphone levels stayed at " << loudest(viz.bands());
    }
    viz.stop();
    EXPECT_EQ(viz.state(), "off");

    viz.startSystem();
    EXPECT_EQ(viz.state(), "system-starting");
    // Waits for the start to end in whatever way, so that a failure shows its text in the next
    // check instead of a bare timeout.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return viz.state() != "system-starting"; }, 20000));
    ASSERT_EQ(viz.state(), "system");
    {
        PulseTone::Player player(1000, 2.0);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return loudest(viz.systemBands()) > 0.5f; }, 30000))
            << "the system levels stayed at " << loudest(viz.systemBands());
    }
    viz.stop();
    EXPECT_EQ(viz.state(), "off");
    // Also confirms with a real tap that stopping clears the system levels.
    EXPECT_EQ(loudest(viz.systemBands()), 0.0f);
}

// The microphone's levels come once per buffer of 1024 frames, whatever fragments the server sends: one
// level update, and one repaint, per 21 ms rather than per 10 ms fragment.
TEST(AudioViz, TheMicrophoneDeliversWholeBuffersOf1024Frames)
{
    const QString missing = PulseTone::serverMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const PulseTone::ServerLock alone;
    // Uses the platform's microphone by itself, so the buffers are seen as delivered, before they
    // become levels.
    std::unique_ptr<AudioViz::Microphone> mic = AudioViz::platformSources().makeMicrophone();
    ASSERT_TRUE(mic);
    // The callback may come from the capture's thread while the test is polling the count.
    std::mutex lock;
    std::vector<qsizetype> sizes;
    const auto count = [&] {
        std::lock_guard guard(lock);
        return sizes.size();
    };
    const auto started = mic->start([&](const float*, qsizetype frames) {
        std::lock_guard guard(lock);
        sizes.push_back(frames);
    });
    ASSERT_EQ(started.failure, AudioViz::Microphone::Failure::none) << started.detail.toStdString();
    {
        PulseTone::Player player(440, 1.0);
        // Twenty buffers are enough to show up a short first buffer or an odd size between full
        // ones.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return count() >= 20; }, 30000)) << count() << " buffers";
    }
    // Stopped before the mutex is taken: a stop that waited for a callback in progress could
    // otherwise block for good, with that callback waiting for the same mutex.
    mic->stop();
    std::lock_guard guard(lock);
    for (const qsizetype frames : sizes)
        ASSERT_EQ(frames, AudioViz::micBufferFrames);
}

// The sound server goes away under the microphone: the source tries once more and then says why it cannot
// record, instead of showing "mic" with nothing arriving.
TEST(AudioViz, ALostServerStopsTheMicrophoneWithItsReason)
{
    // A server of the test's own, because killing the common one would break the other tests.
    PulseTone::OwnServer server;
    ASSERT_FALSE(server.address().isEmpty()) << "pulseaudio did not start (scripts/install-deps.sh)";
    const QByteArray ours = qgetenv("PULSE_SERVER");
    // Set before the microphone starts, as the connection looks up its server there.
    qputenv("PULSE_SERVER", server.address());
    ManualTimers timers;
    ScreenLockMonitor monitor{nullptr, timers.factory()};
    AudioViz viz(monitor);
    viz.startMic();
    ASSERT_EQ(viz.state(), "mic");

    server.kill();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return viz.state() != "mic"; }, 10000));
    // Put back after the wait, so that the retry still goes to the dead server and is refused.
    // Restoring it sooner could let the retry reach a working one.
    qputenv("PULSE_SERVER", ours);
    // The text names the step that failed and the reason, which shows that the final state comes
    // from the new attempt to connect.
    EXPECT_EQ(viz.state(), AudioViz::micUnavailable + "connect (Connection refused)");
}

// The sound server dies under the shared equaliser and comes back: the tap starts again by itself.
TEST(AudioViz, TheTapComesBackWithTheSoundServer)
{
    PulseTone::OwnServer server;
    ASSERT_FALSE(server.address().isEmpty()) << "pulseaudio did not start (scripts/install-deps.sh)";
    // Restores the variable in its destructor, since a failed ASSERT leaves the test early. It is
    // declared before the source, so it runs after the source has been destroyed.
    struct Restore {
        QByteArray ours = qgetenv("PULSE_SERVER");
        ~Restore() { qputenv("PULSE_SERVER", ours); }
    } restore;
    qputenv("PULSE_SERVER", server.address());
    ManualTimers timers;
    ScreenLockMonitor monitor{nullptr, timers.factory()};
    AudioViz viz(monitor);
    // The client stays registered through the outage, so the source is still wanted when the
    // server returns.
    ASSERT_EQ(viz.eqDemand(QUuid::createUuid(), true), EQAudio::Plan::start);
    viz.startSystem();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return viz.state() == AudioViz::system; }, 20000))
        << viz.state().toStdString();

    server.kill();
    // The loss has to be seen before the server is started again, or the wait below could pass on
    // the old "system" state.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return viz.state().startsWith(AudioViz::systemUnavailable); }, 20000))
        << viz.state().toStdString();
    server.start();
    ASSERT_FALSE(server.address().isEmpty());
    // Nothing calls startSystem() in between, so reaching "system" again is the source's own
    // doing. The long limit leaves room for repeated attempts.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return viz.state() == AudioViz::system; }, 90000))
        << viz.state().toStdString();
    viz.stop();
}
