/*
 * Tests the now-playing panel, which swaps between its controls and an equaliser: tick compares an
 * injected clock with the last wake and brings the equaliser up after the idle time, and a wake
 * brings the controls back. Bench supplies the clock and a settings file, the fixture adds a fake
 * MPRIS player on a private bus with the real model in between, and AudioRig counts what the panel
 * asks of the audio source. Commands thus travel from a key or click through the model and the bus
 * to the player, and a later refresh carries the new state back. Tests that need the real pointer
 * or keyboard focus run under a window manager.
 */
#include "ui/media/NowPlayingWidget.h"

#include "../theme/Screenshot.h"
#include "MediaPicture.h"
#include "core/drawer/ScreenLockMonitor.h"
#include "core/drawer/SlotKeys.h"
#include "core/media/AudioViz.h"
#include "core/media/FakeMprisPlayer.h"
#include "core/media/NowPlaying.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "platform/FakeDesktopBus.h"
#include "platform/MprisPlayerBus.h"
#include "support/AllWidgetKinds.h"
#include "support/LayoutSettle.h"
#include "support/TestLoop.h"
#include "support/WindowManagerRun.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/media/EQView.h"
#include "ui/widgetkit/Poller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

const CyberTheme& theme()
{
    static const CyberTheme t = ThemeCatalog::originals().front();
    return t;
}

// The setting is text, as a user types it, so parsing and limits stay the widget's business.
WidgetConfig idle(const QString& text)
{
    return {{QStringLiteral("idle"), text}};
}

// A widget on its own settings file and a clock the test moves.
struct Bench {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    double now = 100;

    // The clock reads now through this at each call, so changing bench.now moves the widget's time
    // at once. The Bench must therefore outlive the widget and stay at its address.
    std::unique_ptr<NowPlayingWidget> make(NowPlaying* model = nullptr)
    {
        return std::make_unique<NowPlayingWidget>(theme(), model, nullptr, defaults, [this] { return now; });
    }
};

} // namespace

TEST(NowPlayingWidget, TheDrawerBuildsItForItsKind)
{
    const auto view = DrawerViews::view(WidgetKind(u"nowplaying"), theme());
    ASSERT_TRUE(dynamic_cast<NowPlayingWidget*>(view.get()));
}

