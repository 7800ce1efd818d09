// Feeds arbitrary bytes to the theme file reader. Whatever reads must write and read back to the same
// document, and whatever builds a theme must write a file that builds the same theme again; anything
// that fails must say why.
#include "core/theme/ThemeCodec.h"
#include "core/theme/ThemeFile.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

void checkFailure(const ThemeError& error)
{
    require(!error.problems.isEmpty());
    for (const QString& problem : error.problems)
        require(!problem.isEmpty());
}

// A document that reads writes a document that reads back equal.
void checkFileRoundTrip(const QByteArray& bytes)
{
    const auto read = ThemeFile::read(bytes);
    if (const auto* failure = std::get_if<ThemeFile::ReadFailure>(&read)) {
        require(!failure->detail.isEmpty() || failure->kind == ThemeFile::ReadFailure::Kind::missingField);
        return;
    }
    const ThemeFile& file = std::get<ThemeFile>(read);
    const auto written = file.toJson();
    require(written.ok());
    const auto again = ThemeFile::read(written.value());
    require(std::holds_alternative<ThemeFile>(again));
    require(std::get<ThemeFile>(again) == file);
}

// A theme that builds survives a trip through its own file, and the second file is the first.
void checkThemeRoundTrip(const QByteArray& bytes)
{
    const auto decoded = ThemeCodec::decode(bytes, QStringLiteral("fuzz-file"));
    if (!decoded.ok()) {
        checkFailure(decoded.error());
        return;
    }
    const CyberTheme& theme = decoded.value();
    require(!theme.id.isEmpty());
    require(ThemeCodec::slug(theme.id) == theme.id);
    require(!theme.isBuiltIn && !theme.sourcePath);

    const auto encoded = ThemeCodec::encode(theme);
    require(encoded.ok());
    const auto again = ThemeCodec::decode(encoded.value(), theme.id);
    require(again.ok());
    const CyberTheme& back = again.value();
    require(back.id == theme.id && back.name == theme.name && back.author == theme.author);
    require(back.bg == theme.bg && back.fg == theme.fg && back.primary == theme.primary);
    require(back.ansi() == theme.ansi());
    require(back.prompt == theme.prompt);
    require(back.fontFamily == theme.fontFamily && back.fontSize == theme.fontSize);
    const auto reencoded = ThemeCodec::encode(back);
    require(reencoded.ok() && reencoded.value() == encoded.value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkFileRoundTrip(bytes);
    checkThemeRoundTrip(bytes);

    // The text helpers see outside text too (file names, typed colours).
    const QString text = QString::fromUtf8(bytes);
    const QString slug = ThemeCodec::slug(text);
    require(ThemeCodec::slug(slug) == slug);
    require(!slug.startsWith(QLatin1Char('-')) && !slug.endsWith(QLatin1Char('-')));
    if (const auto colour = ThemeCodec::parseHex(text))
        require(*colour <= 0xFFFFFF && ThemeCodec::parseHex(ThemeCodec::hex(*colour)) == colour);
    return 0;
}
