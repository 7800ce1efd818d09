/*
 * Gathers the self-description that each listed widget class supplies through its static
 * kindRow(), and cuts such rows down to the rules the drawer model needs. widgetKinds() is the
 * source and widgetRules() works on whatever rows it is given, so one list can feed both the user
 * interface and the model. Nothing is cached here: each call to either function builds its result
 * anew.
 */
#include "ui/app/WidgetKinds.h"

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
#include "ui/media/AsciiCamWidget.h"
#include "ui/media/AudioVisualizerWidget.h"
#include "ui/media/BeatGridWidget.h"
#include "ui/media/NowPlayingWidget.h"
#include "ui/network/CertExpiryWidget.h"
#include "ui/network/LogTailWidget.h"
#include "ui/network/NeonWeatherWidget.h"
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

// Each entry is a value returned by the class itself, so a kind's id, title and rules stay beside
// its widget and only its position is decided here. Moving a line moves the kind wherever the
// list's order is shown. A class that is included above but not named in the list does not appear
// in it.
QList<WidgetKindRow> widgetKinds()
{
    // The order users see in the picker, the chips and the menus; one kind a line.
    // clang-format off
    return {
        SystemStatsWidget::kindRow(),
        WorldClocksWidget::kindRow(),
        NowPlayingWidget::kindRow(),
        NeonWeatherWidget::kindRow(),
        PingGridWidget::kindRow(),
        PulseWidget::kindRow(),
        PortWatchWidget::kindRow(),
        GitPulseWidget::kindRow(),
        ProcessesWidget::kindRow(),
        DockerWidget::kindRow(),
        ClipboardWidget::kindRow(),
        CertExpiryWidget::kindRow(),
        NetworkMapWidget::kindRow(),
        SSHStatsWidget::kindRow(),
        LogTailWidget::kindRow(),
        ThermalPowerWidget::kindRow(),
        CommandLedgerWidget::kindRow(),
        GrokBotWidget::kindRow(),
        IrcWidget::kindRow(),
        MatrixRainWidget::kindRow(),
        HexStreamWidget::kindRow(),
        RadarSweepWidget::kindRow(),
        GlobeTraceWidget::kindRow(),
        AudioVisualizerWidget::kindRow(),
        BusyModeWidget::kindRow(),
        GlitchFaceWidget::kindRow(),
        GlitchPetWidget::kindRow(),
        CipherDropWidget::kindRow(),
        BeatGridWidget::kindRow(),
        ChoombasOnlineWidget::kindRow(),
        IncomingCallWidget::kindRow(),
        NightCityWireWidget::kindRow(),
        AsciiCamWidget::kindRow(),
    };
    // clang-format on
}

// Copies only the rules member of each row, in the order given and without dropping duplicates; an
// empty list gives a WidgetRules built from no kinds.
WidgetRules widgetRules(const QList<WidgetKindRow>& rows)
{
    QList<WidgetKindRules> rules;
    for (const WidgetKindRow& row : rows)
        rules.append(row.rules);
    return WidgetRules(rules);
}