// Fractions are cut off, not rounded, so 59.9 stays 0:59. Minutes run on past the hour: 3725 s is
// 62 times 60 plus 5, hence 62:05. Negative, infinite and undefined times read as 0:00.
TEST(NowPlayingWidget, TimeTexts)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0:00"},    {7, "0:07"},
        {7.99, "0:07"}, {59.9, "0:59"},
        {60, "1:00"},   {3725, "62:05"},
        {-5, "0:00"},   {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {-0.5, "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NowPlayingWidget::t(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

// Spaces and tabs around the number are dropped and a decimal comma is accepted. Text that gives
// no finite number falls back to 8, while a number below 3, negative ones included, is raised to
// 3.
TEST(NowPlayingWidget, IdleSetting)
{
    struct Case {
        const char* text;
        double seconds;
    };
    const Case cases[] = {
        {"abc", 8}, {"1", 3}, {"600", 600}, {" 12 ", 12}, {"\t45\t", 45}, {"4,5", 4.5},
        {"", 8},    {"3", 3}, {"-20", 3},   {"nan", 8},   {"inf", 8},     {"1e3", 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NowPlayingWidget::idleSeconds(idle(QString::fromUtf8(c.text))), c.seconds) << c.text;
    EXPECT_EQ(NowPlayingWidget::idleSeconds({}), 8);
}

TEST(NowPlayingWidget, TheEqualiserComesUpOnlyAfterMoreThanTheIdleTime)
{
    Bench bench;
    const auto widget = bench.make();
    WidgetContext context;
    context.widgetConfig = idle(QStringLiteral("5"));
    widget->setContext(context);
    EXPECT_FALSE(widget->showEQ());
    // The clock goes from 100 to 105, whole numbers that a double holds exactly, so the difference
    // is exactly 5 and tests the strict comparison.
    bench.now += 5;
    widget->tick();
    EXPECT_FALSE(widget->showEQ()) << "exactly the idle time is not enough";
    bench.now += 0.01;
    widget->tick();
    EXPECT_TRUE(widget->showEQ());

    // A wake (hover, click on the equaliser, key) brings the controls back and restarts the count.
    widget->wake();
    EXPECT_FALSE(widget->showEQ());
    // Counted from the wake, 4 s are too few and 4 + 2 = 6 s exceed the 5 s setting. Counted from
    // the first tick the equaliser would have come up too early.
    bench.now += 4;
    widget->tick();
    EXPECT_FALSE(widget->showEQ());
    bench.now += 2;
    widget->tick();
    EXPECT_TRUE(widget->showEQ());
}

TEST(NowPlayingWidget, SnapshotSettingStartsOnTheEqualiserOrHoldsTheControls)
{
    Bench bench;
    // Written before the widget is made, and the equaliser is there before the first tick.
    bench.defaults.set(QStringLiteral("snapshotNowPlaying"), QStringLiteral("eq"));
    auto widget = bench.make();
    EXPECT_TRUE(widget->showEQ());
    widget->wake();
    // No context was set, so the default idle time of 8 s applies and 9 s are enough.
    bench.now += 9;
    widget->tick();
    EXPECT_TRUE(widget->showEQ()) << "returns to the equaliser after each idle period";

    bench.defaults.set(QStringLiteral("snapshotNowPlaying"), QStringLiteral("controls"));
    widget = bench.make();
    EXPECT_FALSE(widget->showEQ());
    // Far more than the idle time, to show that this value holds the controls for good and does
    // not merely delay the change.
    bench.now += 10000;
    widget->tick();
    EXPECT_FALSE(widget->showEQ());

    // A value that is neither of the two known words behaves as if nothing were set: controls
    // first, equaliser after the idle time.
    bench.defaults.set(QStringLiteral("snapshotNowPlaying"), QStringLiteral("other"));
    widget = bench.make();
    EXPECT_FALSE(widget->showEQ());
    bench.now += 9;
    widget->tick();
    EXPECT_TRUE(widget->showEQ());
}

TEST(NowPlayingWidget, HoverBringsTheControlsBackAndLeavingRestartsTheCount)
{
    Bench bench;
    const auto widget = bench.make();
    widget->resize(340, 260);
    widget->show();
    bench.now += 9;
    widget->tick();
    ASSERT_TRUE(widget->showEQ());
    // The enter event is made by hand and sent straight to the widget, so the test does not depend
    // on where the pointer of the display is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget.get(), &enter);
    EXPECT_FALSE(widget->showEQ());
    // Resting over the panel does not hold the controls.
    bench.now += 9;
    widget->tick();
    EXPECT_TRUE(widget->showEQ());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget.get(), &leave);
    bench.now += 8;
    // The wake sets the count to the present moment, so the tick that follows at the same clock
    // value finds no idle time.
    widget->wake();
    widget->tick();
    EXPECT_FALSE(widget->showEQ());
}

TEST(NowPlayingWidget, WithoutAModelItSaysNothingPlaying)
{
    Bench bench;
    const auto widget = bench.make();
    EXPECT_EQ(widget->message(), QStringLiteral("Nothing playing."));
    EXPECT_FALSE(NowPlayingWidget::isTrouble(widget->message()));
    widget->command(QStringLiteral("playpause")); // nothing to drive, nothing happens
}

// The words are looked for in any position but in their exact case: "error" within a sentence
// counts, "ERROR" and a lone "permission" do not. The plain message that no player is running must
// not be shown as a fault.
TEST(NowPlayingWidget, TroubleWordsAreCaseSensitive)
{
    struct Case {
        const char* status;
        bool trouble;
    };
    const Case cases[] = {
        {"Permission denied for Spotify.", true},
        {"Scripting error -1708", true},
        {"Automation denied", true},
        {"Neither a music player nor Spotify is running.", false},
        {"ERROR in caps", false},
        {"permission", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NowPlayingWidget::isTrouble(QString::fromUtf8(c.status)), c.trouble) << c.status;
}

// A key without a verb gives no value, not an empty string, which lets the caller tell "no
// command" apart; the slot key test below shows that such a key still wakes the panel.
TEST(NowPlayingWidget, KeyMap)
{
    EXPECT_EQ(NowPlayingWidget::verbForKey(QStringLiteral("space")), QStringLiteral("playpause"));
    EXPECT_EQ(NowPlayingWidget::verbForKey(QStringLiteral("left")), QStringLiteral("previous track"));
    EXPECT_EQ(NowPlayingWidget::verbForKey(QStringLiteral("right")), QStringLiteral("next track"));
    EXPECT_EQ(NowPlayingWidget::verbForKey(QStringLiteral("up")), std::nullopt);
}

namespace {

// MPRIS players are found by this name prefix on the session bus; the last part tells one player
// from another.
const QString vlcName = QStringLiteral("org.mpris.MediaPlayer2.vlc");

// The widget against a fake MPRIS player on a bus of the test's own.
class NowPlayingWidgetBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a running bus nothing below can work. A fatal failure in SetUp makes GoogleTest
        // skip the test's body.
        ASSERT_FALSE(bus.address().isEmpty());
        player = std::make_unique<FakeMprisPlayer>(bus.connect("player"), vlcName);
        ASSERT_TRUE(player->registered());
        player->status = QStringLiteral("Playing");
        // Two tracks are enough to see Next and Previous take effect. Lengths are in microseconds:
        // 245'000'000 is 245 s, or 4:05.
        player->tracks = {{QStringLiteral("Neon Rain"),
                           QStringLiteral("Kiroshi"),
                           QStringLiteral("Night City"),
                           245'000'000,
                           QStringLiteral("/t/1"),
                           {}},
                          {QStringLiteral("Chrome Heart"),
                           QStringLiteral("Arasaka"),
                           QStringLiteral("Afterlife"),
                           180'000'000,
                           QStringLiteral("/t/2"),
                           {}}};
        player->positionMicros = 67'000'000;
        // The model gets a connection of its own, so its requests really cross the bus to the
        // player and are not direct calls.
        mpris = std::make_unique<MprisPlayerBus>(bus.connect("model"), 2000);
        model = std::make_unique<NowPlaying>(*mpris, NowPlaying::Config{});
    }

    // Asks for one refresh and waits until it has ended. The assertion leaves just this helper,
    // not the test that called it, so a test that needs the result checks the model itself.
    void poll()
    {
        // The spy is in place before the refresh starts, so a signal sent at once is not missed.
        QSignalSpy done(model.get(), &NowPlaying::refreshed);
        model->refresh(QStringLiteral("auto"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return done.count() > 0; }));
    }

    FakeDesktop::PrivateBus bus;
    std::unique_ptr<FakeMprisPlayer> player;
    std::unique_ptr<MprisPlayerBus> mpris;
    std::unique_ptr<NowPlaying> model;
    Bench bench;
};

} // namespace

