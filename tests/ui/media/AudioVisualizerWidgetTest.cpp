/*
 * Drives the visualiser by its buttons, its slot context and its visibility, and checks the state
 * of the AudioViz inside against the titles, texts and levels shown. With AudioDoubles behind it,
 * Start Mic reaches a microphone that counts calls and returns a prepared answer, and the test
 * plays the sound server by calling the stored samples function. A source starts only on a button
 * press and ends on Stop, on an inactive context or on hiding. The last test uses the real sound
 * server instead.
 */
#include "ui/media/AudioVisualizerWidget.h"

#include "../theme/Screenshot.h"
#include "AudioDoubles.h"
#include "MediaPicture.h"
#include "core/theme/ThemeCatalog.h"
#include "support/AllWidgetKinds.h"
#include "support/PulseTone.h"
#include "support/TestLoop.h"
#include "ui/kit/OutlineButton.h"
#include "ui/media/BeatGridWidget.h"

#include <QApplication>
#include <QHBoxLayout>

namespace {

const CyberTheme& theme()
{
    static const CyberTheme t = ThemeCatalog::originals().front();
    return t;
}

QStringList titles(const AudioVisualizerWidget& widget)
{
    QStringList out;
    for (OutlineButton* button : widget.buttons())
        out << button->title();
    return out;
}

// Looks only among the buttons the widget offers at the moment and returns null for other titles.
// Callers click the result at once, so they must ask for a title that fits the current state:
// "Stop" while a source runs, "Start Mic" or "Demo" otherwise.
OutlineButton* button(const AudioVisualizerWidget& widget, const QString& title)
{
    for (OutlineButton* b : widget.buttons())
        if (b->title() == title)
            return b;
    return nullptr;
}

WidgetContext activeContext(bool active)
{
    WidgetContext context;
    context.widgetsActive = active;
    return context;
}

} // namespace

TEST(AudioVisualizerWidget, TheDrawerBuildsTheVisualiserAndTheBeatGrid)
{
    EXPECT_TRUE(dynamic_cast<AudioVisualizerWidget*>(DrawerViews::view(WidgetKind(u"audio"), theme()).get()));
    EXPECT_TRUE(dynamic_cast<BeatGridWidget*>(DrawerViews::view(WidgetKind(u"beatgrid"), theme()).get()));
}

TEST(AudioVisualizerWidget, HeaderAndStatusLineFollowTheSource)
{
    AudioDoubles audio;
    AudioVisualizerWidget widget(theme(), audio.make());
    struct Case {
        QString state;
        QStringList buttons;
        const char* mode;
        QString status;
    };
    // The idle pair also belongs to the failure states, so the user can try again from there. A
    // state that is none of the named ones, like the "Mic unavailable" row, is shown as the status
    // text word for word.
    const QStringList idle{"Start Mic", "Demo"};
    const Case cases[] = {
        {AudioViz::off, idle, "○ OFF", ""},
        {AudioViz::mic, {"Stop"}, "● MIC", ""},
        {AudioViz::demo, {"Stop"}, "◆ DEMO (no mic)", ""},
        {AudioViz::denied, idle, "○ OFF",
         "Microphone access denied. The sound server refused to record the default input — or use Demo."},
        {AudioViz::noMicInput, idle, "○ OFF", "No microphone input available"},
        {"Mic unavailable: Connection refused", idle, "○ OFF", "Mic unavailable: Connection refused"},
    };
    for (const Case& c : cases) {
        // Sets the state directly, so each row tests only how the widget shows it. One widget goes
        // through all rows, which also proves that a status text is cleared or replaced by the
        // next state.
        widget.viz().setState(c.state);
        EXPECT_EQ(titles(widget), c.buttons) << c.state.toStdString();
        EXPECT_EQ(widget.modeText(), QString::fromUtf8(c.mode)) << c.state.toStdString();
        EXPECT_EQ(widget.statusText(), c.status) << c.state.toStdString();
    }
}

