#include "core/media/SystemAudioTap.h"

#include "support/PulseTone.h"
#include "support/TestLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <numbers>
#include <thread>

namespace {

using Kind = SystemAudioTap::State::Kind;

const char* name(Kind kind)
{
    switch (kind) {
    case Kind::failed:
        return "failed";
    case Kind::off:
        return "off";
    case Kind::running:
        return "running";
    case Kind::silent:
        return "silent";
    case Kind::denied:
        return "denied";
    }
    return "?";
}

// A gate the fake capture's calls can wait at until the test opens it.
class Gate {
public:
    void close()
    {
        std::lock_guard guard(m_lock);
        m_open = false;
    }
    void open()
    {
        {
            std::lock_guard guard(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = true;
};

// The sound server stand-in: the test hands samples to the tap on its own thread as the server would.
struct FakeServer {
    std::mutex lock;
    AudioCapture::SampleSink sink;
    AudioCapture::Lost lost;
    QString failure;
    std::atomic<bool> others{false};
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<int> checks{0};
    std::atomic<int> checksDone{0};
    std::atomic<bool> isOpen{false};
    std::atomic<double> rate{48000};
    Gate openGate;
    Gate checkGate;

    // The server goes away: the capture tells its owner, on the server's thread.
    void die(const QString& reason)
    {
        AudioCapture::Lost tell;
        {
            std::lock_guard guard(lock);
            tell = lost;
        }
        ASSERT_TRUE(tell) << "the tap gave the capture nothing to call when it is lost";
        tell(reason);
    }

    void play(const std::vector<float>& samples)
    {
        std::lock_guard guard(lock);
        ASSERT_TRUE(sink) << "the tap has not opened the capture";
        sink(samples.data(), samples.size());
    }
};

class FakeCapture : public AudioCapture {
public:
    explicit FakeCapture(std::shared_ptr<FakeServer> server) : m_server(std::move(server)) {}
    QString open(SampleSink sink, Lost lost) override
    {
        m_server->openGate.pass();
        ++m_server->opens;
        if (!m_server->failure.isEmpty())
            return m_server->failure;
        std::lock_guard guard(m_server->lock);
        m_server->sink = std::move(sink);
        m_server->lost = std::move(lost);
        m_server->isOpen = true;
        return {};
    }
    void close() override
    {
        std::lock_guard guard(m_server->lock);
        m_server->sink = nullptr;
        m_server->lost = nullptr;
        m_server->isOpen = false;
        ++m_server->closes;
    }
    bool isOpen() const override { return m_server->isOpen; }
    double sampleRate() const override { return m_server->rate; }
    bool othersPlaying() override
    {
        ++m_server->checks;
        m_server->checkGate.pass();
        const bool others = m_server->others;
        ++m_server->checksDone;
        return others;
    }

private:
    std::shared_ptr<FakeServer> m_server;
};

std::vector<float> tone(std::size_t count, double frequency = 1000, float amplitude = 0.5f)
{
    std::vector<float> out(count);
    for (std::size_t n = 0; n < count; ++n)
        out[n] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * double(n) / 48000));
    return out;
}

std::vector<float> zeros(std::size_t count)
{
    return std::vector<float>(count, 0.0f);
}

// A tap on the fake server and a hand-moved clock, recording what reaches the main thread.
struct Rig {
    std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
    double now = 1000.0;
    std::vector<SystemAudioTap::State> states;
    std::vector<std::vector<float>> rows;
    std::unique_ptr<SystemAudioTap> tap;

    Rig()
    {
        tap = std::make_unique<SystemAudioTap>(28, std::make_unique<FakeCapture>(server), [this] { return now; });
        tap->onState = [this](const SystemAudioTap::State& state) { states.push_back(state); };
        tap->onBands = [this](const std::vector<float>& levels) { rows.push_back(levels); };
    }

    void startRunning()
    {
        tap->start();
        ASSERT_TRUE(TestLoop::waitUntil([this] { return tap->state().kind == Kind::running; }))
            << "state " << name(tap->state().kind);
    }

    // Plays `samples` at the time `at` and delivers what that posts at once.
    void playAt(double at, const std::vector<float>& samples)
    {
        now = at;
        server->play(samples);
        TestLoop::flush();
    }