TEST_F(NowPlayingWidgetBus, SlotKeysDriveThePlayer)
{
    const auto widget = bench.make(model.get());
    SlotKeys keys;
    WidgetContext context;
    // The panel listens as slot 2; the keys below are posted to slot 1 first and then to slot 2.
    context.widgetSlotIndex = 2;
    context.services.slotKeys = &keys;
    widget->setContext(context);
    poll();

    // Another slot's key changes nothing.
    bench.now += 9;
    widget->tick();
    ASSERT_TRUE(widget->showEQ());
    keys.post(1, QStringLiteral("space"));
    // Nothing is expected, so there is no condition to wait for: the pause gives a wrongly sent
    // command the time to reach the player.
    TestLoop::spin(100);
    EXPECT_TRUE(player->calls.isEmpty()) << player->calls.join(',').toStdString();
    EXPECT_TRUE(widget->showEQ());

    // Space toggles playback and wakes the controls; the refresh 0.3 s later shows the new state.
    keys.post(2, QStringLiteral("space"));
    EXPECT_FALSE(widget->showEQ());
    // Either call is a correct way to pause a playing track, so the test accepts both and then
    // checks the resulting state.
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        return player->calls.contains(QStringLiteral("PlayPause")) || player->calls.contains(QStringLiteral("Pause"));
    }));
    // The player has been told already; this waits for the way back, until the model has read the
    // paused state. The track may be missing for a moment, hence the check before it is used.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model->track() && !model->track()->playing; }));
    EXPECT_EQ(player->status, QStringLiteral("Paused"));

    // The title is awaited besides the call, so the next key is posted when the model already
    // stands on the second track.
    keys.post(2, QStringLiteral("right"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return player->calls.contains(QStringLiteral("Next")); }));
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return model->track() && model->track()->title == QStringLiteral("Chrome Heart"); }));

    keys.post(2, QStringLiteral("left"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return player->calls.contains(QStringLiteral("Previous")); }));
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return model->track() && model->track()->title == QStringLiteral("Neon Rain"); }));

    // Posting never names other keys, and an unmapped name from a widget's view only wakes it.
    const qsizetype calls = player->calls.size();
    bench.now += 9;
    widget->tick();
    ASSERT_TRUE(widget->showEQ());
    // Sends the signal directly, because post would not pass this key on.
    emit keys.quorTermSlotKey(2, QStringLiteral("up"));
    EXPECT_FALSE(widget->showEQ());
    // Longer than the 0.3 s after which a command is followed by a refresh, so a late effect would
    // be seen too.
    TestLoop::spin(400);
    EXPECT_EQ(player->calls.size(), calls);
}

// The view is built from its kind and theme alone and has no model at first. Both the model and
// the keys come with the context, and one key reaching the player proves that the two were
// connected.
TEST_F(NowPlayingWidgetBus, TheDrawersWidgetTakesTheModelFromItsContext)
{
    const auto view = DrawerViews::view(WidgetKind(u"nowplaying"), theme());
    auto* widget = dynamic_cast<NowPlayingWidget*>(view.get());
    ASSERT_TRUE(widget);
    SlotKeys keys;
    WidgetContext context;
    context.widgetSlotIndex = 0;
    context.services.nowPlaying = model.get();
    context.services.slotKeys = &keys;
    widget->setContext(context);
    poll();
    keys.post(0, QStringLiteral("right"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return player->calls.contains(QStringLiteral("Next")); }));
}

namespace {

// `frame` (the slot) under `terminal` in `window`, the terminal holding the keyboard.
void placeBesideATerminal(QWidget& window, QWidget& frame, QLineEdit& terminal)
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(&terminal);
    column->addWidget(&frame);
    // The panel is to be 360 by 260; the row inside the frame adds a margin of 12 on each side.
    frame.setFixedSize(360 + 24, 260 + 24);
    window.move(120, 120);
    terminal.setFocus();
}

// Finds a button by its exact text and returns null if there is none, so callers check the pointer
// before they use it. It also finds hidden buttons, which is needed while the controls are faded
// out.
QAbstractButton* buttonLabelled(QWidget* face, const QString& label)
{
    for (QAbstractButton* button : face->findChildren<QAbstractButton*>())
        if (button->text() == label)
            return button;
    return nullptr;
}

} // namespace

// On a display of its own: the real pointer of the shared one lands on whatever other tests show there.
TEST_F(NowPlayingWidgetBus, AClickOnPauseRightAfterThePointerEntersReachesThePlayer)
{
    // The arguments repeat the suite's and the test's name, so a renamed test has to be renamed
    // here as well.
    QUORTERM_UNDER_WINDOW_MANAGER(NowPlayingWidgetBus, AClickOnPauseRightAfterThePointerEntersReachesThePlayer)
    poll();
    ASSERT_TRUE(model->isPlaying());
    // The keyboard stays with a stand-in for the terminal, as in the window: only the pointer comes in.
    QWidget window;
    QWidget frame;
    QLineEdit terminal;
    placeBesideATerminal(window, frame, terminal);
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    // The layout hands the widget to frame, which deletes it. The clock's lambda reads the
    // fixture's bench, which lives longer than the test's body.
    auto* widget = new NowPlayingWidget(theme(), model.get(), nullptr, bench.defaults, [this] { return bench.now; });
    row->addWidget(widget);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestLoop::windowWaitMs));
    // The real pointer of the display, away from the panel.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "--sync", "1", "1"}), 0);
    bench.now += 9;
    widget->tick();
    ASSERT_TRUE(widget->showEQ());
    // The equaliser is chosen at once, but the controls take time to fade. Waiting until their
    // face is hidden makes the click below meet the fade in from its very start.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->controlsFace()->isHidden(); }));

    // In over Pause and a click at once: the controls are still fading in when the press arrives.
    QAbstractButton* pause = buttonLabelled(widget->controlsFace(), QStringLiteral("Pause"));
    ASSERT_TRUE(pause);
    // Taken while the face is hidden: the button keeps its place in the layout, so the point is
    // right once the face shows again.
    const QPoint centre = pause->mapToGlobal(pause->rect().center());
    // One call moves and clicks, so no time passes between the two for the panel to finish fading.
    // An exit code other than 0 also covers a program that could not be started.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"}),
              0);
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        return player->calls.contains(QStringLiteral("Pause")) || player->calls.contains(QStringLiteral("PlayPause"));
    })) << player->calls.join(',').toStdString();
    EXPECT_FALSE(widget->showEQ());
}

