/*
 * Turns sampled figures and widget settings into finished text, colour tones and sample times,
 * keeping no state between calls. The CPU and memory lines draw their bars through one helper, and
 * the tones compare the unrounded figures, so a colour can change while the printed number stays
 * the same. For timing, entry snaps a moment to a multiple of the interval and untilNext measures
 * the wait from there.
 */
#include "core/system/SystemStatsText.h"

#include "core/base/TimelineEpoch.h"
#include "core/system/CFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace SystemStatsText {

QString bar(double fraction)
{
    double cells = std::round(fraction * 20.0); // halves away from zero
    // NaN survives both round and clamp, and converting it to int is undefined, so it is drawn as
    // an empty bar.
    if (std::isnan(cells))
        cells = 0;
    const int n = int(std::clamp(cells, 0.0, 20.0));
    return u'[' + QString(n, QChar(0x2588)) + QString(20 - n, QChar(0x2591)) + u']';
}

double interval(const WidgetConfig& config)
{
    QString text = value(config, refreshKey, QString());
    text.replace(u',', u'.');
    bool ok = false;
    double number = text.toDouble(&ok);
    if (!ok)
        number = 1;
    // Qt reads "nan" as a number, and NaN would slip through max and min because comparisons with
    // it are false.
    if (std::isnan(number))
        number = 0.5;
    return std::min(std::max(number, 0.5), 10.0);
}

bool showsSelfCPU(const WidgetConfig& config)
{
    return value(config, selfCPUKey, QStringLiteral("on")) != u"off";
}

bool showsExtra(const WidgetConfig& config)
{
    return value(config, networkKey, QStringLiteral("on")) != u"off";
}

QString cpuLine(double cpu)
{
    return QStringLiteral("CPU ") + bar(cpu) + u' ' + cformat("%3.0f%%", cpu * 100.0);
}

Tone cpuTone(double cpu)
{
    return cpu > 0.8 ? Tone::alert : Tone::ok;
}

QString selfCPULine(double selfCPU)
{
    const double percent = selfCPU * 100.0;
    return QStringLiteral("QuorTerm CPU ") + (selfCPU < 0.1 ? cformat("%.1f%%", percent) : cformat("%.0f%%", percent));
}

Tone selfCPUTone(double selfCPU)
{
    return selfCPU > 0.5 ? Tone::alert : Tone::ok;
}

static double memFraction(double used, double total)
{
    return total > 0 ? used / total : 0.0;
}

QString memLine(double used, double total)
{
    return QStringLiteral("MEM ") + bar(memFraction(used, total)) + u' ' + cformat("%.1f/%.0fG", used, total);
}

Tone memTone(double used, double total)
{
    return memFraction(used, total) > 0.85 ? Tone::alert : Tone::ok;
}

QString hostLine(const QString& host)
{
    return QStringLiteral("HOST ") + host;
}

QString clockPattern(bool h24)
{
    return h24 ? QStringLiteral("HH:mm:ss") : QStringLiteral("h:mm:ss a");
}

QString dateLine(const QDateTime& now)
{
    const QLocale locale;
    // The locale's long date with the month shortened: "Wednesday, Dec 9, 2026" in US English.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(now.date(), format);
}

QDateTime entry(const QDateTime& now, double interval, double tolerance)
{
    // With interval 2 and tolerance 0.05, a timer firing 5.97 s after the epoch gives 6.02,
    // floor(3.01) = 3 steps, so the entry is at 6 s and not at 4 s.
    const double seconds = double(timelineEpoch().msecsTo(now)) / 1000.0 + tolerance;
    const double steps = std::floor(seconds / interval);
    return timelineEpoch().addMSecs(qint64(std::llround(steps * interval * 1000.0)));
}

qint64 untilNext(const QDateTime& now, const QDateTime& current, double interval)
{
    const QDateTime next = current.addMSecs(qint64(std::llround(interval * 1000.0)));
    // A moment already past the next entry gives 0, never a negative wait.
    return std::max<qint64>(now.msecsTo(next), 0);
}

} // namespace SystemStatsText
