#pragma once
// The 20 prompt layouts the shell integration can draw. Only the names live here: the raw value is what
// preferences, the prompt state file and theme files store; how a layout looks is the zsh script's business.
#include <QSet>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

class PromptStyle {
public:
    // Declaration order is the order of allCases().
    enum Case : std::uint8_t { builtin, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s };
    static constexpr int caseCount = 20;

    constexpr PromptStyle(Case value = builtin) : m_case(value) {}
    // Lets a style be switched over and compared like its case.
    constexpr operator Case() const { return m_case; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

    // Exact, case-sensitive raw values only: "A", "built-in" or "neural" give nothing.
    static std::optional<PromptStyle> fromRawValue(QStringView raw);
    static const std::array<PromptStyle, caseCount>& allCases();

    // The 60 lower-case names that parse() accepts; the shell's prompt verb checks against this set.
    static const QSet<QString>& acceptedNames();

    // Forgiving reading of a typed name: Unicode lower-casing, then raw values, hyphenated names and
    // aliases. Nothing is trimmed.
    static std::optional<PromptStyle> parse(const QString& name);

    // The layout a theme gets when it names none.
    static PromptStyle defaultStyle(QStringView themeId);

private:
    Case m_case;
};

// Hashes as its raw value, so a style and its stored text land in the same bucket.
size_t qHash(PromptStyle style, size_t seed = 0);
