#pragma once
// A hostile IRC server for the tests and the benchmark: it listens on 127.0.0.1 at a free port, takes one
// client and writes lines at it from its own thread (so a busy client thread cannot slow it down), either
// all at once or at a steady rate. It never reads what the client says.
#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class IrcFloodPeer {
public:
    // Line `n` of the flood, without its CR LF.
    using Make = std::function<QByteArray(qint64 n)>;

    IrcFloodPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~IrcFloodPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_client >= 0)
            ::close(m_client);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    quint16 port() const { return m_port; }

    // Once a client is there: `count` lines as fast as the socket takes them. done() holds when they are
    // all in the client's receive queue (acknowledged by its kernel).
    void burst(qint64 count, Make make) { run(count, 0, std::move(make)); }
    // Once a client is there: `count` lines at `perSecond`, on schedule even after a slow write.
    void flood(qint64 count, double perSecond, Make make) { run(count, perSecond, std::move(make)); }

    bool done() const { return m_done; }
    qint64 written() const { return m_written; }

private:
    void run(qint64 count, double perSecond, Make make)
    {
        m_thread = std::thread([this, count, perSecond, make = std::move(make)] {
            if (!accept())
                return;
            const auto start = std::chrono::steady_clock::now();
            QByteArray pending;
            for (qint64 n = 0; n < count && !m_stop; ++n) {
                if (perSecond > 0) {
                    const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(double(n) / perSecond));
                    if (std::chrono::steady_clock::now() < due) {
                        if (!write(pending))
                            return;
                        pending.clear();
                        std::this_thread::sleep_until(due);
                    }
                }
                pending += make(n) + "\r\n";
                if (pending.size() >= 16384) {
                    if (!write(pending))
                        return;
                    pending.clear();
                }
                m_written = n + 1;
            }
            if (!write(pending))
                return;
            // Written is not yet received: wait until the client's kernel has taken every byte.
            int queued = 1;
            while (!m_stop && ::ioctl(m_client, SIOCOUTQ, &queued) == 0 && queued > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_done = true;
        });
    }

    bool accept()
    {
        pollfd waiting{m_listener, POLLIN, 0};
        while (!m_stop) {
            if (::poll(&waiting, 1, 50) > 0) {
                m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                return m_client >= 0;
            }
        }
        return false;
    }

    bool write(const QByteArray& bytes)
    {
        qsizetype at = 0;
        while (at < bytes.size() && !m_stop) {
            pollfd writable{m_client, POLLOUT, 0};
            if (::poll(&writable, 1, 50) <= 0)
                continue;
            const ssize_t n = ::send(m_client, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n < 0)
                return false;
            at += n;
        }
        return !m_stop;
    }

    int m_listener = -1;
    int m_client = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_written{0};
};
