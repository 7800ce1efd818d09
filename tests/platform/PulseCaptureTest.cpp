#include "platform/PulseCapture.h"

#include "platform/PulseLibrary.h"
#include "support/PulseTone.h"
#include "support/TestLoop.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
        float peak = 0;
        for (const float sample : samples)
            peak = std::max(peak, std::fabs(sample));
        EXPECT_NEAR(peak, 0.5f, 0.02f);
        // The period from the rising zero crossings; a gap (the player or the recording falling behind
        // under load) makes one long period, which is left out.
        std::vector<std::size_t> rising;
        for (std::size_t i = 1; i < samples.size(); ++i)
            if (samples[i - 1] < 0 && samples[i] >= 0 && std::fabs(samples[i] - samples[i - 1]) > 0.01f)
                rising.push_back(i);
        double periods = 0;
        int counted = 0;
        for (std::size_t i = 1; i < rising.size(); ++i) {
            const auto period = rising[i] - rising[i - 1];
            if (period >= 24 && period <= 96) {
                periods += double(period);
                ++counted;
            }
        }
        ASSERT_GE(counted, 500) << "less than half a second of the tone in " << samples.size() << " samples";
        EXPECT_NEAR(48000.0 / (periods / counted), 1000.0, 5.0) << "Hz";
    }
}

// The system-audio tap analyses at most 30 times a second; without a buffer size the capture hands it
// fragments of a thirtieth of a second (1600 frames at 48 kHz), one wake-up per analysis.
TEST(PulseCapture, WithoutABufferSizeFragmentsAreAThirtiethOfASecond)
{
    REQUIRE_SOUND_SERVER();
    std::mutex lock;
    std::size_t calls = 0;
    std::size_t frames = 0;
    PulseCapture capture(QString::fromLatin1(PulseCapture::defaultMonitor));
    ASSERT_EQ(capture.open([&](const float*, std::size_t count) {
        std::lock_guard guard(lock);
        ++calls;
        frames += count;
    }),
              QString());
    const auto seen = [&] {
        std::lock_guard guard(lock);
        return std::pair(calls, frames);
    };
    ASSERT_TRUE(TestLoop::waitUntil([&] { return seen().second >= 48000; }, 30000)) << "a second of sound";
    capture.close();
    const auto [n, total] = seen();
    EXPECT_GE(double(total) / double(n), 1400.0) << n << " deliveries for " << total << " frames";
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

// libpulse is opened when a recording starts: the system's has every function the capture calls; a file
// that is missing, or is a library but not libpulse, is named in the error and leaves nothing to call.
TEST(PulseLibrary, OpensTheSystemsLibraryAndNamesWhatIsMissing)
{
    PulseLibrary system;
    ASSERT_TRUE(system.load()) << system.error().toStdString();
    EXPECT_TRUE(system.error().isEmpty());
    EXPECT_NE(system.pa_threaded_mainloop_new, nullptr);
    EXPECT_NE(system.pa_usec_to_bytes, nullptr);

    struct Case {
        const char* file;
        QString expected;
    };
    const Case cases[] = {
        {"libquorterm-no-such-library.so.0", QStringLiteral("load libquorterm-no-such-library.so.0 (")},
        {"libz.so.1", QStringLiteral("load libz.so.1 (no pa_context_connect)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PulseLibrary library(c.file);
        EXPECT_FALSE(library.load());
        EXPECT_TRUE(library.error().startsWith(c.expected)) << library.error().toStdString();
        EXPECT_EQ(library.pa_context_connect, nullptr);
        EXPECT_EQ(library.pa_usec_to_bytes, nullptr);
        EXPECT_FALSE(library.load()); // later calls answer as the first did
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

// The server dies under a running capture: the owner hears of it once, with the reason, and can close.
TEST(PulseCapture, TellsItsOwnerWhenTheServerGoesAway)
{
    PulseTone::OwnServer server;
    ASSERT_FALSE(server.address().isEmpty()) << "pulseaudio did not start (scripts/install-deps.sh)";
    const QByteArray ours = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server.address());
    PulseCapture capture(QString::fromLatin1(PulseCapture::defaultMonitor));
    std::mutex lock;
    QStringList reasons;
    const QString error = capture.open([](const float*, std::size_t) {},
                                       [&](const QString& reason) {
                                           std::lock_guard guard(lock);
                                           reasons << reason;
                                       });
    qputenv("PULSE_SERVER", ours);
    ASSERT_EQ(error, QString());
    ASSERT_TRUE(capture.isOpen());

    server.kill();
    auto heard = [&] {
        std::lock_guard guard(lock);
        return reasons;
    };
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !heard().isEmpty(); }, 10000)) << "no word of the lost server";
    TestLoop::spin(200);
    EXPECT_EQ(heard().size(), 1);
    EXPECT_FALSE(heard().value(0).isEmpty());
    capture.close();
    EXPECT_FALSE(capture.isOpen());
    EXPECT_EQ(heard().size(), 1);
}
