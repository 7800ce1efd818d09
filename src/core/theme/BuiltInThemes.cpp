/*
 * Builds the built-in themes from a constant table. Each row spells out the base colours and
 * effects, and make() hands them to CyberTheme through Init, whose constructor derives the rest,
 * such as card, hairline and prompt colours. The table's length is checked against the header's
 * count at compile time, so adding or removing a row means changing that count too. A row's values
 * are matched to fields by position, whereas Init's are matched by name.
 */
#include "core/theme/BuiltInThemes.h"

#include <cstdint>
#include <iterator>

namespace {

// Colours, glow, scanlines and prompt character as shipped; everything else is derived by the
// CyberTheme initialiser. The order is the catalog's order, and the first row is the fallback theme.
struct Row {
    // The CyberTheme constructor also picks the prompt's default style from the id, so changing an
    // id can change more than the key a theme is found by.
    const char16_t* id;
    // Pointers to UTF-16 literals let the whole table be constexpr; the QStrings are made only in
    // make().
    const char16_t* name;
    // Packed as 0xRRGGBB: 0xFF2BD6 is red 255, green 43, blue 214. All eight share one type, so
    // two swapped values in a row still compile and simply give the wrong colours. bg and panel
    // also decide the card, their halfway mix: neon-tokyo's 0x04080F and 0x0A1220 give 7, 13 and
    // 23.5, which rounds to 24, so the card is 0x070D18.
    std::uint32_t bg, panel, fg, primary, secondary, ok, alert, warning;
    // Fractions: in this table glow runs from 0.25 to 0.8 and scanlines from 0, meaning none, to
    // 0.25. Being neighbours of one type, they too can be swapped without a compile error.
    double glow, scanlines;
    // Exactly one code point, so a symbol made of several, such as one with a variation selector,
    // does not fit here.
    char32_t promptChar;
};

// clang-format off
constexpr Row kRows[] = {
    // id, name, bg, panel, fg, primary, secondary, ok, alert, warning, glow, scanlines, prompt character
    {u"neon-tokyo", u"Neon Tokyo", 0x04080F, 0x0A1220, 0xE8EEF7, 0x00F0FF, 0xFF2BD6, 0x39FF14, 0xFF3355, 0xF5D90A, 0.6, 0.0, U'\u276F'},
    {u"matrix", u"Green Rain", 0x000800, 0x001A05, 0xB6FFB0, 0x00FF41, 0x008F11, 0x00FF41, 0xFF3355, 0xF5D90A, 0.7, 0.15, U'\u203A'},
    {u"blade-runner", u"Blade Runner", 0x0B0705, 0x1A100A, 0xF2D7B6, 0xFF8C1A, 0x00C2D1, 0x9BE564, 0xFF3B30, 0xF5D90A, 0.5, 0.0, U'\u25B8'},
    {u"synthwave", u"Synth Pulse", 0x140028, 0x22003D, 0xF8E1FF, 0xFF6AD5, 0x8C1EFF, 0x2DE2E6, 0xFF3864, 0xF5D90A, 0.8, 0.0, U'\u25B6'},
    {u"ghost-shell", u"Ghost Shell", 0x05100F, 0x0B1D1B, 0xCFE8E2, 0x4FFFD0, 0x7A9E99, 0x4FFFD0, 0xFF5C5C, 0xF5D90A, 0.4, 0.0, U'\u27E9'},
    {u"red-alert", u"Red Siren", 0x0D0000, 0x1F0303, 0xFFD6D6, 0xFF1E1E, 0xFF9500, 0x3DFF7A, 0xFF1E1E, 0xF5D90A, 0.7, 0.0, U'\u00BB'},
    {u"ice-breaker", u"Ice Breaker", 0x020B14, 0x07182A, 0xE0F4FF, 0x7FDBFF, 0xB0E0FF, 0x5CFFB0, 0xFF5577, 0xF5D90A, 0.5, 0.0, U'\u276F'},
    {u"toxic", u"Toxic", 0x070A00, 0x121A02, 0xE9FFC2, 0xB6FF00, 0xFFE600, 0xB6FF00, 0xFF4D00, 0xF5D90A, 0.7, 0.0, U'\u2623'},
    {u"chrome-samurai", u"Chrome Samurai", 0x0A0A0C, 0x16161B, 0xE6E6EA, 0xC0C0C8, 0xFF2A2A, 0x7CFC9A, 0xFF2A2A, 0xF5D90A, 0.3, 0.0, U'\u27EB'},
    {u"void-violet", u"Void Violet", 0x07020F, 0x140726, 0xEADCFF, 0xA855F7, 0x22D3EE, 0x4ADE80, 0xF43F5E, 0xF5D90A, 0.6, 0.0, U'\u276F'},
    {u"cyber-sakura", u"Cyber Sakura", 0x1A0716, 0x2A0E25, 0xFFF0F7, 0xFF7EB9, 0xFFFFFF, 0x9DF2C7, 0xFF3D6E, 0xFFC7E0, 0.55, 0.0, U'\u273F'},
    {u"neon-noir", u"Neon Noir", 0x050505, 0x101010, 0xD9D9D9, 0xF2F2F2, 0xFF1A2D, 0xBFBFBF, 0xFF1A2D, 0x8C8C8C, 0.35, 0.08, U'\u258C'},
    {u"tron-grid", u"Tron Grid", 0x00060D, 0x021221, 0xD6F3FF, 0x18CAFF, 0xFF9A1F, 0x6CFFEE, 0xFF5A1F, 0xF5D90A, 0.8, 0.0, U'\u25C6'},
    {u"outrun-sunset", u"Outrun Sunset", 0x1B0B2E, 0x2C1048, 0xFFE9D6, 0xFF8A3D, 0xFF3FA4, 0x41F0D0, 0xFF2E5B, 0xFFD23F, 0.75, 0.0, U'\u25B6'},
    {u"holo-glass", u"Holo Glass", 0x0C0E16, 0x161A28, 0xEEF0FF, 0xA5F3FC, 0xF5B8FF, 0xBBF7D0, 0xFDA4AF, 0xFDE68A, 0.5, 0.0, U'\u25C7'},
    {u"biohazard", u"Biohazard", 0x080500, 0x161002, 0xFFE7C2, 0xFF8C00, 0xFFC400, 0xC6FF3D, 0xFF3B1F, 0xF5D90A, 0.65, 0.1, U'\u2622'},
    {u"deep-net", u"Deep Net", 0x010D10, 0x04191E, 0xC8F2EA, 0x14E3C1, 0x3DFF8F, 0x3DFF8F, 0xFF5D73, 0xF5D90A, 0.55, 0.0, U'\u226B'},
    {u"kuro-gold", u"Kuro Gold", 0x070604, 0x14110A, 0xF4E8CC, 0xE8B84A, 0xFFF3D1, 0xB8D86B, 0xE5484D, 0xF5D90A, 0.4, 0.0, U'\u276F'},
    {u"arasaka", u"Arasaka", 0x0A0203, 0x180507, 0xFFF5F5, 0xE0101E, 0xFFFFFF, 0xDADADA, 0xFF2A36, 0xFFB3B8, 0.45, 0.0, U'\u25B2'},
    {u"static", u"Static", 0x0C0F0D, 0x161A17, 0xD8E5DC, 0xB9C9BE, 0x8FE3A6, 0x8FE3A6, 0xE07A7A, 0xD9D2A0, 0.25, 0.25, U'\u2592'},
    {u"kabukicho-rain", u"Kabukicho Rain", 0x070B1A, 0x141828, 0xE6ECFF, 0xFF3CAC, 0x2BD9FE, 0x4ADE80, 0xFF5470, 0xFFE14D, 0.65, 0.0, U'\u276F'},
    {u"afterhours-ramen", u"Afterhours Ramen", 0x120806, 0x201512, 0xFFE6CC, 0xFF5E3A, 0x3EE6C1, 0x4ADE80, 0xFF4D5E, 0xFFC857, 0.5, 0.0, U'\u00BB'},
    {u"hologram-billboard", u"Hologram Billboard", 0x050A12, 0x121820, 0xDDF7FF, 0x05FFA1, 0xB967FF, 0x4ADE80, 0xFF4D5E, 0xFFF06A, 0.8, 0.0, U'\u25C6'},
    {u"monorail-midnight", u"Monorail Midnight", 0x0A0E1F, 0x161A2C, 0xD8DEFF, 0x5B8CFF, 0x7DF9FF, 0x4ADE80, 0xFF5C8A, 0xFFB86B, 0.55, 0.0, U'\u25B8'},
    {u"lotus-district", u"Lotus District", 0x0E0614, 0x1C1322, 0xF4E6FF, 0xE040FB, 0x06D6A0, 0x4ADE80, 0xEF476F, 0xFFD166, 0.6, 0.0, U'\u273F'},
    {u"militech-steel", u"Militech Steel", 0x0B0F12, 0x171B1E, 0xD5DCE2, 0xC9A227, 0x6FA8DC, 0x9BC53D, 0xE4572E, 0xFFC857, 0.3, 0.0, U'\u25B2'},
    {u"clean-room-7", u"Clean Room 7", 0x0D1117, 0x1B1F25, 0xF0F6FC, 0x00B4D8, 0x90E0EF, 0x4ADE80, 0xFF6B6B, 0xF5D76E, 0.35, 0.0, U'\u203A'},
    {u"gene-splice", u"Gene Splice", 0x04110A, 0x111F17, 0xDFF5E3, 0x3BE37A, 0xA3F7BF, 0x7CFC9A, 0xFF6F59, 0xF9DC5C, 0.55, 0.0, U'\u27E9'},
    {u"compliance-floor", u"Compliance Floor", 0x101014, 0x1B1B1F, 0xC8C8D0, 0xFFB000, 0x7A8BA6, 0xB5E48C, 0xF25F5C, 0xFFC857, 0.25, 0.0, U'\u258C'},
    {u"amber-phosphor", u"Amber Phosphor", 0x0A0600, 0x191000, 0xFFB000, 0xFFCC33, 0xFF7A00, 0x4ADE80, 0xFF4A1C, 0xFFE08A, 0.7, 0.15, U'\u25AE'},
    {u"bbs-2400", u"BBS 2400 Baud", 0x00002A, 0x0C0C37, 0xC0C0FF, 0x55FFFF, 0xFF55FF, 0x55FF55, 0xFF4D5E, 0xFFFF55, 0.6, 0.12, U'>'},
    {u"payphone-phreak", u"Payphone Phreak", 0x0B0B0B, 0x181817, 0xE8E3D3, 0x2EC4B6, 0xCBF3F0, 0x4ADE80, 0xE73549, 0xFF9F1C, 0.4, 0.0, U'\u260E'},
    {u"floppy-underground", u"Floppy Underground", 0x101820, 0x1C242C, 0xE0E6EB, 0xFEE715, 0x00A6ED, 0x7FB800, 0xF6511D, 0xFFC857, 0.45, 0.0, U'\u25C7'},
    {u"datamosh", u"Datamosh", 0x0A0010, 0x180F1E, 0xF2F2F2, 0x00FFC8, 0x954DFB, 0x4ADE80, 0xFF0055, 0xFFF200, 0.75, 0.08, U'\u2593'},
    {u"dead-pixel", u"Dead Pixel", 0x000000, 0x0D0D0D, 0xE0E0E0, 0xFF00FF, 0x00FFFF, 0x00FF00, 0xFF0000, 0xFFC857, 0.6, 0.1, U'\u25A0'},
    {u"chromatic-split", u"Chromatic Split", 0x0B0B12, 0x19191F, 0xEDEDED, 0xFF2E63, 0x08D9D6, 0x3DDC97, 0xFF4D5E, 0xFFD460, 0.65, 0.0, U'\u226B'},
    {u"carrier-lost", u"Carrier Lost", 0x0C1014, 0x161B1F, 0xB8C4CC, 0x7FFFD4, 0x5978F0, 0x4ADE80, 0xFA5252, 0xFCC419, 0.4, 0.12, U'~'},
    {u"rust-belt-badlands", u"Rust Belt Badlands", 0x140C07, 0x211812, 0xF1DCC4, 0xE2711D, 0x8AB17D, 0x4ADE80, 0xD55B68, 0xC9A66B, 0.4, 0.0, U'\u26ED'},
    {u"neural-bloom", u"Neural Bloom", 0x0A0716, 0x181424, 0xEFE7FF, 0xA760E1, 0x4CC9F0, 0x4ADE80, 0xFF4D5E, 0xFF9E00, 0.7, 0.0, U'\u274B'},
    {u"coolant-leak", u"Coolant Leak", 0x00121A, 0x0D2028, 0xD2F5FF, 0x00FFD5, 0xB8F2E6, 0x4ADE80, 0xFF4F79, 0xFFD23F, 0.7, 0.0, U'\u2248'},
};
// clang-format on

static_assert(std::size(kRows) == BuiltInThemes::count);

} // namespace

