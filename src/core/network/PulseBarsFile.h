#pragma once
// The prompt's signal-bars state file "pulse-bars" in the state folder: one ASCII digit 0 to 4, no line
// end. Every pulse widget reports its bars after each cycle; the file holds the worst bars among the
// widgets still reporting, so two widgets watching different hosts never make it flip back and forth.
// An unchanged digit is rewritten at most every 10 s; a new one goes out at once, whole and atomically.
#include <QMap>
#include <QString>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>

namespace PulseBarsFile {

using Clock = std::chrono::steady_clock;
// Who reports: one per widget, any stable address.
using Source = const void*;

inline const QString fileName = QStringLiteral("pulse-bars");
inline constexpr std::chrono::seconds unchangedInterval{10};
// A widget reports at least once per 60 s interval plus its pings; one silent for longer has stopped
// without saying so and no longer counts.
inline constexpr std::chrono::seconds staleAfter{90};

// The file in the state folder, computed on every call.
QString url();

// The program has one, which every pulse widget reports to, so the worst of them is what the file says.
class Writer {
public:
    // Records `value` (0 … 4, anything else is ignored) as `source`'s bars for `path` and writes the worst
    // value of the live sources there, unless that digit went out less than 10 s ago. Failures to create
    // the folder or write the file are ignored.
    void write(int value, const QString& path, Clock::time_point now, Source source);
    // `source` stopped reporting for `path`; the file keeps its digit until the next write.
    void release(const QString& path, Source source);

private:
    struct Report {
        int value;
        Clock::time_point at;
    };
    struct LastWrite {
        int value;
        Clock::time_point at;
    };
    struct PathState {
        std::map<Source, Report> reports;
        std::optional<LastWrite> last;
    };
    std::mutex m_mutex;
    std::map<QString, PathState> m_paths;
};

} // namespace PulseBarsFile
