/*
 * Converts widget kinds to and from their raw strings through one table, in which a kind's number
 * is its index. Names, enumerators and caseCount must therefore change together and in the same
 * order: a swapped pair would silently read stored slots as the wrong kind.
 */
#include "core/drawer/WidgetKind.h"

namespace {

// Indexed by case.
constexpr std::array<const char16_t*, WidgetKind::caseCount> kRawValues{
    u"stats",    u"clocks",   u"nowplaying", u"weather",   u"ping",   u"pulse",     u"ports",
    u"git",      u"procs",    u"docker",     u"clipboard", u"cert",   u"netmap",    u"sshstats",
    u"logtail",  u"thermal",  u"ledger",     u"grok",      u"irc",    u"matrix",    u"hex",
    u"radar",    u"globe",    u"audio",      u"busy",      u"glitch", u"glitchpet", u"cipherdrop",
    u"beatgrid", u"choombas", u"call",       u"wire",      u"cam",
};

} // namespace

QString WidgetKind::rawValue() const
{
    // Not range-checked: m_case has to be a declared enumerator, below 33.
    return QString::fromUtf16(kRawValues[static_cast<std::size_t>(m_case)]);
}

std::optional<WidgetKind> WidgetKind::fromRawValue(QStringView raw)
{
    for (std::size_t index = 0; index < kRawValues.size(); ++index)
        if (raw == QStringView(kRawValues[index]))
            return WidgetKind(static_cast<Case>(index));
    return std::nullopt;
}

const std::array<WidgetKind, WidgetKind::caseCount>& WidgetKind::allCases()
{
    // Built once, on first use; the reference stays valid afterwards.
    static const std::array<WidgetKind, caseCount> cases = [] {
        std::array<WidgetKind, caseCount> all{};
        for (std::size_t index = 0; index < all.size(); ++index)
            all[index] = static_cast<Case>(index);
        return all;
    }();
    return cases;
}
