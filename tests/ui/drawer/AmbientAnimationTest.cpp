// The animated ambient widgets: no timer runs while the slot may not run or is hidden, and each moves
// only while it may.
#include "DrawerUiSupport.h"
#include "support/AllWidgetKinds.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/ambient/GlitchFaceWidget.h"
#include "ui/ambient/GlitchPetWidget.h"
#include "ui/ambient/GlobeTraceWidget.h"
#include "ui/ambient/HexStreamWidget.h"
#include "ui/ambient/IncomingCallWidget.h"
#include "ui/ambient/MatrixRainWidget.h"
#include "ui/ambient/RadarSweepWidget.h"
#include "ui/ambient/WorldClocksWidget.h"
#include "ui/kit/OutlineButton.h"
#include "ui/widgetkit/Poller.h"

#include <QPainter>
#include <QStaticText>
#include <QTest>
#include <algorithm>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Finds the timer that animates a widget by trying each class in turn, since the tests hold the
// widgets by their base class. A kind without a branch here gives null, which the caller's
// assertion reports. The globe hands out its frame poller.
const Poller* pollerOf(CyberWidget* widget)
{
    if (auto* w = qobject_cast<MatrixRainWidget*>(widget))
        return &w->poller();
    if (auto* w = qobject_cast<HexStreamWidget*>(widget))
        return &w->poller();
    if (auto* w = qobject_cast<RadarSweepWidget*>(widget))
        return &w->poller();
    if (auto* w = qobject_cast<WorldClocksWidget*>(widget))
        return &w->poller();
    if (auto* w = qobject_cast<IncomingCallWidget*>(widget))
        return &w->poller();
    if (auto* w = qobject_cast<GlitchFaceWidget*>(widget))
        return &w->poller();
    if (auto* w = qobject_cast<GlitchPetWidget*>(widget))
        return &w->poller();
    if (auto* w = qobject_cast<CipherDropWidget*>(widget))
        return &w->poller();
    if (auto* w = qobject_cast<GlobeTraceWidget*>(widget))
        return &w->framePoller();
    return nullptr;
}

// Counts the paint events a widget gets.
struct PaintCount : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison counts as 1 for a paint event and 0 for others.
        count += event->type() == QEvent::Paint;
        // False passes the event on, so the watched widget still paints as usual.
        return false;
    }
};

} // namespace

// Takes each widget through the two conditions separately: on screen but not allowed, then both,
// then allowed but hidden, then both again, then not allowed while still visible. The poller may
// run only in the steps where both hold.
TEST(AmbientWidgets, NoTimerRunsUnlessTheSlotMayRunAndIsOnScreen)
{
    for (const WidgetKind& kind :
         {WidgetKind(u"clocks"), WidgetKind(u"matrix"), WidgetKind(u"hex"), WidgetKind(u"radar"), WidgetKind(u"call"),
          WidgetKind(u"glitch"), WidgetKind(u"glitchpet"), WidgetKind(u"cipherdrop"), WidgetKind(u"globe")}) {
        SCOPED_TRACE(kind.id().toStdString());
        const std::unique_ptr<CyberWidget> widget = DrawerViews::view(kind, DrawerUi::theme());
        const Poller* poller = pollerOf(widget.get());
        ASSERT_TRUE(poller);
        widget->resize(300, 200);
        // Set before the first show, so that appearing on screen alone is what gets tested, with
        // no earlier permission left over.
        widget->setContext(DrawerUi::context(false));
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get(), TestLoop::windowWaitMs));
        TestLoop::flush();
        EXPECT_FALSE(poller->isRunning());

        widget->setContext(DrawerUi::context(true));
        TestLoop::flush();
        EXPECT_TRUE(poller->isRunning());

        // The context still allows running here, so a stopped poller can only come from the
        // hiding.
        widget->hide();
        TestLoop::flush();
        EXPECT_FALSE(poller->isRunning());
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get(), TestLoop::windowWaitMs));
        // Waits instead of checking at once, because the restart may come a few event loop turns
        // after the window is exposed.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return poller->isRunning(); }));
        widget->setContext(DrawerUi::context(false));
        TestLoop::flush();
        EXPECT_FALSE(poller->isRunning());
    }
}

