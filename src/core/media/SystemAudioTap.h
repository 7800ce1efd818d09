#pragma once
// What the machine is playing (the default output's monitor), analysed into band levels and reported
// with a coarse state. The capture delivers samples on its own thread, which also runs the analysis; a
// serial control thread sets the capture up, tears it down and asks whether other programs play; levels
// and states reach the owner on the main thread.
//
// Linux asks no permission to record the output: "denied" means a long silence while another program is
// playing, which happens when the sound server hands us nothing.
#include "core/media/BandAnalyzer.h"
#include "core/media/SampleRing.h"
#include "platform/AudioCapture.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SystemAudioTap {
public:
    struct State {
        enum class Kind {
            failed,  // setting up failed; `failure` names the step and the reason
            off,     // not running: initial, and after stop()
            running, // audio arrives, or arrived again after a silence
            silent,  // only exact zeros for more than 6 s and nothing else plays
            denied,  // only exact zeros for more than 6 s while another program plays
        };
        Kind kind = Kind::off;
        QString failure;

        static State failed(QString why) { return {Kind::failed, std::move(why)}; }
        bool operator==(const State&) const = default;
    };

    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    static constexpr std::size_t ringSize = 4096;
    static constexpr int frameSize = 1024;
    static constexpr double analysisInterval = 1.0 / 30.0;
    static constexpr double silenceLimit = 6.0;
    static constexpr double recheckInterval = 2.0;

    // Made on the main thread. Without a capture it records the default output's monitor through the sound
    // server; without a clock it uses the steady clock.
    explicit SystemAudioTap(int bands, std::unique_ptr<AudioCapture> capture = {}, Clock clock = {});
    // Tears the capture down before it returns.
    ~SystemAudioTap();

    SystemAudioTap(const SystemAudioTap&) = delete;
    SystemAudioTap& operator=(const SystemAudioTap&) = delete;

    // No permission to ask for on Linux.
    static bool isAvailable() { return true; }

    // Main thread. start() sets the capture up on the control thread and reports running or failed; a
    // tap already set up stays as it is. stop() sets the state to off at once, without a report, and
    // nothing is delivered after it.
    void start();
    void stop();

    State state() const { return m_state; }
    int bands() const { return m_bands; }

    // Called on the main thread.
    std::function<void(const std::vector<float>&)> onBands;
    std::function<void(const State&)> onState;

private:
    struct Stream;

    void setUp();
    void tearDown();
    void feed(Stream& stream, const float* samples, std::size_t count);
    void post(const State& state, quint64 number);
    void deliver(const State& state, quint64 number);

    const int m_bands;
    std::unique_ptr<AudioCapture> m_capture;
    Clock m_clock;

    // Main thread.
    State m_state;
    bool m_cancelled = false;
    quint64 m_delivered = 0; // number of the newest report delivered or passed over

    // Control thread.
    bool m_live = false;

    // Every state report is numbered when it is decided: a report that reaches the main thread after a
    // newer one (a silence check outrun by returning sound) is stale and dropped.
    std::atomic<quint64> m_reports{0};

    QObject m_main;    // queued calls to the main thread; they die with it
    QThreadPool m_ctl; // one thread: a serial queue
};
