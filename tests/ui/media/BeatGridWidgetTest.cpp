/*
 * Drives the beat grid widget from outside, the way a drawer slot does: a Slot holds the settings,
 * builds a context from them and pushes it in, and what the widget's menus write lands back in the
 * Slot's config. The audio doubles take the place of the system tap, so states and bands are fed
 * by hand while clients, starts and stops are counted. Most tests of the drawing keep the slot
 * inactive, so the widget's own poller stays still and hand-made ticks give exact steps. The last
 * two compare a picture and let a whole drawer hand out the source.
 */
#include "ui/media/BeatGridWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "../theme/Screenshot.h"
#include "AudioDoubles.h"
#include "MediaPicture.h"
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/kit/OutlineButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

// Built on the first call and kept until the program ends, so the widgets may hold on to the
// reference.
const CyberTheme& theme()
{
    static const CyberTheme t = ThemeCatalog::originals().front();
    return t;
}

// A slot's context on `viz`, whose settings write back into `config`.
struct Slot {
    WidgetConfig config;
    bool active = true;
    AudioViz* viz = nullptr;

    // Takes a snapshot: a later change to config or active reaches the widget with the next push.
    // The setter captures this, so the Slot has to stay where it is for as long as a widget holds
    // the context.
    WidgetContext context()
    {
        WidgetContext c;
        c.widgetsActive = active;
        c.widgetConfig = config;
        c.widgetSetConfig = WidgetSetConfig([this](const QString& key, const QString& value) {
            // A blank value, spaces included, deletes the key instead of storing an empty string,
            // so the widget then finds no setting at all and falls back to its default.
            if (value.trimmed().isEmpty())
                config.remove(key);
            else
                config.insert(key, value);
        });
        c.services.eqShared = viz;
        return c;
    }
    void push(BeatGridWidget& widget) { widget.setContext(context()); }
};

} // namespace

TEST(BeatGridWidget, JoinsTheSharedSourceOnlyWhileShownActiveAndOnAuto)
{
    AudioDoubles audio;
    const auto viz = audio.make();
    // An empty config leaves the audio setting out, and the widget then counts as being on auto:
    // showing it is enough to join.
    Slot a{{}, true, viz.get()};
    Slot b{{}, true, viz.get()};
    BeatGridWidget first(theme());
    BeatGridWidget second(theme());
    a.push(first);
    b.push(second);
    EXPECT_EQ(viz->clientCount(), 0) << "nobody joins before being shown";

    first.show();
    EXPECT_EQ(viz->clientCount(), 1);
    EXPECT_EQ(audio.taps.size(), 1u) << "the first client starts the system tap";
    EXPECT_EQ(viz->state(), "system-starting");
    second.show();
    EXPECT_EQ(viz->clientCount(), 2);
    EXPECT_EQ(audio.tapStarts, 1) << "the second one shares it";

    // Turning the slot inactive leaves; the other client keeps the tap running.
    a.active = false;
    // The push carries the new active flag. The widget is still shown and still on auto, so this
    // one condition alone decides whether it leaves or joins.
    a.push(first);
    EXPECT_EQ(viz->clientCount(), 1);
    EXPECT_EQ(audio.tapStops, 0);
    a.active = true;
    a.push(first);
    EXPECT_EQ(viz->clientCount(), 2);

    // The menu's METRONOME leaves at once and writes the setting.
    first.chooseAudio("off");
    EXPECT_EQ(a.config.value("audio"), "off");
    EXPECT_EQ(viz->clientCount(), 1);
    a.push(first);
    EXPECT_EQ(first.audioMode(), "off");

    // The last to leave stops the tap.
    second.hide();
    EXPECT_EQ(viz->clientCount(), 0);
    EXPECT_EQ(audio.tapStops, 1);
    EXPECT_EQ(viz->state(), "off");

    // AUDIO AUTO joins again and starts a new tap.
    first.chooseAudio("auto");
    EXPECT_EQ(viz->clientCount(), 1);
    EXPECT_EQ(audio.tapStarts, 2);
    first.hide();
    EXPECT_EQ(viz->clientCount(), 0);
    EXPECT_EQ(viz->state(), "off");
}

TEST(BeatGridWidget, AnAudioSettingChangedElsewhereCountsAtTheNextMoment)
{
    AudioDoubles audio;
    const auto viz = audio.make();
    // The setting is off from the start, so showing the widget registers nobody although a source
    // is there.
    Slot slot{{{"audio", "off"}}, true, viz.get()};
    BeatGridWidget widget(theme());
    slot.push(widget);
    widget.show();
    EXPECT_EQ(viz->clientCount(), 0);
    EXPECT_EQ(widget.statusLabel(), "METRONOME 120");
    slot.config["audio"] = "auto";
    slot.push(widget);
    EXPECT_EQ(viz->clientCount(), 0) << "the registration waits for one of the four moments";
    EXPECT_EQ(widget.audioNote(), "") << "the note appears with the first tick";
    slot.active = false;
    // Going inactive and active again is one of the moments at which the setting is looked at, and
    // now the auto written above takes effect.
    slot.push(widget);
    slot.active = true;
    slot.push(widget);
    EXPECT_EQ(viz->clientCount(), 1);
    widget.hide();
}

