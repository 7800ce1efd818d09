/*
 * Turns SIGTERM and SIGHUP into a Qt signal through a non-blocking pipe: onSignal() writes the
 * signal number, the notifier wakes the event loop, and its slot empties the pipe and emits
 * received(). The pipe and the counter are global because a signal handler is given no object.
 */
#include "ui/app/QuitSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_seen{0};

void onSignal(int sig)
{
    if (g_seen.fetch_add(1) > 0) {
        // The first is still being handled (or the loop is stuck): do what the signal does by default.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        // The raised signal stays blocked while its own handler runs, so it takes effect on
        // return.
        return;
    }
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // The destructor leaves the pipe open, so a later instance reuses it.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("QuorTerm: no pipe for SIGTERM and SIGHUP; they end the program without its clean-up");
        return;
    }
    g_seen = 0;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(g_pipe[0], &byte, 1) == 1)
            emit received(byte);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    for (int sig : {SIGTERM, SIGHUP})
        ::signal(sig, SIG_DFL);
}
