/*
 * Produces the scrolling lines, status and progress of a make-believe busy terminal. boot() resets
 * the state from a seed. After that a caller sleeps for sleepFor() and calls wake(), which runs
 * step() once the next line is due. Lines, progress and delays draw on one shared random
 * generator, so adding, removing or reordering a draw changes everything that follows for the same
 * seed. The remaining functions read settings and choose words and colours from their arguments
 * alone.
 */
#include "core/ambient/BusyFeed.h"

#include "core/ambient/BusyLineGenerator.h"
#include "core/widgetkit/WidgetValidation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace {

// What shows for the instant before the first boot.
PackageQueue initialQueue()
{
    // The queue needs a generator to be built, and this local one spares the feed's own. boot()
    // replaces the queue.
    BusyRNG throwAway(1);
    return PackageQueue(1, throwAway);
}

BusyFeed::Time later(BusyFeed::Time now, double seconds)
{
    // The cast is needed because a count of fractional seconds does not convert implicitly to a
    // clock's whole ticks. The part below one tick is dropped.
    return now + std::chrono::duration_cast<BusyFeed::Time::duration>(std::chrono::duration<double>(seconds));
}

double seconds(BusyFeed::Time from, BusyFeed::Time to)
{
    // The result is signed: it is negative when the second time is the earlier one, which wake()
    // and sleepFor() rely on.
    return std::chrono::duration<double>(to - from).count();
}

bool containsAny(const QString& text, std::initializer_list<const char*> marks)
{
    return std::any_of(marks.begin(), marks.end(),
                       [&text](const char* mark) { return text.contains(QString::fromUtf8(mark)); });
}

} // namespace

// The first line is due at once, as nextAt starts at the present time.
BusyFeed::BusyFeed(Time now) : nextAt(now), pkgs(initialQueue()), barAt(now) {}

void BusyFeed::boot(BusyStyle bootStyle, std::uint64_t seed, double speed, Time now)
{
    style = bootStyle;
    // pace() seeds its generator with the plain seed, so this one starts from a different number:
    // seed 2 gives 69 here. The arithmetic is unsigned and simply wraps for large seeds.
    rng = BusyRNG(seed * 31 + 7);
    bar = SlowProgress{.value = 0,
                       .duration = SlowProgress::plannedDuration(speed, barLo, barHi, rng),
                       .elapsed = 0,
                       .speed = speed,
                       .lo = barLo,
                       .hi = barHi,
                       .stallUntil = SlowProgress::distantPast};
    barAt = now;
    progress = 0;
    // Must be reset before the first lines are made below, because line() hands the tick to the
    // generator.
    tick = 0;
    pkgs = PackageQueue(speed, rng);
    status = header(bootStyle);
    // The remainder is 0 to 3, so the feed opens with 3 to 6 lines.
    const int count = 3 + int(rng.next() % 4);
    lines.clear();
    for (int index = 0; index < count; ++index)
        lines << line(bootStyle);
    nextAt = later(now, 0.05 + 0.4 * rng.unit());
}

// Adds one line, moves the progress on by the time passed and sets when the next line is due. The
// pace divides the delay, so it must be above zero.
void BusyFeed::step(Time now, BusyStyle chosen, double pace)
{
    // With a draw of 0.5 and a pace of 2 the delay is (0.12 + 0.09) / 2 = 0.105 seconds.
    nextAt = later(now, (0.12 + 0.18 * rng.unit()) / pace);
    ++tick;
    lines << line(chosen);
    // The oldest lines go first, so the newest maxLines remain.
    if (lines.size() > maxLines)
        lines.remove(0, lines.size() - maxLines);
    // After a long pause the progress moves by maxStep at most, and the rest of the pause is
    // dropped, because barAt is then set to now.
    const double dt = std::min(seconds(barAt, now), maxStep);
    const bool installing = chosen == BusyStyle::install;
    // Only the progress in use advances: the package queue for the install style, the bar for the
    // others. The queue counts as finished when it reports more than zero.
    const bool finished = installing ? pkgs.advance(dt, now, rng) > 0 : bar.advance(dt, now, rng);
    barAt = now;
    progress = installing ? 0 : bar.value;
    if (finished)
        status = completionStatus(tick);
    // A new period of 12 to 28 is drawn on each step, so the header returns at irregular ticks. It
    // also replaces a completion status set just above.
    const std::uint64_t period = 12 + rng.next() % 17;
    if (std::uint64_t(tick) % period == 0) {
        // The two draws are separate statements because C++ leaves the order of evaluating call
        // arguments open, which could swap the two bytes.
        const unsigned first = unsigned(rng.next() % 256);
        const unsigned second = unsigned(rng.next() % 256);
        status = header(chosen) + QStringLiteral(" · ") + QString::asprintf("%02X %02X", first, second);
    }
}

