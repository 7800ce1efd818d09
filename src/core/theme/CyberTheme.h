#pragma once
// One look of the application: chrome and terminal colours, glow and scanline strength, the shell
// prompt's colours and character, an optional terminal font, and the 16-colour palette derived from
// them. Plain data: copying a theme copies everything, and it refers to no store or file.
#include "core/theme/PromptStyle.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Colours are 0xRRGGBB with the high byte zero.
struct CyberTheme {
    using PromptStyle = ::PromptStyle;
    using Palette = std::array<std::uint32_t, 16>;

    struct PromptColors {
        PromptStyle style = PromptStyle::builtin;
        std::uint32_t path = 0;
        std::uint32_t git = 0;
        std::uint32_t ok = 0;
        std::uint32_t fail = 0;
        std::uint32_t muted = 0;
        // The prompt character ("char" in theme files; a keyword in C++).
        QString character;

        PromptColors() = default;
        // An absent muted colour is the path colour darkened to 55 %.
        PromptColors(PromptStyle style, std::uint32_t path, std::uint32_t git, std::uint32_t ok, std::uint32_t fail,
                     std::optional<std::uint32_t> muted, QString character);

        bool operator==(const PromptColors&) const = default;
    };

    // The initialiser's arguments, in its order, for designated initialisers (each member has an
    // initialiser so that any may be left out). Absent optional colours are derived from the main ones.
    struct Init {
        QString id = {};
        QString name = {};
        std::uint32_t bg = 0;
        std::uint32_t panel = 0;
        std::uint32_t fg = 0;
        std::uint32_t primary = 0;
        std::uint32_t secondary = 0;
        std::uint32_t ok = 0;
        std::uint32_t alert = 0;
        double glow = 0;
        std::optional<std::uint32_t> card = std::nullopt;
        std::optional<std::uint32_t> muted = std::nullopt;
        std::optional<std::uint32_t> warning = std::nullopt;
        std::optional<std::uint32_t> hairline = std::nullopt;
        std::optional<std::uint32_t> cursor = std::nullopt;
        std::optional<std::uint32_t> selection = std::nullopt;
        double scanlines = 0;
        QString promptChar = {};
        QString author = {};
    };

    static constexpr std::uint32_t defaultWarning = 0xF5D90A;

    QString id;
    QString name;
    QString author;
    std::uint32_t bg = 0;
    std::uint32_t panel = 0;
    std::uint32_t fg = 0;
    std::uint32_t primary = 0;
    std::uint32_t secondary = 0;
    std::uint32_t ok = 0;
    std::uint32_t alert = 0;
    double glow = 0;
    std::uint32_t card = 0;
    std::uint32_t muted = 0;
    std::uint32_t warning = defaultWarning;
    std::uint32_t hairline = 0;
    std::uint32_t cursor = 0;
    std::uint32_t selection = 0;
    double scanlines = 0;
    // Used by ansi() only when it holds exactly 16 entries.
    std::optional<std::vector<std::uint32_t>> ansiOverride;
    PromptColors prompt;
    std::optional<QString> fontFamily;
    std::optional<double> fontSize;
    bool isBuiltIn = false;
    std::optional<QString> sourcePath;

    CyberTheme() = default;
    // Derives absent colours and the prompt, and marks the theme built-in.
    explicit CyberTheme(const Init& init);

    // Per-channel blend from a (t = 0) to b (t = 1), rounded half away from zero.
    static std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t);
    // WCAG 2 relative luminance of an sRGB colour, and the contrast ratio of two (1 to 21, either order).
    static double luminance(std::uint32_t colour);
    static double contrast(std::uint32_t a, std::uint32_t b);
    // The first candidate with at least `min` contrast on `background`; else the most contrasting of the
    // candidates, white and black (the earlier on a tie).
    static std::uint32_t readable(const QList<std::uint32_t>& candidates, std::uint32_t background, double min);
    static PromptStyle defaultStyle(QStringView themeId) { return PromptStyle::defaultStyle(themeId); }

    // Terminal palette: 0–7 normal, 8–15 bright.
    Palette ansi() const;

    // An sRGB display colour with each byte divided by 255.
    static QColor color(std::uint32_t hex, double opacity = 1.0);
    QColor bgColor() const { return color(bg); }
    QColor panelColor() const { return color(panel); }
    QColor fgColor() const { return color(fg); }
    QColor primaryColor() const { return color(primary); }
    QColor secondaryColor() const { return color(secondary); }
    QColor okColor() const { return color(ok); }
    QColor alertColor() const { return color(alert); }
    QColor warningColor() const { return color(warning); }
    QColor cardColor() const { return color(card); }
    QColor mutedColor() const { return color(muted); }
    QColor lineColor() const { return color(hairline); }

    // Every field takes part, sourcePath and isBuiltIn included, so the terminal pane can tell from a
    // hash whether its colours must be applied again.
    bool operator==(const CyberTheme&) const = default;
};

size_t qHash(const CyberTheme::PromptColors& prompt, size_t seed = 0);
size_t qHash(const CyberTheme& theme, size_t seed = 0);
