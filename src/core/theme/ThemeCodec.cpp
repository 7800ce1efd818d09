/*
 * Turns theme files into checked themes and themes back into files. decode() lets ThemeFile read
 * the JSON and words its failures; build() then checks the values, gathers the problems in one
 * list, and makes a theme only when that list is empty, filling absent values from fixed defaults
 * or from other colours. In the other direction file() writes the finished colours and the palette
 * out in full, and encode() turns that into JSON.
 */
#include "core/theme/ThemeCodec.h"

#include "core/base/Blanks.h"
#include "core/base/Graphemes.h"
#include "core/base/StrictDecode.h"
#include "core/shell/PromptCharPolicy.h"
#include "core/theme/ThemeNumbers.h"

#include <QStringView>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint32_t kDefaultSuccess = 0x39FF14;
constexpr std::uint32_t kDefaultFailure = 0xFF3355;
constexpr double kDefaultGlow = 0.5;
constexpr double kMinFontSize = 8;
constexpr double kMaxFontSize = 40;
constexpr qsizetype kMaxPromptChars = 3;
const QString kDefaultPromptChar = QStringLiteral("\u276F");

// A character beyond U+FFFF takes two code units, which are joined here. Empty text gives 0 and a
// lone surrogate gives its own value; slug() treats both as separators.
char32_t firstScalar(QStringView text)
{
    if (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text.isEmpty() ? 0 : text[0].unicode();
}

bool inUnitRange(double value)
{
    // Written so that NaN is out of range too.
    return value >= 0.0 && value <= 1.0;
}

QString colourProblem(const QString& key, const QString& text)
{
    return QStringLiteral("%1: \"%2\" is not a hex color like \"#00F0FF\"").arg(key, text);
}

// Problem text for every colour key in the file's order; the parsed value when it is a colour.
class Checks {
public:
    QStringList problems;

    // The 0 for a bad colour is never used in a theme: the problem recorded with it makes build()
    // return an error first.
    std::uint32_t required(const char* key, const QString& text) { return optional(key, text).value_or(0); }

    // Absent and unreadable text both give no value, but only unreadable text adds a problem. Once
    // build() has seen an empty problem list, no value therefore means the key was absent, and a
    // default may be used.
    std::optional<std::uint32_t> optional(const char* key, const std::optional<QString>& text)
    {
        if (!text)
            return std::nullopt;
        const auto colour = ThemeCodec::parseHex(*text);
        if (!colour)
            problems.append(colourProblem(QLatin1String(key), *text));
        return colour;
    }
};

// A prompt colour that is no colour is ignored, not reported: the prompt is decoration, and a theme
// should not fail to load over it.
std::uint32_t promptColour(const std::optional<QString>& text, std::uint32_t fallback)
{
    if (!text)
        return fallback;
    return ThemeCodec::parseHex(*text).value_or(fallback);
}

double roundedToHundredths(double value)
{
    // 0.456 becomes 45.6, then 46, then 0.46.
    return std::round(value * 100.0) / 100.0;
}

} // namespace

