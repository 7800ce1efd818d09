#pragma once
// The cipher-drop widget's two settings: how often the line changes, and the user's own lines.
#include "core/widgetkit/WidgetConfig.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace CipherDropConfig {

inline const QString intervalKey = QStringLiteral("interval");
inline const QString linesKey = QStringLiteral("lines");
inline constexpr std::array<double, 5> presets{8, 12, 20, 30, 45};
inline constexpr double defaultInterval = 12;
inline constexpr double minimum = 5;
inline constexpr double maximum = 120;
inline constexpr int maxLineLength = 48; // characters kept of each custom line

// Seconds between lines, always within 5…120: the text trimmed of spaces and tabs, every "s" dropped
// (a unit letter), "," read as a decimal point; 12 when it does not read as a number.
double interval(const std::optional<QString>& text);

// The setting text for a chosen interval: clamped like interval(), whole values without a fraction
// ("12"), others in their shortest form ("7.5").
QString store(double seconds);

// The lines to show: the slot's "lines" split at "|", each piece trimmed of spaces and tabs, blanks
// dropped, cut to 48 characters and upper-cased; the built-in pack when none is left. Never empty.
QStringList lines(const WidgetConfig& config);

} // namespace CipherDropConfig
