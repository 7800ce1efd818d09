/*
 * Ties each busy style to its stored name and its title, and settles which style and seed a panel
 * slot runs with. One table, in the order of the enum, serves the lookups both ways. resolve
 * brings the rest together: it reads the settings, falls back to a hash of the slot when no seed
 * is given, and turns "random" into a definite style.
 */
#include "core/ambient/BusyStyle.h"

#include <limits>

namespace {

struct StyleTexts {
    const char16_t* rawValue;
    const char16_t* title;
};

// Indexed by case.
constexpr std::array<StyleTexts, BusyStyle::caseCount> kTexts{{
    {u"random", u"Random"},           {u"cracker", u"Password Cracker"},  {u"sniff", u"Packet Sniff"},
    {u"uplink", u"Satellite Uplink"}, {u"decrypt", u"Mainframe Decrypt"}, {u"compile", u"Compile / Exploit"},
    {u"portscan", u"Port Scan"},      {u"firewall", u"Firewall"},         {u"exfil", u"Data Exfil"},
    {u"hacker", u"Classic Hacker"},   {u"install", u"Package Install"},   {u"logtail", u"Log Tail"},
    {u"dmesg", u"Kernel Boot"},       {u"dbmigrate", u"DB Migration"},    {u"traceroute", u"Traceroute Map"},
    {u"k8s", u"Pod Rollout"},         {u"aitrain", u"AI Training"},       {u"rsync", u"File Transfer"},
    {u"gitclone", u"Git Clone"},
}};

} // namespace

QString BusyStyle::rawValue() const
{
    return QString::fromUtf16(kTexts[static_cast<std::size_t>(m_case)].rawValue);
}

QString BusyStyle::title() const
{
    return QString::fromUtf16(kTexts[static_cast<std::size_t>(m_case)].title);
}

// Matches the whole name, case included, so "Sniff" finds nothing.
std::optional<BusyStyle> BusyStyle::fromRawValue(QStringView raw)
{
    for (std::size_t index = 0; index < kTexts.size(); ++index)
        if (raw == QStringView(kTexts[index].rawValue))
            return BusyStyle(static_cast<Case>(index));
    return std::nullopt;
}

const std::array<BusyStyle, BusyStyle::caseCount>& BusyStyle::allCases()
{
    static const std::array<BusyStyle, caseCount> cases = [] {
        std::array<BusyStyle, caseCount> all{};
        // Relies on the cases being numbered from 0 without gaps.
        for (std::size_t index = 0; index < all.size(); ++index)
            all[index] = static_cast<Case>(index);
        return all;
    }();
    return cases;
}

const std::array<BusyStyle, BusyStyle::hackModeCount>& BusyStyle::hackModes()
{
    static const std::array<BusyStyle, hackModeCount> modes = [] {
        std::array<BusyStyle, hackModeCount> picked{};
        std::size_t next = 0;
        // hackModeCount must be caseCount less the two styles left out here, since the writes into
        // picked have no bounds check.
        for (BusyStyle style : allCases())
            if (style != random && style != hacker)
                picked[next++] = style;
        return picked;
    }();
    return modes;
}

std::uint64_t BusyStyle::slotHash(const QString& text)
{
    std::uint64_t hash = 0x14650FB0739D0383ull;
    for (const char byte : text.toUtf8()) {
        // Without the cast, a signed char of 0x80 or more would spread its sign over the upper
        // bits and hash differently between platforms.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ull;
    }
    return hash ^ 0xC0FFEEull;
}

std::optional<std::uint64_t> BusyStyle::parseSeed(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t seed = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const std::uint64_t digit = c.unicode() - u'0';
        // Tests before multiplying, as unsigned overflow would wrap silently. After
        // 1844674407370955161 a final 5 fits exactly, while a 6 is refused.
        if (seed > (max - digit) / 10)
            return std::nullopt;
        seed = seed * 10 + digit;
    }
    return seed;
}

// An unknown style counts as random, and a seed that doesn't parse counts as none.
BusyStyleResolution BusyStyle::resolve(const WidgetConfig& config, int slotIndex)
{
    const BusyStyle configured =
        fromRawValue(value(config, QStringLiteral("style"), QStringLiteral("random"))).value_or(random);
    std::uint64_t seed = 0;
    if (const auto stated = parseSeed(value(config, QStringLiteral("seed"), QString())))
        seed = *stated;
    else
        seed = slotHash(QString::number(slotIndex) + u'|' + configured.rawValue());
    // The seed itself picks the style, so the same seed gives the same one; seed 0 gives cracker.
    if (configured == random)
        return {hackModes()[seed % hackModeCount], seed};
    return {configured, seed};
}
