// The pty child against real ptys and real /bin/sh children.
#include "vt/pty/PtyChild.h"

#include "vt/screen/Terminal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using vt::PtyChild;

namespace {

constexpr auto kWait = std::chrono::seconds(60); // generous: only a broken child takes this long

// Collects what a PtyChild reports, for waiting on from the test thread.
class Recorder {
public:
    void attach(PtyChild& child)
    {
        child.onOutput = [this](const char* data, size_t size, pid_t) {
            std::lock_guard lock(m_mutex);
            m_out.append(data, size);
            if (m_keepTail > 0 && m_out.size() > 2 * m_keepTail)
                m_out.erase(0, m_out.size() - m_keepTail);
            m_maxChunk = std::max(m_maxChunk, size);
            m_cv.notify_all();
        };
        child.onExit = [this](std::optional<int> code) {
            std::lock_guard lock(m_mutex);
            m_exitCalls++;
            m_exitCode = code;
            m_outAtExit = m_out;
            m_cv.notify_all();
        };
    }

    // Keeps only about the last `bytes` of the output, for floods too big to keep and search whole.
    void keepTail(size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        m_keepTail = bytes;
    }

    bool waitFor(const std::function<bool(const std::string&)>& ready)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, kWait, [&] { return ready(m_out); });
    }
    bool waitForText(const std::string& needle)
    {
        return waitFor([&](const std::string& out) { return out.find(needle) != std::string::npos; });
    }
    bool waitForExit()
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, kWait, [&] { return m_exitCalls > 0; });
    }

    std::string output()
    {
        std::lock_guard lock(m_mutex);
        return m_out;
    }
    std::string outputAtExit()
    {
        std::lock_guard lock(m_mutex);
        return m_outAtExit;
    }
    int exitCalls()
    {
        std::lock_guard lock(m_mutex);
        return m_exitCalls;
    }
    std::optional<int> exitCode()
    {
        std::lock_guard lock(m_mutex);
        return m_exitCode;
    }
    size_t maxChunk()
    {
        std::lock_guard lock(m_mutex);
        return m_maxChunk;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_out;
    std::string m_outAtExit;
    size_t m_maxChunk = 0;
    size_t m_keepTail = 0;
    int m_exitCalls = 0;
    std::optional<int> m_exitCode;
};

std::vector<std::string> baseEnv()
{
    return {"PATH=/usr/bin:/bin", "HOME=/", "LANG=C"};
}

bool startSh(PtyChild& child, const std::string& script, std::vector<std::string> env = baseEnv(),
             const std::string& cwd = "/", std::vector<std::string> extraArgs = {})
{
    std::vector<std::string> args{"-c", script};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return child.start("/bin/sh", args, env, "sh", cwd, 80, 24);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> splitNul(const std::string& s)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\0') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < s.size())
        parts.push_back(s.substr(start));
    return parts;
}

// A fresh directory, removed at the end of the test.
class TempDir {
public:
    TempDir()
    {
        std::string templ = (fs::temp_directory_path() / "ptychild-XXXXXX").string();
        m_path = ::mkdtemp(templ.data()) ? fs::canonical(templ) : fs::path();
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The state letter of /proc/PID/stat, or 0 when the process is gone.
char processState(pid_t pid)
{
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size())
        return 0;
    return stat[paren + 2];
}

bool waitUntil(const std::function<bool()>& ready)
{
    auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

TEST(PtyChild, ChildGetsExactlyTheGivenEnvironment)
{
    // Things the test process has must not leak through.
    ::setenv("QUORTERM_TEST_LEAK", "leaked", 1);
    const std::vector<std::string> env{
        "FOO=bar", "SPACES=a b  c", "EMPTY=", "PATH=/usr/bin:/bin", "HOME=/", "UNICODE=\xc3\xa9t\xc3\xa9"};
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    // The trailing ':' keeps sh from replacing itself with sleep, so sh's own environment is read.
    ASSERT_TRUE(startSh(child, "echo READY; sleep 100; :", env)) << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));
    EXPECT_EQ(splitNul(readFile("/proc/" + std::to_string(child.pid()) + "/environ")), env);
    ::unsetenv("QUORTERM_TEST_LEAK");
}

TEST(PtyChild, ChildGetsArgvZeroAndArguments)
{
    TempDir home;
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    const std::vector<std::string> args{"-c", "echo READY; sleep 100; :", "first", "second arg", ""};
    ASSERT_TRUE(
        child.start("/bin/sh", args, {"PATH=/usr/bin:/bin", "HOME=" + home.path().string()}, "-sh", "/", 80, 24))
        << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));
    std::vector<std::string> expected{"-sh"};
    expected.insert(expected.end(), args.begin(), args.end());
    std::string cmdline = readFile("/proc/" + std::to_string(child.pid()) + "/cmdline");
    // cmdline ends in NUL after every argument, so the empty last argument shows as a final NUL.
    EXPECT_EQ(cmdline, [&] {
        std::string s;
        for (const auto& a : expected)
            s += a + '\0';
        return s;
    }());
}

