#pragma once
// The clipboard tests own a display of their own: the shared test display's clipboard is used by other
// tests running at the same time, and an X clipboard has one owner. Each test process starts an Xvfb,
// points DISPLAY at it, makes the application there and stops the server when the process ends.
#include "support/TestLoop.h"

#include <QApplication>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class PrivateDisplay : public ::testing::Environment {
public:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        m_server = ::fork();
        ASSERT_GE(m_server, 0);
        if (m_server == 0) {
            ::dup2(fds[1], 3); // dup2 clears close-on-exec on the copy
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && ::poll(&pfd, 1, 20000) > 0) {
            char buf[32];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, size_t(n));
        }
        ::close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
        number.erase(number.find('\n'));
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        m_app.SetUp();
    }

    void TearDown() override
    {
        m_app.TearDown();
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            int status = 0;
            while (::waitpid(m_server, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

private:
    pid_t m_server = -1;
    TestLoop::AppEnvironment<QApplication> m_app;
};