TEST(AudioVisualizerWidget, ButtonsDriveThePrivateSource)
{
    AudioDoubles audio;
    AudioVisualizerWidget widget(theme(), audio.make());
    widget.resize(360, 200);
    widget.show();
    TestLoop::flush();
    EXPECT_FALSE(widget.demoRunning()) << "nothing runs until a button is pressed";

    button(widget, "Start Mic")->click();
    EXPECT_EQ(widget.viz().state(), "mic");
    EXPECT_EQ(audio.micStarts, 1);
    EXPECT_TRUE(audio.taps.empty()) << "the visualiser never starts the system tap";
    EXPECT_EQ(titles(widget), QStringList{"Stop"});

    // Demo's action while the microphone runs stops the microphone first.
    OutlineButton* demo = nullptr;
    // While the microphone runs, buttons() holds only "Stop", so button() would return null here.
    // Searching the child objects finds the Demo button even when it is not on offer.
    for (OutlineButton* b : widget.findChildren<OutlineButton*>())
        if (b->title() == "Demo")
            demo = b;
    ASSERT_TRUE(demo);
    demo->click();
    EXPECT_EQ(audio.micStops, 1);
    EXPECT_EQ(widget.viz().state(), "demo");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.viz().bands()[0] >= 0.03f; }))
        << "the demo ticks while shown and active";
    EXPECT_TRUE(widget.demoRunning());

    button(widget, "Stop")->click();
    EXPECT_EQ(widget.viz().state(), "off");
    EXPECT_FALSE(widget.demoRunning());
    // A copy, since bands() would otherwise be compared with itself. The 100 ms that follow give a
    // demo still ticking time to change the levels.
    const AudioViz::Levels kept = widget.viz().bands();
    TestLoop::spin(100);
    EXPECT_EQ(widget.viz().bands(), kept) << "Stop keeps the last levels on screen";
}

TEST(AudioVisualizerWidget, GoingInactiveStopsAndNothingRestarts)
{
    AudioDoubles audio;
    AudioVisualizerWidget widget(theme(), audio.make());
    widget.setContext(activeContext(true));
    widget.resize(360, 200);
    widget.show();
    button(widget, "Demo")->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.demoRunning(); }));
    widget.setContext(activeContext(false));
    EXPECT_EQ(widget.viz().state(), "off");
    EXPECT_FALSE(widget.demoRunning());
    // Becoming active again must leave the source off; only a new press may start one.
    widget.setContext(activeContext(true));
    TestLoop::flush();
    EXPECT_EQ(widget.viz().state(), "off");
    EXPECT_EQ(titles(widget), QStringList({"Start Mic", "Demo"}));

    // Leaving the screen stops the microphone.
    button(widget, "Start Mic")->click();
    ASSERT_EQ(widget.viz().state(), "mic");
    widget.hide();
    EXPECT_EQ(widget.viz().state(), "off");
    // Both counts cover the whole test, so a microphone stop without a start during the demo part
    // would show up too.
    EXPECT_EQ(audio.micStops, audio.micStarts);
}

TEST(AudioVisualizerWidget, MicrophoneLevelsMoveTheBars)
{
    AudioDoubles audio;
    AudioVisualizerWidget widget(theme(), audio.make());
    widget.show();
    button(widget, "Start Mic")->click();
    // The function is handed over when the microphone starts, so it is empty before the click
    // above.
    ASSERT_TRUE(audio.samples);
    std::vector<float> buffer(1024, 0.0f);
    for (size_t k = 0; k < 36; ++k)
        buffer[k] = 0.1f; // slice 0 at 0.6
    // The first 36 samples at 0.1 must come out as level 0.6 in band 0, and the zeros after them
    // must leave band 1 at exactly 0.
    audio.samples(buffer.data(), qsizetype(buffer.size()));
    // The new level is not expected as soon as the samples are handed over, so the test waits for
    // band 0 to rise and then checks the exact value.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.viz().bands()[0] > 0.5f; }));
    EXPECT_NEAR(widget.viz().bands()[0], 0.6f, 1e-5);
    EXPECT_EQ(widget.viz().bands()[1], 0.0f);
}