TEST(PtyChild, WorkingDirectoryIsSetInTheChildOnly)
{
    TempDir dir, home;
    struct Case {
        std::string cwd;
        std::optional<std::string> home; // HOME in the child's environment
        std::string expected;
    };
    const std::vector<Case> cases{
        {dir.path().string(), "/", dir.path().string()},
        {"/nonexistent/dir", home.path().string(), home.path().string()},
        {"/nonexistent/dir", "/also/missing", "/"},
        {"/nonexistent/dir", std::nullopt, "/"},
    };
    const fs::path ownCwd = fs::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd + " home=" + c.home.value_or("(none)"));
        std::vector<std::string> env{"PATH=/usr/bin:/bin"};
        if (c.home)
            env.push_back("HOME=" + *c.home);
        PtyChild child;
        Recorder rec;
        rec.attach(child);
        ASSERT_TRUE(startSh(child, "echo READY; sleep 100; :", env, c.cwd)) << child.lastError();
        ASSERT_TRUE(rec.waitForText("READY"));
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(child.pid()) + "/cwd").string(), c.expected);
        EXPECT_EQ(fs::current_path(), ownCwd);
    }
}

TEST(PtyChild, ReportsExitCodeOnceAndPidBecomesZero)
{
    struct Case {
        std::string script;
        int code;
    };
    const std::vector<Case> cases{
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -KILL $$", 128 + SIGKILL},
        {"kill -TERM $$", 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PtyChild child;
        Recorder rec;
        rec.attach(child);
        ASSERT_TRUE(startSh(child, c.script)) << child.lastError();
        ASSERT_TRUE(rec.waitForExit());
        EXPECT_EQ(rec.exitCode(), std::optional<int>(c.code));
        EXPECT_EQ(child.pid(), 0);
        EXPECT_FALSE(child.write("late input\n"));
        child.close();
        EXPECT_EQ(rec.exitCalls(), 1);
    }
}

TEST(PtyChild, FailedExecIsShownOnTheTerminalAndExitsWith127)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    ASSERT_TRUE(child.start("/nonexistent/program", {}, baseEnv(), "program", "/", 80, 24)) << child.lastError();
    ASSERT_TRUE(rec.waitForExit());
    EXPECT_EQ(rec.exitCode(), std::optional<int>(127));
    EXPECT_NE(rec.outputAtExit().find("cannot run /nonexistent/program"), std::string::npos) << rec.outputAtExit();
}

TEST(PtyChild, StartFailsWithoutAnExecutable)
{
    PtyChild child;
    EXPECT_FALSE(child.start("", {}, baseEnv(), "", "/", 80, 24));
    EXPECT_FALSE(child.lastError().empty());
    EXPECT_EQ(child.pid(), 0);
}

TEST(PtyChild, OutputArrivesCompleteAndInOrderBeforeTheExit)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    ASSERT_TRUE(startSh(child, "seq 1 100000")) << child.lastError();
    ASSERT_TRUE(rec.waitForExit());
    std::string expected;
    for (int i = 1; i <= 100000; ++i)
        expected += std::to_string(i) + "\r\n"; // the pty turns LF into CR LF
    EXPECT_EQ(rec.outputAtExit().size(), expected.size());
    EXPECT_TRUE(rec.outputAtExit() == expected);
    EXPECT_EQ(rec.exitCode(), std::optional<int>(0));
    EXPECT_LE(rec.maxChunk(), PtyChild::kChunk);
}

TEST(PtyChild, LargeInputIsDeliveredInOrder)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    // Raw mode without echo: cat's output is exactly its input.
    ASSERT_TRUE(startSh(child, "stty raw -echo; printf READY; exec cat")) << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));

    std::string input;
    for (int i = 0; input.size() < (1u << 20); ++i)
        input += "line " + std::to_string(i) + " " + std::string(size_t(i % 97), char('a' + i % 26)) + "\n";
    // Writes of odd sizes, so the queue is appended to while it is still draining.
    size_t pos = 0;
    for (size_t size : {size_t(1), size_t(7), size_t(4096), size_t(65536), size_t(3), input.size()}) {
        size_t n = std::min(size, input.size() - pos);
        ASSERT_TRUE(child.write(std::string_view(input).substr(pos, n)));
        pos += n;
    }
    const std::string expected = "READY" + input;
    ASSERT_TRUE(rec.waitFor([&](const std::string& out) { return out.size() >= expected.size(); }));
    std::string out = rec.output();
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected);
    EXPECT_EQ(child.pendingInput(), 0u);
}

