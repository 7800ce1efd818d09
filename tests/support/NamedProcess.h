#pragma once
// A real process that names itself as a hostile peer would (prctl PR_SET_NAME: escape sequences, bidi
// controls), then optionally holds a TCP connection to a port on 127.0.0.1 or listens on one, and waits
// until the test ends it. The child only makes system calls, so forking a threaded test is safe.
#include <QByteArray>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class NamedProcess {
public:
    enum class Socket { none, connectTo, listen };

    // `name`: at most 15 bytes, as the kernel keeps. `port`: the port to connect to (connectTo).
    explicit NamedProcess(const QByteArray& name, Socket socket = Socket::none, quint16 port = 0)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        const QByteArray kept = name.left(15);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
            ::prctl(PR_SET_NAME, kept.constData(), 0, 0, 0);
            quint16 answer = 0;
            if (socket != Socket::none) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(port);
                socklen_t size = sizeof address;
                const bool ok =
                    socket == Socket::connectTo
                        ? ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) == 0
                        : ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd, 1) == 0;
                if (ok && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
                    answer = ntohs(address.sin_port);
            }
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &answer, sizeof answer);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        quint16 answer = 0;
        if (m_pid > 0 && ::read(ready[0], &answer, sizeof answer) == sizeof answer)
            m_port = answer;
        ::close(ready[0]);
    }
    ~NamedProcess()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The local port of the child's socket (its listening port, or its side of the connection); 0 when
    // the socket failed.
    quint16 port() const { return m_port; }

private:
    pid_t m_pid = -1;
    quint16 m_port = 0;
};
