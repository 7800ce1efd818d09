/*
 * Pins down how a busy feed boots and then advances, on an invented clock, so no test sleeps. The
 * boot tests replay the generator beside the feed and compare results and final state, which makes
 * the order of draws part of the contract. The stepping tests move the clock by hand and watch the
 * lines, the interval, the progress bar and the status line. The rest are tables of settings,
 * headers and colours. Nearly every test starts from booted(), which resolves style and seed the
 * same way from a config and a slot.
 */
#include "core/ambient/BusyFeed.h"

#include "core/ambient/BusyLineGenerator.h"

#include <QRegularExpression>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using Time = BusyFeed::Time;
using Role = BusyFeed::Role;

// The large base makes these look like real clock times, but a double near 1.8e9 resolves only
// about 2.4e-7 s. Comparisons of derived intervals therefore allow 1e-6.
Time at(double seconds)
{
    return Time(std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(1.8e9 + seconds)));
}

double since(Time from, Time to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Construction and boot get the same `now`, so time-dependent state starts level. The slot matters
// because an empty config takes both style and seed from it.
BusyFeed booted(const WidgetConfig& config, int slot, double now = 0)
{
    BusyFeed feed(at(now));
    const BusyStyleResolution resolved = BusyStyle::resolve(config, slot);
    feed.boot(resolved.style, resolved.seed, BusyFeed::readSpeed(config), at(now));
    return feed;
}

} // namespace

TEST(BusyFeed, SlotOneBootsToTheUplink)
{
    const BusyFeed feed = booted({}, 1);
    EXPECT_EQ(feed.style, BusyStyle::uplink);
    EXPECT_EQ(feed.status, QStringLiteral("SATCOM // AOS"));
    EXPECT_EQ(BusyFeed::footerWord(feed.style), QStringLiteral("SATCOM"));
    EXPECT_EQ(feed.style.title().toUpper(), QStringLiteral("SATELLITE UPLINK"));
    EXPECT_EQ(feed.tick, 0);
    EXPECT_EQ(feed.progress, 0);
}

// The boot screen is a function of style, seed and speed alone: the drawn lines, the bar's first fill
// and the first package batch replay exactly, whenever the boot happens.
TEST(BusyFeed, SameSettingsBootToTheSameScreen)
{
    const WidgetConfig configs[] = {
        {}, {{"style", "install"}}, {{"seed", "42"}, {"speed", "3"}}, {{"style", "hacker"}}};
    for (const WidgetConfig& config : configs) {
        for (int slot = -1; slot < 5; ++slot) {
            const BusyFeed first = booted(config, slot, 0);
            BusyFeed second = booted(config, slot, 5000);
            EXPECT_EQ(first.lines, second.lines);
            EXPECT_EQ(first.status, second.status);
            EXPECT_EQ(first.bar.duration, second.bar.duration);
            // Equal generator state shows that both boots took the same draws, including any whose
            // result isn't compared here.
            EXPECT_EQ(first.rng.s, second.rng.s);
            // Must stop the test on a mismatch, since the loop below indexes both lists by the
            // first one's size.
            ASSERT_EQ(first.pkgs.lines.size(), second.pkgs.lines.size());
            for (qsizetype index = 0; index < first.pkgs.lines.size(); ++index)
                EXPECT_EQ(first.pkgs.lines[index].pkg, second.pkgs.lines[index].pkg);
            EXPECT_NEAR(since(at(0), first.nextAt), since(at(5000), second.nextAt), 1e-6);
        }
    }
}