// A pointer resting over the panel while a second player has come: the equaliser comes up under it, and a
// click on a button still fading out is a click on that button, not only a wake.
TEST_F(NowPlayingWidgetBus, AClickOnAButtonStillFadingOutUnderARestingPointerReachesThePlayer)
{
    QUORTERM_UNDER_WINDOW_MANAGER(NowPlayingWidgetBus,
                                  AClickOnAButtonStillFadingOutUnderARestingPointerReachesThePlayer)
    poll();
    // Holds the same tracks as the first player and also plays, so the model may choose either of
    // them; the test does not depend on which.
    FakeMprisPlayer second(bus.connect("second"), QStringLiteral("org.mpris.MediaPlayer2.mpv"));
    ASSERT_TRUE(second.registered());
    second.status = QStringLiteral("Playing");
    second.tracks = player->tracks;
    // The first poll knew one player. This one lets the model learn of the second before the panel
    // is built.
    poll();
    // The keyboard stays with a stand-in for the terminal, as in the window: only the pointer comes in.
    QWidget window;
    QWidget frame;
    QLineEdit terminal;
    placeBesideATerminal(window, frame, terminal);
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    auto* widget = new NowPlayingWidget(theme(), model.get(), nullptr, bench.defaults, [this] { return bench.now; });
    row->addWidget(widget);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestLoop::windowWaitMs));
    QAbstractButton* next = buttonLabelled(widget->controlsFace(), QStringLiteral("Next"));
    ASSERT_TRUE(next);
    const QPoint centre = next->mapToGlobal(next->rect().center());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "--sync", "1", "1"}), 0);
    // The pointer starts in the corner and then moves onto the button, so the panel gets a real
    // enter event; afterwards it does not move again.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())}),
              0);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->underMouse(); }));
    // Adds up both players, as the press may go to whichever one the model drives.
    const auto nexts = [&] {
        return player->calls.count(QStringLiteral("Next")) + second.calls.count(QStringLiteral("Next"));
    };

    // The idle time passes with the pointer still; the click comes while the controls are fading out. A
    // click slower than half the fade proves nothing and is tried again.
    bool tried = false;
    // How long the external program takes is not in the test's hands, so up to five attempts are
    // made, ending with the first click that came early enough.
    for (int attempt = 0; attempt < 5 && !tried; ++attempt) {
        const qsizetype before = nexts();
        bench.now += 9;
        widget->tick();
        ASSERT_TRUE(widget->showEQ());
        // Started right after the tick that begins the fade, so it measures how far the fade can
        // have gone when the click program returns.
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"click", "1"}), 0);
        // Half of the fade is the limit, which leaves a margin for the click's own way through the
        // window system.
        tried = clock.elapsed() < NowPlayingWidget::fadeMs / 2;
        // Holds for a late click as well: whatever it landed on, it has to wake the panel, and the
        // next attempt starts from there.
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget->showEQ(); })) << "the click did not wake the panel";
        if (tried) {
            EXPECT_TRUE(TestLoop::waitUntil([&] { return nexts() > before; }))
                << player->calls.join(',').toStdString() << " | " << second.calls.join(',').toStdString();
        }
        // Lets the equaliser's face disappear completely, so a further attempt starts from
        // controls that are fully shown.
        TestLoop::waitUntil([&] { return widget->equaliser()->parentWidget()->isHidden(); });
    }
    EXPECT_TRUE(tried) << "no click came within the fade";
}

// The window's keeper moving the keyboard into the slot brings the controls back, so Tab goes on to
// them; a control holding the keyboard keeps them up past the idle time, and the terminal does not.
TEST_F(NowPlayingWidgetBus, TheKeeperMovingTheKeyboardIntoItsSlotBringsTheControlsBack)
{
    QUORTERM_UNDER_WINDOW_MANAGER(NowPlayingWidgetBus, TheKeeperMovingTheKeyboardIntoItsSlotBringsTheControlsBack)
    poll();
    QWidget window;
    QWidget frame;
    QLineEdit terminal;
    placeBesideATerminal(window, frame, terminal);
    // A plain QWidget refuses the keyboard by default; the slot must be able to take it for the
    // keeper to give it away.
    frame.setFocusPolicy(Qt::StrongFocus);
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    auto* widget = new NowPlayingWidget(theme(), model.get(), nullptr, bench.defaults, [this] { return bench.now; });
    row->addWidget(widget);
    WindowKeyboard keeper;
    // The keeper asks this function for the terminal each time it needs it, and toTerminal below
    // leads there.
    keeper.attach(window, [&] { return &terminal; });
    WidgetContext context;
    context.services.keyboard = &keeper;
    widget->setContext(context);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestLoop::windowWaitMs));
    window.activateWindow();
    // A widget has the focus only while its window is active, so the focus checks would wait in
    // vain without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestLoop::windowWaitMs));
    // The real pointer of the display, away from the panel: only the keyboard comes in.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "--sync", "1", "1"}), 0);
    // Puts the keyboard in a known place outside the slot, so the idle time can bring the
    // equaliser up first.
    keeper.toTerminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return terminal.hasFocus(); }));
    bench.now += 9;
    widget->tick();
    ASSERT_TRUE(widget->showEQ());

    // The keyboard goes to the frame, which is the panel's parent and not the panel itself; the
    // panel has to notice through the keeper in its context.
    keeper.give(frame);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return frame.hasFocus(); }));
    EXPECT_FALSE(widget->showEQ());

    QAbstractButton* next = buttonLabelled(widget->controlsFace(), QStringLiteral("Next"));
    ASSERT_TRUE(next);
    keeper.give(*next);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return next->hasFocus(); }));
    // As long as before, when the terminal had the keyboard and the equaliser came up. The one
    // difference now is that a control inside the panel holds it.
    bench.now += 9;
    widget->tick();
    EXPECT_FALSE(widget->showEQ());

    keeper.toTerminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return terminal.hasFocus(); }));
    bench.now += 9;
    // With the keyboard gone from the slot the idle time counts again, so holding the controls was
    // no permanent state.
    widget->tick();
    EXPECT_TRUE(widget->showEQ());
}