QString ThemeCodec::hex(std::uint32_t colour)
{
    // The mask drops the high byte, so there are exactly six digits, zero-padded: 0x00F0FF gives
    // "#00F0FF".
    return QLatin1Char('#') + QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint32_t> ThemeCodec::parseHex(const QString& text)
{
    QString digits = trimmedBlanks(text);
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // The short form doubles each digit, so "#0fa" is read as "00ffaa". This comes after the "#"
    // is removed, since the length decides which form it is.
    if (digits.size() == 3) {
        QString doubled;
        for (QChar c : digits)
            doubled.append(c).append(c);
        digits = doubled;
    }
    if (digits.size() != 6)
        return std::nullopt;
    std::uint32_t value = 0;
    for (QChar c : digits) {
        const int digit = StrictDecode::hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Six digits reach at most 0xFFFFFF, so the value cannot overflow and the high byte stays
        // zero, as CyberTheme requires.
        value = value * 16 + std::uint32_t(digit);
    }
    return value;
}

QString ThemeCodec::slug(const QString& text)
{
    QString marked;
    // Goes by whole grapheme clusters and tests only the first scalar, so a letter keeps its
    // combining marks; testing each code unit would cut them off.
    for (const QString& cluster : Graphemes::split(text.toLower())) {
        const char32_t scalar = firstScalar(cluster);
        marked += QChar::isLetter(scalar) || QChar::isNumber(scalar) ? cluster : QStringLiteral("-");
    }
    // Skipping empty parts merges runs of hyphens and drops those at the ends: "Tron  Grid!" is
    // first marked as "tron--grid-" and ends as "tron-grid". Text without a letter or number gives
    // an empty slug, which build() handles.
    return marked.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-'));
}

ThemeResult<CyberTheme> ThemeCodec::build(const ThemeFile& file, const QString& fallbackID)
{
    // The checks below add to this list and carry on, so the user learns of all the problems in
    // one go instead of one per attempt.
    Checks checks;
    if (file.schema != ThemeFile::currentSchema)
        checks.problems.append(
            QStringLiteral("schema %1 is not supported (this QuorTerm reads schema 1)").arg(file.schema));
    const QString name = trimmedBlanks(file.name);
    if (name.isEmpty())
        checks.problems.append(QStringLiteral("name must not be empty"));

    const ThemeFile::Colors& c = file.colors;
    const std::uint32_t bg = checks.required("background", c.background);
    const std::uint32_t fg = checks.required("text", c.text);
    const std::uint32_t primary = checks.required("accent", c.accent);
    const auto panel = checks.optional("panel", c.panel);
    const auto card = checks.optional("card", c.card);
    const auto muted = checks.optional("muted", c.muted);
    const auto secondary = checks.optional("accent2", c.accent2);
    const auto success = checks.optional("success", c.success);
    const auto warning = checks.optional("warning", c.warning);
    const auto failure = checks.optional("failure", c.failure);
    const auto hairline = checks.optional("hairline", c.hairline);
    const auto cursor = checks.optional("cursor", c.cursor);
    const auto selection = checks.optional("selection", c.selection);

    double glow = kDefaultGlow;
    double scanlines = 0;
    // A missing effects object and a missing single value get the same defaults. A glow of 0 in
    // the file is a value and stays 0.
    if (file.effects) {
        glow = file.effects->glow.value_or(kDefaultGlow);
        scanlines = file.effects->scanlines.value_or(0);
    }
    if (!inUnitRange(glow))
        checks.problems.append(
            QStringLiteral("effects.glow must be between 0 and 1 (got %1)").arg(ThemeNumbers::messageText(glow)));
    if (!inUnitRange(scanlines))
        checks.problems.append(QStringLiteral("effects.scanlines must be between 0 and 1 (got %1)")
                                   .arg(ThemeNumbers::messageText(scanlines)));

    std::optional<std::vector<std::uint32_t>> palette;
    if (file.ansi) {
        const QStringList& entries = *file.ansi;
        if (entries.size() != 16) {
            checks.problems.append(QStringLiteral("ansi must list exactly 16 colors (0-7 normal, 8-15 bright); got %1")
                                       .arg(entries.size()));
        } else {
            std::vector<std::uint32_t> colours;
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (const auto colour = parseHex(entries[i]))
                    colours.push_back(*colour);
                else
                    checks.problems.append(
                        QStringLiteral("ansi[%1]: \"%2\" is not a hex color").arg(QString::number(i), entries[i]));
            }
            // A bad entry leaves fewer than 16 colours and has also recorded its problem, so a
            // partial palette never gets into a theme.
            if (colours.size() == 16)
                palette = std::move(colours);
        }
    }

    if (file.font && file.font->size) {
        const double size = *file.font->size;
        // Written so that NaN is out of range too.
        if (!(size >= kMinFontSize && size <= kMaxFontSize))
            checks.problems.append(
                QStringLiteral("font.size must be 8\u201340 (got %1)").arg(ThemeNumbers::messageText(size)));
    }

    if (file.prompt && file.prompt->character) {
        const QString& character = *file.prompt->character;
        // Counts grapheme clusters, not code units, so one emoji made of several units is one
        // character. Empty text fails here with a count of 0.
        const qsizetype count = Graphemes::count(character);
        if (count < 1 || count > kMaxPromptChars)
            checks.problems.append(QStringLiteral("prompt.char should be 1\u20133 characters"));
        if (!PromptCharPolicy::isSafe(character))
            checks.problems.append(QStringLiteral("prompt.char must not contain spaces or any of $ ` \\ %"));
    }

    // The gate between checking and building: below it the required colours are valid, and no
    // default can hide a bad value.
    if (!checks.problems.isEmpty())
        return ThemeError(checks.problems);

    CyberTheme theme;
    // The file's own id wins, then the caller's fallback, then the name. An id that is present but
    // empty still wins, and its empty slug leads to the constant below.
    const QString idSource = file.id ? *file.id : !fallbackID.isEmpty() ? fallbackID : name;
    theme.id = slug(idSource);
    // The constant needs its class name, because the parameter fallbackID hides it.
    if (theme.id.isEmpty())
        theme.id = ThemeCodec::fallbackID;
    theme.name = name;
    theme.author = file.author.value_or(QString());
    theme.bg = bg;
    theme.fg = fg;
    theme.primary = primary;
    // panel and secondary first: later defaults are made from them.
    theme.panel = panel.value_or(CyberTheme::mix(bg, fg, 0.06));
    theme.secondary = secondary.value_or(CyberTheme::mix(primary, fg, 0.4));
    // Made from the final panel. With black background and white text the panel channels are 255 *
    // 0.06 = 15.3, so 0x0F0F0F, and half of 15 is 7.5, which rounds up to 0x080808.
    theme.card = card.value_or(CyberTheme::mix(bg, theme.panel, 0.5));
    // The blend starts at the text colour here, so 55 % of it remains: white on black gives 140.25
    // per channel, so 0x8C8C8C.
    theme.muted = muted.value_or(CyberTheme::mix(fg, bg, 0.45));
    theme.hairline = hairline.value_or(CyberTheme::mix(bg, primary, 0.25));
    theme.cursor = cursor.value_or(primary);
    theme.selection = selection.value_or(theme.secondary);
    theme.ok = success.value_or(kDefaultSuccess);
    theme.warning = warning.value_or(CyberTheme::defaultWarning);
    theme.alert = failure.value_or(kDefaultFailure);
    theme.glow = glow;
    theme.scanlines = scanlines;
    theme.ansiOverride = std::move(palette);

    CyberTheme::PromptColors& prompt = theme.prompt;
    // Needs the finished id: a file id of "Neon Noir" has become "neon-noir" by now and gets style
    // b, which the raw text would miss.
    prompt.style = CyberTheme::defaultStyle(theme.id);
    prompt.path = theme.primary;
    prompt.git = theme.secondary;
    prompt.ok = theme.ok;
    prompt.fail = theme.alert;
    // Goes 55 % of the way to the background: white on black leaves 114.75 per channel, so
    // 0x737373. It starts from the accent, so a path colour given in the file does not change it.
    prompt.muted = CyberTheme::mix(theme.primary, theme.bg, 0.55);
    prompt.character = kDefaultPromptChar;
    // The defaults are already in place, and each usable value from the file replaces its own. An
    // unknown style name keeps the style chosen by theme id.
    if (const auto& p = file.prompt) {
        if (p->style)
            prompt.style = PromptStyle::parse(*p->style).value_or(prompt.style);
        prompt.path = promptColour(p->path, prompt.path);
        prompt.git = promptColour(p->git, prompt.git);
        prompt.ok = promptColour(p->ok, prompt.ok);
        prompt.fail = promptColour(p->fail, prompt.fail);
        prompt.muted = promptColour(p->muted, prompt.muted);
        prompt.character = p->character.value_or(prompt.character);
    }

    // Family and size are each optional; an absent one stays absent in the theme instead of
    // getting a default.
    if (file.font) {
        theme.fontFamily = file.font->family;
        theme.fontSize = file.font->size;
    }
    // Nothing here knows where the bytes came from, so the result starts as a theme that is not
    // built-in and has no path.
    theme.isBuiltIn = false;
    theme.sourcePath = std::nullopt;
    return theme;
}

