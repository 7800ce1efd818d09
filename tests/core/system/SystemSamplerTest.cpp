/*
 * Tests processor load, memory use and the process's own load as read on Linux, first through
 * functions that work on plain text and numbers, then through a sampler pointed at a fake root
 * folder. ProcTree writes the files that the sampler reads, so a load test writes counters, calls
 * cpu() and repeats. The order of these steps matters: the sampler keeps a base reading and its
 * last figure between calls, and a new load is the step from that base. The last test reads the
 * real machine.
 */
#include "core/system/SystemSampler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A fixture root with its own proc/stat and proc/meminfo.
class ProcTree {
public:
    // The folder has to exist first, since opening a QFile for writing creates the file but not
    // its parent folders.
    ProcTree() { QDir(m_dir.path()).mkpath(QStringLiteral("proc")); }
    QString root() const { return m_dir.path(); }
    // Returns void because gtest's ASSERT macros need it. A failed open leaves this function with
    // the failure recorded, but the calling test goes on.
    void write(const char* name, const QByteArray& text) const
    {
        QFile file(m_dir.filePath(QStringLiteral("proc/") + QLatin1String(name)));
        // Truncating replaces the earlier reading completely, so a shorter text leaves no tail of
        // the old one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // user nice system idle iowait irq softirq steal
    void stat(quint64 user, quint64 nice, quint64 system, quint64 idle, quint64 iowait = 0, quint64 irq = 0) const
    {
        // The cpu0 and intr lines are there to be ignored: their small counts would spoil the
        // expected steps if they were mixed into the aggregate.
        write("stat", QStringLiteral("cpu  %1 %2 %3 %4 %5 %6 0 0 0 0\ncpu0 1 2 3 4 5 6 0 0 0 0\nintr 1\n")
                          .arg(user)
                          .arg(nice)
                          .arg(system)
                          .arg(idle)
                          .arg(iowait)
                          .arg(irq)
                          .toLatin1());
    }

private:
    // Deletes the folder when the tree is destroyed, so the tree must outlive the samplers that
    // read from it.
    QTemporaryDir m_dir;
};

using Ticks = SystemSampler::Ticks;

} // namespace

TEST(SystemSampler, ParsesTheAggregateLineOfProcStat)
{
    // Ticks holds user, system, idle and nice in that order, while the kernel's line puts nice
    // second. Here system is 30 + 3 + 2 + 1 = 36 and idle is 800 + 20 = 820.
    const auto t = SystemSampler::parseStat("cpu  100 5 30 800 20 3 2 1 40 0\ncpu0 1 1 1 1\n");
    ASSERT_TRUE(t);
    // iowait is idle; irq, softirq and steal are system; guest is already inside user.
    EXPECT_EQ(*t, (Ticks{100, 36, 820, 5}));
    // Without an aggregate line, or with a field that is not a number, there is no result at all,
    // rather than zeros that could pass for a real reading.
    EXPECT_EQ(SystemSampler::parseStat("cpu0 1 2 3 4\n"), std::nullopt);
    EXPECT_EQ(SystemSampler::parseStat("cpu 1 2 x 4\n"), std::nullopt);
    EXPECT_EQ(SystemSampler::parseStat(""), std::nullopt);
    // An old kernel with only four states.
    EXPECT_EQ(SystemSampler::parseStat("cpu 1 2 3 4"), (Ticks{1, 3, 4, 2}));
}