TEST_F(NowPlayingWidgetBus, TextsWithLineBreaksStayOnOneLine)
{
    QWidget frame;
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    auto* widget = new NowPlayingWidget(theme(), model.get(), nullptr, bench.defaults, [this] { return bench.now; });
    row->addWidget(widget);
    frame.resize(360 + 24, 260 + 24);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, TestLoop::windowWaitMs));
    poll();
    TestLoop::flush();
    QAbstractButton* pause = buttonLabelled(widget->controlsFace(), QStringLiteral("Pause"));
    ASSERT_TRUE(pause);
    // Measured with texts that have no breaks, as the position to compare with after the change.
    const int plainTop = pause->y();

    // Three kinds of break are covered: a line feed, the pair CR LF and the Unicode line separator
    // U+2028. The artist holds two of them, and each must become a single space.
    player->tracks[0].title = QStringLiteral("Neon\nRain");
    player->tracks[0].artist = QStringLiteral("Kiro\r\nshi\u2028Band");
    player->tracks[0].album = QStringLiteral("Night\nCity");
    poll();
    TestLoop::flush();
    QStringList texts;
    for (const QLabel* label : widget->controlsFace()->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Neon Rain"))) << texts.join('|').toStdString();
    // A run of breaks (CR LF) is one space, as the outside-text cleaner makes it.
    EXPECT_TRUE(texts.contains(QStringLiteral("Kiro shi Band"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Night City"))) << texts.join('|').toStdString();
    EXPECT_EQ(pause->y(), plainTop) << "the buttons were pushed down";
}

namespace {

// A picture file of one colour; a one-bit PNG stays a few kilobytes however large it says it is.
QString coverFile(const QTemporaryDir& dir, const QString& name, int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_Mono);
    // Both entries have the same colour, so the picture is uniform whichever of the two values a
    // bit has.
    image.setColorTable({colour, colour});
    image.fill(0);
    const QString path = dir.filePath(name);
    return image.save(path, "PNG") ? QUrl::fromLocalFile(path).toString() : QString();
}

} // namespace

// The next track's cover is far too large to draw: its title shows at once on the placeholder, never under
// the last track's cover, and the buttons keep reaching the player while the cover is read and refused.
TEST_F(NowPlayingWidgetBus, AHugeCoverHoldsUpNeitherTheTitleNorTheButtons)
{
    QTemporaryDir covers;
    player->tracks[0].artUrl = coverFile(covers, QStringLiteral("small.png"), 64, qRgb(255, 255, 255));
    player->tracks[1].artUrl = coverFile(covers, QStringLiteral("cover.png"), 5000, qRgb(200, 40, 160));
    ASSERT_FALSE(player->tracks[0].artUrl.isEmpty());
    ASSERT_FALSE(player->tracks[1].artUrl.isEmpty());
    QWidget frame;
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    auto* widget = new NowPlayingWidget(theme(), model.get(), nullptr, bench.defaults, [this] { return bench.now; });
    row->addWidget(widget);
    frame.resize(360 + 24, 260 + 24);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, TestLoop::windowWaitMs));
    poll();
    // The first cover has to be on show before the track changes. Otherwise the placeholder seen
    // later could simply be the one from the start.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !model->art().isEmpty(); }));

    // What the panel shows at each change: the title, whether the art is the placeholder, and how many
    // covers had been read by then.
    struct Seen {
        QString title;
        bool placeholder;
        qsizetype covers;
    };
    QList<Seen> seen;
    // Made after the first cover has arrived, so the count starts at 0 and belongs to the second
    // one.
    QSignalSpy fetched(model.get(), &NowPlaying::artFetched);
    // Records at the moment of the signal, because by the time the waiting below returns the state
    // may have moved on. Using widget as the context ends the connection when the widget is
    // destroyed.
    QObject::connect(model.get(), &NowPlaying::changed, widget, [&] {
        const std::optional<Track> track = model->track();
        seen << Seen{track ? track->title : QString(), model->art().isEmpty(), fetched.count()};
    });
    // Looks at the tooltip, which holds the whole title even where the label's text is shortened
    // to fit.
    const auto titleShown = [&](const QString& title) {
        for (const QLabel* label : widget->controlsFace()->findChildren<QLabel*>())
            if (label->isVisible() && label->toolTip() == title)
                return true;
        return false;
    };

    QAbstractButton* next = buttonLabelled(widget->controlsFace(), QStringLiteral("Next"));
    ASSERT_TRUE(next);
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return player->calls.count(QStringLiteral("Next")) == 1; }))
        << player->calls.join(',').toStdString();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return titleShown(QStringLiteral("Chrome Heart")); }));
    // The first record with the new title is the one that matters; later ones would hide that the
    // old cover had been shown for a moment.
    const auto firstSeen = std::find_if(seen.cbegin(), seen.cend(),
                                        [](const Seen& s) { return s.title == QStringLiteral("Chrome Heart"); });
    ASSERT_NE(firstSeen, seen.cend());
    EXPECT_TRUE(firstSeen->placeholder) << "the new title came under the last track's cover";
    EXPECT_EQ(firstSeen->covers, 0) << "the title waited for the cover";

    // The cover is refused: the placeholder stays, and the panel keeps driving the player.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return fetched.count() > 0; }));
    EXPECT_TRUE(model->art().isEmpty());
    QAbstractButton* pause = buttonLabelled(widget->controlsFace(), QStringLiteral("Pause"));
    ASSERT_TRUE(pause);
    QTest::mouseClick(pause, Qt::LeftButton, {}, pause->rect().center());
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        return player->calls.contains(QStringLiteral("Pause")) || player->calls.contains(QStringLiteral("PlayPause"));
    })) << player->calls.join(',').toStdString();
    // The player has two tracks, so Next on the second one leads back to the first, and its title
    // proves that the panel still follows.
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return player->calls.count(QStringLiteral("Next")) == 2; }))
        << player->calls.join(',').toStdString();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return titleShown(QStringLiteral("Neon Rain")); }));
}

