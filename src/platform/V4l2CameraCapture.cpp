/*
 * Captures YUYV frames from a Video4Linux2 device through memory-mapped buffers shared with the
 * driver. open() tries the nodes in numeric order until openDevice() has one streaming; next()
 * then waits for a filled buffer, lends it to the sink and queues it again. The descriptor doubles
 * as the open state: -1 means closed, and close() undoes whatever part of the setup was reached. A
 * failed wait, dequeue or requeue in next() closes the device, so the caller has to open it again.
 */
#include "platform/V4l2CameraCapture.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The lowest size most cameras offer; the character grid needs far less.
constexpr unsigned kWidth = 320;
constexpr unsigned kHeight = 240;
constexpr unsigned kBuffers = 4;

// A signal can interrupt an ioctl before it has done its work, so EINTR repeats the call. Other
// failures return with errno intact for the caller to inspect.
int xioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// Reads errno, so it must run before any other call that could overwrite it.
QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// "video10" after "video9".
QStringList videoNodes(const QString& folder)
{
    // Device nodes are not regular files, and QDir lists them only with the System filter.
    QStringList nodes = QDir(folder).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    std::sort(nodes.begin(), nodes.end(),
              [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    return nodes;
}

} // namespace

V4l2CameraCapture::V4l2CameraCapture(QString devices) : m_devices(std::move(devices)) {}

V4l2CameraCapture::~V4l2CameraCapture()
{
    close();
}

CameraCapture::Opened V4l2CameraCapture::open()
{
    // Opening twice counts as success and leaves the running stream alone.
    if (isOpen())
        return {};
    m_error.clear();
    // Metadata nodes and output-only devices sit among the capture nodes: the first that can capture wins,
    // and the most telling failure of the others is reported when none can.
    Opened worst{Failure::noCamera, {}};
    for (const QString& node : videoNodes(m_devices)) {
        const Opened opened = openDevice(m_devices + u'/' + node);
        if (opened.failure == Failure::none)
            return opened;
        // The first failure other than noCamera is kept: if video0 is denied and video1 is busy,
        // the caller hears "denied".
        if (opened.failure != Failure::noCamera && worst.failure == Failure::noCamera)
            worst = opened;
    }
    return worst;
}

CameraCapture::Opened V4l2CameraCapture::openDevice(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking mode lets next() get EAGAIN from a dequeue instead of hanging; close-on-exec
    // keeps child processes from holding the camera open.
    m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return {Failure::denied, lastError()};
        if (errno == EBUSY)
            return {Failure::unavailable, lastError()};
        return {Failure::noCamera, lastError()};
    }
    // Callers build the detail from errno as an argument, so it is captured before close() makes
    // system calls of its own.
    auto fail = [this](Failure failure, QString detail) {
        close();
        return Opened{failure, std::move(detail)};
    };

    v4l2_capability cap{};
    if (xioctl(m_fd, VIDIOC_QUERYCAP, &cap) < 0)
        return fail(Failure::noCamera, lastError());
    // The capabilities field covers the whole physical device, while device_caps, when present,
    // describes just this node. A metadata node could otherwise pass for a capture node.
    const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
        return fail(Failure::noCamera, {});

    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = kWidth;
    fmt.fmt.pix.height = kHeight;
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(m_fd, VIDIOC_S_FMT, &fmt) < 0)
        return fail(errno == EBUSY ? Failure::unavailable : Failure::setup, lastError());
    // VIDIOC_S_FMT may succeed with a different format or size than requested, so the pixel format
    // is checked and the dimensions are read back from the driver's answer.
    if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV)
        return fail(Failure::unavailable, {});
    m_width = int(fmt.fmt.pix.width);
    m_height = int(fmt.fmt.pix.height);
    // YUYV takes two bytes per pixel, so a row 320 pixels wide has at least 640 bytes even if the
    // driver reports less; a larger stride with padding is kept.
    m_bytesPerRow = int(std::max(fmt.fmt.pix.bytesperline, 2 * fmt.fmt.pix.width));

    v4l2_requestbuffers req{};
    req.count = kBuffers;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_fd, VIDIOC_REQBUFS, &req) < 0 || req.count == 0)
        return fail(Failure::unavailable, lastError());
    // The driver may grant a different number of buffers than asked for, so its count drives the
    // loop.
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(m_fd, VIDIOC_QUERYBUF, &buf) < 0)
            return fail(Failure::setup, lastError());
        void* start = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buf.m.offset);
        if (start == MAP_FAILED)
            return fail(Failure::setup, lastError());
        // Recorded before queueing so that close() unmaps it if the next step fails. The position
        // in m_buffers equals the driver's buffer index, which next() relies on.
        m_buffers.push_back({start, buf.length});
        if (xioctl(m_fd, VIDIOC_QBUF, &buf) < 0)
            return fail(Failure::setup, lastError());
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_fd, VIDIOC_STREAMON, &type) < 0)
        return fail(Failure::notStarted, lastError());
    // Set only after the stream has started, so close() after an earlier failure skips
    // VIDIOC_STREAMOFF.
    m_streaming = true;
    return {};
}

// True means the camera is still usable, not that a frame arrived: a timeout, an interrupted wait
// or a damaged buffer returns true without calling the sink.
bool V4l2CameraCapture::next(const FrameSink& sink, int timeoutMs)
{
    if (!isOpen()) {
        m_error = QStringLiteral("the camera is closed");
        return false;
    }
    pollfd pfd{m_fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, timeoutMs);
    if (ready < 0 && errno == EINTR)
        return true;
    if (ready < 0 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        // The message is stored before close(), which leaves m_error in place for error() to
        // report.
        m_error = ready < 0 ? lastError() : QStringLiteral("the camera went away");
        close();
        return false;
    }
    if (ready == 0)
        return true;

    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_fd, VIDIOC_DQBUF, &buf) < 0) {
        if (errno == EAGAIN)
            return true;
        m_error = lastError();
        close();
        return false;
    }
    // A buffer flagged as damaged is not shown to the sink, but still goes back to the driver
    // below.
    if (buf.index < m_buffers.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR)) {
        const Buffer& b = m_buffers[buf.index];
        CameraFrame frame;
        frame.format = CameraFrame::Format::yuyv;
        // Points straight into the mapped buffer, which the driver may refill once it is queued
        // again, so the sink must copy whatever it needs after returning.
        frame.data = static_cast<const std::uint8_t*>(b.start);
        // A short buffer is passed on with its true size; the converter refuses what does not fit.
        frame.size = std::min<std::int64_t>(buf.bytesused ? buf.bytesused : b.length, std::int64_t(b.length));
        frame.width = m_width;
        frame.height = m_height;
        frame.bytesPerRow = m_bytesPerRow;
        sink(frame);
    }
    // Without this the driver would run out of buffers to fill after a few frames.
    if (xioctl(m_fd, VIDIOC_QBUF, &buf) < 0) {
        m_error = lastError();
        close();
        return false;
    }
    return true;
}

void V4l2CameraCapture::close()
{
    if (m_fd < 0)
        return;
    // Streaming stops before the buffers are unmapped, so the driver is done with them by then.
    if (m_streaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(m_fd, VIDIOC_STREAMOFF, &type);
        m_streaming = false;
    }
    for (const Buffer& b : m_buffers)
        ::munmap(b.start, b.length);
    m_buffers.clear();
    ::close(m_fd);
    m_fd = -1;
}
