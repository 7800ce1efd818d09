// The limit of the path from a child to a terminal: the command given after "--" runs on a pty of 120x40
// cells whose reader (the terminal's own, vt::PtyChild) throws every byte away. Ends when the child has
// exited and its output is read, with the child's exit status; the byte count goes to stderr.
//   pty_sink -- sh -c 'cat FILE'
#include "vt/pty/PtyChild.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// `name` as the shell finds it: itself when it holds a "/", else the first executable in PATH.
std::string executable(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
        std::fprintf(stderr, "usage: pty_sink -- COMMAND [ARGS...]\n");
        return 2;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    const std::vector<std::string> args(argv + 3, argv + argc);

    std::atomic<unsigned long long> bytes{0};
    std::mutex mutex;
    std::condition_variable ended;
    bool exited = false;
    int status = 1;
    vt::PtyChild child;
    child.onOutput = [&](const char*, size_t size, pid_t) { bytes += size; };
    child.onExit = [&](std::optional<int> code) {
        const std::lock_guard lock(mutex);
        exited = true;
        status = code.value_or(1);
        ended.notify_all();
    };
    char* here = getcwd(nullptr, 0);
    const std::string cwd = here ? here : "/";
    std::free(here);
    if (!child.start(executable(argv[2]), args, env, argv[2], cwd, 120, 40)) {
        std::fprintf(stderr, "pty_sink: %s\n", child.lastError().c_str());
        return 1;
    }
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return exited; });
    lock.unlock();
    child.close();
    std::fprintf(stderr, "pty_sink: %llu bytes\n", bytes.load());
    return status;
}
