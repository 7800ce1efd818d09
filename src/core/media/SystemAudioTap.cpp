#include "core/media/SystemAudioTap.h"

#include "platform/PulseCapture.h"

#include <QDebug>
#include <chrono>
#include <cmath>

// What the capture thread owns: made by each set-up, touched only by the capture's callback.
struct SystemAudioTap::Stream {
    SampleRing ring{ringSize};
    std::vector<float> frame = std::vector<float>(frameSize, 0.0f);
    std::vector<float> levels;
    std::unique_ptr<SpectrumAnalyzer> analyser;
    double lastAnalysis = 0.0;
    std::optional<double> silentSince;
    bool reportedSilent = false;
};

SystemAudioTap::SystemAudioTap(int bands, std::unique_ptr<AudioCapture> capture, Clock clock)
    : m_bands(bands), m_capture(std::move(capture)), m_clock(std::move(clock))
{
    if (!m_capture)
        m_capture = std::make_unique<PulseCapture>(QString::fromLatin1(PulseCapture::defaultMonitor),
                                                   QStringLiteral("QuorTerm EQ"));
    if (!m_clock)
        m_clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    m_ctl.setObjectName(QStringLiteral("quorterm.audiotap.ctl")); // names its thread
    m_ctl.setMaxThreadCount(1);
    m_ctl.setExpiryTimeout(-1);
}

SystemAudioTap::~SystemAudioTap()
{
    m_cancelled = true;
    m_ctl.waitForDone();
    tearDown();
    // A silence check the last samples queued meanwhile finds the capture closed.
    m_ctl.waitForDone();
}

void SystemAudioTap::start()
{
    m_cancelled = false;
    m_ctl.start([this] {
        if (m_live)
            return;
        setUp();
    });
}

void SystemAudioTap::stop()
{
    m_cancelled = true;
    m_state = State{};
    m_ctl.start([this] {
        tearDown();
        m_live = false;
    });
}

void SystemAudioTap::setUp()
{
    auto stream = std::make_shared<Stream>();
    const QString error =
        m_capture->open([this, stream](const float* samples, std::size_t count) { feed(*stream, samples, count); },
                        [this](const QString& reason) {
                            // The server went away (or the output with it): nothing will arrive, so "running" would
                            // lie. The capture is closed from the control thread; start() sets it up again.
                            const quint64 number = ++m_reports;
                            m_ctl.start([this] {
                                tearDown();
                                m_live = false;
                            });
                            post(State::failed(QStringLiteral("lost (%1)").arg(reason)), number);
                        });
    if (!error.isEmpty()) {
        qWarning().noquote() << "QuorTerm EQ tap:" << error;
        tearDown();
        post(State::failed(error), ++m_reports);
        return;
    }
    m_live = true;
    post(State{State::Kind::running, {}}, ++m_reports);
}

void SystemAudioTap::tearDown()
{
    m_capture->close();
}

void SystemAudioTap::feed(Stream& stream, const float* samples, std::size_t count)
{
    if (!samples || count == 0)
        return;
    for (std::size_t i = 0; i < count; ++i)
        stream.ring.push(samples[i]);

    const double now = m_clock();
    // Fragments come a thirtieth of a second apart, give or take the server's jitter: one that comes a
    // little early is still analysed, else every other one would be dropped.
    if (now - stream.lastAnalysis < analysisInterval * 0.8)
        return;
    stream.lastAnalysis = now;

    if (!stream.analyser) {
        const double rate = m_capture->sampleRate();
        stream.analyser = std::make_unique<SpectrumAnalyzer>(frameSize, m_bands, rate > 0 ? rate : 48000.0);
        if (!stream.analyser->ready()) {
            // Without the FFT there is nothing to show: the capture closes, as when the server goes, and
            // the state says why.
            qWarning().noquote() << "QuorTerm EQ tap:" << stream.analyser->error();
            const quint64 number = ++m_reports;
            m_ctl.start([this] {
                tearDown();
                m_live = false;
            });
            post(State::failed(stream.analyser->error()), number);
        }
    }
    if (!stream.analyser->ready())
        return;
    stream.ring.newest(stream.frame);
    stream.analyser->analyze(stream.frame, stream.levels);

    if (stream.ring.peak() != 0.0f) {
        stream.silentSince.reset();
        if (stream.reportedSilent) {
            stream.reportedSilent = false;
            post(State{State::Kind::running, {}}, ++m_reports);
        }
    } else if (!stream.silentSince) {
        stream.silentSince = now;
    }

    if (stream.silentSince && now - *stream.silentSince > silenceLimit) {
        const double quiet = now - *stream.silentSince;
        if (!stream.reportedSilent || std::fmod(quiet, recheckInterval) < analysisInterval) {
            stream.reportedSilent = true;
            const quint64 number = ++m_reports;
            m_ctl.start([this, number] {
                const bool others = m_capture->othersPlaying();
                post(State{others ? State::Kind::denied : State::Kind::silent, {}}, number);
            });
        }
    }

    QMetaObject::invokeMethod(
        &m_main,
        [this, levels = stream.levels] {
            if (!m_cancelled && onBands)
                onBands(levels);
        },
        Qt::QueuedConnection);
}

void SystemAudioTap::post(const State& state, quint64 number)
{
    QMetaObject::invokeMethod(
        &m_main, [this, state, number] { deliver(state, number); }, Qt::QueuedConnection);
}

void SystemAudioTap::deliver(const State& state, quint64 number)
{
    if (number < m_delivered)
        return;
    m_delivered = number;
    if (m_cancelled || state == m_state)
        return;
    m_state = state;
    if (onState)
        onState(state);
}
