// Processor use per process from the real /proc, with real processes that spin and rest.
#include "core/system/ProcessSampler.h"

#include "core/system/ProcessList.h"
#include "support/NamedProcess.h"
#include "support/TestLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A shell child, killed when the test ends.
struct Child {
    QProcess process;
    explicit Child(const QString& script)
    {
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        EXPECT_TRUE(process.waitForStarted());
    }
    ~Child()
    {
        process.kill();
        process.waitForFinished();
    }
    qint64 pid() const { return process.processId(); }
    std::optional<ProcessSampler::Stat> stat() const
    {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid()));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return ProcessSampler::parseStat(file.readAll());
    }
};

struct Line {
    int rank;
    double share;
};

// The rank and share of `pid` among a sample's lines.
std::optional<Line> find(const QString& out, qint64 pid)
{
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u' ');
        if (fields.value(0).toLongLong() == pid)
            return Line{i, fields.value(1).toDouble()};
    }
    return std::nullopt;
}

} // namespace

TEST(ProcessSampler, ReadsTheKernelsStatLine)
{
    struct Case {
        const char* line;
        std::optional<qint64> pid;
        QString comm;
        qint64 ticks, start, rss;
    };
    const Case cases[] = {
        {"4242 (zsh) S 1 4242 4242 34816 4242 4194304 3209 40 0 0 17 9 0 0 20 0 1 0 987654 11141120 1375 "
         "18446744073709551615 1 1 0 0 0 0 2 3686404 134295555 0 0 0 17 3 0 0 0 0 0",
         4242, QStringLiteral("zsh"), 26, 987654, 1375},
        {"7 (Web (Content) x) R 1 7 7 0 -1 0 0 0 0 0 100 50 0 0 20 0 1 0 12 0 300", 7,
         QStringLiteral("Web (Content) x"), 150, 12, 300},
        {"8 (a\nb) R 1 7 7 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 12 0 3", 8, QStringLiteral("a?b"), 3, 12, 3},
        {"9 (short) R 1 2 3", std::nullopt, {}, 0, 0, 0},
        {"x (name) R 1 7 7 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 12 0 3", std::nullopt, {}, 0, 0, 0},
        {"", std::nullopt, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto stat = ProcessSampler::parseStat(QByteArray(c.line));
        ASSERT_EQ(stat.has_value(), c.pid.has_value()) << c.line;
        if (!stat)
            continue;
        EXPECT_EQ(stat->pid, *c.pid);
        EXPECT_EQ(stat->comm, c.comm);
        EXPECT_EQ(stat->ticks, c.ticks);
        EXPECT_EQ(stat->startTicks, c.start);
        EXPECT_EQ(stat->rssPages, c.rss);
    }
}

TEST(ProcessSampler, RanksByUseSinceThePreviousSampleNotOverTheProcessLife)
{
    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    // Busy for a while, then resting for good: a high share over its life, none now.
    Child rested(QStringLiteral("while [ ! -e '%1' ]; do :; done; exec sleep 1000").arg(stop));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rested.stat() && rested.stat()->ticks >= 30; }, 60000));
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return rested.stat() && rested.stat()->comm == QStringLiteral("sleep"); }));
    // Settled: sleep itself has started and gone to sleep, its ticks no longer move.
    qint64 seen = -1;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        const qint64 now = rested.stat() ? rested.stat()->ticks : -2;
        const bool same = now == seen;
        seen = now;
        return same;
    }));

    ProcessSampler::Sampler sampler;
    ASSERT_TRUE(sampler.sample().ok);
    Child spinning(QStringLiteral("while :; do :; done"));
    // Half a second of use or more between the samples, so that a stray tick of the resting one stays small.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return spinning.stat() && spinning.stat()->ticks >= 50; }, 60000));
    const Run::Result now = sampler.sample();
    ASSERT_TRUE(now.ok);

    const auto busy = find(now.out, spinning.pid());
    const auto idle = find(now.out, rested.pid());
    ASSERT_TRUE(busy && idle) << now.out.toStdString();
    EXPECT_GT(busy->share, 0.0);
    // Over its life it used a third of a second or more; since the last sample, at most a stray tick.
    EXPECT_LE(idle->share, 5.0);
    EXPECT_LT(busy->rank, idle->rank);
    // Every line formats as a row, busiest first.
    const QStringList lines = now.out.split(u'\n', Qt::SkipEmptyParts);
    double previous = 1e9;
    for (const QString& line : lines) {
        EXPECT_TRUE(ProcessList::row(line)) << line.toStdString();
        const double share = line.section(u' ', 1, 1).toDouble();
        EXPECT_LE(share, previous) << line.toStdString();
        previous = share;
    }
}

TEST(ProcessSampler, AnUnreadableFolderIsAFailure)
{
    ProcessSampler::Sampler sampler(QStringLiteral("/nonexistent/proc"));
    const Run::Result result = sampler.sample();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(ProcessList::read(result).failure, QStringLiteral("No process list.\ncan't read /nonexistent/proc"));
}

TEST(ProcessSampler, ANewProcessCountsItsUseOverTheWholeSpan)
{
    QTemporaryDir root;
    const auto write = [&](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    const double hz = double(sysconf(_SC_CLK_TCK));
    const auto stat = [&](int pid, double startSeconds, double cpuSeconds) {
        return QByteArray::number(pid) + " (p" + QByteArray::number(pid) + ") S 1 1 1 0 -1 0 0 0 0 0 " +
               QByteArray::number(qint64(cpuSeconds * hz)) + " 0 0 0 20 0 1 0 " +
               QByteArray::number(qint64(startSeconds * hz)) + " 0 10";
    };
    write("uptime", "100.00 0.00\n");
    write("1/stat", stat(1, 1, 50));
    ProcessSampler::Sampler sampler(root.path());
    ASSERT_TRUE(sampler.sample().ok);
    // Two seconds on: a process 10 ms old has used one tick's worth, which is no full processor.
    write("uptime", "102.00 0.00\n");
    write("2/stat", stat(2, 101.99, 1 / hz));
    const Run::Result later = sampler.sample();
    ASSERT_TRUE(later.ok);
    const auto young = find(later.out, 2);
    ASSERT_TRUE(young) << later.out.toStdString();
    EXPECT_NEAR(young->share, 100.0 / hz / 2.0, 0.051);
}

// A process names itself to deceive or to hide; its row shows the name cleaned, and stays when nothing of
// the name is left.
TEST(ProcessSampler, AHostileProcessNameShowsCleanedAndKeepsItsRow)
{
    struct Case {
        QByteArray name;
        QString shown;
    };
    const Case cases[] = {
        {"\xe2\x80\xae\xe2\x80\xad", QStringLiteral("?")},
        {"\x1b[31mnc", QStringLiteral("nc")},
        {"\xe2\x80\xae"
         "cod.exe",
         QStringLiteral("cod.exe")},
        {"a\nb", QStringLiteral("a?b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const NamedProcess named(c.name);
        ASSERT_GT(named.pid(), 0);
        ProcessSampler::Sampler sampler;
        const Run::Result sample = sampler.sample();
        ASSERT_TRUE(sample.ok);
        QString line;
        for (const QString& each : sample.out.split(u'\n', Qt::SkipEmptyParts))
            if (each.section(u' ', 0, 0).toLongLong() == named.pid())
                line = each;
        ASSERT_FALSE(line.isEmpty()) << sample.out.toStdString();
        const std::optional<QString> row = ProcessList::row(line);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->mid(ProcessList::header.indexOf(QStringLiteral("COMMAND"))), c.shown);
    }
}
