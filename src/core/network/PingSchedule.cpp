/*
 * Converts the ping interval between stored text and seconds, and derives from it the sleep
 * between cycles and the wait for one echo.
 */
#include "core/network/PingSchedule.h"

#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetValidation.h"

#include <cmath>

namespace PingSchedule {

double interval(const std::optional<QString>& text)
{
    QString t = trimmedBlanks(text.value_or(QString())).toLower();
    // "2,5S" has become "2,5s" by now, then "2.5s", then "2.5".
    t.replace(u',', u'.');
    if (t.endsWith(u's'))
        t.chop(1);
    const std::optional<double> number = WidgetValidation::readNumber(t);
    if (!number || !std::isfinite(*number))
        return defaultInterval;
    if (*number < minimum)
        return minimum;
    if (*number >= maximum)
        return maximum;
    return *number;
}

QString store(double seconds)
{
    return WidgetValidation::fmt(seconds);
}

QString label(double seconds)
{
    return QStringLiteral("Interval: ") + store(seconds) + u's';
}

double delay(double interval, double elapsed)
{
    // Interval 3 after 1.2 s leaves 1.8; after 5 s it leaves 0.
    const double candidate = (std::isnan(elapsed) || elapsed < 0) ? interval : interval - elapsed;
    return (std::isnan(candidate) || candidate < 0) ? 0.0 : candidate;
}

int waitMs(double interval)
{
    const double x = interval * 1000.0;
    // NaN fails this comparison and gives 1000, so it never reaches the cast.
    return x >= 1000.0 ? int(std::min(x, 2000.0)) : 1000;
}

} // namespace PingSchedule
