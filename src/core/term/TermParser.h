#pragma once
// How the terminal engine ingests output: the fast bulk path or the classic one.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

enum class TermParser { fast, classic };

namespace TermParsers {

inline constexpr std::array<TermParser, 2> all{TermParser::fast, TermParser::classic}; // picker order

QString rawValue(TermParser parser);
std::optional<TermParser> fromRaw(QStringView raw); // exactly the raw values
QString label(TermParser parser);

} // namespace TermParsers