// The tty drops the echo that finds the terminal's side of the pty full. A large write into a program that
// reads it while the tty echoes (cat) comes back whole, even to a reader that takes its time over each read
// as a terminal parsing what it shows does, and the program gets every byte.
TEST(PtyChild, ALargeWriteIsEchoedWholeToASlowReader)
{
    TempDir dir;
    const std::string file = (dir.path() / "got").string();
    std::mutex mutex;
    std::condition_variable heard;
    std::string out;
    PtyChild child; // goes before what its reader thread calls into
    child.onOutput = [&](const char* data, size_t size, pid_t) {
        {
            std::lock_guard lock(mutex);
            out.append(data, size);
        }
        heard.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto waitFor = [&](const std::string& text) {
        std::unique_lock lock(mutex);
        return heard.wait_for(lock, kWait, [&] { return out.find(text) != std::string::npos; });
    };
    ASSERT_TRUE(startSh(child, "printf READY; cat > '" + file + "'; printf DONE")) << child.lastError();
    ASSERT_TRUE(waitFor("READY"));

    std::string input, echo;
    for (int i = 0; i < 8800; ++i) {
        const std::string line = "line " + std::to_string(100000 + i) + " of the numbered paste, as a user has it";
        input += line + "\n";
        echo += line + "\r\n";
    }
    ASSERT_TRUE(child.write(input));
    ASSERT_TRUE(child.write("\x04")); // end of file for cat
    ASSERT_TRUE(waitFor("DONE"));

    std::lock_guard lock(mutex);
    EXPECT_EQ(out.size(), 5 + echo.size() + 4);
    EXPECT_TRUE(out == "READY" + echo + "DONE");
    EXPECT_TRUE(readFile(file) == input);
}

// Echo that falls short of what input is expected to bring back (control characters echoed as they are,
// not as "^A") holds the rest of the input back for a moment, not for good.
TEST(PtyChild, InputGoesOnWhenLessEchoComesThanExpected)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    const size_t size = 16 * PtyChild::kEchoWindow;
    ASSERT_TRUE(startSh(child, "stty -icanon -echoctl; printf READY; head -c " + std::to_string(size) +
                                   " > /dev/null; printf DONE"))
        << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));
    ASSERT_TRUE(child.write(std::string(size, '\x01')));
    EXPECT_TRUE(rec.waitForText("DONE"));
    EXPECT_EQ(child.pendingInput(), 0u);
}

TEST(PtyChild, WriteNeverBlocksWhenTheChildDoesNotRead)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    ASSERT_TRUE(startSh(child, "stty raw -echo; printf READY; sleep 100; :")) << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));
    // Far more than a pty holds: a blocking write would hang here.
    const std::string input(4u << 20, 'x');
    ASSERT_TRUE(child.write(input));
    ASSERT_TRUE(child.write("tail"));
    EXPECT_GT(child.pendingInput(), 0u);
    EXPECT_LE(child.pendingInput(), input.size() + 4);
}

// A program that asks for reports (DA, DSR) in a loop and never reads the answers: the replies stop
// queueing at the cap, and what the user types is kept, in a queue that goes before them.
TEST(PtyChild, RepliesToAChildThatNeverReadsAreCappedButTypingIsKept)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    ASSERT_TRUE(startSh(child, "stty raw -echo; printf READY; sleep 100; :")) << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));
    const std::string reply(1024, 'r');
    size_t dropped = 0;
    // More than the pty itself takes in, and then the cap.
    for (size_t sent = 0; sent < (1u << 20) + 3 * PtyChild::kMaxPendingReplies; sent += reply.size())
        dropped += child.writeReply(reply) ? 0 : 1;
    EXPECT_GT(dropped, 0u);
    EXPECT_LE(child.pendingInput(), PtyChild::kMaxPendingReplies + reply.size());
    const size_t replies = child.pendingReplies();
    const std::string typed(64u << 10, 't');
    ASSERT_TRUE(child.write(typed));
    // The pty may take a little of it at once (room it frees on its own); the rest waits, none dropped.
    const size_t typedWaiting = child.pendingInput() - child.pendingReplies();
    EXPECT_LE(typedWaiting, typed.size());
    EXPECT_GT(typedWaiting, typed.size() - 16384);
    EXPECT_LE(child.pendingReplies(), replies);
    EXPECT_FALSE(child.writeReply(std::string(PtyChild::kMaxPendingReplies, 'r')));
}

