#pragma once
// The closed set of drawer widget kinds. The raw value (the case name) is what stored slots, drag payloads
// and the shell's "widget" verb carry, so it never changes. The texts are fixed English, not translated:
// the picker, the chips, slot headers and the command palette all show them as they stand.
#include "core/widgetkit/WidgetCategory.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

class WidgetKind {
public:
    // Declaration order is the order of allCases().
    enum Case : std::uint8_t {
        stats,
        clocks,
        nowplaying,
        weather,
        ping,
        pulse,
        ports,
        git,
        procs,
        docker,
        clipboard,
        cert,
        netmap,
        sshstats,
        logtail,
        thermal,
        ledger,
        grok,
        irc,
        matrix,
        hex,
        radar,
        globe,
        audio,
        busy,
        glitch,
        glitchpet,
        cipherdrop,
        beatgrid,
        choombas,
        call,
        wire,
        cam,
    };
    static constexpr int caseCount = 33;

    constexpr WidgetKind(Case value = stats) : m_case(value) {}
    // Lets a kind be switched over and compared like its case.
    constexpr operator Case() const { return m_case; }

    QString rawValue() const;
    QString id() const { return rawValue(); }

    // Upper-case display title ("SYS STATS").
    QString title() const;
    WidgetCategory category() const;
    // The icon name drawn beside the title (mapped to resources/icons by the views).
    QString symbol() const;
    // One line for the picker card.
    QString blurb() const;

    // The picker's search: a query trimmed of spaces and tabs matches when empty, or when the title, the
    // blurb, the category's raw value or the raw value contains it, ignoring case. The symbol is not
    // searched.
    bool matches(const QString& query) const;

    // Exact, case-sensitive: "Stats" or " stats" give nothing.
    static std::optional<WidgetKind> fromRawValue(QStringView raw);
    static const std::array<WidgetKind, caseCount>& allCases();

private:
    Case m_case;
};

inline size_t qHash(WidgetKind kind, size_t seed = 0) noexcept
{
    return seed ^ (size_t(WidgetKind::Case(kind)) * 0x9E3779B97F4A7C15ull);
}
