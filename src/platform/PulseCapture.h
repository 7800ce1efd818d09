#pragma once
// Recording through libpulse (PulseAudio, or PipeWire's pulse server) on a threaded main loop of its own:
// one record stream of float32 mono from a named source, at the source's own rate.
#include "platform/AudioCapture.h"

#include <QString>
#include <cstddef>
#include <memory>

class PulseCapture : public AudioCapture {
public:
    // The server's names for "whatever the default output plays" and "the default input"; they follow
    // the user's choice of default device.
    static constexpr const char* defaultMonitor = "@DEFAULT_MONITOR@";
    static constexpr const char* defaultSource = "@DEFAULT_SOURCE@";

    // `source` is a source name as the server knows it (see pactl list short sources) or one of the two
    // above; `streamName` is what sound settings show for the recording. With `bufferFrames` the server is
    // asked for fragments of that many frames and the sink gets exactly that many per call; without, it
    // gets fragments of a sixtieth of a second as they come.
    explicit PulseCapture(QString source, QString streamName = QStringLiteral("QuorTerm"),
                          std::size_t bufferFrames = 0);
    ~PulseCapture() override;

    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    using AudioCapture::open;
    QString open(SampleSink sink, Lost lost) override;
    void close() override;
    bool isOpen() const override;
    double sampleRate() const override;
    // An uncorked stream on the default sink that belongs to another process.
    bool othersPlaying() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
