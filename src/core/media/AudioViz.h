#pragma once
// Turns one of three sources into a row of 28 audio levels (0 … 1) for the widgets: the system-audio tap,
// the microphone, or a synthetic demo. Besides the levels it publishes a state text naming the source and
// its health; the widgets compare and show that text as it is.
//
// The application makes one instance that the now-playing equaliser and the beat grid share as clients
// (eqDemand tells each caller whether to start, stop or leave the source alone, so the last client to
// leave stops it); the audio visualiser makes a private one. Every instance stops its system tap while the
// screen-lock monitor pauses and starts it again when the monitor resumes.
//
// Levels: in "mic" and "demo" they are in bands(), announced by bandsChanged(); in the system states they
// are in systemBands(), updated up to 30 times a second without a signal, for consumers that sample them
// on their own frame timers.
//
// Main thread only, except the microphone's sample callback, which runs on the capture's own thread and
// touches nothing of the model but a queued hand-over.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class ScreenLockMonitor;

namespace EQAudio {

// What a client's caller must do after eqDemand.
enum class Plan { start, stop, keep };

struct Status {
    QString text;
    bool ok = false;

    bool operator==(const Status&) const = default;
};

// The message the now-playing panel shows about its audio source, or none.
std::optional<Status> status(const QString& state, bool playerPlaying, const QString& playerStatus);

} // namespace EQAudio

class AudioViz : public QObject {
    Q_OBJECT
public:
    static constexpr int bandCount = 28;
    // The microphone's buffer: one level update, and one repaint, per buffer.
    static constexpr int micBufferFrames = 1024;
    static constexpr int firstRetrySeconds = 3;
    static constexpr int lastRetrySeconds = 60;
    using Levels = QVector<float>;

    // The state texts of the fixed states; the failures carry a detail after their prefix.
    static const QString off;               // "off"
    static const QString mic;               // "mic"
    static const QString denied;            // "denied"
    static const QString demo;              // "demo"
    static const QString noMicInput;        // "No microphone input available"
    static const QString micUnavailable;    // "Mic unavailable: " prefix
    static const QString systemStarting;    // "system-starting"
    static const QString system;            // "system"
    static const QString systemSilent;      // "system-silent"
    static const QString systemDenied;      // "system-denied"
    static const QString systemUnsupported; // "system-unsupported"
    static const QString systemUnavailable; // "System audio unavailable: " prefix

    // The system-audio tap as the source drives it: one is made for every start and stopped once. It
    // delivers on the main thread and never after stop().
    class SystemTap {
    public:
        enum class State { off, running, silent, denied, failed };
        virtual ~SystemTap() = default;
        virtual void start() = 0;
        virtual void stop() = 0;

        std::function<void(const Levels& levels)> onBands;
        // `failure` is the failing step for State::failed, empty otherwise.
        std::function<void(State state, const QString& failure)> onState;
    };

    // The default capture device. Linux asks no permission for it; a device the system will not open
    // for us reports `denied`.
    class Microphone {
    public:
        enum class Failure { none, noInput, denied, error };
        struct Started {
            Failure failure = Failure::none;
            QString detail; // for `error`
        };
        // One buffer's first channel, on the capture's own thread.
        using Samples = std::function<void(const float* samples, qsizetype frames)>;

        virtual ~Microphone() = default;
        virtual Started start(Samples samples) = 0;
        // Returns once no sample callback runs any more or will run.
        virtual void stop() = 0;

        // The device changed, or the server went away, under a running capture (any thread; set before
        // start()); the source then starts afresh.
        std::function<void()> onConfigurationChange;
    };

    struct Sources {
        std::function<std::unique_ptr<SystemTap>()> makeTap;         // none: no system audio
        std::function<bool()> tapAllowed;                            // none: whether makeTap is set
        std::function<std::unique_ptr<Microphone>()> makeMicrophone; // none: no microphone
        std::function<bool()> trackPlaying;                          // the demo's beat; none: never
        std::function<double()> random;                              // the demo's noise, 0 … 1; none: the system's
    };

    // The platform's tap and microphone (PulseAudio: the default sink's monitor, the default source).
    static Sources platformSources();

    explicit AudioViz(ScreenLockMonitor& lockMonitor, Sources sources = platformSources(), QObject* parent = nullptr);
    ~AudioViz() override;

    const Levels& bands() const { return m_bands; }
    const QString& state() const { return m_state; }
    // The visualiser enters "demo" through this.
    void setState(const QString& state);
    const Levels& systemBands() const { return m_systemBands; }
    qsizetype clientCount() const { return m_eqClients.size(); }
    bool systemDeferred() const { return m_systemDeferred; }

    void setTapAllowed(std::function<bool()> allowed);

    // Adds (`wants`) or removes `client` and says what the caller must do; starts or stops nothing.
    EQAudio::Plan eqDemand(const QUuid& client, bool wants);
    void startSystem();
    void startMic();
    // Stops whatever runs; the source states go back to "off", the failure texts stay.
    void stop();
    // Stops a running system tap and arms its restart for when the screen unlocks.
    void pauseForLock();
    // One frame of the demo at `t` seconds; only in "demo".
    void tickDemo(double t);

    // The 28 levels of one microphone buffer: consecutive time slices, the upper 14 of the first
    // difference. Slices that start past the end of a short buffer read 0.
    static std::array<float, bandCount> micLevels(const float* samples, qsizetype frames);

signals:
    void bandsChanged();
    void stateChanged();

private:
    void lockChanged(bool paused);
    void runMicrophone();
    void applyMicLevels(const std::array<float, bandCount>& levels);
    void tapBands(quint64 run, const Levels& levels);
    void tapState(quint64 run, SystemTap::State state, const QString& failure);
    bool inSystemState() const;
    bool launchTap();
    bool deferForLock();
    void retrySystem();

    Levels m_bands;
    QString m_state;
    std::unique_ptr<Microphone> m_mic;
    bool m_tapped = false;
    quint64 m_micRun = 0;
    QPointer<ScreenLockMonitor> m_lockMonitor;
    QUuid m_lockListener;
    bool m_systemDeferred = false;
    QSet<QUuid> m_eqClients;
    Levels m_systemBands;
    std::unique_ptr<SystemTap> m_sysTap;
    quint64 m_tapRun = 0; // of the tap in m_sysTap; a new tap can reuse a freed one's address
    // A failed tap is tried again, 3 s after the failure and then twice as long each time up to a minute,
    // so the equaliser comes back with a sound server that was restarted.
    QTimer* m_retry;
    int m_retrySeconds = 0;
    Sources m_sources;
};
