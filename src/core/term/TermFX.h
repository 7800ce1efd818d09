#pragma once
// The effect drawn over the GPU renderer's frames.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

enum class TermFX { clean, glow };

namespace TermFXs {

inline constexpr std::array<TermFX, 2> all{TermFX::clean, TermFX::glow}; // picker order

QString rawValue(TermFX fx);
std::optional<TermFX> fromRaw(QStringView raw); // exactly the raw values
QString label(TermFX fx);

} // namespace TermFXs