TEST(SystemSampler, BusyFractionRules)
{
    struct Case {
        const char* name;
        Ticks a, b;
        std::optional<double> expected;
    };
    constexpr quint64 top = 0xFFFFFFFFull;
    // The load is the steps of user, system and nice over all four steps: in "a quarter" 10 + 10 +
    // 5 = 25 of 100. A drop counts as a 32-bit wrap only if the step stays plausible: from top - 4
    // to 5 is 10 ticks, but 5000 to 100 would be over four billion, and 1 << 40 never fitted in 32
    // bits. Both of those give no figure.
    const Case cases[] = {
        {"only idle advanced", {10, 10, 10, 10}, {10, 10, 110, 10}, 0.0},
        {"all busy", {10, 10, 10, 10}, {40, 40, 10, 40}, 1.0},
        {"a quarter", {0, 0, 0, 0}, {10, 10, 75, 5}, 0.25},
        {"nine ticks are too few", {0, 0, 0, 0}, {3, 3, 3, 0}, std::nullopt},
        {"ten ticks are enough", {0, 0, 0, 0}, {5, 0, 5, 0}, 0.5},
        {"a 32-bit counter that wrapped", {top - 4, 0, top - 4, 0}, {5, 0, 5, 0}, 0.5},
        {"a counter that went back", {5000, 10, 9000, 0}, {100, 20, 9100, 0}, std::nullopt},
        {"a 64-bit counter that went back", {1ull << 40, 0, 0, 0}, {5, 0, 100, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto f = SystemSampler::busyFraction(c.a, c.b, SystemSampler::minTicks);
        ASSERT_EQ(f.has_value(), c.expected.has_value()) << c.name;
        if (f) {
            EXPECT_DOUBLE_EQ(*f, *c.expected) << c.name;
            EXPECT_GE(*f, 0.0) << c.name;
            EXPECT_LE(*f, 1.0) << c.name;
        }
    }
}

TEST(SystemSampler, FirstCallRecordsTheBaseAndTooFewTicksKeepIt)
{
    ProcTree proc;
    SystemSampler sampler(proc.root());
    proc.stat(100, 0, 100, 800);
    // With no earlier reading to compare, the first call stores the base and returns 0.
    EXPECT_EQ(sampler.cpu(), 0.0);
    // 4 more ticks: too few, the last value stands and the base stays.
    proc.stat(102, 0, 102, 800);
    EXPECT_EQ(sampler.cpu(), 0.0);
    // 16 ticks since the first reading (not 12 since the second): 12 busy of 16.
    proc.stat(106, 0, 106, 804);
    EXPECT_DOUBLE_EQ(sampler.cpu(), 0.75);
    // From that reading on: 20 idle ticks.
    proc.stat(106, 0, 106, 824);
    EXPECT_DOUBLE_EQ(sampler.cpu(), 0.0);
}

TEST(SystemSampler, CountersThatStartAgainNeverGiveAnImpossibleLoad)
{
    ProcTree proc;
    SystemSampler sampler(proc.root());
    proc.stat(500000, 0, 100000, 4000000);
    // Called just to record the base; its result does not matter.
    sampler.cpu();
    proc.stat(500050, 0, 100050, 4000100);
    EXPECT_DOUBLE_EQ(sampler.cpu(), 0.5);
    // A container restarted: every counter is small again. The last figure stands and the new reading is
    // the base.
    proc.stat(30, 0, 10, 60);
    EXPECT_DOUBLE_EQ(sampler.cpu(), 0.5);
    // 20 busy ticks of 100 since the small reading. Against the large base from before the
    // restart, this step would again go backwards and give no figure.
    proc.stat(40, 0, 20, 140);
    EXPECT_DOUBLE_EQ(sampler.cpu(), 0.2);
}

TEST(SystemSampler, AWrappedProcStatGivesTheSmallTrueStep)
{
    ProcTree proc;
    SystemSampler sampler(proc.root());
    // User starts 6 below 2^32, so reaching 10 takes 6 + 10 = 16 ticks.
    proc.stat(4294967290ull, 0, 0, 4294967200ull);
    sampler.cpu();
    proc.stat(10, 0, 0, 4294967280ull); // user wrapped: 16 ticks; idle 80
    EXPECT_DOUBLE_EQ(sampler.cpu(), 16.0 / 96.0);
}

TEST(SystemSampler, AnUnreadableStatKeepsTheLastValue)
{
    ProcTree proc;
    SystemSampler sampler(proc.root());
    proc.stat(0, 0, 0, 0);
    sampler.cpu();
    proc.stat(10, 0, 0, 10);
    EXPECT_DOUBLE_EQ(sampler.cpu(), 0.5);
    // This text has no aggregate line, so parsing fails and the 0.5 from before stands. A sampler
    // that has never had a reading returns 0 instead, as the last check shows.
    proc.write("stat", "garbage\n");
    EXPECT_DOUBLE_EQ(sampler.cpu(), 0.5);
    EXPECT_DOUBLE_EQ(SystemSampler(QStringLiteral("/nonexistent-root")).cpu(), 0.0);
}

TEST(SystemSampler, ProcessFractionRules)
{
    struct Case {
        double c0, c1, w0, w1;
        std::optional<double> expected;
    };
    // Each row gives processor seconds before and after, then the clock before and after. The
    // result is used time over passed time and is not capped at 1, since several processors can
    // work at once.
    const Case cases[] = {
        {1.0, 3.0, 100.0, 101.0, 2.0}, // two full processors for one second
        {1.0, 1.5, 100.0, 100.1, {}},  // 0.1 s is too soon
        {1.0, 1.1, 100.0, 100.2, 0.5}, // 0.2 s is enough
        {5.0, 4.0, 100.0, 101.0, 0.0}, // a negative difference counts as 0
        {1.0, 2.0, 100.0, 99.0, {}},   // the clock went back
        {1.0, 2.0, 100.0, NAN, {}},    // not comparable
    };
    for (const Case& c : cases) {
        const auto f = SystemSampler::processFraction(c.c0, c.c1, c.w0, c.w1, SystemSampler::minWall);
        ASSERT_EQ(f.has_value(), c.expected.has_value()) << c.c0 << ' ' << c.c1 << ' ' << c.w0 << ' ' << c.w1;
        if (f) {
            EXPECT_NEAR(*f, *c.expected, 1e-9);
        }
    }
    // With a minimum of 0 the "too soon" rule no longer screens out an empty span, which must
    // still give no result instead of a division by zero.
    EXPECT_EQ(SystemSampler::processFraction(0, 1, 5, 5, 0), std::nullopt); // no wall time at all
}

TEST(SystemSampler, ProcessCPUStartsAtZeroAndKeepsItsBaseForShortIntervals)
{
    SystemSampler sampler(QStringLiteral("/nonexistent-root"));
    // Like cpu(), the first call has no earlier reading and returns 0.
    EXPECT_EQ(sampler.processCPU(), 0.0);
    // Called again at once: less than 0.2 s passed, the previous value stands.
    EXPECT_EQ(sampler.processCPU(), 0.0);
    ASSERT_TRUE(SystemSampler::processCPUSeconds());
    EXPECT_GE(*SystemSampler::processCPUSeconds(), 0.0);
}

TEST(SystemSampler, MemoryFromMeminfo)
{
    struct Case {
        const char* name;
        QByteArray meminfo;
        double used, total; // GiB
    };
    // Used is total minus available, with 1048576 kB to the GiB: 16 - 4 = 12. Without
    // MemAvailable, the free, buffer, cache and reclaimable amounts stand in for it: 8 - (1 + 0.5
    // + 1 + 0.5) = 5. If none of them is known, used is 0 rather than the whole total, and it does
    // not go below 0 when more is available than the total.
    const Case cases[] = {
        {"MemAvailable", "MemTotal:       16777216 kB\nMemFree:  1048576 kB\nMemAvailable:   4194304 kB\n", 12, 16},
        {"no MemAvailable",
         "MemTotal: 8388608 kB\nMemFree: 1048576 kB\nBuffers: 524288 kB\nCached: 1048576 kB\nSReclaimable: 524288 kB\n",
         5, 8},
        {"nothing known but the total", "MemTotal: 8388608 kB\n", 0, 8},
        {"unreadable", "", 0, 3},
        {"more available than total", "MemTotal: 1048576 kB\nMemAvailable: 2097152 kB\n", 0, 1},
    };
    for (const Case& c : cases) {
        // The 3 is the total in GiB to fall back on when the text has none, as in the "unreadable"
        // case.
        const SystemSampler::Memory m = SystemSampler::parseMeminfo(c.meminfo, 3);
        EXPECT_DOUBLE_EQ(m.used, c.used) << c.name;
        EXPECT_DOUBLE_EQ(m.total, c.total) << c.name;
    }

    ProcTree proc;
    proc.write("meminfo", cases[0].meminfo);
    EXPECT_EQ(SystemSampler(proc.root()).memory(), (SystemSampler::Memory{12, 16}));
    // With no meminfo to read, memory() reports nothing used and takes its total from
    // physicalMemoryGiB().
    const SystemSampler::Memory none = SystemSampler(QStringLiteral("/nonexistent-root")).memory();
    EXPECT_EQ(none.used, 0.0);
    EXPECT_EQ(none.total, SystemSampler::physicalMemoryGiB());
    EXPECT_GT(none.total, 0.0);
}

TEST(SystemSampler, ReadsThisMachine)
{
    SystemSampler sampler;
    // Real figures change from run to run, so this test checks just that they can be read and lie
    // within sensible bounds.
    ASSERT_TRUE(SystemSampler::readTicks(QStringLiteral("/")));
    const SystemSampler::Memory m = sampler.memory();
    EXPECT_GT(m.total, 0.0);
    EXPECT_GT(m.used, 0.0);
    EXPECT_LE(m.used, m.total);
    EXPECT_GT(SystemSampler::uptime(), 0.0);
}
