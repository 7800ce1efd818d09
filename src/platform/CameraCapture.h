#pragma once
// The camera behind a small interface: open the first capture device, hand out frames one at a time,
// close it again. Every call is made on the camera's own thread; the implementation keeps no thread.
#include <QString>
#include <cstdint>
#include <functional>

// One frame as the device delivered it, borrowed only for the call it is handed to.
struct CameraFrame {
    enum class Format {
        bgra, // 4 bytes a pixel: blue, green, red, alpha
        yuyv, // 2 bytes a pixel: luma, chroma; only the luma is read
    };

    Format format = Format::bgra;
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0; // bytes readable at `data`
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;

    static int bytesPerPixel(Format format) { return format == Format::bgra ? 4 : 2; }
};

class CameraCapture {
public:
    enum class Failure {
        none,
        noCamera,    // no capture device at all
        denied,      // the device exists but we may not open it
        unavailable, // busy at open, or it offers no format we read
        setup,       // setting the device up failed; `detail` says how
        notStarted,  // the stream would not start
        error,       // anything else; `detail` says what
    };
    struct Opened {
        Failure failure = Failure::none;
        QString detail;
    };
    using FrameSink = std::function<void(const CameraFrame&)>;

    virtual ~CameraCapture() = default;

    // Opens the camera and starts its stream; a second call while open does nothing and succeeds.
    virtual Opened open() = 0;
    // Waits at most `timeoutMs` for the next frame and hands it to `sink`. False when the stream broke
    // (the camera is then closed and `error` says why); true after a frame or a quiet wait.
    virtual bool next(const FrameSink& sink, int timeoutMs) = 0;
    virtual QString error() const = 0;
    virtual bool isOpen() const = 0;
    // Stops the stream and releases the device; safe when closed.
    virtual void close() = 0;
};
