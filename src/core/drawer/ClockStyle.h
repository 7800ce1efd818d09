#pragma once
// The one time style every clock follows (status bar, system statistics, network section, world clocks):
// 12- or 24-hour, from the "clock24" setting. Clocks redraw every second in several places, so the
// formatters are cached per pattern and zone and the steady state builds none.
#include "core/drawer/ClockFormatter.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <memory>

class Defaults;

namespace ClockStyle {

inline const QString key = QStringLiteral("clock24");
// More than this many cached formatters and the next new one empties the cache first.
inline constexpr qsizetype cacheLimit = 64;

// "clock24" of the settings; false (12-hour) when never written or without a store.
bool is24h(const Defaults& defaults);
bool is24h(const Defaults* defaults);

// A widget's own "format" choice over the application's: exactly "24h" or "12h" decide, anything else
// ("app", "", "24H") follows the application.
bool use24(const QString& choice, bool app);

// "HH:mm:ss", "HH:mm", "h:mm:ss a" or "h:mm a".
QString pattern(bool h24, bool seconds);

QString string(const QDateTime& date, bool h24, bool seconds, const QTimeZone& zone);

// The cached formatter for the pattern in the zone (keyed "pattern|zone id"), made on first use. Safe
// from any thread; the same pair always gives the same object until the cache is emptied.
std::shared_ptr<const ClockFormatter> formatter(const QString& pattern, const QTimeZone& zone);

qsizetype cachedFormatterCount();
void clearFormatterCache();

} // namespace ClockStyle
