/*
 * Checks a queue of made-up package installs that runs in batches. advance() takes the seconds
 * passed, the current time and the generator, fills the bars whose start delay is over, returns
 * how many lines finished, and starts the next batch in the same call once the last line is done.
 * Starting a batch appends two to five lines and trims old ones from the front. The generator's
 * state s is readable, so several tests replay the draws on a second generator with the same seed;
 * the number and order of draws are therefore fixed along with the values.
 */
#include "core/ambient/PackageQueue.h"

#include <QRegularExpression>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using Time = SlowProgress::Time;

// Adds the seconds to a fixed base, which keeps the tests independent of the real clock.
Time at(double seconds)
{
    return Time(std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(1.8e9 + seconds)));
}

} // namespace

TEST(PackageQueue, NewQueueHoldsBatchOne)
{
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        BusyRNG rng(seed);
        const PackageQueue queue(1, rng);
        ASSERT_EQ(queue.batch, 1);
        ASSERT_GE(queue.lines.size(), 2);
        ASSERT_LE(queue.lines.size(), 5);
        EXPECT_EQ(queue.active().size(), queue.lines.size());
        EXPECT_FALSE(queue.batchDone());
        EXPECT_EQ(queue.installed, 0);
        // Ids count up from zero, so the next free id equals the number of lines made so far.
        EXPECT_EQ(queue.nextID, queue.lines.size());
        EXPECT_EQ(queue.history.size(), queue.lines.size());
        EXPECT_EQ(queue.lines.first().startDelay, 0);
        for (qsizetype index = 0; index < queue.lines.size(); ++index) {
            const PackageQueue::Line& line = queue.lines[index];
            EXPECT_EQ(line.id, index);
            EXPECT_EQ(line.batch, 1);
            EXPECT_FALSE(line.isDone);
            EXPECT_EQ(line.bar.lo, 30);
            EXPECT_EQ(line.bar.hi, 75);
            EXPECT_EQ(line.bar.duration, std::clamp(line.pkg.duration, 30.0, 75.0));
            EXPECT_EQ(line.pkg.duration, queue.history[index]);
            if (index > 0) {
                // A gap is 1.5 + 3u seconds with u below 1, hence the open upper end. Gaps add up,
                // so the fifth line of a batch starts less than 18 s after the first.
                const double gap = line.startDelay - queue.lines[index - 1].startDelay;
                EXPECT_GE(gap, 1.5);
                EXPECT_LT(gap, 4.5);
            }
        }
    }
}

// The first batch of seed 1, drawn by hand from the generator's sequence, pins the draw order.
TEST(PackageQueue, FirstBatchOfSeedOneIsPinned)
{
    BusyRNG rng(1);
    const PackageQueue queue(1, rng);
    QStringList shown;
    for (const PackageQueue::Line& line : queue.lines)
        shown << line.pkg.name + u'@' + line.pkg.version +
                     QStringLiteral(" %1 %2").arg(line.pkg.duration, 0, 'f', 3).arg(line.startDelay, 0, 'f', 3);
    BusyRNG replay(1);
    // The draws come in this order: the batch size, then for each line its duration, its name with
    // any redraws, the gap to the line before (not for the first line), and its version. Swapping
    // two of them changes everything drawn afterwards.
    const int count = 2 + int(replay.next() % 4);
    QStringList expected;
    std::optional<double> previous;
    double delay = 0;
    QStringList recent;
    for (int index = 0; index < count; ++index) {
        const double duration = PackageQueue::nextDuration(previous, replay, 1);
        QString name = PackageQueue::name(replay);
        for (int redraw = 0; redraw < 6 && recent.contains(name); ++redraw)
            name = PackageQueue::name(replay);
        recent << name;
        if (index > 0)
            delay += 1.5 + 3 * replay.unit();
        expected << name + u'@' + PackageQueue::version(replay) +
                        QStringLiteral(" %1 %2").arg(duration, 0, 'f', 3).arg(delay, 0, 'f', 3);
        previous = duration;
    }
    EXPECT_EQ(shown, expected);
    // Equal states show that no draw was added or left out, even one whose value would not appear
    // in the text.
    EXPECT_EQ(rng.s, replay.s);
}

