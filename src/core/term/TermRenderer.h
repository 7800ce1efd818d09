#pragma once
// Which renderer draws the terminal views. The raw values are what the settings store keeps.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

enum class TermRenderer { gpu, classic };

namespace TermRenderers {

inline constexpr std::array<TermRenderer, 2> all{TermRenderer::gpu, TermRenderer::classic}; // picker order

QString rawValue(TermRenderer renderer);
// Exactly the raw values; anything else is none.
std::optional<TermRenderer> fromRaw(QStringView raw);
QString label(TermRenderer renderer);

} // namespace TermRenderers
