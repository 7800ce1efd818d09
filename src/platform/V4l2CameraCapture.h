#pragma once
// The camera through Video4Linux2: the first /dev/video* that captures and streams, asked for a small
// YUYV picture in memory-mapped buffers. The device is held only between open() and close(), so the
// camera's light is off whenever we are not reading it.
#include "platform/CameraCapture.h"

#include <QString>
#include <vector>

class V4l2CameraCapture : public CameraCapture {
public:
    // `devices` is the folder searched for "video*" nodes.
    explicit V4l2CameraCapture(QString devices = QStringLiteral("/dev"));
    ~V4l2CameraCapture() override;

    V4l2CameraCapture(const V4l2CameraCapture&) = delete;
    V4l2CameraCapture& operator=(const V4l2CameraCapture&) = delete;

    Opened open() override;
    bool next(const FrameSink& sink, int timeoutMs) override;
    QString error() const override { return m_error; }
    bool isOpen() const override { return m_fd >= 0; }
    void close() override;

private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    Opened openDevice(const QString& path);

    QString m_devices;
    int m_fd = -1;
    bool m_streaming = false;
    std::vector<Buffer> m_buffers;
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerRow = 0;
    QString m_error;
};
