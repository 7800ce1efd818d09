#pragma once
// The logic of the remote statistics widget, without a view: which host to watch and where it came from,
// the one remote command that gathers a Linux host's figures, reading its output into a sample, sorting
// ssh's failures into causes with a message each, the back-off between failed polls and the CPU share
// between two samples. Pure functions only.
#include <QString>
#include <optional>
#include <variant>

namespace SSHStatsModel {

// The line that separates a remote shell's banners from the figures.
inline const QString marker = QStringLiteral("__QUORTERM_STATS__");
// Prints the marker, the kernel's CPU counters, total and used memory, load averages and the root file
// system's use, one line each.
// (Inline, so whoever copies it at start-up is initialised after it.)
inline const QString command = QStringLiteral(
    "printf '__QUORTERM_STATS__\\n'; head -1 /proc/stat 2>/dev/null || echo nostat; free -m 2>/dev/null | "
    "awk 'NR==2{print $2\" \"$3}'; cut -d' ' -f1-3 /proc/loadavg 2>/dev/null; df -P / 2>/dev/null | "
    "awk 'NR==2{print $5}'");
inline const QString noSession =
    QStringLiteral("No SSH session in this tab — ssh somewhere in the main pane, or pin a host in ⚙.");

enum class Source { session, pinned, none };

struct Cpu {
    double busy = 0;
    double total = 0;
    bool operator==(const Cpu&) const = default;
};

struct Mem {
    double total = 0; // MiB
    double used = 0;  // MiB
    bool operator==(const Mem&) const = default;
};

struct Sample {
    Cpu cpu;
    std::optional<Mem> mem;
    QString load; // "0.42 0.31 0.25", or "–"
    QString disk; // "42%", or "–"
    bool operator==(const Sample&) const = default;
};

struct Status {
    enum class Kind { ok, connecting, problem };
    Kind kind = Kind::connecting;
    QString text;

    static Status ok(const QString& text = {}) { return {Kind::ok, text}; }
    static Status connecting(const QString& text = {}) { return {Kind::connecting, text}; }
    static Status problem(const QString& text) { return {Kind::problem, text}; }
    bool isProblem() const { return kind == Kind::problem; }
    bool operator==(const Status&) const = default;
};

struct StatsError {
    enum class Kind { unreachable, other, needsPassword, hostKey, notLinux, noData };
    Kind kind = Kind::other;
    QString text; // the matched phrase (unreachable) or a line of ssh's output (other)

    static StatsError unreachable(const QString& reason) { return {Kind::unreachable, reason}; }
    static StatsError other(const QString& text) { return {Kind::other, text}; }
    static StatsError needsPassword() { return {Kind::needsPassword, {}}; }
    static StatsError hostKey() { return {Kind::hostKey, {}}; }
    static StatsError notLinux() { return {Kind::notLinux, {}}; }
    static StatsError noData() { return {Kind::noData, {}}; }
    bool operator==(const StatsError&) const = default;
};

using Result = std::variant<Sample, StatsError>;

struct Host {
    QString host;
    Source source = Source::none;
    bool operator==(const Host&) const = default;
};

// The tab's ssh host when it is safe, else the pinned one when it is safe, else none; both trimmed.
Host host(const std::optional<QString>& session, const QString& pinned);

// A sample from the output of one run, or why there is none. Decided by the text alone.
Result parse(const QString& output, bool ok, const QString& host);
StatsError classify(const QString& output, const QString& host);
QString message(const StatsError& error, const QString& host, bool shareLogin);

// Seconds before the next poll after `failures` failed polls in a row: 3, then 6, 12, 24, 48, 60, 60...
double interval(int failures);

// The busy share between two readings, 0 to 1; none for the first reading, a counter reset or no time.
std::optional<double> cpuFraction(const std::optional<Cpu>& prev, const Cpu& now);

} // namespace SSHStatsModel