// The boot draws in a fixed order from seed × 31 + 7: the bar, the package batch, the line count, the
// lines, the first interval.
TEST(BusyFeed, BootDrawOrder)
{
    const std::uint64_t seed = 16553744181485146158ull; // slot 0 with empty settings: compile
    const BusyFeed feed = booted({}, 0);
    ASSERT_EQ(feed.style, BusyStyle::compile);
    // The product exceeds 64 bits and wraps, which is well defined for unsigned arithmetic. The
    // replay depends on the feed wrapping the same way.
    BusyRNG replay(seed * 31 + 7);
    // From here to the end each statement consumes draws from `replay`, so their order is the
    // thing under test. Swapping two of them shifts every later value.
    EXPECT_EQ(feed.bar.duration, SlowProgress::plannedDuration(1, 60, 300, replay));
    const PackageQueue queue(1, replay);
    // The remainder is 0 to 3, so a boot shows 3 to 6 lines. LinesGrowByOneUpToForty relies on the
    // same range.
    const int count = 3 + int(replay.next() % 4);
    QStringList lines;
    for (int index = 0; index < count; ++index)
        lines << BusyLineGenerator::line(BusyStyle::compile, replay, 0);
    EXPECT_EQ(feed.lines, lines);
    // The unit() call is the last draw of the boot and must come before the state comparison
    // below, or the two generators would be one draw apart.
    EXPECT_NEAR(since(at(0), feed.nextAt), 0.05 + 0.4 * replay.unit(), 1e-6);
    EXPECT_EQ(feed.rng.s, replay.s);
}

TEST(BusyFeed, NeighbouringSlotsLookAndPaceDifferently)
{
    const BusyFeed slot0 = booted({}, 0);
    const BusyFeed slot1 = booted({}, 1);
    EXPECT_EQ(slot0.style, BusyStyle::compile);
    EXPECT_EQ(slot1.style, BusyStyle::uplink);
    const double pace0 = BusyFeed::pace(BusyStyle::resolve({}, 0).seed, 1);
    const double pace1 = BusyFeed::pace(BusyStyle::resolve({}, 1).seed, 1);
    EXPECT_NE(pace0, pace1);
    for (double pace : {pace0, pace1}) {
        EXPECT_GE(pace, 0.8);
        EXPECT_LT(pace, 1.25);
    }
    // The pace comes from the first draw of a generator seeded with the plain seed, not with the
    // seed × 31 + 7 used for the boot. The factor runs from 0.8 up to, but not including, 1.25,
    // and the speed multiplies it.
    BusyRNG first(BusyStyle::resolve({}, 0).seed);
    EXPECT_DOUBLE_EQ(pace0, 0.8 + 0.45 * first.unit());
    EXPECT_DOUBLE_EQ(BusyFeed::pace(42, 2), 2 * (0.8 + 0.45 * BusyRNG(42).unit()));
}

TEST(BusyFeed, LinesGrowByOneUpToForty)
{
    for (int slot = 0; slot < 5; ++slot) {
        BusyFeed feed = booted({}, slot);
        ASSERT_GE(feed.lines.size(), 3);
        ASSERT_LE(feed.lines.size(), 6);
        double clock = 0;
        for (int step = 1; step <= 60; ++step) {
            const qsizetype before = feed.lines.size();
            clock += 0.2;
            feed.step(at(clock), feed.style, 1);
            EXPECT_EQ(feed.tick, step);
            // At the cap a new line must push one out, so the size stays at 40 instead of growing
            // to 41.
            EXPECT_EQ(feed.lines.size(), std::min<qsizetype>(before + 1, 40));
            const double wait = since(at(clock), feed.nextAt);
            EXPECT_GE(wait, 0.12);
            EXPECT_LT(wait, 0.30);
        }
    }
}

TEST(BusyFeed, PaceScalesTheInterval)
{
    BusyFeed feed = booted({}, 2);
    // Copied before the step so that it can predict the step's draws. The interval is the first of
    // them, whereas at boot it is the last.
    BusyRNG probe = feed.rng;
    feed.step(at(1), feed.style, 4);
    // At pace 4 the range of 0.12 to 0.30 s shrinks to 0.03 to 0.075 s.
    EXPECT_NEAR(since(at(1), feed.nextAt), (0.12 + 0.18 * probe.unit()) / 4, 1e-6);
}

