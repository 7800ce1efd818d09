/*
 * Counts lines in a window that opens with the first one and restarts after the period or when the
 * clock goes back; all lines share the count, whatever their text.
 */
#include "core/shell/LogThrottle.h"

std::optional<QString> LogThrottle::admit(const QString& line, qint64 nowMs)
{
    if (!m_windowStart || nowMs - *m_windowStart >= m_periodMs || nowMs < *m_windowStart) {
        const qint64 held = m_held;
        m_windowStart = nowMs;
        m_logged = 1;
        m_held = 0;
        if (held > 0)
            return line + QStringLiteral(" (%1 more like it not logged)").arg(held);
        return line;
    }
    if (m_logged < m_burst) {
        ++m_logged;
        return line;
    }
    ++m_held;
    return std::nullopt;
}
