#pragma once
// Keeps a line that any program can trigger (a forged shell report) from flooding the journal: the
// first few within a minute are logged as they come, the rest are counted, and the first one after
// the minute is logged with the count of those left out.
#include <QString>
#include <optional>

class LogThrottle {
public:
    explicit LogThrottle(int burst = 5, qint64 periodMs = 60000) : m_burst(burst), m_periodMs(periodMs) {}

    // What to log for one more occurrence of `line` at `nowMs` (a monotonic clock), or none.
    std::optional<QString> admit(const QString& line, qint64 nowMs);

private:
    int m_burst;
    qint64 m_periodMs;
    std::optional<qint64> m_windowStart;
    int m_logged = 0;
    qint64 m_held = 0;
};