TEST(BusyFeed, TimersThatFireEarlyOrLateKeepThePace)
{
    // A slot's pace gives a mean interval of 0.21 s / pace (0.12 to 0.30 s at pace 1); the loop's
    // timer, on an injected clock here, may wake it a little early or late without changing that.
    struct Timer {
        const char* name;
        double stretch; // of each sleep
        double late;    // seconds added to each sleep
    };
    // The last timer mixes both errors: a sleep of 0.21 s lasts 0.199 s and ends early, while a
    // remainder of 0.05 s lasts 0.055 s and ends late. The crossover is at 0.1 s.
    const Timer timers[] = {{"on time", 1, 0}, {"early", 0.95, 0}, {"late", 1, 0.008}, {"early, then late", 0.9, 0.01}};
    for (int slot : {0, 3}) {
        const double pace = BusyFeed::pace(BusyStyle::resolve({}, slot).seed, 1);
        for (const Timer& timer : timers) {
            BusyFeed feed = booted({}, slot);
            double clock = 0;
            int steps = 0;
            while (clock < 1200) {
                clock += feed.sleepFor(at(clock)) * timer.stretch + timer.late;
                // wake() reports whether it stepped, and the result is added as 0 or 1. An early
                // wake-up may add nothing and just lead to another, shorter sleep.
                steps += feed.wake(at(clock), feed.style, pace);
            }
            // The 2% margin is tight enough to expose drift. If each interval were counted from a
            // wake-up 8 ms late, the mean at pace 1 would be 0.218 s instead of 0.21 s, about 3.7%
            // too long; stepping on every 5% early wake-up would run about 5% fast.
            EXPECT_NEAR(steps / clock, pace / 0.21, 0.02 * pace / 0.21) << "slot " << slot << ", " << timer.name;
        }
    }
}

// Thirty seconds hold about 143 mean intervals at pace 1. Only one step is taken for them, and the
// next is scheduled from the time of waking, so a check 50 ms later finds nothing due.
TEST(BusyFeed, ALoopFarBehindDoesNotRaceToCatchUp)
{
    BusyFeed feed = booted({}, 1);
    const Time due = feed.nextAt;
    const Time woke = due + std::chrono::seconds(30); // paused, or the machine slept
    ASSERT_TRUE(feed.wake(woke, feed.style, 1));
    EXPECT_GE(since(woke, feed.nextAt), 0.12);
    EXPECT_FALSE(feed.wake(woke + std::chrono::milliseconds(50), feed.style, 1));
}

