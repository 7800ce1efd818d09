#pragma once
// Recording from the sound server behind a small interface, so the audio models can be driven by a
// fake source of samples in tests.
#include <QString>
#include <cstddef>
#include <functional>

// open, close and othersPlaying are called from one thread at a time; the sink runs on another.
class AudioCapture {
public:
    // Mono float32 samples, borrowed for the call only. Called on the capture's own thread, one call at
    // a time; it must not call back into the capture.
    using SampleSink = std::function<void(const float* samples, std::size_t count)>;
    // The server's reason, such as "Connection terminated".
    using Lost = std::function<void(const QString& reason)>;

    virtual ~AudioCapture() = default;

    // Starts recording into `sink`. An empty text on success; otherwise the failing step and the server's
    // reason, such as "connect (Connection refused)", and the capture is closed again. A second call
    // while open does nothing and succeeds. `lost` (may be empty) is called once, on the capture's
    // thread, when recording that had started ends without close(): the server went away or the source
    // was removed. It must not call back into the capture; its owner closes it from another thread.
    virtual QString open(SampleSink sink, Lost lost) = 0;
    QString open(SampleSink sink) { return open(std::move(sink), {}); }
    // Stops recording; no call reaches the sink once it returns. Safe when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Samples per second of what the sink receives; 0 while closed.
    virtual double sampleRate() const = 0;
    // Whether another program is playing to the default output right now. False when that cannot be
    // told (closed, or the server does not answer).
    virtual bool othersPlaying() = 0;
};