// A player that is still opening a track says nothing of its length yet (mpv, while it decodes a huge cover
// beside the file, for seconds), and one may give no title at first: the progress row goes, but the buttons
// stay where the pointer is, so every press at the same place keeps reaching the player.
TEST_F(NowPlayingWidgetBus, TheButtonsStayUnderThePointerWhileATrackOpens)
{
    struct Case {
        const char* what;
        QString title;
        qint64 lengthMicros;
    };
    const Case cases[] = {
        {"no length yet", QStringLiteral("Chrome Heart"), 0},
        {"neither length nor title yet", QString(), 0},
    };
    QTemporaryDir covers;
    // The player is shared by both cases, so each round puts it back on the first track and clears
    // the calls; the presses are then counted from 1 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->current = 0;
        player->calls.clear();
        player->tracks[1].title = c.title;
        // A length of 0 stands for one the player has not reported yet, and the first track keeps
        // its 245 s for comparison.
        player->tracks[1].lengthMicros = c.lengthMicros;
        player->tracks[1].artUrl = coverFile(covers, QStringLiteral("cover.png"), 5000, qRgb(200, 40, 160));
        QWidget frame;
        QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
        auto* widget =
            new NowPlayingWidget(theme(), model.get(), nullptr, bench.defaults, [this] { return bench.now; });
        row->addWidget(widget);
        frame.resize(360 + 24, 260 + 24);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, TestLoop::windowWaitMs));
        poll();
        TestLoop::flush();
        QAbstractButton* next = buttonLabelled(widget->controlsFace(), QStringLiteral("Next"));
        ASSERT_TRUE(next);
        // Where the user rests the pointer: the middle of Next as the first track shows it.
        const QPoint at = next->mapTo(&frame, next->rect().center());
        // Kept in the frame's coordinates together with the size, so any shift or stretch of the
        // button shows in one comparison.
        const QRect first(next->mapTo(&frame, QPoint()), next->size());

        for (int press = 1; press <= 4; ++press) {
            // Odd presses open the track still loading, even ones come back to the whole one.
            const bool opening = press % 2 == 1;
            // The click goes to the window at a fixed point, and Qt finds the widget lying there.
            // Sending it to the button would reach it wherever it had moved and prove nothing.
            QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, at);
            ASSERT_TRUE(TestLoop::waitUntil([&] { return player->calls.count(QStringLiteral("Next")) == press; }))
                << "press " << press << " did not reach the player: " << player->calls.join(',').toStdString();
            // Refreshes again and again until the model shows the expected track: 0 s while it
            // opens, 245'000'000 / 1e6 = 245 s when it is back on the first. The layout is
            // compared after that, not in between.
            ASSERT_TRUE(TestLoop::waitUntil([&] {
                poll();
                const std::optional<Track> track = model->track();
                return track && track->duration == (opening ? c.lengthMicros / 1e6 : 245.0) &&
                       track->title == (opening ? c.title : QStringLiteral("Neon Rain"));
            }));
            TestLoop::flush();
            EXPECT_EQ(QRect(next->mapTo(&frame, QPoint()), next->size()), first) << "Next moved after press " << press;
        }
    }
}

// A notice that comes while a track shows fits the height the panel asked for before it came (a drawer
// slot does not grow for it): it is never squeezed to a cut line, and stays clear of Open Player.
TEST_F(NowPlayingWidgetBus, ANoticeFitsTheHeightThePanelAskedFor)
{
    poll();
    auto widget = bench.make(model.get());
    // Gives the panel exactly the least height it asks for before there is a notice, the tightest
    // case it may meet in a slot.
    widget->resize(340, widget->minimumSizeHint().height());
    widget->show();
    TestLoop::flush();
    const int height = widget->height();
    // No player of this name is on the private bus, so the command cannot be carried out and the
    // model puts up a notice.
    model->command(QStringLiteral("play"), QStringLiteral("spotify"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model->notice().has_value(); }));
    TestLoop::flush();
    // The panel must not have grown to make room; the checks below would be worthless at another
    // height.
    ASSERT_EQ(widget->height(), height);
    const QAbstractButton* open = buttonLabelled(widget->controlsFace(), QStringLiteral("Open Player"));
    ASSERT_TRUE(open);
    const QLabel* notice = nullptr;
    // The label is recognised by its first 12 characters, since the rest may be broken into lines
    // or cut off.
    for (const QLabel* label : widget->controlsFace()->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty() && model->notice()->startsWith(label->text().left(12)))
            notice = label;
    ASSERT_TRUE(notice);
    EXPECT_GE(notice->height(), notice->sizeHint().height()) << notice->text().toStdString();
    // The text already has its line breaks in it, so each line is measured on its own against the
    // label's width.
    for (const QString& line : notice->text().split(u'\n'))
        EXPECT_LE(notice->fontMetrics().horizontalAdvance(line), notice->width());
    // Whole, or cut at its end with "…".
    const QString shown = QString(notice->text()).replace(u'\n', u' ');
    // If it was cut, removing the final "…" must leave a true beginning of the notice, so no words
    // are lost in the middle.
    EXPECT_TRUE(shown == *model->notice() || (shown.endsWith(u'…') && model->notice()->startsWith(shown.chopped(1))))
        << shown.toStdString();
    // Both rectangles are taken in the panel's coordinates, as the label and the button may have
    // different parents.
    const QRect box(notice->mapTo(widget.get(), QPoint()), notice->size());
    EXPECT_FALSE(box.intersects(QRect(open->mapTo(widget.get(), QPoint()), open->size())));
}