// Text is trimmed, a comma counts as a decimal point, and numbers are held within 0.25 to 4. Text
// that gives no usable number, including \"nan\", falls back to 1, as does a missing setting.
TEST(BusyFeed, SpeedSetting)
{
    struct Case {
        const char* text;
        double speed;
    };
    const Case cases[] = {
        {"2,5", 2.5}, {"abc", 1}, {"10", 4}, {"0", 0.25}, {"", 1}, {" 1.5 ", 1.5}, {"-3", 0.25}, {"1e9", 4}, {"nan", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BusyFeed::readSpeed({{"speed", c.text}}), c.speed) << c.text;
    EXPECT_EQ(BusyFeed::readSpeed({}), 1);
}

// The key joins style, seed, speed and slot. The style is trimmed and defaults to random, the
// speed stays as typed (\"2,5\", not 2.5), and unrelated settings leave the key alone.
TEST(BusyFeed, SettingsKey)
{
    EXPECT_EQ(BusyFeed::settingsKey({}, 1), QStringLiteral("random|||1"));
    EXPECT_EQ(BusyFeed::settingsKey({{"style", " k8s "}, {"seed", "7"}, {"speed", "2,5"}, {"other", "x"}}, -1),
              QStringLiteral("k8s|7|2,5|-1"));
}

TEST(BusyFeed, InstallStyleRunsTheQueue)
{
    // A seed whose install boot draws a batch of three.
    std::uint64_t seed = 1;
    // Has no upper bound: it ends at the first seed that fits. The feed is then booted again from
    // that seed, which gives the same batch because a boot is repeatable.
    for (;; ++seed) {
        const BusyFeed feed = booted({{"style", "install"}, {"seed", QString::number(seed)}}, 0);
        if (feed.pkgs.lines.size() == 3)
            break;
    }
    BusyFeed feed = booted({{"style", "install"}, {"seed", QString::number(seed)}}, 0);
    EXPECT_EQ(feed.installSummary(), QStringLiteral("batch 1 · 0/3 · 0 installed"));
    double clock = 0;
    bool sawComplete = false;
    // Batches count from 1, so reaching 3 means that two whole batches have been completed.
    while (feed.pkgs.batch < 3) {
        clock += 0.25;
        const qint64 installed = feed.pkgs.installed;
        feed.step(at(clock), BusyStyle::install, 1);
        EXPECT_EQ(feed.progress, 0);
        // A periodic status can overwrite the completion status in the same step, so those steps
        // are passed over. sawComplete then makes sure that not every completion was skipped this
        // way.
        if (feed.pkgs.installed > installed && !feed.status.startsWith(QStringLiteral("INSTALL"))) {
            EXPECT_EQ(feed.status, BusyFeed::completionStatus(feed.tick));
            sawComplete = true;
        }
    }
    EXPECT_TRUE(sawComplete);
    EXPECT_EQ(feed.bar.value, 0) << "the footer bar rests while packages install";
}

TEST(BusyFeed, WrappingBarSetsACompletionStatus)
{
    BusyFeed feed = booted({{"style", "cracker"}, {"speed", "4"}}, 0);
    double clock = 0;
    int completions = 0;
    while (completions < 5) {
        clock += 0.25;
        const double before = feed.bar.elapsed;
        feed.step(at(clock), BusyStyle::cracker, 1);
        // Bounds the loop: a bar that stopped wrapping would fail here after 8000 steps of 0.25 s
        // instead of hanging the test.
        ASSERT_LT(clock, 2000);
        // Elapsed time falls only when the bar wraps, because the clock in this test moves
        // forwards. Progress must read 0 on that step and follow the bar on the others.
        if (feed.bar.elapsed < before) {
            ++completions;
            EXPECT_EQ(feed.progress, 0);
            // Unless the status period hit in the same step and wrote the header.
            if (!feed.status.startsWith(QStringLiteral("HASHCAT"))) {
                EXPECT_EQ(feed.status, BusyFeed::completionStatus(feed.tick));
            }
        } else {
            EXPECT_EQ(feed.progress, feed.bar.value);
        }
    }
}

TEST(BusyFeed, StatusPeriodWritesHeaderAndTwoBytes)
{
    BusyFeed feed = booted({}, 0);
    int hits = 0;
    for (int step = 1; step <= 400; ++step) {
        const QString before = feed.status;
        feed.step(at(step * 0.2), feed.style, 1);
        // Counts only changes to the header followed by \" · \" and more text. The boot status is
        // the bare header, so it can't count as a hit.
        if (feed.status != before && feed.status.startsWith(QStringLiteral("BUILD // exploit.c · "))) {
            ++hits;
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^BUILD // exploit\\.c · [0-9A-F]{2} [0-9A-F]{2}$"))
                            .match(feed.status)
                            .hasMatch())
                << feed.status.toStdString();
        }
    }
    EXPECT_GT(hits, 5);
}

// The word is chosen by tick modulo 5: tick 7 gives index 2, NEXT TARGET. Fifteen ticks go round
// three times.
TEST(BusyFeed, CompletionStatusesCycleByTick)
{
    const QStringList expected{"COMPLETE", "RETRY", "NEXT TARGET", "ROTATING", "RESEEDED"};
    for (qint64 tick = 0; tick < 15; ++tick)
        EXPECT_EQ(BusyFeed::completionStatus(tick), expected[tick % 5]);
}

