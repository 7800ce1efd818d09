/*
 * Drives the ASCII camera through starting, running, stopping and failing, mostly with a fake
 * capture device. The fake and the test share one mutex-guarded record: the test sets the gate and
 * the open result there, and the fake counts opens, closes and reads. Since the device work goes
 * on beside the test, results are awaited by running the event loop until a condition holds. The
 * frame tests skip the device and hand frames with made-up times straight to captureOutput().
 */
#include "core/media/AsciiCamera.h"

#include "platform/V4l2CameraCapture.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {
// Registered during static initialisation, so the application object is set up before the first
// test runs. GoogleTest owns the environment and deletes it.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

using namespace std::chrono_literals;

// A camera of our own: open() may be held at a gate, every read hands out a white frame.
class FakeCapture : public CameraCapture {
public:
    // Held by shared_ptr because the camera owns the capture: the test can still read the counts
    // whatever the camera does with it.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool gateOpen = true;
        // What open() reports; a failure other than none makes it return this without opening.
        Opened result;
        bool open = false;
        // Counts real openings; an open() on a device already open leaves it alone.
        int opens = 0;
        int closes = 0;
        int reads = 0;
    };

    explicit FakeCapture(std::shared_ptr<Shared> shared) : m(std::move(shared)) {}

    Opened open() override
    {
        std::unique_lock lock(m->mutex);
        // The wait gives up the mutex while the gate is shut, so the test can take it to open the
        // gate or read the counts.
        m->changed.wait(lock, [this] { return m->gateOpen; });
        if (m->open)
            return {};
        if (m->result.failure != Failure::none)
            return m->result;
        m->open = true;
        ++m->opens;
        m->changed.notify_all();
        return {};
    }
    bool next(const FrameSink& sink, int) override
    {
        {
            std::lock_guard lock(m->mutex);
            ++m->reads;
            m->changed.notify_all();
        }
        // Sleeps after the lock is released, so the test can look at the record meanwhile. It also
        // keeps the read loop from spinning.
        std::this_thread::sleep_for(5ms);
        // Static, so the pointer given to the sink stays valid after this call. The size is 16 × 8
        // pixels of 4 bytes, 512 in all, with rows of 64 bytes.
        static const std::vector<std::uint8_t> white(16 * 8 * 4, 255);
        sink({CameraFrame::Format::bgra, white.data(), std::int64_t(white.size()), 16, 8, 64});
        return true;
    }
    QString error() const override { return {}; }
    bool isOpen() const override
    {
        std::lock_guard lock(m->mutex);
        return m->open;
    }
    void close() override
    {
        std::lock_guard lock(m->mutex);
        // A close of a device that is not open is not counted, so a test can ask for exactly one
        // real close.
        if (m->open)
            ++m->closes;
        m->open = false;
        m->changed.notify_all();
    }

    std::shared_ptr<Shared> m;
};

// The record is declared before the camera because the camera's initialiser passes it to the fake.
struct Rig {
    std::shared_ptr<FakeCapture::Shared> shared = std::make_shared<FakeCapture::Shared>();
    AsciiCamera camera{std::make_unique<FakeCapture>(shared)};

    // Runs f under the mutex and returns its result by value, so nothing read from the record is
    // used after the lock is gone.
    template <typename F> auto locked(F f)
    {
        std::lock_guard lock(shared->mutex);
        return f(*shared);
    }
};

// Fills all four bytes of a pixel with the value, alpha included; rows have no padding.
std::vector<std::uint8_t> grey(int w, int h, std::uint8_t value)
{
    return std::vector<std::uint8_t>(std::size_t(w * h * 4), value);
}

} // namespace

TEST(AsciiCamera, IsOffUntilStarted)
{
    Rig rig;
    // Gives an unwanted start time to show itself before the checks.
    TestLoop::spin(50);
    EXPECT_EQ(rig.camera.state(), AsciiCamera::off);
    EXPECT_EQ(rig.locked([](auto& s) { return s.opens; }), 0);
    EXPECT_TRUE(rig.camera.lines().isEmpty());
}

