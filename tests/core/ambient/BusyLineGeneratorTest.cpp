/*
 * Checks the text of generated lines and the random draws behind them. Lines are a function of
 * style, generator state and tick, so most tests build a generator from a known seed, ask for a
 * line and compare it with a fixture, a pattern or a second generator that replays the same draws.
 * The draw counts matter as much as the text: one extra draw would shift every later line that
 * shares the generator. Tests that need a rare case search through seeds and then assert that the
 * case was really met.
 */
#include "core/ambient/BusyLineGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Steps from `before` to `after`: the draws one line took.
int drawsBetween(BusyRNG before, const BusyRNG& after)
{
    for (int steps = 0; steps < 200; ++steps) {
        if (before.s == after.s)
            return steps;
        before.next();
    }
    return -1;
}

// A fresh generator for each call means the result depends on style, seed and tick alone, with
// nothing carried over from earlier lines.
QString make(BusyStyle style, std::uint64_t seed, qint64 tick = 0)
{
    BusyRNG rng(seed);
    return BusyLineGenerator::line(style, rng, tick);
}

} // namespace

// Ten lines per style from seed 1, with the tick counting as the feed counts it. Reviewed by eye;
// QUORTERM_BLESS=1 rewrites it.
TEST(BusyLineGenerator, GoldenLinesFromSeedOne)
{
    QString text;
    for (BusyStyle style : BusyStyle::allCases()) {
        text += QStringLiteral("## ") + style.rawValue() + u'\n';
        // One generator serves all ten lines of a style, so a change in the draws of one line also
        // alters those after it. Starting again for each style keeps such a change from spreading
        // to the next.
        BusyRNG rng(1);
        for (qint64 tick = 0; tick < 10; ++tick)
            text += BusyLineGenerator::line(style, rng, tick) + u'\n';
    }
    // QUORTERM_FIXTURES must expand to a string literal, because it is joined to the rest of the
    // path at compile time.
    const QString path = QStringLiteral(QUORTERM_FIXTURES "/ambient/busy-lines-seed1.txt");
    if (qEnvironmentVariableIntValue("QUORTERM_BLESS") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        // Skipping leaves the test here, so a blessing run never compares the new text with
        // itself. Leaving the scope also closes the file.
        GTEST_SKIP() << "blessed " << path.toStdString() << " (review it before committing)";
    }
    // Opened without text translation and split at line feeds only, so a fixture with CRLF endings
    // would mismatch on its lines.
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
    const QStringList actual = text.split(u'\n');
    // Both texts end in a newline and so both split into a final empty piece. The sizes must agree
    // before the loop indexes `expected`.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype index = 0; index < actual.size(); ++index)
        EXPECT_EQ(actual[index].toStdString(), expected[index].toStdString()) << "line " << index + 1;
}

// Each branch takes a fixed number of draws, whatever it shows: fields a branch leaves out are drawn all
// the same.
TEST(BusyLineGenerator, DrawsPerLineDependOnlyOnTheBranch)
{
    struct Case {
        BusyStyle::Case style;
        QList<int> allowed;
    };
    // Two numbers mean two branches: firewall takes 11 draws for an iptables line and 15 for a
    // rule, logtail 8 for a request and 9 for a system log line, traceroute 2 for stars and 7 for
    // a hop with times.
    const Case cases[] = {
        {BusyStyle::hacker, {7}},    {BusyStyle::random, {7}},    {BusyStyle::cracker, {7}},
        {BusyStyle::sniff, {17}},    {BusyStyle::uplink, {5}},    {BusyStyle::decrypt, {14}},
        {BusyStyle::compile, {4}},   {BusyStyle::portscan, {4}},  {BusyStyle::firewall, {11, 15}},
        {BusyStyle::exfil, {6}},     {BusyStyle::install, {3}},   {BusyStyle::logtail, {8, 9}},
        {BusyStyle::dmesg, {3}},     {BusyStyle::dbmigrate, {6}}, {BusyStyle::traceroute, {2, 7}},
        {BusyStyle::k8s, {8}},       {BusyStyle::aitrain, {4}},   {BusyStyle::rsync, {8}},
        {BusyStyle::gitclone, {22}},
    };
    for (const Case& c : cases) {
        QSet<int> seen;
        // A fresh generator per line: within one feed the low bits of the state cycle with the draws,
        // so a feed may keep to one branch.
        for (qint64 tick = 0; tick < 400; ++tick) {
            // Seeds are spread out by the multiplier: tick 0 gives 77, tick 1 gives 7996.
            BusyRNG rng(std::uint64_t(tick) * 7919 + 77);
            const BusyRNG before = rng;
            const QString line = BusyLineGenerator::line(c.style, rng, tick);
            const int draws = drawsBetween(before, rng);
            // Stops at the first wrong count, and so also when drawsBetween gave up with -1.
            ASSERT_TRUE(c.allowed.contains(draws)) << BusyStyle(c.style).rawValue().toStdString() << " took " << draws;
            seen.insert(draws);
            // The branch shows in the line, so the count can be checked against it.
            if (c.style == BusyStyle::firewall) {
                EXPECT_EQ(draws == 11, line.contains(QStringLiteral("iptables")));
            } else if (c.style == BusyStyle::logtail) {
                EXPECT_EQ(draws == 9, !line.startsWith(QStringLiteral("10.")));
            } else if (c.style == BusyStyle::traceroute) {
                EXPECT_EQ(draws == 2, line.endsWith(QStringLiteral("* * *")));
            }
        }
        // Every allowed count must have turned up within the 400 lines. Otherwise a branch that is
        // no longer reached would go unnoticed.
        EXPECT_EQ(seen.size(), c.allowed.size()) << BusyStyle(c.style).rawValue().toStdString();
    }
}