// Returns whether a line was added. A call that comes too early changes nothing, and one within
// shortestSleep of the due time counts as on time.
bool BusyFeed::wake(Time now, BusyStyle chosen, double pace)
{
    const Time due = nextAt;
    if (seconds(now, due) > shortestSleep)
        return false;
    step(now, chosen, pace);
    // Takes the lateness off the new due time so that small delays do not add up. If a line due at
    // 10.00 runs at 10.03 with a delay of 0.20, the next is due at 10.20, not 10.23. Beyond
    // maxCatchUp the schedule restarts from now, which avoids a burst of overdue lines.
    if (seconds(due, now) <= maxCatchUp)
        nextAt -= now - due;
    return true;
}

double BusyFeed::sleepFor(Time now) const
{
    // An overdue line still gives shortestSleep, so a caller looping on this does not spin.
    return std::max(seconds(now, nextAt), shortestSleep);
}

QString BusyFeed::line(BusyStyle lineStyle)
{
    return BusyLineGenerator::line(lineStyle, rng, tick);
}

QString BusyFeed::installSummary() const
{
    const QList<PackageQueue::Line> current = pkgs.active();
    // Counts finished packages among the active ones only, while the last number in the text is
    // the queue's own installed count.
    const auto done =
        std::count_if(current.begin(), current.end(), [](const PackageQueue::Line& l) { return l.isDone; });
    return QStringLiteral("batch %1 · %2/%3 · %4 installed")
        .arg(pkgs.batch)
        .arg(done)
        .arg(current.size())
        .arg(pkgs.installed);
}

double BusyFeed::readSpeed(const WidgetConfig& config)
{
    QString text = value(config, QStringLiteral("speed"), QString());
    // Accepts a decimal comma, so "1,5" reads as 1.5. Text that is no number gives 1.
    text.replace(u',', u'.');
    const double speed = WidgetValidation::readNumber(text).value_or(1.0);
    // clamp() would hand NaN straight back, since every comparison with it is false.
    if (std::isnan(speed))
        return 0.25;
    return std::clamp(speed, 0.25, 4.0);
}

double BusyFeed::pace(std::uint64_t seed, double speed)
{
    // A generator of its own keeps the pace fixed for a seed and leaves the feed's draws alone.
    // With speed 2 and a draw of 0.5 the pace is 2 × 1.025 = 2.05.
    BusyRNG tempo(seed);
    return speed * (0.8 + 0.45 * tempo.unit());
}

QString BusyFeed::settingsKey(const WidgetConfig& config, int slotIndex)
{
    // Joins the raw texts, so speeds "1" and "1.0" give different keys, while a missing style
    // equals "random". An empty config in slot 0 gives "random|||0".
    return value(config, QStringLiteral("style"), QStringLiteral("random")) + u'|' +
           value(config, QStringLiteral("seed"), QString()) + u'|' + value(config, QStringLiteral("speed"), QString()) +
           u'|' + QString::number(slotIndex);
}

QString BusyFeed::header(BusyStyle headerStyle)
{
    switch (headerStyle) {
    case BusyStyle::cracker:
        return QStringLiteral("HASHCAT // MD5");
    case BusyStyle::sniff:
        return QStringLiteral("TCPDUMP // eth0");
    case BusyStyle::uplink:
        return QStringLiteral("SATCOM // AOS");
    case BusyStyle::decrypt:
        return QStringLiteral("ICEBREAKER // LVL 4");
    case BusyStyle::compile:
        return QStringLiteral("BUILD // exploit.c");
    case BusyStyle::portscan:
        return QStringLiteral("NMAP // 0/65535");
    case BusyStyle::firewall:
        return QStringLiteral("PF // en0 log");
    case BusyStyle::exfil:
        return QStringLiteral("SCP // /vault → C2");
    case BusyStyle::random:
    case BusyStyle::hacker:
        return QStringLiteral("UPLINK");
    case BusyStyle::install:
        return QStringLiteral("INSTALL // brew bundle");
    case BusyStyle::logtail:
        return QStringLiteral("TAIL // access.log");
    case BusyStyle::dmesg:
        return QStringLiteral("KERNEL // dmesg -w");
    case BusyStyle::dbmigrate:
        return QStringLiteral("MIGRATE // prod-db");
    case BusyStyle::traceroute:
        return QStringLiteral("TRACE // 1.1.1.1");
    case BusyStyle::k8s:
        return QStringLiteral("ROLLOUT // deploy/edge");
    case BusyStyle::aitrain:
        return QStringLiteral("TRAIN // quor-7b");
    case BusyStyle::rsync:
        return QStringLiteral("RSYNC // → vault");
    case BusyStyle::gitclone:
        return QStringLiteral("GIT // clone mainframe");
    }
    // Reached only by a value outside the cases above. Without a default label, compilers can warn
    // when a new style has no header.
    return QStringLiteral("UPLINK");
}

