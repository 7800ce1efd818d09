#pragma once
// Theme files in and out: reads the bytes of a .quortheme document into a checked CyberTheme and
// writes a theme back, plus the colour and identifier helpers the rest of the theme code shares.
// Stateless; every function may run on any thread.
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeError.h"
#include "core/theme/ThemeFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace ThemeCodec {

// The id of a theme whose file names none that survives slug().
inline constexpr QLatin1StringView fallbackID("user-theme");

// "#" and six upper-case hex digits of the low 24 bits (0x00F0FF gives "#00F0FF").
QString hex(std::uint32_t colour);

// Forgiving colour text: spaces and tabs around it, an optional "#", three digits that stand for six
// (F0A is FF00AA), either case. None for anything else.
std::optional<std::uint32_t> parseHex(const QString& text);

// Lower-cased, every run of characters that are neither letters nor numbers turned into one "-", no
// "-" at either end. May be empty.
QString slug(const QString& text);

// Checks everything a theme file must meet beyond its JSON shape, all at once, so one failed load
// lists every problem. fallbackID names the theme when the file has no "id" (the file name when
// loading, the theme's own id when checking before a save).
ThemeResult<CyberTheme> build(const ThemeFile& file, const QString& fallbackID);

// read() and then build(); a read failure is one problem, a build failure passes through.
ThemeResult<CyberTheme> decode(const QByteArray& bytes, const QString& fallbackID);

// The document written for a theme: every colour, both effects rounded to two decimals, the effective
// palette and the whole prompt; the author and the font only when the theme has them.
ThemeFile file(const CyberTheme& theme);

// file() as bytes. Fails only for a glow, scan-line strength or font size that is no finite number.
ThemeResult<QByteArray> encode(const CyberTheme& theme);

} // namespace ThemeCodec
