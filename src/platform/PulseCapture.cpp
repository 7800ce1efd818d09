/*
 * Records one audio source as mono float samples through PulseAudio, whose functions are reached
 * through a PulseLibrary object. open() starts a threaded main loop and, holding its lock, brings
 * up the context and then the stream; from then on the loop's own thread calls onRead(), which
 * passes samples through deliver() to the sink. A broken connection is reported once through lost.
 * teardown() undoes the setup, for close() and for a failed open(). The loop's lock guards
 * context, stream and the recording flag, while rate and open are atomic and can be read without
 * it.
 */
#include "platform/PulseCapture.h"

#include "platform/PulseLibrary.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>
#include <vector>

struct PulseCapture::Impl {
    PulseLibrary api;
    QString source;
    QString streamName;
    std::size_t bufferFrames = 0;
    std::vector<float> pending; // a buffer being filled, on the loop's thread
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // Called on the loop's thread with its lock held, as is lost. Neither may call close(),
    // because stopping the loop waits for that same thread.
    SampleSink sink;
    Lost lost;
    bool recording = false; // set up and not yet lost; with the loop's lock
    std::atomic<double> rate{0.0};
    std::atomic<bool> open{false};

    // Runs `op` to its end; the loop's lock must be held and the caller is not the loop's thread.
    void wait(pa_operation* op)
    {
        if (!op)
            return;
        // The wait gives up the lock while it sleeps and can wake for an unrelated signal, so the
        // state is tested again each time. A cancelled operation also leaves the running state, so
        // a lost context does not hang this.
        while (api.pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            api.pa_threaded_mainloop_wait(loop);
        api.pa_operation_unref(op);
    }

    QString failure(const char* step) const
    {
        const int code = context ? api.pa_context_errno(context) : PA_ERR_INTERNAL;
        return QStringLiteral("%1 (%2)").arg(QLatin1String(step), QString::fromUtf8(api.pa_strerror(code)));
    }

    static void signal(void* self)
    {
        auto* d = static_cast<Impl*>(self);
        d->api.pa_threaded_mainloop_signal(d->loop, 0);
    }

    // A state change of the context or the stream, on the loop's thread with its lock held.
    static void onState(void* self)
    {
        auto* d = static_cast<Impl*>(self);
        d->noticeLoss();
        signal(self);
    }

    void noticeLoss()
    {
        // While connect() is still setting up, failures are returned by open() instead and lost
        // stays silent.
        if (!recording)
            return;
        const bool contextGood = context && PA_CONTEXT_IS_GOOD(api.pa_context_get_state(context));
        const bool streamGood = stream && PA_STREAM_IS_GOOD(api.pa_stream_get_state(stream));
        if (contextGood && streamGood)
            return;
        // Cleared before the callback, so that when context and stream both go bad the second
        // state change does not report the loss again.
        recording = false;
        const int code = context ? api.pa_context_errno(context) : PA_ERR_CONNECTIONTERMINATED;
        if (lost)
            lost(QString::fromUtf8(api.pa_strerror(code ? code : PA_ERR_KILLED)));
    }

    static void onRead(pa_stream* stream, std::size_t, void* self)
    {
        auto* d = static_cast<Impl*>(self);
        while (d->api.pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            // A readable size of -1 signals an error but, being unsigned, passes the loop's test;
            // the failing peek then ends the loop. No bytes means an empty buffer, which has
            // nothing to drop.
            if (d->api.pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // A null pointer with a size is a hole in the recording: nothing to hand on.
            if (data && d->sink)
                d->deliver(static_cast<const float*>(data), bytes / sizeof(float));
            // Also needed for a hole, or the next peek would return the same fragment.
            d->api.pa_stream_drop(stream);
        }
    }

    // Whole buffers of `bufferFrames` when asked for, whatever sizes the server's fragments come in.
    void deliver(const float* samples, std::size_t count)
    {
        if (bufferFrames == 0) {
            sink(samples, count);
            return;
        }
        while (count > 0) {
            // With bufferFrames 480 and 1000 samples, two buffers go straight to the sink and 40
            // samples wait in pending. A next fragment of 500 gives 440 to fill that buffer, which
            // is passed on, and leaves 60. The direct path is open only while pending is empty, or
            // samples would arrive out of order.
            if (pending.empty() && count >= bufferFrames) {
                sink(samples, bufferFrames);
                samples += bufferFrames;
                count -= bufferFrames;
                continue;
            }
            const std::size_t take = std::min(count, bufferFrames - pending.size());
            pending.insert(pending.end(), samples, samples + take);
            samples += take;
            count -= take;
            if (pending.size() == bufferFrames) {
                sink(pending.data(), pending.size());
                pending.clear();
            }
        }
    }

    void teardown()
    {
        if (!loop)
            return;
        api.pa_threaded_mainloop_lock(loop);
        // The flag goes first and the callbacks are removed before disconnecting, so a wanted
        // close does not look like a loss.
        recording = false;
        if (stream) {
            api.pa_stream_set_read_callback(stream, nullptr, nullptr);
            api.pa_stream_set_state_callback(stream, nullptr, nullptr);
            api.pa_stream_disconnect(stream);
            api.pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            api.pa_context_set_state_callback(context, nullptr, nullptr);
            api.pa_context_disconnect(context);
            api.pa_context_unref(context);
            context = nullptr;
        }
        // The lock must be released before stopping: stop waits for the loop's thread, which may
        // need the lock to finish. Once it has returned no callback can run, so sink, lost and
        // pending can be cleared without the lock.
        api.pa_threaded_mainloop_unlock(loop);
        api.pa_threaded_mainloop_stop(loop);
        api.pa_threaded_mainloop_free(loop);
        loop = nullptr;
        sink = nullptr;
        lost = nullptr;
        pending.clear();
        rate = 0.0;
        open = false;
    }

    QString start()
    {
        if (!api.load())
            return api.error();
        loop = api.pa_threaded_mainloop_new();
        if (!loop)
            return QStringLiteral("create main loop (%1)").arg(QString::fromUtf8(api.pa_strerror(PA_ERR_INTERNAL)));
        if (api.pa_threaded_mainloop_start(loop) < 0) {
            api.pa_threaded_mainloop_free(loop);
            // Set back to null so that teardown(), which open() runs after an error, does not
            // touch the freed loop.
            loop = nullptr;
            return QStringLiteral("start main loop (%1)").arg(QString::fromUtf8(api.pa_strerror(PA_ERR_INTERNAL)));
        }
        api.pa_threaded_mainloop_lock(loop);
        const QString error = connect();
        api.pa_threaded_mainloop_unlock(loop);
        return error;
    }

    // With the lock held.
    QString connect()
    {
        context = api.pa_context_new(api.pa_threaded_mainloop_get_api(loop), "QuorTerm");
        if (!context)
            return QStringLiteral("connect (%1)").arg(QString::fromUtf8(api.pa_strerror(PA_ERR_INTERNAL)));
        api.pa_context_set_state_callback(
            context, [](pa_context*, void* self) { onState(self); }, this);
        // No server of our own making: without one the user has no sound to show.
        if (api.pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return failure("connect");
        for (;;) {
            const pa_context_state_t state = api.pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                return failure("connect");
            api.pa_threaded_mainloop_wait(loop);
        }

        // Record at the source's own rate, so the server does not resample for us.
        const QByteArray name = source.toUtf8();
        // Lives on this stack frame and is written from the loop's thread; wait() holds the frame
        // until the operation is over.
        struct Found {
            Impl* d;
            bool found = false;
            std::uint32_t rate = 0;
        } found{this};
        wait(api.pa_context_get_source_info_by_name(
            context, name.constData(),
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto* f = static_cast<Found*>(data);
                // The callback runs with the source first and then once more with eol set and no
                // info, so only the first run fills in the result.
                if (eol == 0 && info) {
                    f->found = true;
                    f->rate = info->sample_spec.rate;
                }
                signal(f->d);
            },
            &found));
        if (!found.found)
            return failure("find source");

        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_FLOAT32NE;
        spec.rate = found.rate > 0 ? found.rate : 48000;
        // With one channel a frame is a single float, which is why onRead() and deliver() can use
        // sample and frame counts alike.
        spec.channels = 1;
        stream = api.pa_stream_new(context, streamName.toUtf8().constData(), &spec, nullptr);
        if (!stream)
            return failure("create stream");
        api.pa_stream_set_state_callback(
            stream, [](pa_stream*, void* self) { onState(self); }, this);
        api.pa_stream_set_read_callback(stream, &Impl::onRead, this);
        // By default a thirtieth of a second: the tap analyses the newest samples up to 30 times a second,
        // so one fragment per analysis (smaller ones only wake the thread more often).
        // A caller that works per buffer gets fragments of its size, so it wakes once per buffer.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        // At 48000 Hz the default is 33333 microseconds, which is 1599 whole frames or 6396 bytes;
        // a bufferFrames of 480 asks for 1920 bytes.
        attr.fragsize = bufferFrames > 0
                            ? static_cast<std::uint32_t>(bufferFrames * sizeof(float))
                            : static_cast<std::uint32_t>(api.pa_usec_to_bytes(PA_USEC_PER_SEC / 30, &spec));
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        if (api.pa_stream_connect_record(stream, name.constData(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
            return failure("record");
        for (;;) {
            const pa_stream_state_t state = api.pa_stream_get_state(stream);
            if (state == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(state))
                return failure("record");
            api.pa_threaded_mainloop_wait(loop);
        }
        rate = double(spec.rate);
        recording = true;
        return {};
    }

    // With the lock held and the context ready.
    bool othersPlaying()
    {
        // Follows the default output step by step: its name, then its index, then the streams
        // playing into it. If the name or the index cannot be found the answer is false.
        struct Query {
            Impl* d;
            QByteArray defaultSink;
            std::uint32_t sinkIndex = PA_INVALID_INDEX;
            bool playing = false;
        } q{this, {}};
        wait(api.pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* q = static_cast<Query*>(data);
                if (info && info->default_sink_name)
                    q->defaultSink = info->default_sink_name;
                signal(q->d);
            },
            &q));
        if (q.defaultSink.isEmpty())
            return false;
        wait(api.pa_context_get_sink_info_by_name(
            context, q.defaultSink.constData(),
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                if (eol == 0 && info)
                    q->sinkIndex = info->index;
                signal(q->d);
            },
            &q));
        if (q.sinkIndex == PA_INVALID_INDEX)
            return false;
        wait(api.pa_context_get_sink_input_info_list(
            context,
            [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                // A corked stream is paused and makes no sound. Our own process is left out by its
                // id; a stream that gives no id counts as someone else's.
                if (eol == 0 && info && info->sink == q->sinkIndex && !info->corked) {
                    const char* pid = q->d->api.pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
                    if (!pid || QByteArray(pid) != QByteArray::number(::getpid()))
                        q->playing = true;
                }
                signal(q->d);
            },
            &q));
        return q.playing;
    }
};

PulseCapture::PulseCapture(QString source, QString streamName, std::size_t bufferFrames) : d(std::make_unique<Impl>())
{
    d->source = std::move(source);
    d->streamName = std::move(streamName);
    d->bufferFrames = bufferFrames;
    // Reserved up front, and deliver() never holds more than bufferFrames here, so filling it does
    // not allocate on the loop's thread.
    d->pending.reserve(bufferFrames);
}

PulseCapture::~PulseCapture()
{
    close();
}

QString PulseCapture::open(SampleSink sink, Lost lost)
{
    // While open, a second call succeeds but its callbacks are dropped and the first ones stay in
    // use.
    if (d->open)
        return {};
    d->sink = std::move(sink);
    d->lost = std::move(lost);
    const QString error = d->start();
    if (!error.isEmpty()) {
        d->teardown();
        return error;
    }
    d->open = true;
    return {};
}

void PulseCapture::close()
{
    d->teardown();
}

bool PulseCapture::isOpen() const
{
    // Stays true after a loss until close() is called, so a caller that was told of one must close
    // before it can open again.
    return d->open;
}

double PulseCapture::sampleRate() const
{
    return d->rate;
}

bool PulseCapture::othersPlaying()
{
    if (!d->open || !d->loop)
        return false;
    d->api.pa_threaded_mainloop_lock(d->loop);
    // The context may have failed while open is still true, so its state is checked before the
    // queries that block on it. Not to be called from the sink, where waiting would hold up the
    // thread that has to bring the answers.
    const bool playing =
        d->context && d->api.pa_context_get_state(d->context) == PA_CONTEXT_READY && d->othersPlaying();
    d->api.pa_threaded_mainloop_unlock(d->loop);
    return playing;
}
