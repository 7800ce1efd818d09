// The one-shot ssh runner, against a private sshd on 127.0.0.1.
#include "core/network/SSH.h"

#include "support/SshPeer.h"
#include "support/TestLoop.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Each test gets its own sshd and its own home, so control sockets and recorded arguments do not
// carry over from one test to the next.
struct SSHRun : ::testing::Test {
    SshPeer peer;
    SSH::Client client;

    void SetUp() override
    {
        const QString error = peer.start();
        ASSERT_TRUE(error.isEmpty()) << "the test's sshd could not start: " << error.toStdString();
        client = {peer.ssh(), peer.home()};
    }

    // Waits for the callback and hands its result back as a return value.
    Run::Result run(const QString& host, const QString& command, double timeout = 30)
    {
        std::optional<Run::Result> result;
        QObject context;
        SSH::run(client, host, command, timeout, &context, [&](const Run::Result& r) { result = r; });
        // The answer has to come through the event loop, even for a host that is refused at once,
        // so callers can rely on their own code after the call running first.
        EXPECT_FALSE(result) << "answered from inside the call";
        // The wait is the run's own limit plus 60 s, so 30 s become 90000 ms and a run that is
        // stopped at its limit still has time to report.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return result.has_value(); }, int(timeout * 1000) + 60000));
        return result.value_or(Run::Result{});
    }
};

} // namespace

TEST(SSHArgs, AreTheFixedOptionsThenTheHost)
{
    // The host follows "--", so ssh takes even a name with a leading dash as a host and not as an
    // option. args() does not judge the name; run() is what refuses it.
    const QStringList expected{"-o", "BatchMode=yes",      "-o", "ConnectTimeout=6",
                               "-o", "ControlMaster=auto", "-o", "ControlPath=/home/ann/.ssh/cm-quorterm-%C",
                               "-o", "ControlPersist=600", "-o", "ServerAliveInterval=15",
                               "--", "-oProxyCommand=x"};
    // A home with or without a trailing slash must give the same socket path, or two callers would
    // not share a connection.
    EXPECT_EQ(SSH::args(QStringLiteral("-oProxyCommand=x"), QStringLiteral("/home/ann/")), expected);
    EXPECT_EQ(SSH::args(QStringLiteral("-oProxyCommand=x"), QStringLiteral("/home/ann")), expected);
    // Index 7 is the value of the fourth "-o" pair, the control path. Without a home argument it
    // lies under the user's own.
    EXPECT_EQ(SSH::args(QStringLiteral("db1")).at(7),
              QStringLiteral("ControlPath=") + QDir::homePath() + QStringLiteral("/.ssh/cm-quorterm-%C"));
}

TEST(SSHArgs, OptionsOfTheUsersSshComeBeforeTheHost)
{
    const QStringList args = SSH::args(QStringLiteral("db1"), QStringLiteral("/home/ann"),
                                       SSH::Options{"2222", "/home/ann/.ssh/id_x", "ops@gw:2200"});
    // The six fixed "-o" pairs fill the first 12 entries, so whatever the options add starts at
    // index 12, still ahead of "--".
    EXPECT_EQ(args.mid(12), (QStringList{"-p", "2222", "-i", "/home/ann/.ssh/id_x", "-J", "ops@gw:2200", "--", "db1"}));
    EXPECT_EQ(args.mid(0, 12), SSH::args(QStringLiteral("db1"), QStringLiteral("/home/ann")).mid(0, 12));
    EXPECT_EQ(SSH::args(QStringLiteral("db1"), QStringLiteral("/home/ann"), SSH::Options{}),
              SSH::args(QStringLiteral("db1"), QStringLiteral("/home/ann")));
    // Each empty field is left out together with its flag; a bare "-i" would swallow the next
    // argument.
    EXPECT_EQ(SSH::args(QStringLiteral("db1"), QStringLiteral("/home/ann"), SSH::Options{"22", "", ""}).mid(12),
              (QStringList{"-p", "22", "--", "db1"}));
}