// The replies wait behind what the pty already holds, but a key typed while they wait goes in before
// them: the child reads exactly the replies the pty took (the last one whole), then the key.
TEST(PtyChild, TypedInputGoesAheadOfWaitingReplies)
{
    const std::string flag = "/tmp/quorterm-pty-go-" + std::to_string(::getpid());
    std::remove(flag.c_str());
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    ASSERT_TRUE(startSh(child, "stty raw -echo; printf READY; while [ ! -e " + flag +
                                   " ]; do sleep 0.05; done; exec perl -e '$n=0; while (sysread(STDIN, $b, 65536)) "
                                   "{ if (($i = index($b, \"Z\")) >= 0) { $n += $i; print \"BEFORE=$n.\"; exit } "
                                   "$n += length $b }'"))
        << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));
    const std::string reply = "\x1b[?62;22c";
    size_t accepted = 0;
    while (child.writeReply(reply))
        accepted += reply.size();
    EXPECT_GT(child.pendingReplies(), PtyChild::kMaxPendingReplies - reply.size());
    ASSERT_TRUE(child.write("Z"));
    // Counted once the key waits: no reply goes out after that before it, but for the rest of one the
    // pty took part of, finished first so that no sequence is split.
    const size_t taken = accepted - child.pendingReplies();
    const size_t inPty = (taken + reply.size() - 1) / reply.size() * reply.size();
    std::ofstream(flag).put('\n');
    ASSERT_TRUE(rec.waitForText("."));
    std::remove(flag.c_str());
    EXPECT_NE(rec.output().find("BEFORE=" + std::to_string(inPty) + "."), std::string::npos)
        << rec.output() << " with " << inPty << " in the pty";
}

// The terminal engine over a pty, answering the child's queries as the view does.
class AnsweringTerminal : public vt::TerminalEvents {
public:
    explicit AnsweringTerminal(PtyChild& child) : m_child(child)
    {
        m_terminal.setEvents(this);
        m_recorder.attach(child);
        auto record = child.onOutput;
        child.onOutput = [this, record](const char* data, size_t size, pid_t group) {
            {
                std::lock_guard lock(m_mutex);
                m_terminal.write(std::string_view(data, size));
            }
            if (!m_replies.empty())
                m_child.writeReply(m_replies, group);
            m_replies.clear();
            record(data, size, group);
        };
    }
    // The reader thread calls into this object: it ends first, also when a test stops early.
    ~AnsweringTerminal() override { m_child.close(); }
    void replyToChild(std::string_view bytes) override { m_replies.append(bytes); }
    Recorder& recorder() { return m_recorder; }

private:
    PtyChild& m_child;
    Recorder m_recorder;
    std::mutex m_mutex;
    vt::Terminal m_terminal{80, 24};
    std::string m_replies; // filled and sent on the reader thread
};

// zsh as the program starts it, with its integration (the build's copy of resources/zsh), and a user
// .zshrc in `home` that sets a plain prompt, "quor$ ". Answers that a program leaves unread in the pty
// reach the shell's line editor whatever the terminal does; the integration drops them there.
// The integration's reports (OSC strings) left out of a shell's output.
std::string withoutOsc(const std::string& out)
{
    std::string text;
    for (size_t i = 0; i < out.size();) {
        if (out.compare(i, 2, "\x1b]") != 0) {
            text += out[i++];
            continue;
        }
        const size_t bel = out.find('\a', i), st = out.find("\x1b\\", i);
        const size_t end =
            std::min(bel == std::string::npos ? out.size() : bel + 1, st == std::string::npos ? out.size() : st + 2);
        i = end;
    }
    return text;
}

bool startIntegratedZsh(PtyChild& child, const fs::path& home)
{
    std::ofstream(home / ".zshrc") << "PS1='quor$ '\n";
    std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                    "LANG=C",
                                    "TERM=xterm-256color",
                                    "HOME=" + home.string(),
                                    "ZDOTDIR=" QUORTERM_BINARY_DIR "/zsh",
                                    "QUORTERM_ORIG_ZDOTDIR=" + home.string(),
                                    "QUORTERM_PROMPT=keep"};
    return child.start("/usr/bin/zsh", {"-i"}, env, "zsh", home.string(), 80, 24);
}