TEST(BusyLineGenerator, LinesMatchTheirForms)
{
    struct Case {
        BusyStyle::Case style;
        const char* pattern;
    };
    // There is no row for random, whose lines are compared directly with those of hacker in
    // RandomWritesTheHackerForm. The patterns also fix column widths: `[ \\d]{4}\\d` is a port
    // right-aligned in five places.
    const Case cases[] = {
        {BusyStyle::hacker,
         R"(^\[(DECRYPTING|INJECTING|TRACING|BYPASSING|COMPILING|EXFIL|HANDSHAKE|SCANNING|BRUTEFORCE|PATCHING)\] )"
         R"((ICE layer|mainframe|node 10\.13\.37\.|kernel hook|proxy chain|firewall|port |/dev/neural|blackwall|daemon))"
         R"(\d{1,3} :: 0x[0-9A-F]{2}( [0-9A-F]{2}){3}$)"},
        {BusyStyle::cracker,
         R"(^[0-9A-F]{2}( [0-9A-F]{2}){3}  …\*{4,10}  \[(rockyou|secLists|darkweb-2026|corp-leaks|wifi-defaults)\]  \d{4,5}\.\d MH/s$)"},
        {BusyStyle::sniff,
         R"(^\d\d:\d\d:\d\d\.\d{3}  (TCP|UDP|TLS|DNS|ICMP|HTTP)  10\.\d+\.\d+\.\d+:\d+ →  [0-9A-F]{2}( [0-9A-F]{2}){7}$)"},
        {BusyStyle::uplink,
         R"(^AZ \d{3}\.\d  EL [+-]\d\d\.\d  SNR [ \d]\d\.\d dB  (LOCK|TRACK|SLEW|AOS|LOS)  BER 1e-[3-9]$)"},
        {BusyStyle::decrypt, R"(^0x[0-9A-F]{4}:  [0-9A-F]{2}( [0-9A-F]{2}){11}   // block \d{1,4} of ICE$)"},
        {BusyStyle::compile,
         R"(^\[(cc|ld|strip|objcopy|as|ranlib)\]  (shellcode|payload|stager|dropper|loader)\.(c|S|o|so)  \d{1,3} ms$)"},
        {BusyStyle::portscan,
         R"(^port [ \d]{4}\d/tcp  (open    |filtered|closed  |syn-ack |rst     )  ttl=\d+  (ssh|http|smb|rdp|dns|mysql|unknown)$)"},
        {BusyStyle::firewall,
         R"(^\d\d:\d\d:\d\d (iptables: (ACCEPT|DROP) IN=eth0 SRC=\d+\.\d+\.\d+\.\d+ PROTO=(TCP|UDP|ICMP) DPT=(22|23|80|443|445|3389|5900|8080))"
         R"(|rule \d+/0\(match\): (block|pass|drop|reject) (in|out) on en0: \d+\.\d+\.\d+\.\d+\.\d+ > 10\.0\.1\.\d+\.(22|53|80|443|445|3389|51820): (tcp|udp|icmp))$)"},
        {BusyStyle::exfil,
         R"(^chunk #\d{1,4}  \d{2,4} KiB  CRC [0-9A-F]{2} [0-9A-F]{2}  →  relay-\d{1,2}\.void  \[(OK|RETRY|ACK)\]$)"},
        {BusyStyle::install,
         R"(^(openssl|libneon|zsh-glitch|cyberdeck|ripgrep|ffmpeg|node|rustc|gitstatus|icebreaker) * \[[█░]{20}\] \d{1,3}%  (fetch|pour|link|verify|done)$)"},
        {BusyStyle::logtail,
         R"(^(10\.\d+\.\d+\.\d+ "(GET|POST|PUT|DELETE) /(api/v2/nodes|login|vault|metrics|ws|assets/app\.js) HTTP/1\.1" (200|201|204|301|304|404|403|500|502) \d+)"
         R"(|Oct 1[45] \d\d:\d\d:\d\d (sshd|kernel|cron|nginx)\[\d{3,4}\]: (Accepted publickey|Connection closed|segfault at 0x0|session opened|rate limit hit))$)"},
        {BusyStyle::dmesg, R"(^\[ *\d+\.\d{6}\] .+$)"},
        {BusyStyle::dbmigrate,
         R"(^(==|--|->) \d{4}_(add_index|create_users|alter_nodes|backfill_keys|drop_legacy): )"
         R"((migrating|migrated|SELECT 4096|UPDATE \d+|LOCK TABLE|ROLLBACK|COMMIT) \(\d\.\d{4}s\)$)"},
        {BusyStyle::traceroute,
         R"(^[ \d]\d  (\* \* \*|(10|172|100|62|198)\.\d+\.\d+\.\d+  \d+\.\d{3} ms  \d+\.\d{3} ms)$)"},
        {BusyStyle::k8s, R"(^(edge|api|ice-gw|worker|relay)-[0-9a-f]{4}\d\d-[0-9a-z]{1,5}   [012]/2   )"
                         R"((Running|ContainerCreating|Pending|Terminating|CrashLoopBackOff|Completed)   \d{1,2}s$)"},
        {BusyStyle::aitrain,
         R"(^epoch [ \d]{2}\d  step [ \d]{4}\d+  loss \d\.\d{4}  acc \d{2}\.\d\d%  lr 3e-4  [▁▂▃▅▇]$)"},
        {BusyStyle::rsync,
         R"(^(vault|dump|keys|maps|logs)/(shard|blk|seg)-\d{4}\.(bin|tar\.zst|db|pcap)  [ \d]{3}\d\.\dMB  \d{1,3}%  \d{1,3}\.\dMB/s  xfr#\d{1,3}$)"},
        {BusyStyle::gitclone,
         R"(^(remote: Enumerating objects: \d+, done\.|remote: Counting objects: \d+% \(\d+/\d+\))"
         R"(|Receiving objects: \d+% \(\d+/\d+\), \d+\.\d\d MiB \| \d+\.\d\d MiB/s|Resolving deltas: \d+% \(\d+/\d+\))"
         R"(|Updating files: \d+% \(\d+/\d+\)|From github\.com:zlv/mainframe  [0-9a-f]{6}\.\.[0-9a-f]{6}  main -> origin/main)$)"},
    };
    for (const Case& c : cases) {
        const QRegularExpression form(QString::fromUtf8(c.pattern));
        // An invalid expression matches nothing, so without this check a typing error in a pattern
        // would look like a bad line.
        ASSERT_TRUE(form.isValid()) << c.pattern;
        BusyRNG rng(1234);
        for (qint64 tick = 0; tick < 300; ++tick) {
            const QString line = BusyLineGenerator::line(c.style, rng, tick);
            ASSERT_TRUE(form.match(line).hasMatch())
                << BusyStyle(c.style).rawValue().toStdString() << ": " << line.toStdString();
            // Not covered by the pattern: `$` also matches just before a final newline, so a line
            // ending in one would still pass.
            ASSERT_FALSE(line.contains(u'\n'));
        }
    }
}