TEST(AmbientWidgets, TheRainMovesOnlyWhileActiveAndFollowsItsSettings)
{
    // The clock is a plain number of seconds that the widget reads through the lambda, so the test
    // decides how much time a frame sees.
    double now = 1000;
    // Declared before the widget, which keeps a pointer to it, so it outlives the widget.
    QRandomGenerator random(11);
    MatrixRainWidget widget(
        DrawerUi::theme(), [&] { return now; }, &random);
    widget.resize(120, 60);
    widget.setContext(DrawerUi::context(false, {{"charset", "custom"}, {"chars", "AB"}, {"color", "failure"}}));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    TestLoop::flush();
    ASSERT_EQ(widget.model().drops.size(), 10U); // laid out on show, not moved
    const std::vector<double> still = widget.model().drops;
    // The clock jumps five seconds while real time passes for 100 ms: a timer still running would
    // fire in that time and move the drops.
    now += 5;
    TestLoop::spin(100);
    EXPECT_EQ(widget.model().drops, still);
    EXPECT_EQ(widget.rainColor(), CyberTheme::color(DrawerUi::theme().alert));

    widget.frame(); // what a tick does: at most 0.2 s of fall, with the slot's glyphs
    EXPECT_EQ(widget.model().glyphs, (QStringList{"A", "B"}));
    // Five seconds have gone by on the clock, but a drop with speed 10, say, may fall only 0.2 *
    // 10 = 2, not 50. Without the cap, drops would leap after a pause.
    for (std::size_t i = 0; i < still.size(); ++i) {
        const double moved = widget.model().drops[i] - still[i];
        EXPECT_NEAR(moved, 0.2 * widget.model().speeds[i], 1e-9);
    }

    widget.resize(130, 60); // still ten columns
    TestLoop::flush();
    widget.frame();
    EXPECT_EQ(widget.model().drops.size(), 10U);
    // The three widths agree with whole columns of 12 pixels: 120 and 130 both hold 10, and 200
    // holds 16 with 8 pixels to spare. The count is brought up to date by the frame, so each
    // resize is followed by one.
    widget.resize(200, 60);
    TestLoop::flush();
    widget.frame();
    EXPECT_EQ(widget.model().drops.size(), 16U);
}

// A frame copies pictures of the glyphs made once; they must give the pixels the text itself would.
TEST(AmbientWidgets, TheRainCopiesGlyphPicturesThatMatchTheText)
{
    double now = 500;
    QRandomGenerator random(2026);
    MatrixRainWidget widget(
        DrawerUi::theme(), [&] { return now; }, &random);
    widget.resize(240, 170);
    widget.setContext(DrawerUi::context(false));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    // Thirty steps of 0.05 s make 1.5 s of rain; each is below the 0.2 s cap, so none of it is cut
    // off.
    for (int i = 0; i < 30; ++i) {
        now += 0.05;
        widget.frame();
    }
    const QColor ground = CyberTheme::color(DrawerUi::theme().card);
    const auto picture = [&] {
        QImage image(widget.size(), QImage::Format_RGB32);
        image.fill(ground);
        // Empty render flags leave out the window background and the children, so the glyphs blend
        // with the ground filled in above, as they do in the comparison image below.
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    const QImage shown = picture();
    // The second rendering must match the first and reuse its glyph pictures, so the count stays
    // at 1 after two paintings.
    EXPECT_EQ(picture(), shown);
    EXPECT_EQ(widget.picturesMade(), 1) << "later frames reuse the pictures";

    QImage text(widget.size(), QImage::Format_RGB32);
    text.fill(ground);
    {
        QPainter p(&text);
        p.setFont(widget.font());
        const int rows = RainModel::fit(widget.height());
        // Draws the same model state the slow way, one text per cell. The head of a trail, k = 0,
        // is opaque in the foreground colour; cells with a higher k take the rain colour at the
        // trail's opacity for that k.
        for (const RainModel::Cell& cell : widget.model().cells(rows)) {
            QStaticText glyph(widget.model().glyphs[cell.glyph]);
            glyph.setTextFormat(Qt::PlainText);
            glyph.prepare(QTransform(), widget.font());
            QColor color = cell.k == 0 ? CyberTheme::color(DrawerUi::theme().fg) : widget.rainColor();
            if (cell.k > 0)
                color.setAlphaF(float(RainModel::trailOpacity(cell.k)));
            p.setPen(color);
            const QPointF centre(RainModel::cell * cell.col + RainModel::cell / 2,
                                 RainModel::cell * cell.row + RainModel::cell / 2);
            // drawStaticText takes the top left corner, so half the glyph's size is taken off the
            // cell's centre. The halves are fractional, and a picture placed at another rounding
            // would show up in the pixel comparison.
            p.drawStaticText(centre - QPointF(glyph.size().width() / 2, glyph.size().height() / 2), glyph);
        }
    }
    int inked = 0;
    int off = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = text.pixel(x, y);
            // Counts the pixels that differ from the ground, because two empty images would agree
            // just as well.
            inked += b != ground.rgb();
            // The largest difference of the three channels decides: up to 2 of 255 passes as
            // blending rounding, 3 makes the pixel count as off.
            off += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b))}) > 2;
        }
    EXPECT_GT(inked, 1000) << "the rain is on show";
    EXPECT_EQ(off, 0) << "pixels further than a shade from the text's";

    widget.setContext(DrawerUi::context(false, {{"color", "failure"}}));
    // The image is dropped; the rendering is needed because it makes the widget draw in the new
    // colour, which takes the count from 1 to 2.
    picture();
    EXPECT_EQ(widget.picturesMade(), 2) << "a new colour is pictured anew";
}