    std::vector<Kind> kinds() const
    {
        std::vector<Kind> out;
        for (const auto& s : states)
            out.push_back(s.kind);
        return out;
    }
};

} // namespace

void PrintTo(SystemAudioTap::State::Kind kind, std::ostream* out)
{
    *out << name(kind);
}

TEST(SystemAudioTap, SilenceIsReportedOnlyAfterMoreThanSixSeconds)
{
    struct Case {
        const char* name;
        bool othersPlaying;
        Kind expected;
    };
    for (const Case c :
         {Case{"nothing else plays", false, Kind::silent}, Case{"another program plays", true, Kind::denied}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.server->others = c.othersPlaying;
        rig.startRunning();
        rig.playAt(1000.0, tone(4096));
        rig.playAt(1000.5, zeros(4096)); // the ring is all zeros from here
        rig.playAt(1003.0, zeros(256));
        rig.playAt(1006.5, zeros(256)); // exactly 6 s
        EXPECT_EQ(rig.server->checks, 0);
        EXPECT_EQ(rig.tap->state().kind, Kind::running);

        rig.playAt(1006.6, zeros(256)); // 6.1 s
        ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.tap->state().kind == c.expected; }))
            << "state " << name(rig.tap->state().kind);
        EXPECT_EQ(rig.server->checks, 1);
        EXPECT_EQ(rig.kinds(), (std::vector<Kind>{Kind::running, c.expected}));
    }
}

TEST(SystemAudioTap, SilenceIsCheckedAgainEveryTwoSecondsUntilSoundReturns)
{
    Rig rig;
    rig.startRunning();
    rig.playAt(1000.0, zeros(4096));
    rig.playAt(1006.1, zeros(256));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.tap->state().kind == Kind::silent; }));

    // Between the two-second marks nothing is asked; at 8 s of silence the question comes again.
    rig.server->others = true;
    rig.playAt(1007.0, zeros(256));
    rig.playAt(1007.5, zeros(256));
    EXPECT_EQ(rig.server->checks, 1);
    rig.playAt(1008.0, zeros(256));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.tap->state().kind == Kind::denied; }));
    EXPECT_EQ(rig.server->checks, 2);

    // Still denied at the next mark: delivered once.
    rig.playAt(1010.0, zeros(256));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.server->checksDone == 3; }));
    TestLoop::flush();

    rig.playAt(1010.5, std::vector<float>{0.25f});
    EXPECT_EQ(rig.tap->state().kind, Kind::running);
    EXPECT_EQ(rig.kinds(), (std::vector<Kind>{Kind::running, Kind::silent, Kind::denied, Kind::running}));
}

// One non-zero sample anywhere in the newest 4096 holds the state at running.
TEST(SystemAudioTap, OneSampleInTheRingHoldsRunning)
{
    Rig rig;
    rig.startRunning();
    rig.playAt(1000.0, std::vector<float>{-0.001f});
    rig.playAt(1000.1, zeros(4095));
    rig.playAt(1007.0, zeros(0)); // no samples: no analysis either
    rig.playAt(1007.0, zeros(1)); // the sample was the oldest in the ring; now it is gone
    rig.playAt(1013.0, zeros(1)); // exactly 6 s later
    EXPECT_EQ(rig.server->checks, 0);
    rig.playAt(1013.1, zeros(1));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.tap->state().kind == Kind::silent; }));
}

// A silence check that takes its time must not overwrite the running that sound returning posted after it.
TEST(SystemAudioTap, AStaleSilenceReportIsDropped)
{
    Rig rig;
    rig.startRunning();
    rig.playAt(1000.0, zeros(4096));
    rig.server->checkGate.close();
    rig.playAt(1006.1, zeros(256));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.server->checks == 1; }));

    rig.playAt(1006.2, tone(256)); // sound is back while the check still runs
    rig.server->checkGate.open();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.server->checksDone == 1; }));

    // A later silence, with another program playing: the only report after running is its denied.
    rig.server->others = true;
    rig.playAt(1007.0, zeros(4096));
    rig.playAt(1013.1, zeros(256));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.tap->state().kind == Kind::denied; }));
    EXPECT_EQ(rig.kinds(), (std::vector<Kind>{Kind::running, Kind::denied}));
}

TEST(SystemAudioTap, LevelsArriveAtMostThirtyTimesASecond)
{
    Rig rig;
    rig.startRunning();
    rig.playAt(1000.0, tone(1024));
    rig.playAt(1000.01, tone(1024));
    rig.playAt(1000.02, tone(1024));
    rig.playAt(1000.04, tone(1024));
    ASSERT_EQ(rig.rows.size(), 2u);
    ASSERT_EQ(rig.rows[0].size(), 28u);

    // 1 kHz at 48 kHz lies in bin 21, the band 21..<26.
    const auto& row = rig.rows.back();
    const auto loudest = std::max_element(row.begin(), row.end()) - row.begin();
    const auto ranges = SpectrumAnalyzer::edges(28, 1024, 48000, 40, 16000);
    EXPECT_EQ(ranges[static_cast<std::size_t>(loudest)], (SpectrumAnalyzer::BinRange{21, 26}));
}

// The capture hands over a fragment every thirtieth of a second; one a little early is analysed too.
TEST(SystemAudioTap, EveryFragmentOfAThirtiethOfASecondIsAnalysed)
{
    Rig rig;
    rig.startRunning();
    const double arrivals[] = {1000.0, 1000.032, 1000.065, 1000.097, 1000.131};
    for (double at : arrivals)
        rig.playAt(at, tone(1600));
    EXPECT_EQ(rig.rows.size(), std::size(arrivals));
}