TEST(BusyLineGenerator, TickDrivenStyles)
{
    // Captures epoch, step, loss and accuracy in that order. If a line fails to match, the
    // captures are empty and the comparisons below fail.
    static const QRegularExpression train(QStringLiteral(R"(^epoch +(\d+)  step +(\d+)  loss (\S+)  acc (\S+)%)"));
    int floors = 0;
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        const auto at0 = train.match(make(BusyStyle::aitrain, seed, 0));
        ASSERT_TRUE(at0.hasMatch());
        EXPECT_EQ(at0.captured(1), QStringLiteral("1"));
        // The two bounds on the step fit 64 steps per tick plus up to 63 more: at most 63 at tick
        // 0, and at least 2000 × 64 = 128000 at tick 2000.
        EXPECT_LE(at0.captured(2).toInt(), 63);
        EXPECT_GE(at0.captured(3).toDouble(), 2.6);
        EXPECT_LE(at0.captured(3).toDouble(), 2.68);
        EXPECT_GE(at0.captured(4).toDouble(), 40.0);
        EXPECT_LE(at0.captured(4).toDouble(), 42.0);

        const auto late = train.match(make(BusyStyle::aitrain, seed, 180));
        // Accuracy has reached its ceiling by tick 180, so every seed prints the same figure.
        EXPECT_EQ(late.captured(4), QStringLiteral("99.90"));
        EXPECT_EQ(late.captured(1), QStringLiteral("16"));
        const auto later = train.match(make(BusyStyle::aitrain, seed, 2000));
        EXPECT_GE(later.captured(3).toDouble(), 0.012) << "the loss floor";
        // Counts the seeds whose loss prints as exactly the floor. Without the check after the
        // loop, a loss that never came down to the floor would still satisfy the lower bound
        // above.
        floors += later.captured(3) == QStringLiteral("0.0120");
        EXPECT_GE(later.captured(2).toLongLong(), 128000);

        EXPECT_TRUE(make(BusyStyle::dmesg, seed, 0).startsWith(QStringLiteral("[0.")));
        EXPECT_TRUE(make(BusyStyle::dmesg, seed, 100).startsWith(QStringLiteral("[13.")) ||
                    make(BusyStyle::dmesg, seed, 100).startsWith(QStringLiteral("[14.")));
    }
    EXPECT_GT(floors, 0);
    struct Hop {
        qint64 tick;
        const char* hop;
    };
    // The hop is the tick modulo 18, plus one, right-aligned in two places. Tick 17 gives 18, tick
    // 18 starts again at 1, and tick 37 leaves remainder 1 and so shows 2.
    for (const Hop h : {Hop{0, " 1"}, Hop{9, "10"}, Hop{17, "18"}, Hop{18, " 1"}, Hop{36, " 1"}, Hop{37, " 2"}})
        for (std::uint64_t seed = 1; seed <= 20; ++seed)
            EXPECT_TRUE(
                make(BusyStyle::traceroute, seed, h.tick).startsWith(QString::fromUtf8(h.hop) + QStringLiteral("  ")));
}

