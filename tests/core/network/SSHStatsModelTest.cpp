// The remote statistics rules, and one real poll of each kind against a private sshd.
#include "core/network/SSHStatsModel.h"

#include "core/network/SSH.h"
#include "support/SshPeer.h"
#include "support/TestLoop.h"

#include <gtest/gtest.h>

using namespace SSHStatsModel;

namespace {

Sample sample(Cpu cpu, std::optional<Mem> mem, const QString& load, const QString& disk)
{
    return {cpu, mem, load, disk};
}

// The marker goes on a line of its own ahead of the figures, as the remote command prints it.
// Whatever a test puts before it plays the part of a login banner.
QString statsOutput(const QString& body)
{
    return marker + QStringLiteral("\n") + body;
}

} // namespace

TEST(SSHStatsModel, TheCommandIsOneLineOfFiveStatements)
{
    // The exact length and the five parts pin the command's text, so any edit to it shows up here.
    // The split works because "; " occurs only between statements, not inside the awk programs.
    EXPECT_EQ(command.size(), 214);
    EXPECT_EQ(command.split(QStringLiteral("; ")).size(), 5);
    EXPECT_TRUE(command.startsWith(QStringLiteral("printf '__QUORTERM_STATS__\\n'; head -1 /proc/stat")));
    EXPECT_EQ(
        command.split(QStringLiteral("; ")),
        (QStringList{"printf '__QUORTERM_STATS__\\n'", "head -1 /proc/stat 2>/dev/null || echo nostat",
                     "free -m 2>/dev/null | awk 'NR==2{print $2\" \"$3}'", "cut -d' ' -f1-3 /proc/loadavg 2>/dev/null",
                     "df -P / 2>/dev/null | awk 'NR==2{print $5}'"}));
}