// A program that asks for the terminal's attributes over and over without reading the answers, then
// ends: what was still on its way is dropped, and the next command reaches the shell as typed.
TEST(PtyChild, LeftOverRepliesNeverReachTheShell)
{
    struct Case {
        const char* name;
        std::string mode; // stty before the queries
    };
    const Case cases[] = {
        {"raw mode", "stty raw -echo; "},
        {"line mode, as cat of a binary file", ""},
    };
    for (const Case& c : cases) {
        TempDir home;
        PtyChild child;
        AnsweringTerminal terminal(child);
        Recorder& rec = terminal.recorder();
        ASSERT_TRUE(startIntegratedZsh(child, home.path())) << child.lastError();
        ASSERT_TRUE(rec.waitForText("quor$ ")) << c.name;
        ASSERT_TRUE(child.write("sh -c '" + c.mode + "perl -e \"print qq(\\033[c) x 300000\"'; echo flood-$((1+1))\r"));
        // Raw mode, which the shell may keep, writes a bare line feed.
        ASSERT_TRUE(rec.waitFor([](const std::string& out) {
            const size_t done =
                out.find("flood-2\n") != std::string::npos ? out.find("flood-2\n") : out.find("flood-2\r\n");
            return done != std::string::npos && out.find("quor$ ", done) != std::string::npos;
        })) << c.name;
        const size_t promptAt = rec.output().size();
        ASSERT_TRUE(child.write("echo $((6*7))-typed\r"));
        EXPECT_TRUE(rec.waitFor([promptAt](const std::string& out) {
            return out.find("42-typed", promptAt) != std::string::npos;
        })) << c.name
            << ": " << rec.output().substr(promptAt, 2000);
        EXPECT_EQ(child.pendingReplies(), 0u) << c.name;
        const std::string after = rec.output().substr(promptAt);
        EXPECT_EQ(after.find("not found"), std::string::npos) << c.name << ": " << after.substr(0, 2000);
        EXPECT_EQ(after.find("error"), std::string::npos) << c.name << ": " << after.substr(0, 2000);
        child.close();
    }
}

// Floods a user may cause by mistake, then a command: a program that asks for the terminal's attributes
// a million times and never reads the answers, or a binary file shown raw, full of queries. The
// command runs exactly as typed, whatever the flood's replies were.
TEST(PtyChild, AfterAFloodOfQueriesOrNoiseTheNextCommandRunsExactly)
{
    struct Case {
        const char* name;
        std::string command;
    };
    // A sanitizer's build parses far more slowly: a tenth of the noise still crosses every path.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string noise = "head -c 10000000 /dev/urandom";
#else
    const std::string noise = "head -c 100000000 /dev/urandom";
#endif
    const Case cases[] = {
        {"1 M unread DA requests", "perl -e 'print qq(\\033[c) x 1000000'"},
        {"2 M unread DA requests in raw mode", "sh -c 'stty raw -echo; perl -e \"print qq(\\033[c) x 2000000\"'"},
        {"100 MB of /dev/urandom", noise},
    };
    for (const Case& c : cases) {
        TempDir home;
        PtyChild child;
        AnsweringTerminal terminal(child);
        Recorder& rec = terminal.recorder();
        rec.keepTail(64u << 10);
        ASSERT_TRUE(startIntegratedZsh(child, home.path())) << child.lastError();
        ASSERT_TRUE(rec.waitForText("quor$ ")) << c.name;
        // Another program follows in front before the prompt, as `touch` did when a user saw it.
        ASSERT_TRUE(child.write(c.command + "; touch ran; echo; echo flood-$((1+1))\r"));
        ASSERT_TRUE(rec.waitFor([](const std::string& out) {
            const size_t done = out.rfind("flood-2");
            return done != std::string::npos && out.find("quor$ ", done) != std::string::npos;
        })) << c.name;
        rec.keepTail(0); // from here on every byte is kept, so that positions stay put
        const size_t promptAt = rec.output().size();
        ASSERT_TRUE(child.write("echo typed-$((6*7))-end\r"));
        EXPECT_TRUE(rec.waitFor([promptAt](const std::string& out) {
            const size_t ran = out.find("typed-42-end", promptAt);
            return ran != std::string::npos && out.find("quor$ ", ran) != std::string::npos;
        })) << c.name
            << ": " << rec.output().substr(promptAt, 2000);
        const std::string after = withoutOsc(rec.output().substr(promptAt));
        // The shell ran the line as typed ("echo typed-$((6*7))-end", as its integration reports it), and
        // its output stands on its own line: nothing of a reply before or after the command's words.
        EXPECT_NE(rec.output().find("CurrentCommand=ZWNobyB0eXBlZC0kKCg2KjcpKS1lbmQ=\a", promptAt), std::string::npos)
            << c.name;
        const size_t ran = after.find("typed-42-end");
        ASSERT_NE(ran, std::string::npos) << c.name;
        EXPECT_TRUE(ran > 0 && after[ran - 1] == '\n') << c.name << ": " << after.substr(0, 2000);
        EXPECT_TRUE(after.compare(ran, 14, "typed-42-end\r\n") == 0 || after.compare(ran, 13, "typed-42-end\n") == 0)
            << c.name << ": " << after.substr(0, 2000);
        EXPECT_EQ(after.find("not found"), std::string::npos) << c.name << ": " << after.substr(0, 2000);
        EXPECT_EQ(after.find("error"), std::string::npos) << c.name << ": " << after.substr(0, 2000);
        EXPECT_EQ(child.pendingReplies(), 0u) << c.name;
        EXPECT_TRUE(fs::exists(home.path() / "ran")) << c.name;
        child.close();
    }
}