// A 400-character album ends in "…" within its line, the whole name in its tooltip.
TEST_F(NowPlayingWidgetBus, ALongAlbumEndsInAnEllipsis)
{
    QWidget frame;
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    auto* widget = new NowPlayingWidget(theme(), model.get(), nullptr, bench.defaults, [this] { return bench.now; });
    row->addWidget(widget);
    frame.resize(360 + 24, 260 + 24);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, TestLoop::windowWaitMs));
    // The unbroken name offers no place to wrap, so it can only be shortened.
    const QString album = QString(400, u'A');
    player->tracks[0].album = album;
    poll();
    TestLoop::flush();
    const QLabel* shown = nullptr;
    // The tooltip has the full name while the text is shortened, which makes it the one dependable
    // mark of the right label.
    for (const QLabel* label : widget->controlsFace()->findChildren<QLabel*>())
        if (label->isVisible() && label->toolTip() == album)
            shown = label;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->text().endsWith(u'…')) << shown->text().toStdString();
    // The ellipsis alone is not enough: the shortened text is measured in the label's own font and
    // has to fit its width.
    EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width());
}

TEST_F(NowPlayingWidgetBus, ControlsFacePicture)
{
    // A playing track with a cover beside a panel that has no player at all.
    QTemporaryDir covers;
    QImage cover(96, 96, QImage::Format_RGB32);
    // A new QImage holds undefined memory; the circle does not cover the corners, so they need a
    // colour first.
    cover.fill(Qt::black);
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // image is saved.
        QPainter p(&cover);
        QRadialGradient glow(QPointF(48, 48), 44);
        glow.setColorAt(0, Qt::white);
        glow.setColorAt(0.6, QColor(120, 120, 120));
        glow.setColorAt(1, Qt::black);
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(48, 48), 44, 44);
    }
    const QString coverPath = covers.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(cover.save(coverPath));
    player->tracks[0].artUrl = QUrl::fromLocalFile(coverPath).toString();
    poll();
    // The cover is loaded separately from the track, so the picture has to wait for it or it would
    // show the placeholder.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !model->art().isEmpty(); }));
    ASSERT_TRUE(model->track());

    QWidget frame;
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    auto* playing = new NowPlayingWidget(theme(), model.get(), nullptr, bench.defaults, [this] { return bench.now; });
    auto* empty = new NowPlayingWidget(theme(), nullptr, nullptr, bench.defaults, [this] { return bench.now; });
    row->addWidget(playing);
    row->addWidget(empty);
    // Two panels of 360, the spacing of 24 and the outer margins of 24 together make 768 by 284.
    frame.resize(2 * 360 + 24 + 24, 260 + 24);
    frame.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return frame.isVisible(); }));
    TestLoop::settle(frame);
    EXPECT_FALSE(playing->showEQ());
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("now-playing-controls"),
                              QStringLiteral("ui-media"));
}

TEST(NowPlayingWidget, EqualiserFacePicture)
{
    // A still frame: the clock is fixed and the noise seeded.
    double now = 812345.25;
    // The bars are random while music plays, so the seed is part of the stored picture; another
    // one would give other bars.
    QRandomGenerator random(11);
    EQView view([&] { return now; }, &random);
    view.resize(360, 250);
    // Inactive with no audio source: no timer adds frames of its own, and the bars come from the
    // synthetic beat.
    view.configure({theme(), QStringLiteral("Neon Rain — Kiroshi"), true, nullptr, false});
    // Six frames of 50 ms move the clock by 0.3 s and let bars and peaks rise before the picture
    // is taken.
    for (int i = 0; i < 6; ++i) {
        now += 0.05;
        view.advance();
    }
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    // The image starts with undefined memory, so the background is laid down before the view is
    // drawn onto it.
    frame.fill(theme().bgColor());
    view.render(&frame);
    Screenshot::expectMatches(frame, QStringLiteral("now-playing-eq"), QStringLiteral("ui-media"));
}

namespace {

// The shared audio source with a tap and a microphone that only count what is asked of them.
struct AudioRig {
    struct Tap : AudioViz::SystemTap {
        explicit Tap(AudioRig& rig) : rig(rig) { rig.current = this; }
        // Clears the pointer only if it still means this tap: a newer one may have registered
        // before the old one is destroyed.
        ~Tap() override
        {
            if (rig.current == this)
                rig.current = nullptr;
        }
        void start() override { ++rig.tapStarts; }
        void stop() override { ++rig.tapStops; }
        AudioRig& rig;
    };
    struct Mic : AudioViz::Microphone {
        explicit Mic(AudioRig& rig) : rig(rig) {}
        // The empty result reports no failure, so the source treats the microphone as started; no
        // samples are ever delivered.
        Started start(Samples) override
        {
            ++rig.micStarts;
            return {};
        }
        void stop() override {}
        AudioRig& rig;
    };

    int tapStarts = 0;
    int tapStops = 0;
    int micStarts = 0;
    bool tapAllowed = true;
    // Not owned: the source owns its taps, and this merely lets a test speak in the name of the
    // latest one. It is null while there is none.
    Tap* current = nullptr;
    ScreenLockMonitor monitor{nullptr};
    AudioViz viz{monitor, sources()};

    // Runs while viz is being constructed. The functions capture this and read the rig when they
    // are called, so a test may change tapAllowed after the rig is built.
    AudioViz::Sources sources()
    {
        AudioViz::Sources s;
        s.makeTap = [this] { return std::make_unique<Tap>(*this); };
        s.tapAllowed = [this] { return tapAllowed; };
        s.makeMicrophone = [this] { return std::make_unique<Mic>(*this); };
        return s;
    }
    // Plays the part of the system answering a start. The assertion ends just this helper if no
    // tap exists, and the caller's later checks then fail.
    void report(AudioViz::SystemTap::State state, const QString& failure = {})
    {
        ASSERT_TRUE(current);
        current->onState(state, failure);
    }
};

} // namespace