QString BusyFeed::footerWord(BusyStyle footerStyle)
{
    const QString text = header(footerStyle);
    // The spaces belong to the separator, so the slash in "SCP // /vault → C2" does no harm and
    // the word is "SCP". A header without it, such as "UPLINK", is used whole.
    const qsizetype cut = text.indexOf(QStringLiteral(" // "));
    return cut < 0 ? text : text.left(cut);
}

QString BusyFeed::completionStatus(qint64 tick)
{
    static const std::array<QString, 5> statuses{QStringLiteral("COMPLETE"), QStringLiteral("RETRY"),
                                                 QStringLiteral("NEXT TARGET"), QStringLiteral("ROTATING"),
                                                 QStringLiteral("RESEEDED")};
    // Adding 5 keeps the index in range for negative ticks too: 7 gives 2, "NEXT TARGET", and -1
    // gives 4, "RESEEDED".
    return statuses[std::size_t(((tick % 5) + 5) % 5)];
}

// The first match wins: alert marks come before warning marks, and both before the style's own
// colours. Marks are case-sensitive substrings, so rewording a generated line can change its
// colour.
BusyFeed::Tint BusyFeed::lineColor(BusyStyle lineStyle, const QString& text, bool isLast)
{
    // Firewall lines are settled here and skip the general marks. Whatever is neither passed nor
    // rejected is an alert.
    if (lineStyle == BusyStyle::firewall) {
        if (containsAny(text, {": pass", "ACCEPT"}))
            return {Role::ok};
        if (text.contains(QStringLiteral("reject")))
            return {Role::warning};
        return {Role::alert};
    }
    if (containsAny(text, {"500", "502", "403", "404 ", "CrashLoop", "ROLLBACK", "segfault", "WARNING", "* * *",
                           "RETRY", "closed", "rst", "rate limit"}))
        return {Role::alert};
    if (containsAny(
            text, {"Pending", "ContainerCreating", "Terminating", "LOCK", "301", "304", "filtered", "fetch", "verify"}))
        return {Role::warning};
    switch (lineStyle) {
    case BusyStyle::dmesg:
        return isLast ? Tint{Role::secondary} : Tint{Role::muted};
    case BusyStyle::traceroute:
        return isLast ? Tint{Role::ok} : Tint{Role::primary, 0.8};
    case BusyStyle::gitclone:
        return isLast ? Tint{Role::ok} : Tint{Role::fg, 0.75};
    case BusyStyle::logtail:
    case BusyStyle::dbmigrate:
    case BusyStyle::k8s:
    case BusyStyle::aitrain:
    case BusyStyle::rsync:
        // These success marks count for the five styles above only. Elsewhere the same words leave
        // the colour to the style and to whether the line is last.
        if (containsAny(text, {"Running", "Completed", "COMMIT", "migrated", "done", " 200 ", " 201 ", " 204 ", "open ",
                               "Accepted", "link up", "OK", "100%"}))
            return {Role::ok};
        return isLast ? Tint{Role::secondary} : Tint{Role::fg, 0.8};
    default:
        return isLast ? Tint{Role::secondary} : Tint{Role::primary, 0.85};
    }
}

BusyFeed::Role BusyFeed::barTint(BusyStyle barStyle)
{
    switch (barStyle) {
    case BusyStyle::install:
    case BusyStyle::rsync:
    case BusyStyle::gitclone:
        return Role::ok;
    case BusyStyle::dmesg:
    case BusyStyle::traceroute:
    case BusyStyle::aitrain:
        return Role::primary;
    case BusyStyle::dbmigrate:
    case BusyStyle::k8s:
        return Role::warning;
    // A style without a case of its own lands here without notice, so a new one needs a case only
    // if it wants another colour.
    default:
        return Role::secondary;
    }
}