ThemeResult<CyberTheme> ThemeCodec::decode(const QByteArray& bytes, const QString& fallbackID)
{
    auto read = ThemeFile::read(bytes);
    // get_if() gives null when the variant holds no failure, and the file is then taken out below.
    if (const auto* failure = std::get_if<ThemeFile::ReadFailure>(&read)) {
        using Kind = ThemeFile::ReadFailure::Kind;
        switch (failure->kind) {
        case Kind::wrongType:
            return ThemeError(QStringLiteral("Wrong type at \"%1\" \u2014 %2").arg(failure->path, failure->detail));
        case Kind::missingField:
            return ThemeError(QStringLiteral("Missing required field \"%1\"").arg(failure->path));
        case Kind::malformed:
            return ThemeError(QStringLiteral("Not valid JSON: %1").arg(failure->detail));
        case Kind::other:
            // Leaves the switch for the general message after it.
            break;
        }
        return ThemeError(QStringLiteral("Could not read theme: %1").arg(failure->detail));
    }
    return build(std::get<ThemeFile>(read), fallbackID);
}

ThemeFile ThemeCodec::file(const CyberTheme& theme)
{
    ThemeFile file;
    file.schema = ThemeFile::currentSchema;
    file.id = theme.id;
    file.name = theme.name;
    // An empty author is left out; build() reads a missing one as empty, so nothing is lost.
    if (!theme.author.isEmpty())
        file.author = theme.author;

    ThemeFile::Colors& c = file.colors;
    // Derived colours are written like chosen ones, so reading the file back does not depend on
    // the blends in build().
    c.background = hex(theme.bg);
    c.panel = hex(theme.panel);
    c.card = hex(theme.card);
    c.text = hex(theme.fg);
    c.muted = hex(theme.muted);
    c.accent = hex(theme.primary);
    c.accent2 = hex(theme.secondary);
    c.success = hex(theme.ok);
    c.warning = hex(theme.warning);
    c.failure = hex(theme.alert);
    c.hairline = hex(theme.hairline);
    c.cursor = hex(theme.cursor);
    c.selection = hex(theme.selection);

    // Rounding to hundredths cannot move a value out of the range 0 to 1, so build() still accepts
    // it, but 0.456 comes back as 0.46.
    file.effects = ThemeFile::Effects{roundedToHundredths(theme.glow), roundedToHundredths(theme.scanlines)};

    QStringList palette;
    // Writes the palette in effect, whether derived or overridden. When read back, its 16 entries
    // become ansiOverride, so a theme with a derived palette does not compare equal after the
    // round trip.
    for (std::uint32_t colour : theme.ansi())
        palette.append(hex(colour));
    file.ansi = palette;

    const CyberTheme::PromptColors& p = theme.prompt;
    // The raw value of each style is also one of its accepted names, so parse() gives the same
    // style back.
    file.prompt = ThemeFile::Prompt{
        .style = p.style.rawValue(),
        .path = hex(p.path),
        .git = hex(p.git),
        .ok = hex(p.ok),
        .fail = hex(p.fail),
        .muted = hex(p.muted),
        .character = p.character,
    };

    // One of the two is enough to write the font object; the other stays absent in it.
    if (theme.fontFamily || theme.fontSize)
        file.font = ThemeFile::Font{theme.fontFamily, theme.fontSize};
    return file;
}

ThemeResult<QByteArray> ThemeCodec::encode(const CyberTheme& theme)
{
    // The values are not checked on this way out; an error can only come from toJson().
    return file(theme).toJson();
}
