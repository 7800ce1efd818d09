#pragma once
// The closed set of drawer widget kinds. The raw value (the case name) is what stored slots, drag payloads
// and the shell's "widget" verb carry, so it never changes.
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

    // Exact, case-sensitive: "Stats" or " stats" give nothing.
    static std::optional<WidgetKind> fromRawValue(QStringView raw);
    static const std::array<WidgetKind, caseCount>& allCases();

private:
    Case m_case;
};