TEST(PackageQueue, LinesCompleteWithinTheirBoundsAfterTheirDelay)
{
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        BusyRNG rng(seed);
        PackageQueue queue(1, rng);
        // The copy holds the ids and full delays of the first batch apart from the queue, whose
        // list changes as it advances.
        const QList<PackageQueue::Line> first = queue.lines;
        QHash<qint64, double> doneAt;
        double clock = 0;
        while (queue.batch == 1) {
            clock += 0.25;
            const qint64 before = queue.installed;
            const int completed = queue.advance(0.25, at(clock), rng);
            EXPECT_EQ(queue.installed - before, completed);
            for (const PackageQueue::Line& line : queue.lines)
                if (line.batch == 1 && line.isDone && !doneAt.contains(line.id))
                    doneAt[line.id] = clock;
            // Four gaps below 4.5 s and a bar of at most 75 s end the batch before about 93 s, so
            // this limit only stops a loop that would not finish.
            ASSERT_LT(clock, 200);
        }
        for (const PackageQueue::Line& line : first) {
            ASSERT_TRUE(doneAt.contains(line.id));
            const double filling = doneAt[line.id] - line.startDelay;
            // A completion is noticed only at the end of a 0.25 s step, so both bounds are widened
            // by one step, plus a little for rounding.
            EXPECT_GE(filling, 30 - 0.25 - 1e-9) << "seed " << seed;
            EXPECT_LE(filling, 75 + 0.25 + 1e-9) << "seed " << seed;
        }
    }
}

TEST(PackageQueue, LastCompletionStartsTheNextBatchInTheSameCall)
{
    BusyRNG rng(9);
    PackageQueue queue(1, rng);
    const qsizetype firstSize = queue.lines.size();
    double clock = 0;
    int completed = 0;
    // Only the count of the last call survives the loop, which is the call that finished batch 1
    // and opened batch 2.
    while (queue.batch == 1) {
        clock += 0.5;
        completed = queue.advance(0.5, at(clock), rng);
    }
    EXPECT_GE(completed, 1);
    EXPECT_EQ(queue.batch, 2);
    // The new batch has no finished line yet, so the total is exactly the first batch. Its
    // finished lines stay listed in front of the new ones.
    EXPECT_EQ(queue.installed, firstSize);
    EXPECT_GT(queue.lines.size(), firstSize);
    for (const PackageQueue::Line& line : queue.active()) {
        EXPECT_FALSE(line.isDone);
        EXPECT_EQ(line.batch, 2);
    }
    for (qsizetype index = 0; index < firstSize; ++index)
        EXPECT_TRUE(queue.lines[index].isDone);
}

TEST(PackageQueue, KeepsTheNewestEightyLines)
{
    BusyRNG rng(4);
    PackageQueue queue(1, rng);
    double clock = 0;
    while (queue.nextID < 300) {
        clock += 2;
        queue.advance(2, at(clock), rng);
        // A loose bound: 80 lines plus one batch of at most five. The exact size after a trim is
        // checked in the next test.
        ASSERT_LE(queue.lines.size(), 80 + 5);
        ASSERT_LE(queue.history.size(), 400);
        // Ids without gaps show that lines are dropped only from the front, never out of the
        // middle.
        for (qsizetype index = 1; index < queue.lines.size(); ++index)
            ASSERT_EQ(queue.lines[index].id, queue.lines[index - 1].id + 1);
        ASSERT_EQ(queue.lines.last().id, queue.nextID - 1);
    }
    // Each line ever made is either installed or still active. The sum holds although trimmed
    // lines have left the list, because they were finished and stay counted.
    EXPECT_EQ(queue.installed + queue.active().size(), queue.nextID);
}

