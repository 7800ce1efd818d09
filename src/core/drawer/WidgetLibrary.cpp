/*
 * Looks up a kind's view type name in a constant table that must follow the order of the kinds,
 * one entry for each. A kind added without a name still compiles but leaves a null pointer in the
 * last place.
 */
#include "core/drawer/WidgetLibrary.h"

#include <array>

namespace {

// Indexed by kind.
constexpr std::array<const char16_t*, WidgetKind::caseCount> kViewTypes{
    u"SystemStatsWidget",   u"WorldClocksWidget",    u"NowPlayingWidget",   u"NeonWeatherWidget",
    u"PingGridWidget",      u"PulseWidget",          u"PortWatchWidget",    u"GitPulseWidget",
    u"ProcessesWidget",     u"DockerWidget",         u"ClipboardWidget",    u"CertExpiryWidget",
    u"NetworkMapWidget",    u"SSHStatsWidget",       u"LogTailWidget",      u"ThermalPowerWidget",
    u"CommandLedgerWidget", u"GrokBotWidget",        u"IrcWidget",          u"MatrixRainWidget",
    u"HexStreamWidget",     u"RadarSweepWidget",     u"GlobeTraceWidget",   u"AudioVisualizerWidget",
    u"BusyModeWidget",      u"GlitchFaceWidget",     u"GlitchPetWidget",    u"CipherDropWidget",
    u"BeatGridWidget",      u"ChoombasOnlineWidget", u"IncomingCallWidget", u"NightCityWireWidget",
    u"AsciiCamWidget",
};

} // namespace

namespace WidgetLibrary {

QString viewTypeName(WidgetKind kind)
{
    const auto index = static_cast<std::size_t>(WidgetKind::Case(kind));
    // A negative value would wrap to a huge size_t, so one upper-bound test catches both ends and
    // sends them to entry 0, the stats name.
    return QString::fromUtf16(kViewTypes[index < kViewTypes.size() ? index : 0]);
}

} // namespace WidgetLibrary
