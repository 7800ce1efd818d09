#pragma once
// The system statistics widget's rules without a view: its bars, lines, colour thresholds and the
// sampling interval its "refresh" setting gives.
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetTone.h"

#include <QDateTime>
#include <QString>

namespace SystemStatsText {

// Settings of the "stats" kind.
inline const QString refreshKey = QStringLiteral("refresh");
inline const QString selfCPUKey = QStringLiteral("selfcpu");
inline const QString networkKey = QStringLiteral("network");

// A figure's colour: the theme's ok or alert.
using Tone = WidgetTone;

// "[" + filled cells + empty cells + "]", 20 cells; the fraction is rounded to whole cells (halves up)
// and clamped to 0…1.
QString bar(double fraction);

// Seconds between samples: "refresh" read as a number ("," as the decimal mark), 1 when it does not
// read, clamped to 0.5…10.
double interval(const WidgetConfig& config);
// The own-process line and figure are on unless "selfcpu" is exactly "off"; the same for "network".
bool showsSelfCPU(const WidgetConfig& config);
bool showsExtra(const WidgetConfig& config);

QString cpuLine(double cpu);
Tone cpuTone(double cpu);
QString selfCPULine(double selfCPU);
Tone selfCPUTone(double selfCPU);
// Used and total GiB.
QString memLine(double used, double total);
Tone memTone(double used, double total);
QString hostLine(const QString& host);

QString clockPattern(bool h24);
// Weekday in full, month abbreviated, day and year, in the user's locale.
QString dateLine(const QDateTime& now);

// The timeline's entry for `now`: the latest whole multiple of `interval` seconds from the timeline
// epoch, reached `tolerance` seconds early so that a timer that fires a little early still lands on it.
// In universal time, as the arithmetic on it then needs no look at the zone.
QDateTime entry(const QDateTime& now, double interval, double tolerance);
// Milliseconds from `now` to the entry after `current`.
qint64 untilNext(const QDateTime& now, const QDateTime& current, double interval);

} // namespace SystemStatsText