TEST(PackageQueue, TrimLeavesTheNewestEighty)
{
    BusyRNG rng(2);
    PackageQueue queue(1, rng);
    // 80 old lines, then a batch of three: 83 before the trim of the batch start.
    queue.lines.clear();
    // The lines are marked done so that active() returns only the batch added below.
    for (int index = 0; index < 80; ++index) {
        PackageQueue::Line line;
        line.id = index;
        line.batch = 1;
        line.isDone = true;
        queue.lines << line;
    }
    queue.batch = 1;
    queue.nextID = 80;
    // A generator whose first pick makes a batch of three.
    std::uint64_t seed = 1;
    // A batch has 2 + next() % 4 lines, so a remainder of 1 gives three. The search uses a
    // temporary generator; building a new one from the seed found makes startBatch() see that same
    // first draw.
    while (BusyRNG(seed).next() % 4 != 1)
        ++seed;
    BusyRNG three(seed);
    queue.startBatch(three);
    ASSERT_EQ(queue.active().size(), 3);
    ASSERT_EQ(queue.lines.size(), 80);
    // The new lines get ids 80, 81 and 82; trimming 83 lines to 80 removes ids 0, 1 and 2.
    EXPECT_EQ(queue.lines.first().id, 3);
    EXPECT_EQ(queue.lines.last().id, 82);
}

TEST(PackageQueue, DurationsKeepTheirDistance)
{
    for (double speed : {0.25, 1.0, 2.0, 4.0}) {
        BusyRNG rng(13);
        std::optional<double> previous;
        for (int index = 0; index < 2000; ++index) {
            const double d = PackageQueue::nextDuration(previous, rng, speed);
            ASSERT_GE(d, 30);
            ASSERT_LE(d, 75);
            if (previous) {
                // Neighbouring durations differ by at least 8 s, so bars that follow each other do
                // not run at nearly the same pace. The tolerance covers rounding.
                ASSERT_GE(std::fabs(d - *previous), 8 - 1e-9) << speed;
            }
            previous = d;
        }
    }
    // Near the top at full speed the candidates all lie far below: the first draw is taken.
    BusyRNG rng(21);
    BusyRNG probe = rng;
    // At speed 4 a candidate is at most 30 + 45 × 0.5 / 3 = 37.5, which is 36.5 s away from 74.
    // The equal states below show that a single draw was used.
    const double u = probe.unit();
    EXPECT_DOUBLE_EQ(PackageQueue::nextDuration(74, rng, 4), std::clamp(30 + 45 * (u - 0.5) / 3, 30.0, 75.0));
    EXPECT_EQ(rng.s, probe.s);
}

// Every candidate at speed 1 lies within 7.5 s of 52.5: after 24 misses come the two fallback draws.
TEST(PackageQueue, FallbackAfterTwentyFourMisses)
{
    BusyRNG rng(8);
    BusyRNG probe = rng;
    // Skips the 24 rejected candidates, so that the next two values are the fallback draws.
    for (int draw = 0; draw < 24; ++draw)
        probe.unit();
    const double up = probe.unit();
    // The downward value is drawn even when the upward one is used. Without this call the states
    // would differ at the end.
    probe.unit();
    EXPECT_DOUBLE_EQ(PackageQueue::nextDuration(52.5, rng, 1), 52.5 + 8 + 5 * up);
    EXPECT_EQ(rng.s, probe.s);

    BusyRNG high(8);
    BusyRNG again(8);
    // 24 misses and the unused upward draw come before the downward one. From 70, going up would
    // give at least 78, so the result lies between 57 and 62.
    for (int draw = 0; draw < 25; ++draw)
        again.unit();
    const double down = again.unit();
    // prev 70 at speed 0.25: candidates lie in [67.5, 75], so none is 8 s away and up would pass 75.
    EXPECT_DOUBLE_EQ(PackageQueue::nextDuration(70, high, 0.25), std::max(70 - 8 - 5 * down, 30.0));
}

