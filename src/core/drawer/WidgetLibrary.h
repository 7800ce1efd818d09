#pragma once
// The one place where a widget kind becomes a view. The views live in the window layer, so the mapping
// is a template over a table of view types that the window layer supplies (`Views`): it names a `Base`
// and one type per kind below, each constructible from a CyberTheme alone. Slot, settings, scale and run
// state reach a view later, from its slot, never through here.
#include "core/theme/CyberTheme.h"
#include "core/widgetkit/WidgetKind.h"

#include <QString>
#include <memory>

namespace WidgetLibrary {

// The view type's name for a kind ("SystemStatsWidget"); stats' for a value outside the kinds.
QString viewTypeName(WidgetKind kind);

template <typename Views> std::unique_ptr<typename Views::Base> view(WidgetKind kind, const CyberTheme& theme)
{
    switch (kind) {
    case WidgetKind::stats:
        break;
    case WidgetKind::clocks:
        return std::make_unique<typename Views::WorldClocksWidget>(theme);
    case WidgetKind::nowplaying:
        return std::make_unique<typename Views::NowPlayingWidget>(theme);
    case WidgetKind::weather:
        return std::make_unique<typename Views::NeonWeatherWidget>(theme);
    case WidgetKind::ping:
        return std::make_unique<typename Views::PingGridWidget>(theme);
    case WidgetKind::pulse:
        return std::make_unique<typename Views::PulseWidget>(theme);
    case WidgetKind::ports:
        return std::make_unique<typename Views::PortWatchWidget>(theme);
    case WidgetKind::git:
        return std::make_unique<typename Views::GitPulseWidget>(theme);
    case WidgetKind::procs:
        return std::make_unique<typename Views::ProcessesWidget>(theme);
    case WidgetKind::docker:
        return std::make_unique<typename Views::DockerWidget>(theme);
    case WidgetKind::clipboard:
        return std::make_unique<typename Views::ClipboardWidget>(theme);
    case WidgetKind::cert:
        return std::make_unique<typename Views::CertExpiryWidget>(theme);
    case WidgetKind::netmap:
        return std::make_unique<typename Views::NetworkMapWidget>(theme);
    case WidgetKind::sshstats:
        return std::make_unique<typename Views::SSHStatsWidget>(theme);
    case WidgetKind::logtail:
        return std::make_unique<typename Views::LogTailWidget>(theme);
    case WidgetKind::thermal:
        return std::make_unique<typename Views::ThermalPowerWidget>(theme);
    case WidgetKind::ledger:
        return std::make_unique<typename Views::CommandLedgerWidget>(theme);
    case WidgetKind::grok:
        return std::make_unique<typename Views::GrokBotWidget>(theme);
    case WidgetKind::irc:
        return std::make_unique<typename Views::IrcWidget>(theme);
    case WidgetKind::matrix:
        return std::make_unique<typename Views::MatrixRainWidget>(theme);
    case WidgetKind::hex:
        return std::make_unique<typename Views::HexStreamWidget>(theme);
    case WidgetKind::radar:
        return std::make_unique<typename Views::RadarSweepWidget>(theme);
    case WidgetKind::globe:
        return std::make_unique<typename Views::GlobeTraceWidget>(theme);
    case WidgetKind::audio:
        return std::make_unique<typename Views::AudioVisualizerWidget>(theme);
    case WidgetKind::busy:
        return std::make_unique<typename Views::BusyModeWidget>(theme);
    case WidgetKind::glitch:
        return std::make_unique<typename Views::GlitchFaceWidget>(theme);
    case WidgetKind::glitchpet:
        return std::make_unique<typename Views::GlitchPetWidget>(theme);
    case WidgetKind::cipherdrop:
        return std::make_unique<typename Views::CipherDropWidget>(theme);
    case WidgetKind::beatgrid:
        return std::make_unique<typename Views::BeatGridWidget>(theme);
    case WidgetKind::choombas:
        return std::make_unique<typename Views::ChoombasOnlineWidget>(theme);
    case WidgetKind::call:
        return std::make_unique<typename Views::IncomingCallWidget>(theme);
    case WidgetKind::wire:
        return std::make_unique<typename Views::NightCityWireWidget>(theme);
    case WidgetKind::cam:
        return std::make_unique<typename Views::AsciiCamWidget>(theme);
    }
    // stats, and any value outside the kinds.
    return std::make_unique<typename Views::SystemStatsWidget>(theme);
}

} // namespace WidgetLibrary