TEST(BeatGridWidget, TicksDrawThePeakOfTheSharedSource)
{
    AudioDoubles audio;
    const auto viz = audio.make();
    // Inactive, so no poller runs and the playhead moves by the hand-made ticks alone; the step
    // numbers below depend on that.
    Slot slot{{{"bpm", "97"}}, false, viz.get()};
    BeatGridWidget widget(theme());
    slot.push(widget);
    widget.show();
    EXPECT_FALSE(widget.ticking()) << "no tick while inactive";
    viz->setState(AudioViz::systemDenied);
    bool shown = false;
    for (QLabel* label : widget.findChildren<QLabel*>())
        shown = shown || label->text() == "NO AUDIO 97";
    EXPECT_TRUE(shown) << "the label follows the source between ticks";
    viz->setState(AudioViz::off);
    EXPECT_EQ(widget.stepText(), "STEP 01");
    EXPECT_EQ(widget.audioNote(), "");
    // The source runs for someone else.
    viz->startSystem();
    audio.taps.back()->onState(AudioViz::SystemTap::State::running, {});
    AudioViz::Levels row(AudioViz::bandCount, 0.0f);
    // One band stands out from a row of zeros, so the peak must be exactly this band's value.
    row[4] = 0.395f;
    audio.taps.back()->onBands(row);

    widget.tick();
    EXPECT_FLOAT_EQ(widget.playhead().peak, 0.395f);
    EXPECT_EQ(widget.statusLabel(), "AUDIO 97");
    EXPECT_EQ(widget.statusColor(), theme().okColor());
    EXPECT_EQ(widget.audioNote(), "shared EQ tap · peak pulses the playhead");
    const QColor lit = widget.cellColor(true, false, 0.5);
    EXPECT_NEAR(lit.alphaF(), 0.75, 0.01);
    // QColor's rgb() leaves the alpha out, so the hue is compared apart from the opacity checked
    // just before.
    EXPECT_EQ(lit.rgb(), theme().primaryColor().rgb());
    EXPECT_NEAR(widget.cellColor(false, true, 1).alphaF(), 0.25, 0.01);
    EXPECT_NEAR(widget.cellColor(false, false, 1).alphaF(), 0.08, 0.01);

    // 97 BPM: 60 / 97 / 4 = 0.1546 s a step, the fifth tick reaches step 2.
    for (int t = 0; t < 4; ++t)
        widget.tick();
    // With the first tick above this makes five. Ticks of 1/30 s would give 0.133 s after four and
    // 0.167 s after five, on either side of the 0.1546 s step.
    EXPECT_EQ(widget.stepText(), "STEP 02");
    EXPECT_EQ(widget.tempoButton()->title(), "97 BPM");
    for (QAction* item : widget.tempoButton()->menu()->actions())
        EXPECT_FALSE(item->isChecked()) << "97 is no preset";

    // The tempo menu writes the clamped number.
    widget.chooseTempo(140);
    EXPECT_EQ(slot.config.value("bpm"), "140");
    // The menu has so far changed just the slot's config; the button's title is read after the
    // widget has been handed that config again.
    slot.push(widget);
    EXPECT_EQ(widget.tempoButton()->title(), "140 BPM");

    // Active: the poller ticks by itself.
    slot.active = true;
    slot.push(widget);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.stepText() != "STEP 02"; }));
    EXPECT_TRUE(widget.ticking());
    widget.hide();
}

