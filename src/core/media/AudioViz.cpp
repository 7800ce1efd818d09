/*
 * Switches one model between a system-audio tap, a microphone and a synthetic demo, and turns
 * their output into rows of band levels. The state text doubles as the control variable: starts,
 * retries, lock handling and the demo all test it before acting, so changing a text or its prefix
 * changes behaviour. Starting the tap or the microphone first goes through stop(), so the two do
 * not run side by side. Each start takes a new run number, which its callbacks carry and which is
 * compared on arrival, so late news from an earlier device is dropped. The classes at the end
 * adapt the platform's captures to the two device interfaces.
 */
#include "core/media/AudioViz.h"

#include "core/drawer/ScreenLockMonitor.h"
#include "core/media/CTCatchObjCException.h"
#include "core/media/SystemAudioTap.h"
#include "platform/PulseCapture.h"

#include <QMetaObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <numbers>

const QString AudioViz::off = QStringLiteral("off");
const QString AudioViz::mic = QStringLiteral("mic");
const QString AudioViz::denied = QStringLiteral("denied");
const QString AudioViz::demo = QStringLiteral("demo");
const QString AudioViz::noMicInput = QStringLiteral("No microphone input available");
const QString AudioViz::micUnavailable = QStringLiteral("Mic unavailable: ");
const QString AudioViz::systemStarting = QStringLiteral("system-starting");
const QString AudioViz::system = QStringLiteral("system");
const QString AudioViz::systemSilent = QStringLiteral("system-silent");
const QString AudioViz::systemDenied = QStringLiteral("system-denied");
const QString AudioViz::systemUnsupported = QStringLiteral("system-unsupported");
const QString AudioViz::systemUnavailable = QStringLiteral("System audio unavailable: ");

namespace EQAudio {

// Picks at most one message, the first match winning: a denied or silent tap, then a failed tap,
// then a refused music player. Each status returned here has ok false; no value means there is
// nothing to report.
std::optional<Status> status(const QString& state, bool playerPlaying, const QString& playerStatus)
{
    // Silence only counts as a problem while the player says it is playing; with nothing playing,
    // a silent monitor is expected.
    if (state == AudioViz::systemDenied || (state == AudioViz::systemSilent && playerPlaying))
        return Status{QStringLiteral("✕ NO SYSTEM AUDIO — the default output's monitor stays silent while other "
                                     "programs play."),
                      false};
    if (state.startsWith(QStringLiteral("System audio unavailable"))) {
        QString detail = state;
        // Leaves just the failing step: "System audio unavailable: X" becomes "EQ TAP FAILED — X"
        // in the message.
        detail.remove(AudioViz::systemUnavailable);
        return Status{QStringLiteral("✕ EQ TAP FAILED — ") + detail + QStringLiteral(". Showing the idle animation."),
                      false};
    }
    if (playerStatus.contains(QStringLiteral("Permission denied")))
        return Status{QStringLiteral("✕ NO TRACK INFO — the session bus refused QuorTerm's calls to the music "
                                     "player / Spotify. The EQ still reacts to any sound."),
                      false};
    return std::nullopt;
}

} // namespace EQAudio

AudioViz::AudioViz(ScreenLockMonitor& lockMonitor, Sources sources, QObject* parent)
    : QObject(parent), m_bands(bandCount, 0.0f), m_state(off), m_lockMonitor(&lockMonitor),
      m_systemBands(bandCount, 0.0f), m_retry(new QTimer(this)), m_sources(std::move(sources))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &AudioViz::retrySystem);
    // startSystem() calls tapAllowed without testing it, and calling an empty std::function
    // throws, so a default is always filled in. The flag is computed beforehand so that the lambda
    // does not have to capture this.
    if (!m_sources.tapAllowed) {
        const bool canTap = bool(m_sources.makeTap);
        m_sources.tapAllowed = [canTap] { return canTap; };
    }
    // The listener holds a guarded pointer, so a notice that arrives after the model is gone does
    // nothing.
    const QPointer<AudioViz> self(this);
    m_lockListener = lockMonitor.addListener([self](bool paused) {
        if (self)
            self->lockChanged(paused);
    });
}

