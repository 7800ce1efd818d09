/*
 * Checks how the widget library turns a kind into a view type and builds that view from a theme.
 * The library's view function is a template over a set of view types, so the tests hand it
 * FakeViews, whose members are small structs that report their own name and keep the theme. The
 * name a built view reports is compared with the name the library gives for the same kind, which
 * ties the two mappings together. A last case covers a value that is not a kind.
 */
#include "core/drawer/WidgetLibrary.h"

#include "DrawerPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Stand-ins for the window layer's views: each records its type's name and the theme it was given.
struct FakeView {
    // Lets a view be deleted through a FakeView pointer, the base type that FakeViews names.
    virtual ~FakeView() = default;
    virtual QString typeName() const = 0;
    CyberTheme theme;
};

// The theme is assigned in the constructor body because a derived struct cannot initialise an
// inherited member in its initialiser list. The token that names the struct is also turned into
// the string, so typeName() cannot drift from the type.
#define FAKE_VIEW(Name)                                                                                                \
    struct Name : FakeView {                                                                                           \
        explicit Name(const CyberTheme& given) { theme = given; }                                                      \
        QString typeName() const override { return QStringLiteral(#Name); }                                            \
    };

FAKE_VIEW(SystemStatsWidget)
FAKE_VIEW(WorldClocksWidget)
FAKE_VIEW(NowPlayingWidget)
FAKE_VIEW(NeonWeatherWidget)
FAKE_VIEW(PingGridWidget)
FAKE_VIEW(PulseWidget)
FAKE_VIEW(PortWatchWidget)
FAKE_VIEW(GitPulseWidget)
FAKE_VIEW(ProcessesWidget)
FAKE_VIEW(DockerWidget)
FAKE_VIEW(ClipboardWidget)
FAKE_VIEW(CertExpiryWidget)
FAKE_VIEW(NetworkMapWidget)
FAKE_VIEW(SSHStatsWidget)
FAKE_VIEW(LogTailWidget)
FAKE_VIEW(ThermalPowerWidget)
FAKE_VIEW(CommandLedgerWidget)
FAKE_VIEW(GrokBotWidget)
FAKE_VIEW(IrcWidget)
FAKE_VIEW(MatrixRainWidget)
FAKE_VIEW(HexStreamWidget)
FAKE_VIEW(RadarSweepWidget)
FAKE_VIEW(GlobeTraceWidget)
FAKE_VIEW(AudioVisualizerWidget)
FAKE_VIEW(BusyModeWidget)
FAKE_VIEW(GlitchFaceWidget)
FAKE_VIEW(GlitchPetWidget)
FAKE_VIEW(CipherDropWidget)
FAKE_VIEW(BeatGridWidget)
FAKE_VIEW(ChoombasOnlineWidget)
FAKE_VIEW(IncomingCallWidget)
FAKE_VIEW(NightCityWireWidget)
FAKE_VIEW(AsciiCamWidget)

#undef FAKE_VIEW

struct FakeViews {
    using Base = FakeView;
    using SystemStatsWidget = ::SystemStatsWidget;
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
};

// Sets a name so that the theme comparison has something to tell from a theme that was left at its
// defaults.
CyberTheme someTheme()
{
    CyberTheme theme;
    theme.name = QStringLiteral("test");
    return theme;
}

} // namespace

// Walks the kind type's own list, so a kind added there is checked without a change to this loop.
TEST(WidgetLibrary, EveryKindBuildsItsOwnViewFromTheThemeAlone)
{
    const CyberTheme theme = someTheme();
    QSet<QString> built;
    for (WidgetKind kind : WidgetKind::allCases()) {
        // Adds the kind's raw value to a failure message, which would otherwise not say which
        // round of the loop failed.
        SCOPED_TRACE(kind.rawValue().toStdString());
        const auto view = WidgetLibrary::view<FakeViews>(kind, theme);
        // Stops the test on null, since the next lines dereference the view.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->typeName(), WidgetLibrary::viewTypeName(kind));
        EXPECT_EQ(view->theme, theme);
        built.insert(view->typeName());
    }
    // The set drops repeated names: two kinds built as the same type would leave it one short of
    // caseCount.
    EXPECT_EQ(built.size(), WidgetKind::caseCount) << "no two kinds share a view type";
}

TEST(WidgetLibrary, AValueOutsideTheKindsBuildsTheStatsView)
{
    // The cast makes a value that the list of kinds does not hold; both the builder and the name
    // lookup must fall back to the same view.
    const WidgetKind bogus(static_cast<WidgetKind::Case>(99));
    EXPECT_EQ(WidgetLibrary::view<FakeViews>(bogus, someTheme())->typeName(), QStringLiteral("SystemStatsWidget"));
    EXPECT_EQ(WidgetLibrary::viewTypeName(bogus), QStringLiteral("SystemStatsWidget"));
}