// Counts the events of restyling and relaying out that reach a widget tree.
class RestyleCounter : public QObject {
public:
    explicit RestyleCounter(QWidget& root, QWidget* grid = nullptr) : m_grid(grid)
    {
        root.installEventFilter(this);
        for (QWidget* child : root.findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    int restyles = 0; // fonts, palettes, style sheets
    int layouts = 0;
    int gridPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            ++restyles;
            break;
        case QEvent::LayoutRequest:
            ++layouts;
            break;
        case QEvent::Paint:
            // The comparison adds 1 for the grid and 0 for the others. Without a grid the pointer
            // is null, which matches no watched object.
            gridPaints += watched == m_grid;
            break;
        default:
            break;
        }
        // The base class returns false, so the event goes on to its widget and counting changes
        // nothing of what is drawn.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_grid;
};

TEST(BeatGridWidget, ATickRestylesNothingAndPaintsOnlyWhatMoved)
{
    Slot slot{{{"audio", "off"}}, false, nullptr};
    BeatGridWidget widget(theme());
    slot.push(widget);
    widget.resize(300, 190);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    widget.tick(); // the note appears
    // The first tick brings the note and with it a layout pass. Both have to be over before the
    // counter is installed, or they would be counted as the work of a tick.
    TestLoop::flush();

    // The cells: the one child that is a plain widget.
    QWidget* grid = nullptr;
    for (QWidget* child : widget.findChildren<QWidget*>())
        if (QByteArray(child->metaObject()->className()) == "QWidget")
            grid = child;
    ASSERT_NE(grid, nullptr);
    RestyleCounter counter(widget, grid);
    // A whole cycle at 120 BPM: the step counter runs through every value, fonts, palettes, style
    // sheets and the layout stay as they are, and the cells are painted once a step, not once a tick.
    for (int t = 0; t < 60; ++t) {
        widget.tick();
        // Qt merges the updates waiting for one widget into a single paint. Handling events after
        // each tick keeps the paints apart, so a repaint on every tick would show up as about 60.
        TestLoop::flush();
    }
    EXPECT_EQ(widget.stepText(), "STEP 01");
    EXPECT_EQ(counter.restyles, 0);
    EXPECT_EQ(counter.layouts, 0);
    EXPECT_GT(counter.gridPaints, 0);
    // A step at 120 BPM lasts 60 / 120 / 4 = 0.125 s and 16 steps last 2 s, which is 60 ticks of
    // 1/30 s: one paint a step makes 16 at most.
    EXPECT_LE(counter.gridPaints, 16);

    // A new scale restyles.
    WidgetContext bigger = slot.context();
    bigger.widgetPanelScale = 1.5;
    widget.setContext(bigger);
    TestLoop::flush();
    EXPECT_GT(counter.restyles, 0);
    widget.hide();
}

TEST(BeatGridWidget, WithoutASharedSourceItIsAMetronome)
{
    // No context is ever pushed, so this also covers the widget's state before a slot has spoken
    // to it.
    BeatGridWidget widget(theme());
    widget.show();
    widget.tick();
    EXPECT_EQ(widget.statusLabel(), "METRONOME 120");
    EXPECT_EQ(widget.audioNote(), "metronome · enable AUDIO AUTO for peak pulse");
    widget.hide();
}

TEST(BeatGridWidget, Picture)
{
    // A grid pulsing on system audio beside a plain metronome at 97 BPM.
    AudioDoubles audio;
    const auto viz = audio.make();
    QWidget frame;
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    auto* pulsing = new BeatGridWidget(theme(), &frame);
    auto* metronome = new BeatGridWidget(theme(), &frame);
    // Both slots are inactive, so the 20 ticks below are the whole movement and the picture comes
    // out the same each time.
    Slot pulsingSlot{{}, false, viz.get()};
    Slot metronomeSlot{{{"bpm", "97"}, {"audio", "off"}}, false, viz.get()};
    pulsingSlot.push(*pulsing);
    metronomeSlot.push(*metronome);
    pulsing->setFixedSize(300, 190);
    metronome->setFixedSize(300, 190);
    row->addWidget(pulsing);
    row->addWidget(metronome);
    // Two panels of 300, the row's spacing of 24 and margins of 12 on both sides give 648 by 214.
    frame.resize(2 * 300 + 24 + 24, 190 + 24);
    frame.show();
    TestLoop::flush();
    viz->startSystem();
    audio.taps.back()->onState(AudioViz::SystemTap::State::running, {});
    AudioViz::Levels levels(AudioViz::bandCount, 0.1f);
    levels[3] = 0.6f;
    audio.taps.back()->onBands(levels);
    for (int t = 0; t < 20; ++t) {
        pulsing->tick();
        metronome->tick();
    }
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("beat-grid"), QStringLiteral("ui-media"));
}

TEST(BeatGridWidget, TheDrawerHandsTwoGridsOneSharedSource)
{
    AudioDoubles audio;
    const auto viz = audio.make();
    DrawerUi::Model model({WidgetKind(u"beatgrid"), WidgetKind(u"beatgrid")});
    WidgetDrawer drawer(model.window, model.keyboard, allWidgetViews(), theme(), nullptr, WidgetServices{viz.get()});
    drawer.resize(370, 720);
    drawer.show();
    TestLoop::flush();
    for (int i = 0; i < 2; ++i) {
        auto* grid = qobject_cast<BeatGridWidget*>(drawer.slotView(i)->widget());
        ASSERT_TRUE(grid) << i;
        // The pointer must be the very source passed to the drawer; the counts below then prove
        // that both grids joined it and started one tap between them.
        EXPECT_EQ(grid->context().services.eqShared, viz.get());
    }
    EXPECT_EQ(viz->clientCount(), 2);
    EXPECT_EQ(audio.tapStarts, 1);
    // Hiding the drawer hides the grids inside it, and that alone has to release the source.
    drawer.hide();
    EXPECT_EQ(viz->clientCount(), 0);
    EXPECT_EQ(viz->state(), "off");
}
