#pragma once
// How often the pinging widgets ping and how long one ping may wait: the interval menu's presets, how
// the interval is kept in a slot's settings, and the sleep that keeps cycles on a steady rhythm.
// Intervals and sleeps in seconds, the ping wait in whole milliseconds.
#include <QList>
#include <QString>
#include <optional>

namespace PingSchedule {

inline const QList<double> presets{0.5, 1, 2, 3, 5, 10, 30, 60};
inline constexpr double defaultInterval = 3.0;
inline constexpr double minimum = 0.5;
inline constexpr double maximum = 60;
inline const QString key = QStringLiteral("interval");

// The stored text read back: trimmed, any case, a decimal comma and one trailing "s" allowed; unreadable
// text gives 3 s and numbers are clamped to 0.5 … 60.
double interval(const std::optional<QString>& text);
// "3", "0.5": the text interval() reads back to the same number.
QString store(double seconds);
// "Interval: 3s"
QString label(double seconds);
// The sleep after a cycle that took `elapsed` seconds, so cycles start every `interval` seconds; never
// negative, the whole interval when the clock stepped back.
double delay(double interval, double elapsed);
// How long one ping waits for its echo: the interval, within 1000 … 2000 ms.
int waitMs(double interval);

} // namespace PingSchedule
