// Reviewed pictures of the ambient widgets at a fixed instant with seeded random sources: the world
// clocks, the matrix rain, the radar sweep, the hex stream and the incoming call; the glitch face, the
// glitch pet, the cipher drop and the globe trace.
#include "../theme/Screenshot.h"
#include "DrawerUiSupport.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/ambient/GlitchFaceWidget.h"
#include "ui/ambient/GlitchPetWidget.h"
#include "ui/ambient/GlobeTraceWidget.h"
#include "ui/ambient/HexStreamWidget.h"
#include "ui/ambient/IncomingCallWidget.h"
#include "ui/ambient/MatrixRainWidget.h"
#include "ui/ambient/RadarSweepWidget.h"
#include "ui/ambient/WorldClocksWidget.h"

#include <QFile>
#include <QGridLayout>
#include <QPalette>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

// Timers would make the picture depend on the machine's speed. The widgets are therefore inactive,
// read clocks owned by the test and draw from seeded generators, and the rain, the hex stream and
// the call move only by the frame() and tick() calls made here.
TEST(AmbientScreenshot, ClocksRainRadarHexAndCall)
{
    const CyberTheme theme = DrawerUi::theme();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    WidgetContext still;
    still.widgetsActive = false;

    QWidget panel;
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, CyberTheme::color(theme.panel));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
    // Adding a widget to the grid makes it a child of the panel, which then deletes it; that is
    // why the widgets are made with a bare new.
    auto* grid = new QGridLayout(&panel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(14);

    const QDateTime instant(QDate(2026, 3, 10), QTime(15, 15, 42), QTimeZone::utc());
    auto* clocks = new WorldClocksWidget(theme, defaults, [instant] { return instant; });
    clocks->setContext(still);
    grid->addWidget(clocks, 0, 0);

    QRandomGenerator rainRandom(2026);
    // Captured by reference and advanced below, whereas the radar's time is copied and stays at
    // 1.05 / 1.6, about 0.656 s.
    double rainTime = 500;
    auto* rain = new MatrixRainWidget(
        theme, [&rainTime] { return rainTime; }, &rainRandom);
    rain->setContext(still);
    grid->addWidget(rain, 0, 1);

    QRandomGenerator radarRandom(7);
    const double radarTime = 1.05 / 1.6;
    auto* radar = new RadarSweepWidget(
        theme, [radarTime] { return radarTime; }, RadarSweep(&radarRandom));
    WidgetContext radarContext = still;
    radarContext.widgetConfig = {{"contacts", "12"}};
    radar->setContext(radarContext);
    grid->addWidget(radar, 1, 0);

    QRandomGenerator hexRandom(99);
    auto* hex = new HexStreamWidget(theme, &hexRandom);
    hex->setContext(still);
    // The stream is inactive, so its ticks are made by hand; their number is part of the reviewed
    // picture.
    for (int i = 0; i < 6; ++i)
        hex->tick();
    grid->addWidget(hex, 1, 1);

    QRandomGenerator callRandom(5);
    IncomingCall::Time callTime(std::chrono::seconds(1800000000));
    auto* call = new IncomingCallWidget(
        theme, [&callTime] { return callTime; }, &callRandom);
    call->setContext(still);
    grid->addWidget(call, 2, 0);

    for (QWidget* w : {static_cast<QWidget*>(clocks), static_cast<QWidget*>(rain), static_cast<QWidget*>(radar),
                       static_cast<QWidget*>(hex), static_cast<QWidget*>(call)})
        w->setFixedSize(330, 170);
    panel.show();
    // The rain lays out its drops on being shown, so this has to come before the frames that move
    // them.
    TestLoop::flush();
    // A second of rain from the seeded start, in frames as the tick makes them.
    for (int i = 0; i < 20; ++i) {
        // The clock moves before the frame, which falls by the time since the last one: 20 * 0.05
        // = 1 s, each step below the rain's 0.2 s cap.
        rainTime += 0.05;
        rain->frame();
    }
    // Forty seconds of trace, the title caught in its bright phase (an odd number of ticks).
    for (int i = 0; i < 161; ++i) {
        // 161 steps of 250 ms make 40.25 s. One jump of that length would count as a single capped
        // step of 2 s, so the trace has to be walked tick by tick.
        callTime += std::chrono::milliseconds(250);
        call->tick();
    }
    TestLoop::flush();
    Screenshot::expectMatches(panel.grab().toImage(), QStringLiteral("ambient-clocks-rain-radar-hex-call"),
                              QStringLiteral("ui-drawer"));
}

TEST(AmbientScreenshot, GlitchFacePetCipherAndGlobe)
{
    const CyberTheme theme = DrawerUi::theme();
    WidgetContext still;
    still.widgetsActive = false;

    QWidget panel;
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, CyberTheme::color(theme.panel));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&panel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(14);

    // The seed also fixes at which tick the loop further down stops, since that loop waits for a
    // glitch to turn up.
    QRandomGenerator faceRandom(31);
    auto* face = new GlitchFaceWidget(theme, &faceRandom);
    face->setContext(still);
    grid->addWidget(face, 0, 0);

    // Both sources return constants, so the pet's readings do not depend on the load or the uptime
    // of the machine running the test.
    auto* pet = new GlitchPetWidget(
        theme, [] { return 0.12; }, [] { return std::optional<double>(4.2); });
    WidgetContext petContext = still;
    petContext.widgetConfig = {{"name", "neon cat"}};
    pet->setContext(petContext);
    grid->addWidget(pet, 0, 1);

    QRandomGenerator cipherRandom(12);
    auto* cipher = new CipherDropWidget(theme, &cipherRandom);
    cipher->setContext(still);
    grid->addWidget(cipher, 1, 0);

    // A stand-in for traceroute that answers with a recorded route at once.
    QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("traceroute"));
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // exec replaces the shell with cat, so the process the widget started is the one that writes
    // the route and ends.
    script.write("#!/bin/sh\nexec cat '" QUORTERM_FIXTURES "/ambient/traceroute-multihop.txt'\n");
    // Closed before the widget can start it: this writes out the buffered text, and Linux refuses
    // to execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto* globe = new GlobeTraceWidget(
        theme, [] { return 66.6; }, tool);
    // Not a copy of the inactive context like the others: the globe has to be active for its trace
    // to run.
    WidgetContext globeContext;
    globeContext.widgetConfig = {{"traceroute", "198.51.100.7"}};
    globe->setContext(globeContext);
    grid->addWidget(globe, 1, 1);

    for (QWidget* w : {static_cast<QWidget*>(face), static_cast<QWidget*>(pet), static_cast<QWidget*>(cipher),
                       static_cast<QWidget*>(globe)})
        w->setFixedSize(330, 170);
    panel.show();
    // The tool runs as a separate process, so its end is awaited; a picture taken earlier could
    // show a part of the route.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return globe->trace().traceStatus() == GlobeTrace::doneStatus; }));
    // With the route complete the globe is made inactive like the rest, so that no further frame
    // comes between here and the grab.
    globeContext.widgetsActive = false;
    globe->setContext(globeContext);
    // Past the first quip, on a tick where the face glitches.
    while (face->face().tick < GlitchFace::firstSwap || face->face().glitch <= 0 || !face->face().visible)
        face->tick();
    for (int i = 0; i < 2; ++i)
        pet->refresh(true);
    TestLoop::flush();
    Screenshot::expectMatches(panel.grab().toImage(), QStringLiteral("ambient-glitch-pet-cipher-globe"),
                              QStringLiteral("ui-drawer"));
}