TEST(BusyLineGenerator, InstallBarIsAlwaysTwenty)
{
    bool sawEmpty = false;
    bool sawFull = false;
    // Stops as soon as both an empty and a full bar have been seen; the check after the loop fails
    // if 2999 seeds didn't produce them.
    for (std::uint64_t seed = 1; seed < 3000 && !(sawEmpty && sawFull); ++seed) {
        const QString line = make(BusyStyle::install, seed);
        const qsizetype open = line.indexOf(u'[');
        // The bar's characters take one UTF-16 unit each, so 20 units are 20 cells. The closing
        // bracket follows at open + 21, and after a space the percentage starts at open + 23.
        const QString bar = line.mid(open + 1, 20);
        EXPECT_EQ(line[open + 21], u']');
        const qsizetype filled = bar.count(QStringLiteral("█"));
        EXPECT_EQ(bar.count(QStringLiteral("░")), 20 - filled);
        // Each cell stands for 5%: 13 filled cells must be followed by 65%.
        EXPECT_TRUE(line.mid(open + 23).startsWith(QString::number(5 * filled) + u'%'));
        sawEmpty |= filled == 0;
        sawFull |= filled == 20;
    }
    EXPECT_TRUE(sawEmpty && sawFull);
}

TEST(BusyLineGenerator, PortscanPadsTheState)
{
    // Bit 1 records a filtered line and bit 2 an rst line, so 3 at the end means both were
    // checked.
    int seen = 0;
    for (std::uint64_t seed = 1; seed < 500; ++seed) {
        const QString line = make(BusyStyle::portscan, seed);
        if (line.contains(QStringLiteral("filtered"))) {
            seen |= 1;
            EXPECT_TRUE(line.contains(QStringLiteral("/tcp  filtered  ttl=")));
        }
        if (line.contains(QStringLiteral("rst"))) {
            seen |= 2;
            // States are padded to eight characters, the length of \"filtered\". \"rst\" therefore
            // gets five spaces of padding plus the two that separate the columns.
            EXPECT_TRUE(line.contains(QStringLiteral("/tcp  rst       ttl=")));
        }
    }
    EXPECT_EQ(seen, 3);
}