// A program that asks between long runs of its own output and reads every answer (a progress line that
// asks where the cursor is) is not taken for one that never reads: every answer reaches it.
TEST(PtyChild, AProgramThatReadsItsAnswersGetsEveryOne)
{
    PtyChild child;
    AnsweringTerminal terminal(child);
    Recorder& rec = terminal.recorder();
    rec.keepTail(64u << 10);
    const std::string script =
        "$|=1; system('stty raw -echo'); $n=0; for (1..4000) { print 'x' x 300, qq(\r\n\033[6n); "
        "$r=''; while ($r !~ /R/) { sysread(STDIN, $c, 1) or die; $r .= $c } $n++ } "
        "system('stty sane'); print qq(answers=$n.\n)";
    ASSERT_TRUE(child.start("/usr/bin/perl", {"-e", script}, baseEnv(), "perl", "/", 80, 24)) << child.lastError();
    EXPECT_TRUE(rec.waitForText("answers=4000."))
        << rec.output().substr(rec.output().size() - std::min<size_t>(rec.output().size(), 500));
    child.close();
}

TEST(PtyChild, ResizeIsSeenByTheChild)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    ASSERT_TRUE(startSh(child, "stty size; read x; stty size; read y; stty size; sleep 100; :")) << child.lastError();
    ASSERT_TRUE(rec.waitForText("24 80\r\n"));
    struct Case {
        int columns, rows;
        std::string expected;
    };
    for (const Case& c : {Case{132, 43, "43 132\r\n"}, Case{0, -5, "1 1\r\n"}}) {
        ASSERT_TRUE(child.resize(c.columns, c.rows, c.columns * 8, c.rows * 16));
        ASSERT_TRUE(child.write("\n"));
        EXPECT_TRUE(rec.waitForText(c.expected)) << rec.output();
    }
}

TEST(PtyChild, CloseHangsUpAndKillsAChildThatIgnoresHangup)
{
    struct Case {
        std::string script;
        int code;
    };
    const std::vector<Case> cases{
        {"sleep 100 & echo BG $!; wait; :", 128 + SIGHUP},
        {"trap '' HUP; sleep 100 & echo BG $!; wait; :", 128 + SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PtyChild child;
        Recorder rec;
        rec.attach(child);
        ASSERT_TRUE(startSh(child, c.script)) << child.lastError();
        ASSERT_TRUE(
            rec.waitFor([](const std::string& out) { return out.find("\r\n", out.find("BG ")) != std::string::npos; }));
        const std::string out = rec.output();
        const pid_t background = std::stoi(out.substr(out.find("BG ") + 3));
        const pid_t pid = child.pid();
        ASSERT_GT(pid, 0);

        child.close();
        EXPECT_EQ(child.pid(), 0);
        // Reaped: not even a zombie is left.
        errno = 0;
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
        EXPECT_EQ(rec.exitCalls(), 1);
        EXPECT_EQ(rec.exitCode(), std::optional<int>(c.code));
        // The rest of the process group went with it (its reaping belongs to whoever adopted it).
        EXPECT_TRUE(waitUntil([&] {
            char state = processState(background);
            return state == 0 || state == 'Z';
        }));
        child.close(); // twice is harmless
    }
}

TEST(PtyChild, NoDescriptorsLeakIntoTheChild)
{
    // Descriptors without close-on-exec in the program, and another child's pty.
    int stray = ::open("/dev/null", O_RDONLY);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    PtyChild other;
    Recorder otherRec;
    otherRec.attach(other);
    ASSERT_TRUE(startSh(other, "echo READY; sleep 100; :"));
    ASSERT_TRUE(otherRec.waitForText("READY"));

    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    // ls runs as sh's child and lists sh's descriptors.
    ASSERT_TRUE(startSh(child, "ls -1 /proc/$$/fd; echo END")) << child.lastError();
    ASSERT_TRUE(rec.waitForExit());
    EXPECT_EQ(rec.outputAtExit(), "0\r\n1\r\n2\r\nEND\r\n");
    ::close(stray);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(PtyChild, ChildLeadsASessionWithThePtyAsControllingTerminal)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    ASSERT_TRUE(startSh(child, "tty; echo READY; sleep 100; :")) << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));
    const pid_t pid = child.pid();
    EXPECT_EQ(::getsid(pid), pid);
    EXPECT_EQ(::getpgid(pid), pid);
    const std::string out = rec.output();
    const std::string tty = out.substr(0, out.find("\r\n"));
    EXPECT_EQ(tty.rfind("/dev/pts/", 0), 0u) << out;
    for (int fd : {0, 1, 2})
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).string(), tty);
}

