#pragma once
// Processor load, this program's own processor use and memory in use, for the widgets that show them.
// A sampler holds no timer: its owner calls it on its own cadence and every call measures against that
// same sampler's previous accepted call, so two widgets never disturb each other's figures.
//
// Sources: the first line of <root>/proc/stat, <root>/proc/meminfo, getrusage() and CLOCK_BOOTTIME. The
// root is "/" in the program; tests hand a fixture tree.
#include <QString>
#include <cstdint>
#include <optional>

class SystemSampler {
public:
    // Cumulative ticks of the whole host, all processors summed. iowait counts as idle; irq, softirq and
    // steal as system time.
    struct Ticks {
        std::uint64_t user = 0;
        std::uint64_t system = 0;
        std::uint64_t idle = 0;
        std::uint64_t nice = 0;

        bool operator==(const Ticks&) const = default;
    };

    struct Memory {
        double used = 0;  // GiB
        double total = 0; // GiB

        bool operator==(const Memory&) const = default;
    };

    // Fewer host ticks than this since the base and the last figure stands.
    static constexpr std::uint32_t minTicks = 10;
    // Less wall time than this since the process base and the last figure stands.
    static constexpr double minWall = 0.2;

    explicit SystemSampler(QString root = QStringLiteral("/"));

    // Busy fraction 0…1 since the base; the first call only records the base and gives 0.
    double cpu();
    // This process's CPU seconds per wall second since its base (1.0 = one processor fully used).
    double processCPU();
    // Keeps no state.
    Memory memory() const;

    static std::optional<Ticks> readTicks(const QString& root);
    // The "cpu" line of /proc/stat; absent for anything else.
    static std::optional<Ticks> parseStat(const QByteArray& stat);

    // Each counter's step from `a` to `b`: a 32-bit counter that wrapped gives its small true step. Absent
    // when a counter went back (a restart, a processor taken offline): the caller takes `b` as a new base.
    static std::optional<Ticks> steps(const Ticks& a, const Ticks& b);
    // active / total over the steps, 0…1; absent when fewer than `minTicks` passed or a counter went back.
    static std::optional<double> busyFraction(const Ticks& a, const Ticks& b, std::uint32_t minTicks);

    static std::optional<double> processCPUSeconds();
    static std::optional<double> processFraction(double cpuFrom, double cpuTo, double wallFrom, double wallTo,
                                                 double minWall);
    // Seconds since boot, suspend included.
    static double uptime();

    // used = MemTotal − MemAvailable. Kernels without MemAvailable: MemFree + Buffers + Cached +
    // SReclaimable stands in. Unreadable: 0 used of the physical memory's size.
    static Memory parseMeminfo(const QByteArray& meminfo, double physicalGiB);
    static double physicalMemoryGiB();

private:
    QString m_root;
    std::optional<Ticks> m_prev;
    double m_last = 0;
    struct ProcessBase {
        double cpu = 0;
        double wall = 0;
    };
    std::optional<ProcessBase> m_prevSelf;
    double m_lastSelf = 0;
};