TEST(BusyFeed, LongGapsAdvanceTwoSecondsAndBackwardsClocksNothing)
{
    BusyFeed feed = booted({{"style", "cracker"}}, 0);
    // The gap since boot is 100 s, but the bar advances only 2 s.
    feed.step(at(100), BusyStyle::cracker, 1);
    EXPECT_DOUBLE_EQ(feed.bar.elapsed, 2);
    feed.step(at(50), BusyStyle::cracker, 1);
    EXPECT_DOUBLE_EQ(feed.bar.elapsed, 2);
    // A backwards clock adds nothing yet still moves the reference time. Had it stayed at 100, the
    // step at 50.5 would also look like a step back; from 50 it adds 0.5 and gives 2.5.
    EXPECT_EQ(feed.barAt, at(50));
    feed.step(at(50.5), BusyStyle::cracker, 1);
    EXPECT_DOUBLE_EQ(feed.bar.elapsed, 2.5);
}

TEST(BusyFeed, HeadersAndFooterWords)
{
    struct Case {
        BusyStyle::Case style;
        const char* header;
        const char* word;
        Role tint;
    };
    const Case cases[] = {
        {BusyStyle::cracker, "HASHCAT // MD5", "HASHCAT", Role::secondary},
        {BusyStyle::sniff, "TCPDUMP // eth0", "TCPDUMP", Role::secondary},
        {BusyStyle::uplink, "SATCOM // AOS", "SATCOM", Role::secondary},
        {BusyStyle::decrypt, "ICEBREAKER // LVL 4", "ICEBREAKER", Role::secondary},
        {BusyStyle::compile, "BUILD // exploit.c", "BUILD", Role::secondary},
        {BusyStyle::portscan, "NMAP // 0/65535", "NMAP", Role::secondary},
        {BusyStyle::firewall, "PF // en0 log", "PF", Role::secondary},
        {BusyStyle::exfil, "SCP // /vault → C2", "SCP", Role::secondary},
        {BusyStyle::hacker, "UPLINK", "UPLINK", Role::secondary},
        {BusyStyle::random, "UPLINK", "UPLINK", Role::secondary},
        {BusyStyle::install, "INSTALL // brew bundle", "INSTALL", Role::ok},
        {BusyStyle::logtail, "TAIL // access.log", "TAIL", Role::secondary},
        {BusyStyle::dmesg, "KERNEL // dmesg -w", "KERNEL", Role::primary},
        {BusyStyle::dbmigrate, "MIGRATE // prod-db", "MIGRATE", Role::warning},
        {BusyStyle::traceroute, "TRACE // 1.1.1.1", "TRACE", Role::primary},
        {BusyStyle::k8s, "ROLLOUT // deploy/edge", "ROLLOUT", Role::warning},
        {BusyStyle::aitrain, "TRAIN // quor-7b", "TRAIN", Role::primary},
        {BusyStyle::rsync, "RSYNC // → vault", "RSYNC", Role::ok},
        {BusyStyle::gitclone, "GIT // clone mainframe", "GIT", Role::ok},
    };
    // Makes a newly added style fail here until the table has a row for it.
    ASSERT_EQ(std::size(cases), BusyStyle::allCases().size());
    for (const Case& c : cases) {
        EXPECT_EQ(BusyFeed::header(c.style), QString::fromUtf8(c.header));
        // Each word is its header up to \" //\", or the whole header where there is none, as with
        // UPLINK.
        EXPECT_EQ(BusyFeed::footerWord(c.style), QString::fromUtf8(c.word));
        EXPECT_EQ(BusyFeed::barTint(c.style), c.tint) << c.header;
    }
}

