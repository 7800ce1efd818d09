#pragma once
// Numbers of theme files in text, always the shortest decimal that reads back as the same double, so
// a written file and a message show exactly what was stored. Plain notation between 1e-4 and 1e16,
// exponent notation ("1e+20") beyond.
#include <QByteArray>
#include <QString>
#include <optional>

namespace ThemeNumbers {

// For messages: an integral value keeps one decimal ("2.0", "41.0"); "nan", "inf" and "-inf" for
// values that are no finite number.
QString messageText(double value);

// For the file: an integral value has no fractional part ("13"); none for a value JSON cannot hold.
std::optional<QByteArray> jsonText(double value);

} // namespace ThemeNumbers
