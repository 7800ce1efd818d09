#pragma once
// Stand-ins for the camera in the widget tests: one that opens and then stays quiet, so frames come only
// from the test through the model's captureOutput, and a synthetic picture to feed it.
#include "platform/CameraCapture.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <atomic>
#include <thread>

class QuietCamera : public CameraCapture {
public:
    Opened open() override
    {
        m_open = true;
        return {};
    }
    bool next(const FrameSink&, int timeoutMs) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 20)));
        return true;
    }
    QString error() const override { return {}; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }

private:
    std::atomic<bool> m_open{false};
};

// A lit ball on a dark wall with a bright lamp at the camera's left edge, held as 32-bit BGRA.
inline QImage syntheticScene()
{
    QImage image(320, 240, QImage::Format_ARGB32);
    image.fill(QColor(20, 20, 24));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ball(QPointF(150, 110), 90, QPointF(120, 80));
    ball.setColorAt(0, QColor(255, 255, 255));
    ball.setColorAt(0.6, QColor(120, 120, 130));
    ball.setColorAt(1, QColor(30, 30, 34));
    p.setBrush(ball);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(160, 120), 85, 85);
    p.fillRect(QRect(0, 40, 30, 160), QColor(250, 250, 250));
    return image;
}

// The image as a frame; QImage's 32-bit pixels lie in memory as blue, green, red, alpha.
inline CameraFrame frameOf(const QImage& image)
{
    return {
        CameraFrame::Format::bgra, image.constBits(), std::int64_t(image.sizeInBytes()), image.width(), image.height(),
        int(image.bytesPerLine())};
}