TEST(PtyChild, ChildStartsWithDefaultSignalHandling)
{
    // The program ignores and blocks signals; the child must not inherit either.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);
    sigset_t block, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigaddset(&block, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &block, &oldMask);

    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    // Builtins only: sh blocks signals for a moment whenever it forks, so it must not fork here.
    bool started = startSh(child, "printf READY; read x; :");
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ASSERT_TRUE(started) << child.lastError();
    ASSERT_TRUE(rec.waitForText("READY"));
    std::string status = readFile("/proc/" + std::to_string(child.pid()) + "/status");
    // Only the standard signals: the C library keeps two real-time signals (32, 33) for itself and
    // refuses to change them, so whatever an ancestor set there is inherited.
    auto mask = [&](const char* field) {
        const size_t at = status.find(std::string("\n") + field + ":\t");
        return at == std::string::npos ? ~0ull
                                       : std::stoull(status.substr(at + std::strlen(field) + 3, 16), nullptr, 16);
    };
    EXPECT_EQ(mask("SigBlk") & 0x7fffffffull, 0u) << status;
    EXPECT_EQ(mask("SigIgn") & 0x7fffffffull, 0u) << status;
}

TEST(PtyChild, CloseDuringHeavyOutputDoesNotHang)
{
    Recorder rec; // outlives the child, whose reader thread calls into it until the child ends
    PtyChild child;
    rec.attach(child);
    ASSERT_TRUE(startSh(child, "yes 0123456789abcdefghijklmnopqrstuvwxyz")) << child.lastError();
    ASSERT_TRUE(rec.waitFor([](const std::string& out) { return out.size() > (4u << 20); }));
    auto closing = std::async(std::launch::async, [&] { child.close(); });
    ASSERT_EQ(closing.wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(child.pid(), 0);
    EXPECT_EQ(rec.exitCalls(), 1);
}

TEST(PtyChild, CloseFromACallbackEndsTheChild)
{
    PtyChild child;
    std::mutex m;
    std::condition_variable cv;
    std::string out;
    std::optional<std::optional<int>> exit;
    child.onOutput = [&](const char* data, size_t size, pid_t) {
        std::string chunk(data, size);
        std::lock_guard lock(m);
        out += chunk;
        if (out.find("READY") != std::string::npos)
            child.close();
    };
    child.onExit = [&](std::optional<int> code) {
        std::lock_guard lock(m);
        exit = code;
        cv.notify_all();
    };
    ASSERT_TRUE(startSh(child, "trap '' HUP; echo READY; sleep 100; :")) << child.lastError();
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, kWait, [&] { return exit.has_value(); }));
    EXPECT_EQ(*exit, std::optional<int>(128 + SIGKILL));
    EXPECT_EQ(child.pid(), 0);
}

TEST(PtyChild, DestructorEndsARunningChild)
{
    pid_t pid = 0;
    {
        PtyChild child;
        Recorder rec;
        rec.attach(child);
        ASSERT_TRUE(startSh(child, "echo READY; sleep 100; :"));
        ASSERT_TRUE(rec.waitForText("READY"));
        pid = child.pid();
    }
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(PtyChild, StartsAgainAfterExitButNotWhileRunning)
{
    PtyChild child;
    Recorder first;
    first.attach(child);
    ASSERT_TRUE(startSh(child, "echo ONE; read x; exit 4"));
    ASSERT_TRUE(first.waitForText("ONE"));
    EXPECT_FALSE(startSh(child, "echo TWO"));
    EXPECT_FALSE(child.lastError().empty());
    ASSERT_TRUE(child.write("\n"));
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.exitCode(), std::optional<int>(4));

    Recorder second;
    second.attach(child);
    ASSERT_TRUE(startSh(child, "echo TWO; exit 5")) << child.lastError();
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.outputAtExit(), "TWO\r\n");
    EXPECT_EQ(second.exitCode(), std::optional<int>(5));
    EXPECT_EQ(first.exitCalls(), 1);
}