TEST(PackageQueue, NamesAndVersions)
{
    static const QRegularExpression shape(QStringLiteral(
        "^(lib)?(neon|cyber|grid|ice|flux|shard|pulse|vector|chrome|daemon|glyph|proxy|signal|quantum|nano|"
        "hex|synth|drift|static|night|cipher|relay|zero|arc)(-core|-utils|-kit|d|-cli|-net|js|-rs|-sdk|-io|"
        "lib|-tools|-proto|-fmt|-sys|-x)$"));
    BusyRNG rng(1);
    BusyRNG copy(1);
    // A name takes three draws, for prefix, stem and ending in that order. They are read from the
    // copy first because the generator under test makes the same ones.
    const std::uint64_t v = copy.next();
    const std::uint64_t w = copy.next();
    const std::uint64_t e = copy.next();
    const char* stems[] = {"neon",   "cyber",  "grid",   "ice",   "flux",   "shard",   "pulse", "vector",
                           "chrome", "daemon", "glyph",  "proxy", "signal", "quantum", "nano",  "hex",
                           "synth",  "drift",  "static", "night", "cipher", "relay",   "zero",  "arc"};
    const char* endings[] = {"-core", "-utils", "-kit", "d",      "-cli",   "-net", "js",   "-rs",
                             "-sdk",  "-io",    "lib",  "-tools", "-proto", "-fmt", "-sys", "-x"};
    EXPECT_EQ(PackageQueue::name(rng), QString::fromUtf8(v % 6 == 0 ? "lib" : "") + stems[w % 24] + endings[e % 16]);
    int libs = 0;
    for (int index = 0; index < 3000; ++index) {
        const QString name = PackageQueue::name(rng);
        ASSERT_TRUE(shape.match(name).hasMatch()) << name.toStdString();
        libs += name.startsWith(QStringLiteral("lib"));
    }
    // One name in six gets the prefix, about 500 of 3000, so 300 leaves a wide margin. No stem
    // begins with these letters, so the count is not blurred.
    EXPECT_GT(libs, 300);
    for (int index = 0; index < 3000; ++index) {
        const QStringList parts = PackageQueue::version(rng).split(u'.');
        ASSERT_EQ(parts.size(), 3);
        ASSERT_LE(parts[0].toInt(), 9);
        ASSERT_LE(parts[1].toInt(), 24);
        ASSERT_LE(parts[2].toInt(), 40);
        // A part may be a plain 0, but a longer part must not begin with one.
        for (const QString& part : parts)
            ASSERT_FALSE(part.size() > 1 && part.startsWith(u'0'));
    }
}

TEST(PackageQueue, RecentNamesAreRedrawn)
{
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        BusyRNG rng(seed);
        PackageQueue queue(1, rng);
        double clock = 0;
        // Six batches of at most five lines make 30, below the 80 kept, so nothing is trimmed and
        // the comparison below covers every name from the start.
        while (queue.batch < 6) {
            clock += 2;
            queue.advance(2, at(clock), rng);
        }
        // Within each batch and against the 8 lines before it, a name repeats only after six redraws,
        // which these seeds never need.
        for (qsizetype index = 1; index < queue.lines.size(); ++index)
            for (qsizetype back = std::max<qsizetype>(0, index - 8); back < index; ++back)
                ASSERT_NE(queue.lines[back].pkg.name, queue.lines[index].pkg.name) << "seed " << seed;
    }
}

TEST(PackageQueue, ClockSetBackMovesNothing)
{
    BusyRNG rng(6);
    PackageQueue queue(1, rng);
    queue.advance(1, at(1), rng);
    const QList<PackageQueue::Line> before = queue.lines;
    const std::uint64_t state = rng.s;
    // Neither a negative nor a zero step may finish a line, draw a number or change a delay or
    // bar. A draw here would shift all later batches.
    EXPECT_EQ(queue.advance(-30, at(-29), rng), 0);
    EXPECT_EQ(queue.advance(0, at(-29), rng), 0);
    EXPECT_EQ(rng.s, state);
    ASSERT_EQ(queue.lines.size(), before.size());
    for (qsizetype index = 0; index < before.size(); ++index) {
        EXPECT_EQ(queue.lines[index].startDelay, before[index].startDelay);
        EXPECT_EQ(queue.lines[index].bar.value, before[index].bar.value);
    }
}
