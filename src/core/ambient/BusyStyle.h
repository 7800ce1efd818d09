#pragma once
// The looks of the busy-mode widget. The raw value is what a slot's "style" setting holds; `random` asks
// for one of the hack modes, picked from the slot's seed so that a slot keeps its look across launches.
#include "core/widgetkit/WidgetConfig.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

struct BusyStyleResolution;

class BusyStyle {
public:
    // Declaration order is the order of allCases() and of the settings form's options.
    enum Case : std::uint8_t {
        random,
        cracker,
        sniff,
        uplink,
        decrypt,
        compile,
        portscan,
        firewall,
        exfil,
        hacker,
        install,
        logtail,
        dmesg,
        dbmigrate,
        traceroute,
        k8s,
        aitrain,
        rsync,
        gitclone,
    };
    static constexpr int caseCount = 19;
    static constexpr int hackModeCount = 17;

    constexpr BusyStyle(Case value = random) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    // Mixed case ("Password Cracker").
    QString title() const;

    // Exact and case-sensitive.
    static std::optional<BusyStyle> fromRawValue(QStringView raw);
    static const std::array<BusyStyle, caseCount>& allCases();
    // Every style but random and hacker, in declaration order: what random picks from.
    static const std::array<BusyStyle, hackModeCount>& hackModes();

    // The style named by "style" (random when blank or unknown) and the seed from "seed" (a decimal
    // unsigned 64-bit number, optional "+"), else a hash of the slot index and the configured style; a
    // random style then becomes hackModes()[seed % 17]. Never fails; same input, same result.
    static BusyStyleResolution resolve(const WidgetConfig& config, int slotIndex);

    // FNV-1a over the UTF-8 bytes with this program's own offset basis and closing XOR.
    static std::uint64_t slotHash(const QString& text);
    // Digits only after an optional "+", no overflow; anything else gives nothing.
    static std::optional<std::uint64_t> parseSeed(QStringView text);

private:
    Case m_case;
};

struct BusyStyleResolution {
    BusyStyle style; // never random
    std::uint64_t seed = 0;
    bool operator==(const BusyStyleResolution&) const = default;
};
