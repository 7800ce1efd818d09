/*
 * Trims before testing for emptiness, so blanks alone give the fallback.
 */
#include "core/widgetkit/WidgetConfig.h"

QString value(const WidgetConfig& config, const QString& key, const QString& fallback)
{
    const QString trimmed = trimmedBlanks(config.value(key));
    return trimmed.isEmpty() ? fallback : trimmed;
}