// The verdict follows the first draw, the action: ACCEPT exactly for pass.
TEST(BusyLineGenerator, FirewallVerdictFollowsTheAction)
{
    // The repeated entries are weights and their order matters, since the draw is taken modulo 7:
    // remainders 2 to 4 all mean pass.
    const char* actions[] = {"block", "block", "pass", "pass", "pass", "drop", "reject"};
    int iptables = 0;
    for (std::uint64_t seed = 1; seed < 600; ++seed) {
        BusyRNG probe(seed);
        const QString action = QString::fromUtf8(actions[probe.next() % 7]);
        const QString line = make(BusyStyle::firewall, seed);
        if (line.contains(QStringLiteral("iptables"))) {
            ++iptables;
            EXPECT_EQ(line.contains(QStringLiteral(" ACCEPT ")), action == QStringLiteral("pass"));
            // An iptables line has only two verdicts, so block, drop and reject all show as DROP.
            // The other form, checked below, shows the action itself.
            EXPECT_EQ(line.contains(QStringLiteral(" DROP ")), action != QStringLiteral("pass"));
        } else {
            EXPECT_TRUE(line.contains(QStringLiteral("(match): ") + action + u' '));
        }
    }
    // Ensures the verdict checks ran on more than a tenth of the 599 seeds.
    EXPECT_GT(iptables, 60);
}

TEST(BusyLineGenerator, K8sSuffixIsBase36OfTheLowWord)
{
    for (std::uint64_t seed = 1; seed < 300; ++seed) {
        BusyRNG probe(seed);
        // Four draws go to the fields before the suffix, so the fifth is the one that makes it.
        // Only its low 32 bits are used.
        for (int draw = 0; draw < 4; ++draw)
            probe.next();
        std::uint32_t word = std::uint32_t(probe.next());
        const QString full = QString::number(word, 36);
        const QString line = make(BusyStyle::k8s, seed);
        // Takes the text after the last dash, because a name such as ice-gw has a dash of its own,
        // and then cuts it at the first space.
        const QString suffix = line.section(u'-', -1).section(u' ', 0, 0);
        EXPECT_EQ(suffix, full.left(5));
        // 1679616 is 36 to the power 4, the smallest number with five base-36 digits. Smaller
        // words give a shorter suffix, which is not padded.
        EXPECT_EQ(suffix.size() < 5, word < 1679616u);
    }
    // A small word gives a short suffix.
    std::uint64_t seed = 1;
    // Only about one word in 2557 is below the limit, so the 299 seeds above may well hold none.
    // This search finds one, and the assertion keeps it from running on without end.
    for (;; ++seed) {
        BusyRNG probe(seed);
        for (int draw = 0; draw < 4; ++draw)
            probe.next();
        if (std::uint32_t(probe.next()) < 1679616u)
            break;
        ASSERT_LT(seed, 100000u);
    }
    EXPECT_LT(make(BusyStyle::k8s, seed).section(u'-', -1).section(u' ', 0, 0).size(), 5);
}

TEST(BusyLineGenerator, RandomWritesTheHackerForm)
{
    for (std::uint64_t seed = 1; seed < 50; ++seed) {
        BusyRNG a(seed);
        BusyRNG b(seed);
        EXPECT_EQ(BusyLineGenerator::line(BusyStyle::random, a, 3), BusyLineGenerator::line(BusyStyle::hacker, b, 3));
        // Matching text isn't enough: both styles must also leave the generator in the same state,
        // or the lines that follow would differ.
        EXPECT_EQ(a.s, b.s);
    }
}
