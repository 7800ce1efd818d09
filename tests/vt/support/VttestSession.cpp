/*
 * Runs vttest as a child on a pseudo-terminal and steps through it by sending keys and waiting for
 * its next prompt. start() forks the child, then type() is called once per step; both end in
 * waitForPrompt(), the one place that reads the pty. Each chunk read is appended to m_output and
 * fed to m_term, whose replies return to the child through sendToChild(), the same path the keys
 * take. A prompt counts only if it is in the new output and on the screen as well. stop() ends the
 * child and closes the pty, and the destructor calls it.
 */
#include "VttestSession.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vt::test {
namespace {

using Clock = std::chrono::steady_clock;

// Texts vttest shows whenever it waits for the user.
constexpr std::string_view kPrompts[] = {
    "Push <RETURN>",
    "Enter choice number",
    "Push the RETURN key",
    "Finish this test with RETURN",
};

} // namespace

VttestSession::VttestSession() : VttestSession(Options{}) {}

VttestSession::VttestSession(Options options) : m_options(options), m_term(options.columns, options.rows)
{
    // Routes the terminal's replies to replyToChild(). Until start() has opened the pty, m_master
    // is -1 and sendToChild() drops them.
    m_term.setEvents(this);
}

VttestSession::~VttestSession()
{
    stop();
}

bool VttestSession::start(std::string& error)
{
    // Checked before forking, because a failed exec in the child would reach the caller only as
    // "vttest exited".
    if (access(kProgram, X_OK) != 0) {
        error = std::string(kProgram) + " is missing (apt-get install vttest)";
        return false;
    }
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(m_options.columns);
    ws.ws_row = static_cast<unsigned short>(m_options.rows);
    // The child gets the pty as its controlling terminal and standard streams, already sized like
    // m_term, so both sides agree on where lines wrap.
    const pid_t pid = forkpty(&m_master, nullptr, nullptr, &ws);
    if (pid < 0) {
        error = std::string("forkpty: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // A C locale keeps vttest to 7-bit output; TERM is what the application sets for its shells.
        char* const argv[] = {const_cast<char*>("vttest"), nullptr};
        char* const envp[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C"),
                              const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        execve(kProgram, argv, envp);
        // Reached only if execve fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process.
        _exit(127);
    }
    // Recorded before waiting, so stop() still ends and reaps the child when no prompt arrives.
    m_child = pid;
    // Without O_NONBLOCK a read or write on the pty could block past the deadline; with it they
    // return EAGAIN.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return waitForPrompt(error);
}

bool VttestSession::type(std::string_view keys, std::string& error)
{
    // In newline mode "1\r" is sent as "1\r\n". The bytes are built before any are sent, so one
    // call uses the mode in force when it began.
    std::string bytes;
    for (char c : keys) {
        bytes += c;
        if (c == '\r' && m_term.modes().newline)
            bytes += '\n';
    }
    sendToChild(bytes);
    return waitForPrompt(error);
}

// The same prompt must pass both tests: the output alone could hold one that was since erased, and
// the screen alone could show the previous step's.
bool VttestSession::promptShown(size_t since) const
{
    const std::string_view fresh = std::string_view(m_output).substr(since);
    const std::string screen = m_term.screenText();
    for (std::string_view p : kPrompts)
        if (fresh.find(p) != std::string_view::npos && screen.find(p) != std::string::npos)
            return true;
    return false;
}

// Done when vttest has written a prompt since the keys, is still showing one, and has then been quiet
// for a while. The prompt must be in the fresh output so that a slow machine never returns the old
// screen, still showing its old prompt, before vttest has answered.
bool VttestSession::waitForPrompt(std::string& error)
{
    const auto deadline = Clock::now() + m_options.deadline;
    const size_t since = m_output.size();
    auto lastOutput = Clock::now();
    bool sawOutput = false;
    char buf[65536];
    while (true) {
        const auto now = Clock::now();
        if (sawOutput && now - lastOutput >= m_options.quiet && promptShown(since))
            return true;
        if (now >= deadline) {
            error =
                sawOutput ? "vttest showed no prompt before the deadline" : "vttest wrote nothing before the deadline";
            return false;
        }
        // Sleeps until the nearer of the deadline and the end of the quiet period: with quiet at
        // 250 ms and output 100 ms ago, 150 ms.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(deadline - now, sawOutput ? m_options.quiet - (now - lastOutput) : m_options.quiet));
        // Once the quiet time has passed without a prompt, the remainder is zero or negative. poll
        // would then spin on 0 or block indefinitely on a negative timeout, so a full quiet period
        // is used.
        if (wait.count() <= 0)
            wait = m_options.quiet;
        pollfd pfd{m_master, POLLIN, 0};
        const int ready = poll(&pfd, 1, int(wait.count()));
        if (ready < 0 && errno != EINTR) {
            error = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        if (ready <= 0)
            continue;
        const ssize_t n = read(m_master, buf, sizeof buf);
        if (n > 0) {
            m_output.append(buf, size_t(n));
            m_term.write(std::string_view(buf, size_t(n)));
            lastOutput = Clock::now();
            sawOutput = true;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // On Linux, reading the master after the child side has closed fails with EIO rather
            // than returning 0, so both count as an exit.
            error = "vttest exited";
            return false;
        }
    }
}

void VttestSession::sendToChild(std::string_view bytes)
{
    while (!bytes.empty() && m_master >= 0) {
        // A write may take only part of the bytes, so the rest is retried: after 1 ms when the pty
        // is full, at once when a signal interrupts.
        const ssize_t n = ::write(m_master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
        } else if (n < 0 && errno == EAGAIN) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

void VttestSession::stop()
{
    if (m_child > 0) {
        kill(m_child, SIGTERM);
        int status = 0;
        // Allows about two seconds (200 waits of 10 ms) for SIGTERM to work.
        for (int i = 0; i < 200 && waitpid(m_child, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Zero means the child is still running. If the loop already reaped it, this call returns
        // -1 and SIGKILL is skipped.
        if (waitpid(m_child, &status, WNOHANG) == 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, &status, 0);
        }
        m_child = -1;
    }
    if (m_master >= 0) {
        close(m_master);
        m_master = -1;
    }
}

} // namespace vt::test
