// The main() of every test executable. It gives the process what its tests need before the first one
// runs, so an executable behaves the same started alone as under CTest:
//  - QUORTERM_TEST_OFFSCREEN: widgets that draw no OpenGL use Qt's offscreen platform. Its clipboard
//    and focus live inside the process, so no other test can see them.
//  - QUORTERM_TEST_OWN_DISPLAY: an Xvfb display for this process alone. An X display has one clipboard
//    and one focused window; tests of two processes on one display take them from each other.
// A test that starts this executable again (a child run of one case, or one under a window manager on a
// display of its own) hands the display down: the child finds QUORTERM_OWN_DISPLAY set and keeps the
// DISPLAY it was given.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#ifdef QUORTERM_TEST_OWN_DISPLAY
// Starts Xvfb on a free display it picks itself (-displayfd: no race with other processes picking the
// same number) and points DISPLAY at it. The server ends with this process, also when it is killed.
pid_t startDisplay()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("test main: pipe");
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t server = ::fork();
    if (server < 0) {
        std::perror("test main: fork");
        return -1;
    }
    if (server == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(fds[1], 3); // dup2 clears close-on-exec on the copy
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // -noreset: the server would otherwise reset whenever its last client leaves, refusing clients
        // while it does.
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&pfd, 1, 60000) > 0) {
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, size_t(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        std::fprintf(stderr, "test main: Xvfb did not start (scripts/install-deps.sh installs it)\n");
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
        return -1;
    }
    number.erase(number.find('\n'));
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QUORTERM_OWN_DISPLAY", "1", 1);
    return server;
}

void stopDisplay(pid_t server)
{
    if (server <= 0)
        return;
    ::kill(server, SIGTERM);
    while (::waitpid(server, nullptr, 0) < 0 && errno == EINTR) {
    }
}
#endif

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef QUORTERM_TEST_OFFSCREEN
    if (!std::getenv("QUORTERM_OWN_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
#ifdef QUORTERM_TEST_OWN_DISPLAY
    pid_t server = -1;
    // Listing the cases (as the build does) needs no display.
    if (!GTEST_FLAG_GET(list_tests) && !std::getenv("QUORTERM_OWN_DISPLAY")) {
        ::unsetenv("QT_QPA_PLATFORM");
        server = startDisplay();
        if (server < 0)
            return 1;
    }
    const int result = RUN_ALL_TESTS();
    stopDisplay(server);
    return result;
#else
    return RUN_ALL_TESTS();
#endif
}