AudioViz::~AudioViz()
{
    // The monitor may have been destroyed first, in which case the QPointer is null and there is
    // nothing to unregister from. The devices are then stopped directly rather than through
    // stop(), which would emit stateChanged() from an object being destroyed.
    if (m_lockMonitor)
        m_lockMonitor->removeListener(m_lockListener);
    // Both capture threads end before the model does.
    if (m_sysTap)
        m_sysTap->stop();
    m_sysTap.reset();
    if (m_mic)
        m_mic->stop();
    m_mic.reset();
}

void AudioViz::setState(const QString& state)
{
    // Setting the same text again emits nothing, so listeners hear only of real changes.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void AudioViz::setTapAllowed(std::function<bool()> allowed)
{
    // An empty function here means "refuse", unlike an empty tapAllowed in the constructor's
    // sources, which falls back to whether makeTap is set. The new rule is consulted at the next
    // startSystem(); a tap already running is left alone.
    m_sources.tapAllowed = allowed ? std::move(allowed) : [] { return false; };
}

// The states in which a tap is running or on its way. "system-unsupported" and the "System audio
// unavailable" texts are left out on purpose of the test in startSystem(), so a new request from
// those states tries again.
bool AudioViz::inSystemState() const
{
    return m_state == system || m_state == systemStarting || m_state == systemSilent || m_state == systemDenied;
}

EQAudio::Plan AudioViz::eqDemand(const QUuid& client, bool wants)
{
    if (wants)
        m_eqClients.insert(client);
    else
        m_eqClients.remove(client);
    // With clients present, only "off" and "denied" ask for a start. A failed or unsupported
    // source answers keep, so a client joining does not restart it. For example, the first client
    // at "off" gets start, a second one at "system" gets keep, and the last one leaving "system"
    // gets stop.
    if (!m_eqClients.isEmpty())
        return m_state == off || m_state == denied ? EQAudio::Plan::start : EQAudio::Plan::keep;
    return m_state == off ? EQAudio::Plan::keep : EQAudio::Plan::stop;
}

// While the screen is locked the system tap waits for the unlock.
bool AudioViz::deferForLock()
{
    if (!m_lockMonitor || !m_lockMonitor->isPaused())
        return false;
    stop();
    setState(systemStarting);
    // Set after stop(), which clears this flag; in the other order the unlock would find nothing
    // to restart.
    m_systemDeferred = true;
    return true;
}

void AudioViz::startSystem()
{
    if (inSystemState())
        return;
    if (deferForLock())
        return;
    if (!m_sources.tapAllowed()) {
        setState(systemUnsupported);
        return;
    }
    // Ends a running microphone or demo, and cancels a pending retry, before the new tap is made.
    stop();
    if (!launchTap())
        setState(systemUnsupported);
}

// Makes and starts a tap in m_sysTap and says "system-starting", unless the source shows a failure: then
// the failure stays up until the new tap says how it went.
bool AudioViz::launchTap()
{
    std::unique_ptr<SystemTap> tap = m_sources.makeTap ? m_sources.makeTap() : nullptr;
    if (!tap)
        return false;
    const QPointer<AudioViz> self(this);
    // Captured by both callbacks below, so that tapBands() and tapState() can tell this tap from a
    // later one.
    const quint64 run = ++m_tapRun;
    tap->onBands = [self, run](const Levels& levels) {
        if (self)
            self->tapBands(run, levels);
    };
    tap->onState = [self, run](SystemTap::State state, const QString& failure) {
        if (self)
            self->tapState(run, state, failure);
    };
    // The tap is stored before it starts, because tapBands() and tapState() ignore everything
    // while m_sysTap is null; a report made during start() would otherwise be lost.
    m_sysTap = std::move(tap);
    if (!m_state.startsWith(systemUnavailable))
        setState(systemStarting);
    m_sysTap->start();
    return true;
}

void AudioViz::retrySystem()
{
    // The state may have moved on since the timer was armed; only a source still showing the
    // failure is retried.
    if (!m_state.startsWith(systemUnavailable))
        return;
    // Tried again when the screen unlocks.
    if (deferForLock())
        return;
    // Only the failed tap is replaced here. Calling stop() instead would reset m_retrySeconds, so
    // the wait would never grow, and would switch the state to "off", hiding the failure text that
    // launchTap() keeps up.
    if (m_sysTap) {
        std::unique_ptr<SystemTap> failed = std::move(m_sysTap);
        failed->stop();
    }
    launchTap();
}

void AudioViz::tapBands(quint64 run, const Levels& levels)
{
    // A tap that was stopped, or replaced by a newer one, no longer speaks for the source.
    if (!m_sysTap || run != m_tapRun)
        return;
    // Rows of another length are cut to the shorter of the two, so a tap with fewer bands leaves
    // the remaining levels as they were.
    const qsizetype n = std::min(levels.size(), m_systemBands.size());
    // A louder level is taken at once, a quieter one is approached by losing 18% a row: from 0.5,
    // a new level of 0.1 gives 0.41, then 0.336.
    for (qsizetype i = 0; i < n; ++i)
        m_systemBands[i] = std::max(levels[i], m_systemBands[i] * 0.82f);
}

void AudioViz::tapState(quint64 run, SystemTap::State state, const QString& failure)
{
    if (!m_sysTap || run != m_tapRun)
        return;
    switch (state) {
    case SystemTap::State::off:
        setState(off);
        break;
    case SystemTap::State::running:
        // A tap that runs ends the series of failures, so the next failure waits the short time
        // again.
        m_retrySeconds = 0;
        setState(system);
        break;
    case SystemTap::State::silent:
        setState(systemSilent);
        break;
    case SystemTap::State::denied:
        setState(systemDenied);
        break;
    case SystemTap::State::failed:
        setState(systemUnavailable + failure);
        qWarning("%s", qUtf8Printable(QStringLiteral("QuorTerm EQ tap: ") + failure));
        // Successive failures wait 3, 6, 12, 24, 48 and then 60 seconds. Zero means that no
        // failure preceded this one. The failed tap stays in m_sysTap until retrySystem() or
        // stop() takes it out.
        m_retrySeconds = m_retrySeconds ? std::min(m_retrySeconds * 2, lastRetrySeconds) : firstRetrySeconds;
        m_retry->start(m_retrySeconds * 1000);
        break;
    }
}

void AudioViz::startMic()
{
    // Linux asks no permission for the microphone: it counts as authorised, and a device the system
    // refuses to open reports "denied" from its start.
    if (m_state == mic)
        return;
    runMicrophone();
}

// Makes a fresh device for each run and keeps it in m_mic only once it has started; on a failure
// the device is dropped on return, and the state text says why.
void AudioViz::runMicrophone()
{
    stop();
    std::unique_ptr<Microphone> device = m_sources.makeMicrophone ? m_sources.makeMicrophone() : nullptr;
    if (!device) {
        setState(noMicInput);
        return;
    }
    const quint64 run = ++m_micRun;
    // Runs on the capture thread; the model is only reached through the queued hand-over, and stop()
    // waits for the capture to end before the model can go away.
    Microphone::Samples samples = [this, run](const float* data, qsizetype frames) {
        if (!data || frames <= 0)
            return;
        const std::array<float, bandCount> levels = micLevels(data, frames);
        QMetaObject::invokeMethod(
            this,
            [this, run, levels] {
                // Levels queued before a stop arrive after it: a null m_mic rejects them while
                // nothing runs, and the run number rejects them once another microphone has
                // started.
                if (run == m_micRun && m_mic)
                    applyMicLevels(levels);
            },
            Qt::QueuedConnection);
    };
    const QPointer<AudioViz> self(this);
    // Queued: the restart replaces the device whose notice is being delivered. Set before the start,
    // since the capture's thread may give notice at once.
    device->onConfigurationChange = [self, run] {
        QMetaObject::invokeMethod(
            self,
            [self, run] {
                // A notice from a start that failed, or from a device since replaced, is ignored.
                // One given during the start waits in the event queue until the state has become
                // "mic".
                if (!self || run != self->m_micRun || self->m_state != mic)
                    return;
                self->stop();
                self->runMicrophone();
            },
            Qt::QueuedConnection);
    };
    // A device layer that throws is a failure to report, never the end of the program.
    Microphone::Started started;
    if (const auto thrown = CTCatchObjCException([&] { started = device->start(std::move(samples)); }))
        started = {Microphone::Failure::error, *thrown};
    // A start can fail after the capture was opened, so the device is stopped in every failure
    // case, with its own guard against a throw.
    if (started.failure != Microphone::Failure::none)
        CTCatchObjCException([&] { device->stop(); });
    switch (started.failure) {
    case Microphone::Failure::none:
        break;
    case Microphone::Failure::noInput:
        setState(noMicInput);
        return;
    case Microphone::Failure::denied:
        setState(denied);
        return;
    case Microphone::Failure::error:
        setState(micUnavailable + started.detail);
        qWarning("%s", qUtf8Printable(QStringLiteral("QuorTerm AudioViz: ") + m_state));
        return;
    }
    m_mic = std::move(device);
    m_tapped = true;
    setState(mic);
}

void AudioViz::applyMicLevels(const std::array<float, bandCount>& levels)
{
    for (int i = 0; i < bandCount && i < m_bands.size(); ++i)
        m_bands[i] = std::max(levels[i], m_bands[i] * 0.82f);
    emit bandsChanged();
}

std::array<float, AudioViz::bandCount> AudioViz::micLevels(const float* samples, qsizetype frames)
{
    std::array<float, bandCount> levels{};
    if (!samples || frames <= 0)
        return levels;
    // With 1024 frames a slice is 36 samples, and 28 slices cover 1008; the last 16 samples are
    // not read. Below 28 frames each slice is a single sample.
    const qsizetype step = frames >= bandCount ? frames / bandCount : 1;
    for (int i = 0; i < bandCount; ++i) {
        const qsizetype begin = i * step;
        const qsizetype end = std::min(begin + step, frames);
        // A buffer shorter than the slices: the ones that start past its end are empty, and read 0.
        if (begin >= end)
            continue;
        double sum = 0;
        for (qsizetype k = begin; k < end; ++k) {
            // The upper half takes the first difference, which favours high frequencies.
            const double x = i < bandCount / 2 ? samples[k] : samples[k] - samples[std::max<qsizetype>(k - 1, 0)];
            sum += x * x;
        }
        // The slice's RMS times 6, capped at 1, so an RMS of about 0.167 already fills the band;
        // an RMS of 0.05 gives 0.3.
        levels[i] = float(std::min(std::sqrt(sum / double(step)) * 6.0, 1.0));
    }
    return levels;
}

void AudioViz::stop()
{
    m_retry->stop();
    m_retrySeconds = 0;
    if (m_sysTap) {
        // Moved out of the member before stopping, so anything the tap reports meanwhile meets a
        // null m_sysTap and is dropped.
        std::unique_ptr<SystemTap> tap = std::move(m_sysTap);
        tap->stop();
    }
    m_systemDeferred = false;
    // The failure prefix begins with a capital S and so needs its own test beside "system-". The
    // levels are cleared as well, since no further rows would let them decay.
    if (m_state == system || m_state.startsWith(QStringLiteral("system-")) ||
        m_state.startsWith(QStringLiteral("System audio unavailable"))) {
        setState(off);
        std::fill(m_systemBands.begin(), m_systemBands.end(), 0.0f);
    }
    if (m_mic) {
        std::unique_ptr<Microphone> device = std::move(m_mic);
        device->onConfigurationChange = nullptr;
        CTCatchObjCException([&] { device->stop(); });
    }
    m_tapped = false;
    // The microphone's failure texts, "denied" among them, match none of the tests and stay
    // visible.
    if (m_state == mic || m_state == demo)
        setState(off);
}

void AudioViz::pauseForLock()
{
    // A failed tap is not paused here; its retry timer keeps running, and retrySystem() defers it
    // if the screen is still locked by then. "system-unsupported" has no tap to bring back.
    const bool systemState = m_state == system || m_state.startsWith(QStringLiteral("system-"));
    if (!systemState || m_state == systemUnsupported)
        return;
    stop();
    setState(systemStarting);
    m_systemDeferred = true;
}

void AudioViz::lockChanged(bool paused)
{
    if (paused) {
        pauseForLock();
        return;
    }
    if (!m_systemDeferred)
        return;
    m_systemDeferred = false;
    // The deferred state is "system-starting", which startSystem() takes for a tap already on its
    // way, so the state must go to "off" first.
    setState(off);
    startSystem();
}

void AudioViz::tickDemo(double t)
{
    if (m_state != demo)
        return;
    const bool playing = m_sources.trackPlaying && m_sources.trackPlaying();
    // One narrow pulse a second, at whole values of t; the sixth power flattens everything but the
    // peak, and the negative half of the cosine counts as 0.
    const double beat = playing ? std::pow(std::max(std::cos(2 * std::numbers::pi * t), 0.0), 6) * 0.45 : 0.0;
    const qsizetype n = m_bands.size();
    for (qsizetype i = 0; i < n; ++i) {
        const double unit = m_sources.random ? m_sources.random() : QRandomGenerator::global()->generateDouble();
        const double r = unit * 0.3 - 0.15;
        const double share = double(i) / double(n);
        // Two sines drifting across the row, around 0.5, plus the pulse, which fades towards the
        // last band. At t = 0 with a track playing, band 0 is 0.5 + 0.45 plus noise of up to 0.15
        // either way, so 0.8 to 1.1, capped at 1.
        double v = std::sin(1.3 * t + 0.17 * double(i)) * std::sin(3 * t + 0.5 * double(i)) * 0.35 +
                   beat * (1 - share) + 0.5 + r;
        // Tilts the row so that the last band keeps only about 61% of its value.
        v *= 1 - 0.4 * share;
        m_bands[i] = float(std::clamp(v, 0.03, 1.0));
    }
    emit bandsChanged();
}

namespace {

// The tap on the default output's monitor, as the source drives it.
class PlatformTap final : public AudioViz::SystemTap {
public:
    PlatformTap() : m_tap(AudioViz::bandCount)
    {
        // Forwards are installed once, but onBands and onState are tested at each delivery,
        // because launchTap() sets them only after construction.
        m_tap.onBands = [this](const std::vector<float>& row) {
            if (onBands)
                onBands(AudioViz::Levels(row.begin(), row.end()));
        };
        m_tap.onState = [this](const SystemAudioTap::State& state) {
            if (onState)
                onState(kind(state.kind), state.failure);
        };
    }
    void start() override { m_tap.start(); }
    void stop() override { m_tap.stop(); }

private:
    static State kind(SystemAudioTap::State::Kind kind)
    {
        using K = SystemAudioTap::State::Kind;
        switch (kind) {
        case K::failed:
            return State::failed;
        case K::running:
            return State::running;
        case K::silent:
            return State::silent;
        case K::denied:
            return State::denied;
        case K::off:
            break;
        }
        return State::off;
    }

    SystemAudioTap m_tap;
};

// The default input through the same sound-server capture the tap uses.
class PulseMicrophone final : public AudioViz::Microphone {
public:
    PulseMicrophone()
        : m_capture(QString::fromLatin1(PulseCapture::defaultSource), QStringLiteral("QuorTerm Microphone"),
                    AudioViz::micBufferFrames)
    {
    }

    Started start(Samples samples) override
    {
        // A lost server counts as a changed device: the source starts afresh and says why it cannot.
        const QString failure = m_capture.open(
            [samples = std::move(samples)](const float* data, std::size_t count) { samples(data, qsizetype(count)); },
            [this](const QString&) {
                if (onConfigurationChange)
                    onConfigurationChange();
            });
        // An empty text means the capture opened. A sample rate of 0 still counts as no input, and
        // runMicrophone() then closes the capture through stop().
        if (failure.isEmpty())
            return m_capture.sampleRate() > 0 ? Started{} : Started{Failure::noInput, {}};
        // No default input at all, or one the server will not let us record.
        if (failure.startsWith(QStringLiteral("find source")))
            return {Failure::noInput, {}};
        if (failure.contains(QStringLiteral("Access denied")))
            return {Failure::denied, {}};
        return {Failure::error, failure};
    }
    void stop() override { m_capture.close(); }

private:
    PulseCapture m_capture;
};

} // namespace

// trackPlaying and random stay unset, so with these sources the demo has no beat and draws its
// noise from Qt's global generator.
AudioViz::Sources AudioViz::platformSources()
{
    Sources sources;
    sources.makeTap = [] { return std::make_unique<PlatformTap>(); };
    sources.tapAllowed = [] { return SystemAudioTap::isAvailable(); };
    sources.makeMicrophone = [] { return std::make_unique<PulseMicrophone>(); };
    return sources;
}