TEST(SystemAudioTap, ARateOfZeroAnalysesAs48kHz)
{
    std::vector<std::vector<float>> rows;
    for (const double rate : {48000.0, 0.0}) {
        Rig rig;
        rig.server->rate = rate;
        rig.startRunning();
        rig.playAt(1000.0, tone(1024, 3000));
        ASSERT_EQ(rig.rows.size(), 1u);
        rows.push_back(rig.rows.front());
    }
    EXPECT_EQ(rows[0], rows[1]);
}

TEST(SystemAudioTap, AFailedSetUpReportsItsStep)
{
    Rig rig;
    rig.server->failure = QStringLiteral("connect (Connection refused)");
    rig.tap->start();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.tap->state().kind == Kind::failed; }));
    EXPECT_EQ(rig.tap->state().failure, QStringLiteral("connect (Connection refused)"));
    EXPECT_GE(rig.server->closes, 1);
    EXPECT_FALSE(rig.server->isOpen);
}

// A server that goes away while the tap runs leaves it failed with the reason and closed, not "running"
// with nothing arriving; start() sets it up again.
TEST(SystemAudioTap, ALostServerIsAFailureAndStartTriesAgain)
{
    Rig rig;
    rig.startRunning();
    std::thread server([&] { rig.server->die(QStringLiteral("Connection terminated")); });
    server.join();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.tap->state().kind == Kind::failed; }));
    EXPECT_EQ(rig.tap->state().failure, QStringLiteral("lost (Connection terminated)"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !rig.server->isOpen; })) << "the lost capture is closed";

    rig.startRunning();
    EXPECT_EQ(rig.server->opens, 2);
    EXPECT_TRUE(rig.server->isOpen);
    EXPECT_EQ(rig.kinds(), (std::vector<Kind>{Kind::running, Kind::failed, Kind::running}));
}

TEST(SystemAudioTap, StopBeforeTheSetUpRanDeliversNothing)
{
    Rig rig;
    rig.server->openGate.close();
    rig.tap->start();
    rig.tap->stop();
    EXPECT_EQ(rig.tap->state().kind, Kind::off);
    rig.server->openGate.open();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.server->opens == 1 && rig.server->closes >= 1; }));
    TestLoop::spin(50);
    EXPECT_FALSE(rig.server->isOpen);
    EXPECT_EQ(rig.tap->state().kind, Kind::off);
    EXPECT_TRUE(rig.states.empty());
}

TEST(SystemAudioTap, NothingIsDeliveredAfterStop)
{
    Rig rig;
    rig.startRunning();
    rig.now = 1000.0;
    rig.server->play(tone(1024));
    rig.tap->stop(); // the levels posted above are still queued
    TestLoop::flush();
    EXPECT_TRUE(rig.rows.empty());
    EXPECT_EQ(rig.tap->state().kind, Kind::off);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !rig.server->isOpen; }));
}

TEST(SystemAudioTap, DestroyingARunningTapClosesTheCapture)
{
    Rig rig;
    rig.startRunning();
    rig.tap.reset();
    EXPECT_FALSE(rig.server->isOpen);
}

// The real thing: a tone played into the test environment's null sink drives the tap.
TEST(SystemAudioTap, HearsAToneOnTheDefaultOutput)
{
    const QString missing = PulseTone::serverMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const PulseTone::ServerLock alone;

    SystemAudioTap tap(28);
    std::vector<SystemAudioTap::State> states;
    std::vector<float> last;
    int toneRows = 0;
    const auto ranges = SpectrumAnalyzer::edges(28, 1024, 48000, 40, 16000);
    tap.onState = [&](const SystemAudioTap::State& state) { states.push_back(state); };
    tap.onBands = [&](const std::vector<float>& levels) {
        last = levels;
        const auto loudest = std::max_element(levels.begin(), levels.end()) - levels.begin();
        if (levels[static_cast<std::size_t>(loudest)] > 0.5f &&
            ranges[static_cast<std::size_t>(loudest)] == SpectrumAnalyzer::BinRange{21, 26})
            ++toneRows;
    };
    tap.start();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return tap.state().kind != Kind::off; }, 20000));
    ASSERT_EQ(tap.state().kind, Kind::running) << tap.state().failure.toStdString();

    {
        PulseTone::Player player(1000, 2.0);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return toneRows >= 5; }, 30000))
            << "no analysis found 1 kHz loudest in its band";
        EXPECT_TRUE(TestLoop::waitUntil([&] { return player.finished(); }, 30000));
    }
    EXPECT_EQ(tap.state().kind, Kind::running);

    // No other program plays any more: after 6 s of zeros the machine is quiet.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return tap.state().kind == Kind::silent; }, 60000))
        << "state " << name(tap.state().kind);
    tap.stop();
    EXPECT_EQ(tap.state().kind, Kind::off);
}
