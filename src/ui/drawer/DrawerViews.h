/*
 * Ties each widget kind to its concrete view class at compile time. DrawerViews is handed to
 * WidgetLibrary::view as a template argument, so the nested type names are the table and nothing
 * is stored or registered at run time. A caller passes a kind and a theme to DrawerViews::view()
 * and gets back a finished CyberWidget. The aliases forward to global classes of the same name,
 * except the stats one, which is redirected to a subclass that adds the network section.
 */
#pragma once
// The view of every widget kind, one row per kind: WidgetLibrary builds from this table. A kind whose
// view comes later shows UnavailableWidget<kind> until its row names the real view.
#include "core/drawer/WidgetLibrary.h"
#include "ui/ambient/BusyModeWidget.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/ambient/GlitchFaceWidget.h"
#include "ui/ambient/GlitchPetWidget.h"
#include "ui/ambient/GlobeTraceWidget.h"
#include "ui/ambient/HexStreamWidget.h"
#include "ui/ambient/IncomingCallWidget.h"
#include "ui/ambient/MatrixRainWidget.h"
#include "ui/ambient/RadarSweepWidget.h"
#include "ui/ambient/WorldClocksWidget.h"
#include "ui/chat/ChoombasOnlineWidget.h"
#include "ui/chat/GrokBotWidget.h"
#include "ui/chat/IrcWidget.h"
#include "ui/chat/NightCityWireWidget.h"
#include "ui/drawer/UnavailableWidget.h"
#include "ui/media/AsciiCamWidget.h"
#include "ui/media/AudioVisualizerWidget.h"
#include "ui/media/BeatGridWidget.h"
#include "ui/media/NowPlayingWidget.h"
#include "ui/network/CertExpiryWidget.h"
#include "ui/network/LogTailWidget.h"
#include "ui/network/NeonWeatherWidget.h"
#include "ui/network/NetSection.h"
#include "ui/network/PingGridWidget.h"
#include "ui/network/PulseWidget.h"
#include "ui/network/SSHStatsWidget.h"
#include "ui/shell/CommandLedgerWidget.h"
#include "ui/system/ClipboardWidget.h"
#include "ui/system/DockerWidget.h"
#include "ui/system/GitPulseWidget.h"
#include "ui/system/NetworkMapWidget.h"
#include "ui/system/PortWatchWidget.h"
#include "ui/system/ProcessesWidget.h"
#include "ui/system/SystemStatsWidget.h"
#include "ui/system/ThermalPowerWidget.h"
#include "ui/widgetkit/CyberWidget.h"

#include <memory>

// The stats panel with the network section under its figures.
class StatsWithNetworkWidget : public SystemStatsWidget {
public:
    // Only the address of NetSection::forStats goes to the base constructor; no section is built
    // here.
    explicit StatsWithNetworkWidget(const CyberTheme& theme) : SystemStatsWidget(theme, &NetSection::forStats) {}
};

// Holds only types and one static function, so it needs no instance. The leading `::` names the
// global class explicitly, because the alias on the left takes the same name inside the struct.
// SystemStatsWidget therefore means StatsWithNetworkWidget in here and the plain panel outside.
struct DrawerViews {
    using Base = CyberWidget;
    using K = WidgetKind;

    using SystemStatsWidget = StatsWithNetworkWidget;
    using WorldClocksWidget = ::WorldClocksWidget;
    using NowPlayingWidget = ::NowPlayingWidget;
    using NeonWeatherWidget = ::NeonWeatherWidget;
    using PingGridWidget = ::PingGridWidget;
    using PulseWidget = ::PulseWidget;
    using PortWatchWidget = ::PortWatchWidget;
    using GitPulseWidget = ::GitPulseWidget;
    using ProcessesWidget = ::ProcessesWidget;
    using DockerWidget = ::DockerWidget;
    using ClipboardWidget = ::ClipboardWidget;
    using CertExpiryWidget = ::CertExpiryWidget;
    using NetworkMapWidget = ::NetworkMapWidget;
    using SSHStatsWidget = ::SSHStatsWidget;
    using LogTailWidget = ::LogTailWidget;
    using ThermalPowerWidget = ::ThermalPowerWidget;
    using CommandLedgerWidget = ::CommandLedgerWidget;
    using GrokBotWidget = ::GrokBotWidget;
    using IrcWidget = ::IrcWidget;
    using MatrixRainWidget = ::MatrixRainWidget;
    using HexStreamWidget = ::HexStreamWidget;
    using RadarSweepWidget = ::RadarSweepWidget;
    using GlobeTraceWidget = ::GlobeTraceWidget;
    using AudioVisualizerWidget = ::AudioVisualizerWidget;
    using BusyModeWidget = ::BusyModeWidget;
    using GlitchFaceWidget = ::GlitchFaceWidget;
    using GlitchPetWidget = ::GlitchPetWidget;
    using CipherDropWidget = ::CipherDropWidget;
    using BeatGridWidget = ::BeatGridWidget;
    using ChoombasOnlineWidget = ::ChoombasOnlineWidget;
    using IncomingCallWidget = ::IncomingCallWidget;
    using NightCityWireWidget = ::NightCityWireWidget;
    using AsciiCamWidget = ::AsciiCamWidget;

    // Turns a run-time kind into an object of the matching compile-time type. The caller owns the
    // result through the unique_ptr; no parent widget is passed in.
    static std::unique_ptr<CyberWidget> view(WidgetKind kind, const CyberTheme& theme)
    {
        // The struct counts as complete inside a member function body, so the template can look up
        // every alias above.
        return WidgetLibrary::view<DrawerViews>(kind, theme);
    }
};
