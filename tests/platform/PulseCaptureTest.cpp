#include "platform/PulseCapture.h"

#include "support/PulseTone.h"
#include "support/TestLoop.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

// What the capture thread hands over, kept for the test thread.
struct Recording {
    std::mutex lock;
    std::vector<float> samples;

    AudioCapture::SampleSink sink()
    {
        return [this](const float* data, std::size_t count) {
            std::lock_guard guard(lock);
            samples.insert(samples.end(), data, data + count);
        };
    }
    std::vector<float> copy()
    {
        std::lock_guard guard(lock);
        return samples;
    }
};

#define REQUIRE_SOUND_SERVER()                                                                                         \
    const QString missing = PulseTone::serverMissing();                                                                \
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();                                                           \
    const PulseTone::ServerLock alone

} // namespace

// The output's monitor (what the system-audio tap hears) and the default input (the test environment's
// microphone listens to the same null sink) both record a tone another process plays.
TEST(PulseCapture, RecordsAToneFromTheNamedSource)
{
    REQUIRE_SOUND_SERVER();
    for (const char* source : {PulseCapture::defaultMonitor, PulseCapture::defaultSource}) {
        SCOPED_TRACE(source);
        Recording recording;
        PulseCapture capture(QString::fromLatin1(source));
        ASSERT_EQ(capture.open(recording.sink()), QString());
        EXPECT_TRUE(capture.isOpen());
        EXPECT_EQ(capture.sampleRate(), 48000.0);
        {
            PulseTone::Player player(1000, 1.0, 0.5);
            ASSERT_TRUE(player.wait());
        }
        // The stream runs behind the player by its latency.
        TestLoop::spin(300);
        capture.close();
        EXPECT_FALSE(capture.isOpen());
        EXPECT_EQ(capture.sampleRate(), 0.0);

        const auto samples = recording.copy();
        const auto first = std::find_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) > 0.25f; });
        ASSERT_NE(first, samples.end()) << "the tone was not heard in " << samples.size() << " samples";
        // Half a second from a tenth of a second into the tone.
        const auto start = first - samples.begin() + 4800;
        ASSERT_GE(std::ssize(samples), start + 24000) << "the recording stops early";
        float peak = 0;
        int crossings = 0;
        for (auto i = start; i < start + 24000; ++i) {
            peak = std::max(peak, std::fabs(samples[static_cast<std::size_t>(i)]));
            if ((samples[static_cast<std::size_t>(i)] < 0) != (samples[static_cast<std::size_t>(i - 1)] < 0))
                ++crossings;
        }
        EXPECT_NEAR(peak, 0.5f, 0.02f);
        EXPECT_NEAR(crossings / 2.0 / 0.5, 1000.0, 10.0) << "Hz";
    }
}

TEST(PulseCapture, TellsWhenAnotherProgramPlays)
{
    REQUIRE_SOUND_SERVER();
    PulseCapture capture(QString::fromLatin1(PulseCapture::defaultMonitor));
    EXPECT_FALSE(capture.othersPlaying()) << "closed: cannot tell";
    Recording recording;
    ASSERT_EQ(capture.open(recording.sink()), QString());
    EXPECT_FALSE(capture.othersPlaying());
    {
        PulseTone::Player player(440, 3.0);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return capture.othersPlaying(); }, 20000));
    }
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !capture.othersPlaying(); }, 20000));
}

TEST(PulseCapture, FailuresNameTheStep)
{
    REQUIRE_SOUND_SERVER();
    struct Case {
        const char* name;
        QString source;
        QByteArray server; // empty: the test environment's
        QString expected;
    };
    const Case cases[] = {
        {"no such source", QStringLiteral("no_such_source"), {}, QStringLiteral("find source (No such entity)")},
        {"no server", QString::fromLatin1(PulseCapture::defaultMonitor), "unix:/nonexistent/quorterm-pulse.sock",
         QStringLiteral("connect (Connection refused)")},
    };
    const QByteArray ours = qgetenv("PULSE_SERVER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.server.isEmpty())
            qputenv("PULSE_SERVER", c.server);
        PulseCapture capture(c.source);
        int calls = 0;
        EXPECT_EQ(capture.open([&](const float*, std::size_t) { ++calls; }), c.expected);
        qputenv("PULSE_SERVER", ours);
        EXPECT_FALSE(capture.isOpen());
        EXPECT_FALSE(capture.othersPlaying());
        EXPECT_EQ(calls, 0);
    }
}

TEST(PulseCapture, SecondOpenKeepsTheFirstSink)
{
    REQUIRE_SOUND_SERVER();
    Recording first;
    Recording second;
    PulseCapture capture(QString::fromLatin1(PulseCapture::defaultMonitor));
    ASSERT_EQ(capture.open(first.sink()), QString());
    EXPECT_EQ(capture.open(second.sink()), QString());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return first.copy().size() >= 4800; }));
    capture.close();
    EXPECT_TRUE(second.copy().empty());
    capture.close(); // safe when closed
}
