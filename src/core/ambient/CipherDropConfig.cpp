/*
 * Turns a slot's raw text into a usable interval and list of lines, falling back to built-in
 * values instead of failing; reading and storing share one clamp.
 */
#include "core/ambient/CipherDropConfig.h"

#include "core/ambient/CipherDropLines.h"
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetValidation.h"

#include <algorithm>
#include <cmath>

namespace CipherDropConfig {

namespace {

double clamped(double seconds)
{
    // std::clamp would hand a NaN back, since its comparisons with NaN are all false.
    if (std::isnan(seconds))
        return minimum;
    return std::clamp(seconds, minimum, maximum);
}

} // namespace

double interval(const std::optional<QString>& text)
{
    QString cleaned = trimmedBlanks(text.value_or(QString()));
    // "7,5s" becomes 7.5; "2" reads as 2 and is raised to 5.
    cleaned.remove(u's');
    cleaned.replace(u',', u'.');
    return clamped(WidgetValidation::readNumber(cleaned).value_or(defaultInterval));
}

QString store(double seconds)
{
    return WidgetValidation::fmt(clamped(seconds));
}

QStringList lines(const WidgetConfig& config)
{
    QStringList list;
    for (const QString& piece : value(config, linesKey, {}).split(u'|', Qt::SkipEmptyParts)) {
        const QString line = trimmedBlanks(piece);
        if (!line.isEmpty())
            list << line.left(maxLineLength).toUpper();
    }
    return list.isEmpty() ? CipherDropLines::all() : list;
}

} // namespace CipherDropConfig