TEST(BusyFeed, LineColours)
{
    using T = BusyFeed::Tint;
    struct Case {
        const char* name;
        BusyStyle::Case style;
        const char* line;
        bool last;
        T tint;
    };
    // The rows fix precedence as well as colours. Firewall lines follow their own rules, a warning
    // outranks OK, and marks such as 404 or 200 need the space after them. A marked line keeps its
    // tint even when it is last, as Pending and the traceroute stars show; `last` decides only
    // between a style's two plain tints.
    const Case cases[] = {
        {"firewall accept beats 500", BusyStyle::firewall, "12:00:00 iptables: ACCEPT SRC=500", false, {Role::ok}},
        {"firewall pass", BusyStyle::firewall, "rule 3/0(match): pass in on en0", true, {Role::ok}},
        {"firewall reject", BusyStyle::firewall, "rule 3/0(match): reject out", false, {Role::warning}},
        {"firewall anything else", BusyStyle::firewall, "rule 3/0(match): block in", true, {Role::alert}},
        {"warning beats ok", BusyStyle::k8s, "WARNING all OK", false, {Role::alert}},
        {"404 needs its space", BusyStyle::logtail, "GET /x\" 404 512", false, {Role::alert}},
        {"404 at the end is no mark", BusyStyle::logtail, "port 404", true, {Role::secondary}},
        {"closed", BusyStyle::portscan, "port 22/tcp  closed", false, {Role::alert}},
        {"rst", BusyStyle::portscan, "port 22/tcp  rst", false, {Role::alert}},
        {"filtered warns", BusyStyle::portscan, "port 22/tcp  filtered", false, {Role::warning}},
        {"open is plain for portscan", BusyStyle::portscan, "port 22/tcp  open  ", false, {Role::primary, 0.85}},
        {"pending", BusyStyle::k8s, "api-0  0/2   Pending", true, {Role::warning}},
        {"fetch", BusyStyle::install, "ffmpeg [] 5%  fetch", false, {Role::warning}},
        {"running", BusyStyle::k8s, "edge-1   2/2   Running   3s", false, {Role::ok}},
        {"k8s plain last", BusyStyle::k8s, "edge-1   2/2   Completing", true, {Role::secondary}},
        {"k8s plain", BusyStyle::k8s, "edge-1   2/2   Idle", false, {Role::fg, 0.8}},
        {"200 with spaces", BusyStyle::logtail, "HTTP/1.1\" 200 123", false, {Role::ok}},
        {"dmesg last", BusyStyle::dmesg, "[0.1] ACPI: Core revision", true, {Role::secondary}},
        {"dmesg", BusyStyle::dmesg, "[0.1] ACPI: Core revision", false, {Role::muted}},
        {"traceroute last", BusyStyle::traceroute, " 3  10.1.2.3", true, {Role::ok}},
        {"traceroute", BusyStyle::traceroute, " 3  10.1.2.3", false, {Role::primary, 0.8}},
        {"traceroute stars", BusyStyle::traceroute, " 3  * * *", true, {Role::alert}},
        {"gitclone last", BusyStyle::gitclone, "Resolving deltas: 5%", true, {Role::ok}},
        {"gitclone", BusyStyle::gitclone, "Resolving deltas: 5%", false, {Role::fg, 0.75}},
        {"aitrain 100%", BusyStyle::aitrain, "acc 100%", false, {Role::ok}},
        {"hacker last", BusyStyle::hacker, "[TRACING] daemon7", true, {Role::secondary}},
        {"hacker", BusyStyle::hacker, "[TRACING] daemon7", false, {Role::primary, 0.85}},
        {"exfil retry", BusyStyle::exfil, "chunk  [RETRY]", false, {Role::alert}},
        {"exfil ok is plain", BusyStyle::exfil, "chunk  [OK]", false, {Role::primary, 0.85}},
        {"migration lock", BusyStyle::dbmigrate, "== 0001_x: LOCK TABLE", false, {Role::warning}},
        {"migration commit", BusyStyle::dbmigrate, "== 0001_x: COMMIT", false, {Role::ok}},
    };
    // Lines go through fromUtf8 and failures print the row's name, since several rows differ only
    // in `last`.
    for (const Case& c : cases)
        EXPECT_EQ(BusyFeed::lineColor(c.style, QString::fromUtf8(c.line), c.last), c.tint) << c.name;
}