TEST(AsciiCamera, StartRunsAndStopTurnsTheCameraOff)
{
    Rig rig;
    rig.camera.setGrid(10, 5);
    rig.camera.start();
    EXPECT_EQ(rig.camera.state(), AsciiCamera::starting);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.camera.state() == AsciiCamera::running; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !rig.camera.lines().isEmpty(); }));
    // White maps to "@", so a 10 × 5 grid gives five lines of ten.
    EXPECT_EQ(rig.camera.lines(), QStringList(5, QString(10, u'@')));

    rig.camera.stop();
    EXPECT_EQ(rig.camera.state(), AsciiCamera::off); // at once
    // The state changes in stop() itself but the device closes later, so the close has to be
    // waited for.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.locked([](auto& s) { return !s.open; }); }));
    EXPECT_FALSE(rig.camera.lines().isEmpty()) << "the last frame stays on screen";

    // A second start after a stop opens the device again.
    rig.camera.start();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.camera.state() == AsciiCamera::running; }));
    EXPECT_EQ(rig.locked([](auto& s) { return s.opens; }), 2);
}

TEST(AsciiCamera, StartWhileRunningKeepsTheOpenDevice)
{
    Rig rig;
    rig.camera.start();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.camera.state() == AsciiCamera::running; }));
    rig.camera.start();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.camera.state() == AsciiCamera::running; }));
    const int reads = rig.locked([](auto& s) { return s.reads; });
    // More than two further reads show that frames still flow after the second start. The counts
    // below then show it neither reopened nor closed the device.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.locked([](auto& s) { return s.reads; }) > reads + 2; }));
    EXPECT_EQ(rig.locked([](auto& s) { return s.opens; }), 1);
    EXPECT_EQ(rig.locked([](auto& s) { return s.closes; }), 0);
}

TEST(AsciiCamera, StopDuringASlowStartKeepsTheCameraOff)
{
    // The device takes its time to open; the user presses Stop meanwhile. The start must not go on to
    // read frames or leave the state at "running" once the device is finally open.
    Rig rig;
    rig.locked([](auto& s) { return s.gateOpen = false; });
    rig.camera.start();
    EXPECT_EQ(rig.camera.state(), AsciiCamera::starting);
    // Time for the start to reach the shut gate before the stop.
    TestLoop::spin(20);
    rig.camera.stop();
    EXPECT_EQ(rig.camera.state(), AsciiCamera::off);
    {
        // The gate is changed under the mutex that the waiting open() checks it with; without the
        // lock the wake-up could fall between its check and its wait.
        std::lock_guard lock(rig.shared->mutex);
        rig.shared->gateOpen = true;
        rig.shared->changed.notify_all();
    }
    // The late open still succeeds, so the device must be closed again.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.locked([](auto& s) { return s.closes; }) == 1; }));
    // Leaves room for a stray read or state change to turn up.
    TestLoop::spin(100);
    EXPECT_EQ(rig.camera.state(), AsciiCamera::off);
    EXPECT_EQ(rig.locked([](auto& s) { return s.reads; }), 0) << "no frame was read after the stop";
    EXPECT_FALSE(rig.locked([](auto& s) { return s.open; }));
}

// The second start comes while the first may still be held at the gate; the cancelled one must not
// close the device or stop the frames.
TEST(AsciiCamera, StopThenStartDuringASlowStartRunsOnce)
{
    Rig rig;
    rig.locked([](auto& s) { return s.gateOpen = false; });
    rig.camera.start();
    rig.camera.stop();
    rig.camera.start();
    {
        std::lock_guard lock(rig.shared->mutex);
        rig.shared->gateOpen = true;
        rig.shared->changed.notify_all();
    }
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.camera.state() == AsciiCamera::running; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.locked([](auto& s) { return s.reads; }) > 2; }));
    EXPECT_TRUE(rig.locked([](auto& s) { return s.open; }));
}