TEST(AudioVisualizerWidget, BarsStandOnTheBottomAndNeverVanish)
{
    // Four levels share a width of 200, so each has a slot of 50, and 1 unit off either side
    // leaves a bar of 48. Level 0.5 of height 100 gives a bar 50 high starting at y = 50. Levels 0
    // and 0.001 would give 0 and 0.1, and both are raised to the least height of 2, at y = 98.
    const auto bars = AudioVisualizerWidget::barRects({0.0f, 1.0f, 0.5f, 0.001f}, QSizeF(200, 100));
    ASSERT_EQ(bars.size(), 4);
    EXPECT_EQ(bars[0], QRectF(1, 98, 48, 2));
    EXPECT_EQ(bars[1], QRectF(51, 0, 48, 100));
    EXPECT_EQ(bars[2], QRectF(101, 50, 48, 50));
    EXPECT_EQ(bars[3], QRectF(151, 98, 48, 2));
    EXPECT_TRUE(AudioVisualizerWidget::barRects({}, QSizeF(200, 100)).isEmpty());
}

TEST(AudioVisualizerWidget, Picture)
{
    // Demo mode beside a refused microphone, on the theme's background.
    QWidget frame;
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    AudioDoubles demoAudio;
    AudioDoubles deniedAudio;
    // Must be set before Start Mic is clicked, since the answer is returned from that start. Each
    // panel has its own doubles, so the refusal does not touch the demo.
    deniedAudio.micAnswer.failure = AudioViz::Microphone::Failure::denied;
    auto* demo = new AudioVisualizerWidget(theme(), demoAudio.make(), &frame);
    auto* denied = new AudioVisualizerWidget(theme(), deniedAudio.make(), &frame);
    demo->setFixedSize(340, 170);
    denied->setFixedSize(340, 170);
    row->addWidget(demo);
    row->addWidget(denied);
    frame.resize(2 * 340 + 24 + 24, 170 + 24);
    frame.show();
    TestLoop::flush();
    button(*demo, "Demo")->click();
    button(*denied, "Start Mic")->click();
    ASSERT_EQ(denied->viz().state(), "denied");
    TestLoop::flush();
    // One frame at a fixed time with seeded noise, drawn before the timeline ticks again.
    demoAudio.random.seed(7);
    // The demo's noise comes from the generator seeded just above. Ticks already taken used up a
    // number of values that depends on timing, and without the new seed the picture could differ
    // from run to run.
    demo->viz().tickDemo(12.0);
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("audio-visualizer"), QStringLiteral("ui-media"));
}

// The real thing: Start Mic records the test environment's default input, which hears a tone played
// into its null sink.
TEST(AudioVisualizerWidget, ALiveToneOnTheDefaultInputMovesTheBars)
{
    // An empty text means the server is there. Otherwise the test fails with the reason instead of
    // being skipped.
    const QString missing = PulseTone::serverMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    // Declared before the widget, so it is destroyed after it and covers the whole recording.
    const PulseTone::ServerLock alone;
    AudioVisualizerWidget widget(theme());
    widget.resize(360, 200);
    widget.show();
    button(widget, "Start Mic")->click();
    ASSERT_EQ(widget.viz().state(), "mic") << widget.statusText().toStdString();
    EXPECT_EQ(widget.modeText(), "● MIC");
    // Asks for the bands on every call, so the wait below sees new levels. The failure message
    // calls it again and reports the level at that time.
    const auto loudest = [&] {
        const AudioViz::Levels& bands = widget.viz().bands();
        return *std::max_element(bands.begin(), bands.end());
    };
    {
        // The block ends the player before Stop is pressed, so the tone does not outlast the
        // check. The long limit leaves time for the sound to pass through the server and back.
        PulseTone::Player player(440, 2.0);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return loudest() > 0.5f; }, 30000)) << "bars at " << loudest();
    }
    button(widget, "Stop")->click();
    EXPECT_EQ(widget.viz().state(), "off");
}