TEST(PtyChild, ReleasesItsDescriptors)
{
    auto openFds = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); };
    const auto before = openFds();
    {
        PtyChild child;
        Recorder rec;
        rec.attach(child);
        ASSERT_TRUE(startSh(child, "exit 0"));
        ASSERT_TRUE(rec.waitForExit());
        ASSERT_TRUE(startSh(child, "echo READY; sleep 100; :")); // a restart replaces the old pty
        ASSERT_TRUE(rec.waitForText("READY"));
        EXPECT_GE(child.masterFd(), 0);
        child.close();
        EXPECT_EQ(child.masterFd(), -1);
        EXPECT_EQ(openFds(), before);
        ASSERT_TRUE(startSh(child, "sleep 100; :")); // left to the destructor
    }
    EXPECT_EQ(openFds(), before);
}

TEST(PtyChild, WriteWithoutAChildIsRefused)
{
    PtyChild child;
    EXPECT_FALSE(child.write("x"));
    EXPECT_FALSE(child.resize(80, 24));
    EXPECT_EQ(child.masterFd(), -1);
    child.close();
    EXPECT_EQ(child.pid(), 0);
}

TEST(PtyChild, DefaultEnvironmentTakesOnlyTheListedVariables)
{
    using Env = std::map<std::string, std::string>;
    struct Case {
        std::string name;
        std::string term;
        bool trueColor;
        Env program;
        std::vector<std::string> expected;
    };
    const Env full{
        {"PATH", "/usr/bin"},
        {"SHELL", "/bin/zsh"},
        {"LANG", "de_DE.UTF-8"},
        {"LC_ALL", "C"},
        {"HOME", "/home/u"},
        {"LC_CTYPE", "x"},
        {"DISPLAY", ":0"},
        {"USER", "u"},
        {"LOGNAME", "ul"},
        {"SSH_AUTH_SOCK", "/run/ssh"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"},
        {"XDG_RUNTIME_DIR", "/run/user/1"},
        {"WAYLAND_DISPLAY", "wayland-0"},
        {"ZDOTDIR", "/z"},
    };
    const std::vector<Case> cases{
        {"everything set",
         "xterm-256color",
         true,
         full,
         {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=en_US.UTF-8", "LOGNAME=ul", "USER=u", "DISPLAY=:0",
          "LC_CTYPE=x", "HOME=/home/u", "WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR=/run/user/1",
          "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus", "SSH_AUTH_SOCK=/run/ssh"}},
        {"nothing set", "xterm-256color", true, {}, {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=en_US.UTF-8"}},
        {"no true colour", "vt100", false, {{"HOME", "/h"}}, {"TERM=vt100", "LANG=en_US.UTF-8", "HOME=/h"}},
        {"empty value counts as set",
         "xterm",
         true,
         {{"DISPLAY", ""}},
         {"TERM=xterm", "COLORTERM=truecolor", "LANG=en_US.UTF-8", "DISPLAY="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lookup = [&](const char* name) -> const char* {
            auto it = c.program.find(name);
            return it == c.program.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(PtyChild::defaultEnvironment(c.term, c.trueColor, lookup, [](const char*) { return true; }),
                  c.expected);
    }
}

TEST(PtyChild, DefaultLocaleFallsBackWhenNotInstalled)
{
    auto none = [](const char*) -> const char* { return nullptr; };
    const auto with = PtyChild::defaultEnvironment("xterm", false, none, [](const char*) { return true; });
    const auto without = PtyChild::defaultEnvironment("xterm", false, none, [](const char*) { return false; });
    EXPECT_EQ(with, (std::vector<std::string>{"TERM=xterm", "LANG=en_US.UTF-8"}));
    EXPECT_EQ(without, (std::vector<std::string>{"TERM=xterm", "LANG=C.UTF-8"}));
    // C.UTF-8 ships with the C library itself, so the fallback always exists.
    EXPECT_TRUE(PtyChild::localeInstalled("C.UTF-8"));
    EXPECT_FALSE(PtyChild::localeInstalled("xx_NOPE.UTF-8"));
}

TEST(PtyChild, DefaultEnvironmentReadsTheProgramEnvironment)
{
    const char* oldUser = std::getenv("USER");
    const std::optional<std::string> savedUser = oldUser ? std::optional<std::string>(oldUser) : std::nullopt;
    ::setenv("USER", "quortest-user", 1);
    auto env = PtyChild::defaultEnvironment("xterm-256color", true);
    if (savedUser)
        ::setenv("USER", savedUser->c_str(), 1);
    else
        ::unsetenv("USER");
    EXPECT_EQ(env.at(0), "TERM=xterm-256color");
    EXPECT_NE(std::find(env.begin(), env.end(), "USER=quortest-user"), env.end());
    for (const auto& e : env)
        EXPECT_NE(e.rfind("PATH=", 0), 0u) << e;
}
