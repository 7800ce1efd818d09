#include "core/media/AsciiCamera.h"

#include "core/media/AsciiFrame.h"

#include <QThread>

namespace {

constexpr auto kFrameGap = std::chrono::milliseconds(100);
// How long a read waits for a frame before it looks again whether it is still wanted.
constexpr int kReadWaitMs = 100;

} // namespace

const QString AsciiCamera::off = QStringLiteral("off");
const QString AsciiCamera::starting = QStringLiteral("starting");
const QString AsciiCamera::running = QStringLiteral("running");
const QString AsciiCamera::denied = QStringLiteral("denied");
const QString AsciiCamera::noCamera = QStringLiteral("No camera found");
const QString AsciiCamera::inUse = QStringLiteral("Camera unavailable (in use or unsupported)");
const QString AsciiCamera::didNotStart = QStringLiteral("Camera did not start (in use by another app?)");

AsciiCamera::AsciiCamera(std::unique_ptr<CameraCapture> capture, QObject* parent)
    : QObject(parent), m_capture(std::move(capture)), m_thread(new QThread), m_queue(new QObject), m_state(off)
{
    m_thread->setObjectName(QStringLiteral("asciicam"));
    m_queue->moveToThread(m_thread);
    m_thread->start();
}

AsciiCamera::~AsciiCamera()
{
    // Jobs still queued are dropped with the queue; a read under way ends within its short wait.
    m_wanted.store(0);
    m_thread->quit();
    m_thread->wait();
    delete m_queue;
    delete m_thread;
    m_capture->close();
}

void AsciiCamera::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_queue, std::move(job), Qt::QueuedConnection);
}

void AsciiCamera::setState(const QString& state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void AsciiCamera::report(quint64 g, const QString& state)
{
    QMetaObject::invokeMethod(
        this,
        [this, g, state] {
            if (m_wanted.load() == g)
                setState(state);
        },
        Qt::QueuedConnection);
}

void AsciiCamera::start()
{
    // Linux asks no permission of its own: opening the device is the test.
    const quint64 g = ++m_generation;
    m_wanted.store(g);
    setState(starting);
    post([this, g] { run(g); });
}

void AsciiCamera::stop()
{
    m_wanted.store(0);
    post([this] {
        if (m_wanted.load() == 0)
            m_capture->close();
    });
    if (m_state == running || m_state == starting)
        setState(off);
}

void AsciiCamera::setGrid(int cols, int rows)
{
    m_cols.store(cols);
    m_rows.store(rows);
}

QString AsciiCamera::failureText(const CameraCapture::Opened& opened) const
{
    switch (opened.failure) {
    case CameraCapture::Failure::none:
        return running;
    case CameraCapture::Failure::noCamera:
        return noCamera;
    case CameraCapture::Failure::denied:
        return denied;
    case CameraCapture::Failure::unavailable:
        return inUse;
    case CameraCapture::Failure::setup:
        return QStringLiteral("Camera unavailable: ") + opened.detail;
    case CameraCapture::Failure::notStarted:
        return didNotStart;
    case CameraCapture::Failure::error:
        break;
    }
    return QStringLiteral("Camera error: ") + opened.detail;
}

void AsciiCamera::run(quint64 g)
{
    if (m_wanted.load() != g)
        return; // stopped, or started again, before this start came up
    const CameraCapture::Opened opened = m_capture->open();
    if (opened.failure != CameraCapture::Failure::none) {
        report(g, failureText(opened));
        return;
    }
    // A stop that came while the device was opening: close before the first frame is read.
    if (m_wanted.load() != g) {
        if (m_wanted.load() == 0)
            m_capture->close();
        return;
    }
    report(g, running);
    pump(g);
}

void AsciiCamera::pump(quint64 g)
{
    const quint64 wanted = m_wanted.load();
    if (wanted != g) {
        // A newer start owns the device; after a stop nobody does.
        if (wanted == 0)
            m_capture->close();
        return;
    }
    const bool alive = m_capture->next([this](const CameraFrame& frame) { captureOutput(frame); }, kReadWaitMs);
    if (!alive) {
        report(g, QStringLiteral("Camera error: ") + m_capture->error());
        return;
    }
    // Queued rather than looped, so a close posted meanwhile runs before the next read.
    post([this, g] { pump(g); });
}

bool AsciiCamera::captureOutput(const CameraFrame& frame, Clock::time_point now)
{
    if (m_last && now - *m_last <= kFrameGap)
        return false;
    if (!frame.data)
        return false;
    m_last = now;
    std::optional<QStringList> lines = AsciiFrame::convert(frame, m_cols.load(), m_rows.load());
    if (!lines)
        return false;
    QMetaObject::invokeMethod(
        this,
        [this, lines = std::move(*lines)] {
            m_lines = lines;
            emit linesChanged();
        },
        Qt::QueuedConnection);
    return true;
}