TEST(SSHOptions, EachFieldHasItsCheck)
{
    struct Case {
        SSH::Options options;
        bool safe;
    };
    // A port is 1 to 65535 in ASCII digits, so 22 in Arabic-Indic digits is refused. An identity
    // must be an absolute path; spaces are fine, control characters are not. A jump list is split
    // at commas and every hop has to pass, so the empty one after "gw," fails the whole list.
    // Empty fields pass, as they add no argument.
    const Case cases[] = {
        {{}, true},
        {{"1", "", ""}, true},
        {{"65535", "", ""}, true},
        {{"0", "", ""}, false},
        {{"65536", "", ""}, false},
        {{"-1", "", ""}, false},
        {{"٢٢", "", ""}, false},
        {{"", "/home/ann/.ssh/id x", ""}, true},
        {{"", "id_x", ""}, false},
        {{"", "/a\u0007b", ""}, false},
        {{"", "", "gw,ops@jump:2200"}, true},
        {{"", "", "-oProxyCommand=x"}, false},
        {{"", "", "gw,"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SSH::isSafe(c.options), c.safe)
            << c.options.port.toStdString() << c.options.identity.toStdString() << c.options.jump.toStdString();
}

TEST_F(SSHRun, OptionsReachTheHostAndUnsafeOnesStartNothing)
{
    // The same waiting as run() in the fixture, for the overload that takes options.
    const auto runWith = [&](const SSH::Options& options) {
        std::optional<Run::Result> result;
        QObject context;
        SSH::run(client, QStringLiteral("peer"), options, QStringLiteral("echo hi"), 30, &context,
                 [&](const Run::Result& r) { result = r; });
        EXPECT_TRUE(TestLoop::waitUntil([&] { return result.has_value(); }, 60000));
        return result.value_or(Run::Result{});
    };
    EXPECT_EQ(runWith(SSH::Options{"22;x", "", ""}), (Run::Result{QStringLiteral("invalid host"), false}));
    // The peer's ssh leaves its arguments in this file, so its absence shows that nothing was
    // started. The check must come before the good run below, which creates it.
    EXPECT_FALSE(QFileInfo::exists(peer.path(QStringLiteral("argv"))));

    const SSH::Options options{QString::number(peer.port()), peer.path(QStringLiteral("user_key")), QString()};
    EXPECT_EQ(runWith(options), (Run::Result{QStringLiteral("hi\n"), true}));
    EXPECT_EQ(peer.lastArgs(), SSH::args(QStringLiteral("peer"), peer.home(), options) << QStringLiteral("echo hi"));
}

TEST_F(SSHRun, AnUnsafeHostStartsNothing)
{
    // A leading dash, a space and an empty name are each refused before a process starts.
    for (const QString& host : {QStringLiteral("-oProxyCommand=touch x"), QStringLiteral("web 1"), QString()}) {
        EXPECT_EQ(run(host, QStringLiteral("true")), (Run::Result{QStringLiteral("invalid host"), false}));
        EXPECT_FALSE(QFileInfo::exists(peer.path(QStringLiteral("argv"))));
    }
}

TEST_F(SSHRun, RunsTheCommandOverASharedConnection)
{
    // The quotes, the pipe sign and the arithmetic must reach the remote shell untouched: it works
    // out 6*7 and prints "one|42". The line sent to stderr ends up in the same output.
    const QString command = QStringLiteral("printf 'one|%s\\n' \"$((6*7))\"; echo err >&2");
    const Run::Result first = run(QStringLiteral("peer"), command);
    EXPECT_EQ(peer.lastArgs(), SSH::args(QStringLiteral("peer"), peer.home()) << command);
    // The first run leaves a connection master behind, which must not hold the answer up.
    EXPECT_TRUE(first.ok) << first.out.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("one|42\nerr\n"));
    // Sockets are listed only with QDir::System; QDir::Files alone would find none.
    const QStringList sockets = QDir(peer.home() + QStringLiteral("/.ssh"))
                                    .entryList({QStringLiteral("cm-quorterm-*")}, QDir::System | QDir::Files);
    EXPECT_EQ(sockets.size(), 1);
    // The next one rides on that master.
    EXPECT_EQ(run(QStringLiteral("peer"), QStringLiteral("echo again")),
              (Run::Result{QStringLiteral("again\n"), true}));
}

TEST_F(SSHRun, FailuresComeBackAsTextAndFalse)
{
    // These first: every alias of the peer shares one control socket (same address, port and user), so
    // after a good login they would ride on its master.
    const Run::Result wrongKey = run(QStringLiteral("wrongkey"), QStringLiteral("true"));
    EXPECT_FALSE(wrongKey.ok);
    EXPECT_TRUE(wrongKey.out.contains(QStringLiteral("Permission denied"))) << wrongKey.out.toStdString();

    const Run::Result stranger = run(QStringLiteral("stranger"), QStringLiteral("true"));
    EXPECT_FALSE(stranger.ok);
    EXPECT_TRUE(stranger.out.contains(QStringLiteral("Host key verification failed"))) << stranger.out.toStdString();

    // A command that fails still hands over what it printed; only the flag turns false.
    const Run::Result exit3 = run(QStringLiteral("peer"), QStringLiteral("echo partial; exit 3"));
    EXPECT_EQ(exit3, (Run::Result{QStringLiteral("partial\n"), false}));

    // This comes last because it replaces the client's ssh for the rest of the test. A program
    // that cannot be started must still answer through the callback, with some text to show.
    client.ssh = peer.path(QStringLiteral("no-such-ssh"));
    const Run::Result missing = run(QStringLiteral("peer"), QStringLiteral("true"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.out.isEmpty());
}

TEST_F(SSHRun, ARunPastItsTimeOutIsStoppedWithWhatItWrote)
{
    // The limit covers the login as well, which takes seconds on a busy machine; it is scaled from a
    // login measured here, so the command has surely started when it strikes, long before the sleep ends.
    QElapsedTimer login;
    login.start();
    ASSERT_EQ(run(QStringLiteral("peer"), QStringLiteral("echo started")),
              (Run::Result{QStringLiteral("started\n"), true}));
    // Four times the measured login, held between 3 and 120 s: a login of 0.5 s gives 2 and is
    // raised to 3, one of 5 s gives 20. Even the upper bound is far below the 600 s sleep.
    const double limit = std::clamp(4.0 * double(login.elapsed()) / 1000.0, 3.0, 120.0);
    const Run::Result slow = run(QStringLiteral("peer"), QStringLiteral("echo started; sleep 600"), limit);
    EXPECT_FALSE(slow.ok);
    // Output written before the stop is kept, so the caller can still show it.
    EXPECT_EQ(slow.out, QStringLiteral("started\n"));
}
