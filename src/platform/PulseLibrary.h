#pragma once
// libpulse, opened when a recording starts instead of linked into the program: only the audio panels
// use it, and loading it with the dozen libraries it brings (codecs, systemd, D-Bus) delayed every
// start before the first window. One table of its functions per user; the library stays loaded.
#include "platform/RuntimeLibrary.h"

#include <pulse/pulseaudio.h>

#define QUORTERM_PULSE_FUNCTIONS(X)                                                                                    \
    X(pa_context_connect)                                                                                              \
    X(pa_context_disconnect)                                                                                           \
    X(pa_context_errno)                                                                                                \
    X(pa_context_get_server_info)                                                                                      \
    X(pa_context_get_sink_info_by_name)                                                                                \
    X(pa_context_get_sink_input_info_list)                                                                             \
    X(pa_context_get_source_info_by_name)                                                                              \
    X(pa_context_get_state)                                                                                            \
    X(pa_context_new)                                                                                                  \
    X(pa_context_set_state_callback)                                                                                   \
    X(pa_context_unref)                                                                                                \
    X(pa_operation_get_state)                                                                                          \
    X(pa_operation_unref)                                                                                              \
    X(pa_proplist_gets)                                                                                                \
    X(pa_stream_connect_record)                                                                                        \
    X(pa_stream_disconnect)                                                                                            \
    X(pa_stream_drop)                                                                                                  \
    X(pa_stream_get_state)                                                                                             \
    X(pa_stream_new)                                                                                                   \
    X(pa_stream_peek)                                                                                                  \
    X(pa_stream_readable_size)                                                                                         \
    X(pa_stream_set_read_callback)                                                                                     \
    X(pa_stream_set_state_callback)                                                                                    \
    X(pa_stream_unref)                                                                                                 \
    X(pa_strerror)                                                                                                     \
    X(pa_threaded_mainloop_free)                                                                                       \
    X(pa_threaded_mainloop_get_api)                                                                                    \
    X(pa_threaded_mainloop_lock)                                                                                       \
    X(pa_threaded_mainloop_new)                                                                                        \
    X(pa_threaded_mainloop_signal)                                                                                     \
    X(pa_threaded_mainloop_start)                                                                                      \
    X(pa_threaded_mainloop_stop)                                                                                       \
    X(pa_threaded_mainloop_unlock)                                                                                     \
    X(pa_threaded_mainloop_wait)                                                                                       \
    X(pa_usec_to_bytes)

class PulseLibrary {
public:
    // The name the system's libpulse is opened by (its soname).
    static constexpr const char* fileName = "libpulse.so.0";

    explicit PulseLibrary(const char* file = fileName) : m_library(file) {}

    // Opens the library (once) and finds every function below; false, with error() saying why, when it
    // is not installed or lacks one. No function may be used unless this returned true.
    bool load()
    {
        return m_library.load([this](RuntimeLibrary& library) {
        // The argument names a member and a function: it cannot be parenthesised.
        // NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORTERM_PULSE_FIND(name) library.find(name, #name);
            QUORTERM_PULSE_FUNCTIONS(QUORTERM_PULSE_FIND)
#undef QUORTERM_PULSE_FIND
            // NOLINTEND(bugprone-macro-parentheses)
        });
    }
    const QString& error() const
    {
        return m_library.error();
    }

    // The argument names a function and a member: it cannot be parenthesised.
    // NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORTERM_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    QUORTERM_PULSE_FUNCTIONS(QUORTERM_PULSE_POINTER)
#undef QUORTERM_PULSE_POINTER
    // NOLINTEND(bugprone-macro-parentheses)

private:
    RuntimeLibrary m_library;
};