TEST(AsciiCamera, OpenFailuresBecomeStateTexts)
{
    // The detail appears in the state for setup and error, but "denied" stands alone even when a
    // detail is given.
    struct Case {
        CameraCapture::Failure failure;
        QString detail;
        QString state;
    };
    const Case cases[] = {
        {CameraCapture::Failure::noCamera, {}, QStringLiteral("No camera found")},
        {CameraCapture::Failure::denied, QStringLiteral("Permission denied"), QStringLiteral("denied")},
        {CameraCapture::Failure::unavailable, {}, QStringLiteral("Camera unavailable (in use or unsupported)")},
        {CameraCapture::Failure::setup, QStringLiteral("Cannot allocate memory"),
         QStringLiteral("Camera unavailable: Cannot allocate memory")},
        {CameraCapture::Failure::notStarted, {}, QStringLiteral("Camera did not start (in use by another app?)")},
        {CameraCapture::Failure::error, QStringLiteral("Input/output error"),
         QStringLiteral("Camera error: Input/output error")},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Set before start(), because open() reads it as soon as it is called.
        rig.locked([&](auto& s) { return s.result = {c.failure, c.detail}; });
        rig.camera.start();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return rig.camera.state() == c.state; })) << c.state.toStdString();
        // A stop leaves a failure text in place.
        rig.camera.stop();
        EXPECT_EQ(rig.camera.state(), c.state);
    }
}

TEST(AsciiCamera, NoVideoDeviceMeansNoCameraFound)
{
    // An empty directory in place of the system's device directory, so the real capture finds
    // nothing even on a machine with a camera.
    QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    AsciiCamera camera(std::make_unique<V4l2CameraCapture>(devices.path()));
    camera.start();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return camera.state() != AsciiCamera::starting; }));
    EXPECT_EQ(camera.state(), QStringLiteral("No camera found"));
}

TEST(AsciiCamera, ConvertsAtMostOneFrameATenthOfASecond)
{
    Rig rig;
    rig.camera.setGrid(8, 4);
    const auto bytes = grey(8, 8, 255);
    const CameraFrame frame{CameraFrame::Format::bgra, bytes.data(), std::int64_t(bytes.size()), 8, 8, 32};
    // Times are passed in, so the rate limit is tested without waiting. The start is well past
    // zero, clear of a default time point.
    const auto t0 = AsciiCamera::Clock::time_point{} + 10s;
    struct Case {
        std::chrono::microseconds after; // since t0
        bool converted;
    };
    // The first frame is always converted; then only those more than 0.1 s after the last converted.
    const Case cases[] = {{0us, true}, {50ms, false}, {100ms, false}, {100001us, true}, {150ms, false}, {201ms, true}};
    for (const Case& c : cases)
        EXPECT_EQ(rig.camera.captureOutput(frame, t0 + c.after), c.converted) << c.after.count();
    // The new lines reach lines() through the event loop, not within captureOutput().
    TestLoop::flush();
    EXPECT_EQ(rig.camera.lines(), QStringList(4, QStringLiteral("@@@@@@@@")));
}

TEST(AsciiCamera, DropsFramesItCannotRead)
{
    Rig rig;
    const auto bytes = grey(8, 8, 255);
    const auto t0 = AsciiCamera::Clock::time_point{} + 10s;
    // The data is sound in these three frames; just one dimension or the row length is wrong. 31
    // bytes cannot hold 8 pixels of 4. The calls are a second apart, so the rate limit cannot be
    // what refuses them.
    const CameraFrame zeroWidth{CameraFrame::Format::bgra, bytes.data(), std::int64_t(bytes.size()), 0, 8, 32};
    const CameraFrame zeroHeight{CameraFrame::Format::bgra, bytes.data(), std::int64_t(bytes.size()), 8, 0, 32};
    const CameraFrame shortRows{CameraFrame::Format::bgra, bytes.data(), std::int64_t(bytes.size()), 8, 8, 31};
    EXPECT_FALSE(rig.camera.captureOutput(zeroWidth, t0));
    EXPECT_FALSE(rig.camera.captureOutput(zeroHeight, t0 + 1s));
    EXPECT_FALSE(rig.camera.captureOutput(shortRows, t0 + 2s));
    TestLoop::flush();
    EXPECT_TRUE(rig.camera.lines().isEmpty());
}