TEST(AmbientWidgets, TheHexStreamSeedsEightLinesAndAddsOnlyWhileActive)
{
    QRandomGenerator random(4);
    HexStreamWidget widget(DrawerUi::theme(), &random);
    // Only 14 pixels high, so there is room for a single line, and the newest one must be the line
    // shown.
    widget.resize(340, 14);
    widget.setContext(DrawerUi::context(false));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    TestLoop::flush();
    EXPECT_EQ(widget.stream().lines().size(), 8);
    TestLoop::spin(300);
    EXPECT_EQ(widget.stream().lines().size(), 8);
    EXPECT_EQ(widget.shownLines(), QStringList{widget.stream().lines().last()});

    widget.setContext(DrawerUi::context(true));
    // Eight seeded lines plus two: more than one tick has to arrive, so a single addition on
    // activation would not pass.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return widget.stream().lines().size() >= 10; }));
}

TEST(AmbientWidgets, TheRadarStandsStillWhileInactive)
{
    // Captured by reference, so the later assignment moves the widget's clock.
    double seconds = 100;
    RadarSweepWidget widget(
        DrawerUi::theme(), [&] { return seconds; }, RadarSweep(QList<RadarSweep::Blip>{{0, 0.5}}));
    widget.resize(200, 100);
    // Both settings test the parsing: a decimal comma is read as 0.5, and 25 contacts are held at
    // 20.
    widget.setContext(DrawerUi::context(false, {{"speed", "0,5"}, {"contacts", "25"}}));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    TestLoop::flush();
    EXPECT_DOUBLE_EQ(widget.speed(), 0.5);
    EXPECT_EQ(widget.contacts(), 20);
    const double angle = widget.frame().angle;
    seconds = 101;
    TestLoop::spin(100);
    EXPECT_EQ(widget.frame().angle, angle);
    // For a height of 100 the radius is 44, which is 6 less than half the height.
    EXPECT_DOUBLE_EQ(widget.frame().radius, 44);
    EXPECT_EQ(widget.frame().contacts.size(), 1);

    widget.setContext(DrawerUi::context(true, {{"speed", "0,5"}}));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return widget.frame().angle != angle; }));
    // The angle follows from the speed and the clock's absolute time, not from a sum of ticks. The
    // clock stays at 101, so the result is exact however many frames have run by now.
    EXPECT_NEAR(widget.frame().angle, RadarSweep::sweepAngle(0.5, 101), 1e-12);
}

TEST(AmbientWidgets, TheCallStandsStillWhileInactiveButItsButtonsWork)
{
    using Time = IncomingCall::Time;
    Time now = Time(std::chrono::seconds(1800000000));
    QRandomGenerator random(8);
    IncomingCallWidget widget(
        DrawerUi::theme(), [&] { return now; }, &random);
    widget.resize(300, 140);
    widget.setContext(DrawerUi::context(false));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    TestLoop::flush();
    EXPECT_EQ(widget.call().state, IncomingCall::tracing);
    // The bar's step is measured from barAt, so it must start at the moment of appearing and not
    // at some earlier time.
    EXPECT_EQ(widget.call().barAt, now); // a new bar on appearing
    const bool blink = widget.call().blink;
    now += std::chrono::minutes(10);
    TestLoop::spin(300);
    EXPECT_EQ(widget.call().blink, blink);
    EXPECT_EQ(widget.call().bar.elapsed, 0);

    // The context still forbids running: a click has to change the state by itself, without a tick
    // to carry it out.
    QTest::mouseClick(widget.answerButton(), Qt::LeftButton);
    EXPECT_EQ(widget.call().state, IncomingCall::answered);
    EXPECT_EQ(widget.call().percent(), "0%");
    QTest::mouseClick(widget.declineButton(), Qt::LeftButton);
    EXPECT_EQ(widget.call().state, IncomingCall::declined);

    // The clicks above left the call declined. It goes back to tracing before the clock jumps, so
    // the ten minutes fall after the reset.
    widget.reset(IncomingCall::tracing);
    now += std::chrono::minutes(10);
    widget.setContext(DrawerUi::context(true));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return widget.call().bar.elapsed > 0; }));
    // The clock does not move again after the jump, so further ticks add nothing and the bar stays
    // at 2.0 however many ran before this check.
    EXPECT_NEAR(widget.call().bar.elapsed, 2.0, 1e-9); // ten minutes away count as one capped step
}

// A tick blinks the title and moves the bar: the buttons below are not repainted for it.
TEST(AmbientWidgets, TheCallsTicksLeaveItsButtonsAlone)
{
    using Time = IncomingCall::Time;
    Time now = Time(std::chrono::seconds(1800000000));
    QRandomGenerator random(8);
    IncomingCallWidget widget(
        DrawerUi::theme(), [&] { return now; }, &random);
    widget.resize(300, 140);
    widget.setContext(DrawerUi::context(false));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, TestLoop::windowWaitMs));
    TestLoop::flush();
    PaintCount self;
    PaintCount answer;
    // Installed after the first flush, so the paintings of the first show are not counted.
    widget.installEventFilter(&self);
    widget.answerButton()->installEventFilter(&answer);
    for (int i = 0; i < 4; ++i) {
        now += std::chrono::milliseconds(250);
        widget.tick();
        // Qt merges pending updates into one paint event, so each tick is flushed by itself; four
        // ticks in a row could otherwise count as one painting.
        TestLoop::flush();
    }
    EXPECT_GE(self.count, 4);
    EXPECT_EQ(answer.count, 0);
}