TEST(SSHStatsModel, PicksTheSessionHostThenThePinnedOne)
{
    struct Case {
        const char* name;
        std::optional<QString> session;
        QString pinned;
        Host expected;
    };
    // Both names are trimmed, and a session host that is blank or unsafe counts as no session at
    // all, so the pinned one gets its turn. When neither can be used the name comes back empty
    // with Source::none, never the rejected text.
    const Case cases[] = {
        {"session wins", QStringLiteral("db1"), QStringLiteral("web2"), {QStringLiteral("db1"), Source::session}},
        {"session trimmed", QStringLiteral(" db1\t"), QString(), {QStringLiteral("db1"), Source::session}},
        {"no session", std::nullopt, QStringLiteral(" web2 "), {QStringLiteral("web2"), Source::pinned}},
        {"unsafe session", QStringLiteral("a;b"), QStringLiteral("web2"), {QStringLiteral("web2"), Source::pinned}},
        {"neither", std::nullopt, QStringLiteral("-oProxyCommand=x"), {QString(), Source::none}},
        {"blank", QStringLiteral("  "), QString(), {QString(), Source::none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host(c.session, c.pinned), c.expected);
    }
}

TEST(SSHStatsModel, ParsesTheFiguresAfterTheMarker)
{
    // The total is the sum of the numbers, 10 + 0 + 10 + 70 + 10 = 100. The fourth and fifth, idle
    // and I/O wait, are not busy time, which leaves 20.
    const Cpu cpu{20, 100};
    const QString cpuLine = QStringLiteral("cpu  10 0 10 70 10 0 0 0 0 0");
    struct Case {
        const char* name;
        QString output;
        Result expected;
    };
    // Lines after the marker are told apart by their form, not their position, because a remote
    // tool that is missing prints nothing and the later lines move up. A figure that was not found
    // becomes an empty optional or a dash; only the cpu line is required, with at least five
    // numbers. For "cpux 1 2 3 4 5" the total is 15 and busy is 15 - 4 - 5 = 6. Without the marker
    // the text is sorted as an ssh failure.
    const Case cases[] = {
        {"all figures after a banner",
         QStringLiteral("Welcome!\nMotd line\n") + statsOutput(cpuLine + "\n7812 2048\n0.10 0.20 0.30\n55%\n"),
         sample(cpu, Mem{7812, 2048}, "0.10 0.20 0.30", "55%")},
        {"CRLF and blank lines", statsOutput(cpuLine + "\r\n\r\n7812 2048\r\n0.10 0.20 0.30\r\n55%\r\n"),
         sample(cpu, Mem{7812, 2048}, "0.10 0.20 0.30", "55%")},
        {"disk only", statsOutput(cpuLine + "\n55%\n"), sample(cpu, std::nullopt, "–", "55%")},
        {"memory 0 0 is not memory nor load", statsOutput(cpuLine + "\n0 0\n42%\n"),
         sample(cpu, std::nullopt, "–", "42%")},
        {"cpux counts as cpu", statsOutput("cpux 1 2 3 4 5\n"), sample(Cpu{6, 15}, std::nullopt, "–", "–")},
        {"words that are no numbers are left out", statsOutput("cpu 10 x 0 10 70 10\n"),
         sample(cpu, std::nullopt, "–", "–")},
        {"four numbers", statsOutput("cpu 1 2 3 4\n"), StatsError::noData()},
        {"only blank lines", statsOutput("\n\n  \n"), StatsError::noData()},
        {"no cpu line", statsOutput("intr 1 2 3 4 5\n"), StatsError::noData()},
        {"no /proc", statsOutput("nostat\n7812 2048\n"), StatsError::notLinux()},
        {"no marker", QStringLiteral("ssh: connect to host x port 22: Connection refused\n"),
         StatsError::unreachable("connection refused")},
        {"empty", QString(), StatsError::other("ssh failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The success flag does not change the reading.
        EXPECT_EQ(parse(c.output, true, "h"), c.expected);
        EXPECT_EQ(parse(c.output, false, "h"), c.expected);
    }
}

TEST(SSHStatsModel, SortsFailuresIntoCauses)
{
    // Longer than the 100 characters an unsorted error may keep, so the cut shows.
    const QString longLine(150, u'x');
    struct Case {
        QString output;
        StatsError expected;
    };
    // Phrases are found in any case. When two fit, their order in the text does not decide:
    // "connection refused after it timed out" is reported as timed out. Text that fits no cause
    // gives its last line that is not blank, with its spaces kept, and output of nothing but white
    // space falls back to "ssh failed".
    const Case cases[] = {
        {"root@h: Permission denied (publickey).", StatsError::needsPassword()},
        {"Received disconnect: Too many authentication failures", StatsError::needsPassword()},
        {"Host key verification failed.", StatsError::hostKey()},
        {"@ WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED! @", StatsError::hostKey()},
        {"connection refused after it timed out", StatsError::unreachable("timed out")},
        {"ssh: Could not resolve hostname nowhere", StatsError::unreachable("could not resolve")},
        {"Connection closed by 10.0.0.1 port 22", StatsError::unreachable("connection closed")},
        {"first\n  odd line  \n\n \t\n", StatsError::other("  odd line  ")},
        {"start\n" + longLine + "\n\n", StatsError::other(QString(100, u'x'))},
        {" \n\t\n", StatsError::other("ssh failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        EXPECT_EQ(classify(c.output, "h"), c.expected);
    }
}

TEST(SSHStatsModel, WordsEachCause)
{
    struct Case {
        StatsError error;
        bool share;
        QString expected;
    };
    // The last argument of message() says whether login sharing is on. It matters for the password
    // cause: with sharing on the advice is to reconnect, with it off to turn it on or use a key.
    const Case cases[] = {
        {StatsError::unreachable("connection refused"), true, "Can't reach db1 over SSH (connection refused)."},
        {StatsError::other("boom"), false, "ssh db1: boom"},
        {StatsError::needsPassword(), true,
         "db1 wants a password. Shared login only works for ssh sessions started after turning it on — reconnect in "
         "the main pane."},
        {StatsError::needsPassword(), false,
         "db1 wants a password; widgets can't type one. Turn on Settings ▸ Shell ▸ Share my SSH login with widgets, "
         "or use an SSH key."},
        {StatsError::hostKey(), true,
         "db1's host key isn't trusted yet — ssh to it once in the main pane to accept it."},
        {StatsError::notLinux(), true, "Connected to db1, but it has no /proc (not Linux) — stats need a Linux host."},
        {StatsError::noData(), false, "Connected to db1, but the stats command returned nothing usable."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(message(c.error, "db1", c.share), c.expected);
}

TEST(SSHStatsModel, BacksOffToAMinute)
{
    // The wait is 3 s doubled for each failure and capped at 60: four failures give 48, five would
    // give 96 and are cut to 60. A negative count acts as 0, and 1000 checks that a huge count
    // still ends at the cap.
    const std::pair<int, double> cases[] = {{-1, 3}, {0, 3},  {1, 6},  {2, 12},   {3, 24},
                                            {4, 48}, {5, 60}, {6, 60}, {1000, 60}};
    for (const auto& [failures, seconds] : cases)
        EXPECT_EQ(interval(failures), seconds) << failures;
}

TEST(SSHStatsModel, CpuShareNeedsTwoReadings)
{
    // The share is the growth of busy time over the growth of the total: (30 - 10) / (200 - 100) =
    // 0.2.
    EXPECT_EQ(cpuFraction(Cpu{10, 100}, Cpu{30, 200}), 0.2);
    EXPECT_EQ(cpuFraction(std::nullopt, Cpu{30, 200}), std::nullopt);
    // A total that stood still would mean dividing by zero, and one that went backwards, as after
    // a reboot, says nothing about the time between. Both give no value.
    EXPECT_EQ(cpuFraction(Cpu{10, 200}, Cpu{30, 200}), std::nullopt);
    EXPECT_EQ(cpuFraction(Cpu{10, 300}, Cpu{30, 200}), std::nullopt);
    EXPECT_EQ(cpuFraction(Cpu{50, 100}, Cpu{30, 200}), 0.0);
    EXPECT_EQ(cpuFraction(Cpu{0, 100}, Cpu{300, 200}), 1.0);
}

namespace {

struct SSHStatsPoll : ::testing::Test {
    SshPeer peer;

    void SetUp() override
    {
        const QString error = peer.start();
        ASSERT_TRUE(error.isEmpty()) << "the test's sshd could not start: " << error.toStdString();
    }

    // Makes one poll look synchronous: it starts the command and turns the event loop until the
    // callback has filled the result. The 60 s wait outlasts the 30 s limit given to ssh, so a run
    // that times out can still answer. If no answer comes, an empty failed result is parsed and
    // the test goes on to fail normally.
    Result poll(const QString& host)
    {
        std::optional<Run::Result> out;
        SSH::run({peer.ssh(), peer.home()}, host, command, 30, nullptr, [&](const Run::Result& r) { out = r; });
        EXPECT_TRUE(TestLoop::waitUntil([&] { return out.has_value(); }, 60000));
        return parse(out.value_or(Run::Result{}).out, out.value_or(Run::Result{}).ok, host);
    }
};

} // namespace

TEST_F(SSHStatsPoll, ARealHostGivesASampleAndAWrongKeyAPasswordMessage)
{
    // Before any good login: the aliases share the control socket.
    const Result refused = poll(QStringLiteral("wrongkey"));
    // std::get throws on the wrong alternative, so the kind is asserted before it is used.
    ASSERT_TRUE(std::holds_alternative<StatsError>(refused));
    EXPECT_EQ(message(std::get<StatsError>(refused), QStringLiteral("wrongkey"), false),
              QStringLiteral("wrongkey wants a password; widgets can't type one. Turn on Settings ▸ Shell ▸ Share my "
                             "SSH login with widgets, or use an SSH key."));
    // This too has to come before the good login. Over a connection that is already open ssh would
    // not check the host key again.
    const Result untrusted = poll(QStringLiteral("stranger"));
    EXPECT_EQ(untrusted, Result(StatsError::hostKey()));

    const Result first = poll(QStringLiteral("peer"));
    ASSERT_TRUE(std::holds_alternative<Sample>(first));
    // A reference into the first result, which stays alive to be compared with the second poll.
    const Sample& a = std::get<Sample>(first);
    EXPECT_GT(a.cpu.total, 0);
    EXPECT_GE(a.cpu.busy, 0);
    ASSERT_TRUE(a.mem);
    EXPECT_GT(a.mem->total, 0);
    EXPECT_EQ(a.load.split(u' ').size(), 3);
    EXPECT_TRUE(a.disk.endsWith(u'%')) << a.disk.toStdString();

    // Over the master the first poll left behind.
    const Result second = poll(QStringLiteral("peer"));
    ASSERT_TRUE(std::holds_alternative<Sample>(second));
    // The counters only grow while the host runs, but two quick polls may read the same value, so
    // equal totals are allowed.
    EXPECT_GE(std::get<Sample>(second).cpu.total, a.cpu.total);
}