// Goes through the table from top to bottom, so the list keeps its order and the fallback theme
// stays first. Each call builds new themes, so a caller that edits its list changes neither the
// table nor the list of another caller.
QList<CyberTheme> BuiltInThemes::make()
{
    QList<CyberTheme> themes;
    // std::size() gives an unsigned size_t while QList counts in signed qsizetype, hence the cast.
    // With the room reserved, the appends need no reallocation.
    themes.reserve(qsizetype(std::size(kRows)));
    for (const Row& row : kRows) {
        // Designators have to follow the order in which Init declares its members, which is why
        // warning stands between glow and scanlines here but before both in Row. Card, muted,
        // hairline, cursor and selection are left unset, so the constructor derives them:
        // neon-tokyo's cursor becomes its primary 0x00F0FF and its selection the secondary
        // 0xFF2BD6. fromUcs4() needs the explicit length 1, because promptChar is a single value
        // without a terminating zero and the call would otherwise read past it.
        themes.append(CyberTheme(CyberTheme::Init{
            .id = QString::fromUtf16(row.id),
            .name = QString::fromUtf16(row.name),
            .bg = row.bg,
            .panel = row.panel,
            .fg = row.fg,
            .primary = row.primary,
            .secondary = row.secondary,
            .ok = row.ok,
            .alert = row.alert,
            .glow = row.glow,
            .warning = row.warning,
            .scanlines = row.scanlines,
            .promptChar = QString::fromUcs4(&row.promptChar, 1),
            .author = QStringLiteral("Zelvane"),
        }));
    }
    return themes;
}