TEST(NowPlayingWidget, TwoPanelsShareOneAudioSourceAndTheLastToLeaveStopsIt)
{
    Bench bench;
    AudioRig audio;
    // The audio source is the third argument here, in place of the model's context, and both
    // panels get the same one.
    auto first = std::make_unique<NowPlayingWidget>(theme(), nullptr, &audio.viz, bench.defaults,
                                                    [&bench] { return bench.now; });
    auto second = std::make_unique<NowPlayingWidget>(theme(), nullptr, &audio.viz, bench.defaults,
                                                     [&bench] { return bench.now; });
    first->show();
    second->show();
    EXPECT_EQ(audio.viz.state(), AudioViz::off) << "the controls want no audio";

    bench.now += 9;
    // The clock is shared, but the second panel has not been ticked yet, so the start counted here
    // belongs to the first alone.
    first->tick();
    ASSERT_TRUE(first->showEQ());
    EXPECT_EQ(audio.tapStarts, 1);
    EXPECT_EQ(audio.viz.state(), AudioViz::systemStarting);
    audio.report(AudioViz::SystemTap::State::running);
    EXPECT_EQ(audio.viz.state(), AudioViz::system);
    EXPECT_EQ(first->equaliser()->fps(), 20) << "a live source runs the equaliser at full rate";

    second->tick();
    ASSERT_TRUE(second->showEQ());
    EXPECT_EQ(audio.tapStarts, 1) << "the second panel joins the running source";
    EXPECT_EQ(audio.viz.clientCount(), 2);

    // Destroying the panel must withdraw its client, without a hide or a wake before it.
    first.reset();
    EXPECT_EQ(audio.viz.state(), AudioViz::system) << "the other panel's equaliser stays fed";
    EXPECT_EQ(audio.viz.clientCount(), 1);

    // Back to the controls: the last client leaves and the source stops.
    second->wake();
    EXPECT_EQ(audio.viz.clientCount(), 0);
    EXPECT_EQ(audio.viz.state(), AudioViz::off);
    EXPECT_EQ(audio.tapStops, 1);
}

TEST(NowPlayingWidget, AnInactiveSlotReleasesTheSource)
{
    Bench bench;
    AudioRig audio;
    // Declared after the source and the bench, so it is destroyed first and can still leave the
    // source.
    NowPlayingWidget widget(theme(), nullptr, &audio.viz, bench.defaults, [&bench] { return bench.now; });
    widget.show();
    bench.now += 9;
    widget.tick();
    ASSERT_EQ(audio.viz.clientCount(), 1);
    WidgetContext context;
    context.widgetsActive = false;
    // The context names no audio source, yet the one given to the constructor stays in use, as the
    // return below shows.
    widget.setContext(context);
    EXPECT_EQ(audio.viz.clientCount(), 0);
    EXPECT_EQ(audio.viz.state(), AudioViz::off);
    EXPECT_EQ(widget.equaliser()->fps(), 0);
    EXPECT_FALSE(widget.poller().isRunning());
    context.widgetsActive = true;
    widget.setContext(context);
    // The equaliser was still up while the slot was inactive, so the panel joins again at once,
    // without another tick.
    EXPECT_EQ(audio.viz.clientCount(), 1);
    EXPECT_EQ(audio.tapStarts, 2);
    // Hidden, it lets go too.
    widget.hide();
    EXPECT_EQ(audio.viz.clientCount(), 0);
}

TEST(NowPlayingWidget, WithoutASystemTapTheMicrophoneFeedsTheEqualiser)
{
    Bench bench;
    AudioRig audio;
    // Set before the equaliser comes up, since that is when the source is started and asks whether
    // a tap may be used.
    audio.tapAllowed = false;
    NowPlayingWidget widget(theme(), nullptr, &audio.viz, bench.defaults, [&bench] { return bench.now; });
    widget.show();
    bench.now += 9;
    widget.tick();
    EXPECT_EQ(audio.tapStarts, 0);
    EXPECT_EQ(audio.micStarts, 1);
    EXPECT_EQ(audio.viz.state(), AudioViz::mic);
}

TEST(NowPlayingWidget, TheStatusLineFollowsTheSourceState)
{
    Bench bench;
    AudioRig audio;
    NowPlayingWidget widget(theme(), nullptr, &audio.viz, bench.defaults, [&bench] { return bench.now; });
    widget.resize(360, 250);
    widget.show();
    bench.now += 9;
    widget.tick();
    // A source that is still starting is no trouble yet, so the line stays empty.
    EXPECT_EQ(widget.audioStatus(), QString());
    audio.report(AudioViz::SystemTap::State::denied);
    EXPECT_TRUE(widget.audioStatus().startsWith(QStringLiteral("✕ NO SYSTEM AUDIO")))
        << widget.audioStatus().toStdString();
    EXPECT_FALSE(widget.audioStatusOK());
    // The denial is not final: once the same tap reports that it runs, the message has to go.
    audio.report(AudioViz::SystemTap::State::running);
    EXPECT_EQ(widget.audioStatus(), QString());
}

TEST(EQView, ALiveSourceFeedsTheBars)
{
    AudioRig audio;
    double now = 800000;
    QRandomGenerator random(5);
    EQView view([&] { return now; }, &random);
    view.configure({theme(), QStringLiteral("Song"), false, &audio.viz, true});
    // Silence on the tap keeps the ripple; a full row reaches the top.
    audio.viz.startSystem();
    audio.report(AudioViz::SystemTap::State::silent);
    // The clock does not move, so the levels depend on the source alone; the range is the one of
    // the floor ripple.
    for (double level : view.levels(now, EQView::barCount)) {
        EXPECT_GE(level, 0.03);
        EXPECT_LE(level, 0.08);
    }
    // No new running state is reported first: bands arriving after the silence are enough to lift
    // the bars.
    audio.current->onBands(AudioViz::Levels(AudioViz::bandCount, 1.0f));
    for (double level : view.levels(now, EQView::barCount))
        EXPECT_EQ(level, 1.0);
    // Without the source the synthetic idle wave returns.
    audio.viz.stop();
    for (double level : view.levels(now, EQView::barCount)) {
        EXPECT_GE(level, 0.06);
        EXPECT_LE(level, 0.16);
    }
}
