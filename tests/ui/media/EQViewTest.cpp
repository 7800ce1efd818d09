/*
 * Checks the equaliser view in two parts: its static functions for levels, frame rate and decay
 * are compared with tables and with formulas written out again here, and a view object is then
 * driven with a clock and a random generator owned by the test. A view takes its input through
 * configure, moves one frame with advance and paints with perfRender. Where the view is configured
 * as inactive its timer stays off, so frames come from advance alone. The timer test is the one
 * that lets real time pass.
 */
#include "ui/media/EQView.h"

#include "../theme/Screenshot.h"
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"

#include <QApplication>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Const and shared by the tests; the ones that alter colours do so on the copy inside their
// NeonEQ.
const CyberTheme& theme()
{
    static const CyberTheme t = ThemeCatalog::originals().front();
    return t;
}

// The ripple under a system source, written out independently of the view. The sine runs from -1
// to 1, so the result stays within 0.03 and 0.08. With one or two bars the divisor is 1, which
// keeps a single bar from dividing by zero.
double floorAt(double t, int i, int n)
{
    const double d = n > 2 ? double(n - 1) : 1.0;
    return (std::sin(1.2 * t + 6.0 * i / d) + 1) * 0.025 + 0.03;
}

// The idle wave is twice as high as the floor ripple and starts higher: 0.06 to 0.16. It divides
// by n - 1, so n has to be at least 2; the table calls it with barCount.
double idleAt(double t, int i, int n)
{
    return (std::sin(1.2 * t + 6.0 * i / double(n - 1)) + 1) * 0.05 + 0.06;
}

} // namespace

TEST(EQView, LevelsFollowTheSourceState)
{
    const std::vector<float> silence(28, 0.0f);
    std::vector<float> ramp(28);
    // Climbs evenly from 0 in the first band to 1 in the last, so a bar that reads the wrong band
    // gets a visibly different height.
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = float(k) / 27.0f;
    const std::vector<float> loud(28, 1.0f);
    // The rows are pointers to the vectors above, which must outlive the table. Where a state
    // should ignore a row, the case mostly passes loud there, so reading it by mistake would break
    // the range.
    struct Case {
        const char* state;
        bool playing;
        const std::vector<float>* system;
        const std::vector<float>* mic;
        std::function<double(double t, int i, int n)> expected; // none: only the range is fixed
        double low, high;
    };
    const double t = 812345.678;
    // With 32 bars over 28 bands the index i * 28 / 32 rounds down: bars 0 and 1 both show band 0,
    // bar 8 shows band 7 and bar 31 shows band 27.
    const int n = EQView::barCount;
    const Case cases[] = {
        // Silence on the system tap keeps the slow ripple.
        {"system-silent", true, &silence, &loud, floorAt, 0.03, 0.08},
        {"system-starting", false, &silence, &silence, floorAt, 0.03, 0.08},
        // A band above the floor wins; bar i shows band i × 28 / 32.
        {"system", false, &ramp, &silence,
         [&](double tt, int i, int nn) { return std::max(double(ramp[size_t(i * 28 / nn)]), floorAt(tt, i, nn)); }, 0,
         1},
        // The microphone has no floor and can reach 0.
        {"mic", true, &loud, &silence, [](double, int, int) { return 0.0; }, 0, 0},
        {"mic", false, &silence, &ramp, [&](double, int i, int nn) { return double(ramp[size_t(i * 28 / nn)]); }, 0, 1},
        // Anything else is synthetic: the idle wave when not playing...
        {"off", false, &loud, &loud, idleAt, 0.06, 0.16},
        {"system-denied", false, &loud, &loud, idleAt, 0.06, 0.16},
        {"demo", false, &loud, &loud, idleAt, 0.06, 0.16},
        // ...and the clamped beat when playing.
        {"off", true, &loud, &loud, {}, 0.04, 1},
        {"System audio unavailable: create aggregate device (-50)", true, &silence, &silence, {}, 0.04, 1},
    };
    // A fixed seed makes the synthetic beat repeat from run to run; its cases have no exact
    // expectation, just the clamped range.
    QRandomGenerator random(7);
    for (const Case& c : cases) {
        for (const double when : {t, t + 0.37, t + 2.5}) {
            const QList<double> lv =
                EQView::levels(when, n, c.playing, QString::fromUtf8(c.state), *c.system, *c.mic, random);
            ASSERT_EQ(lv.size(), n) << c.state;
            for (int i = 0; i < n; ++i) {
                // The slack of 1e-12 allows for rounding at the ends of the range, where the sine
                // comes close to -1 or 1.
                EXPECT_GE(lv[i], c.low - 1e-12) << c.state << " bar " << i;
                EXPECT_LE(lv[i], c.high + 1e-12) << c.state << " bar " << i;
                // An empty std::function converts to false, which marks the cases checked by range
                // alone.
                if (c.expected) {
                    EXPECT_NEAR(lv[i], c.expected(when, i, n), 1e-9) << c.state << " bar " << i;
                }
            }
        }
    }
}

TEST(EQView, LevelsOfOddCountsAndEmptyRowsStaySafe)
{
    QRandomGenerator random(1);
    // No bars give an empty list, and a single bar must still be a finite number although n - 1 is
    // zero there.
    EXPECT_TRUE(EQView::levels(1, 0, true, QStringLiteral("off"), {}, {}, random).isEmpty());
    const QList<double> one = EQView::levels(1, 1, true, QStringLiteral("off"), {}, {}, random);
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(std::isfinite(one[0]));
    // Rows without bands read as silence.
    const QList<double> system = EQView::levels(1, 4, false, QStringLiteral("system"), {}, {}, random);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(system[i], floorAt(1, i, 4), 1e-12);
    EXPECT_EQ(EQView::levels(1, 3, false, QStringLiteral("mic"), {}, {}, random), QList<double>({0, 0, 0}));
}

TEST(EQView, FrameRateFollowsActivityPlaybackAndTheSource)
{
    struct Case {
        bool shown, active, playing;
        const char* state;
        double fps;
    };
    const Case cases[] = {
        {false, true, true, "system", 0},
        {true, false, true, "system", 0},
        {true, true, true, "off", 20},
        {true, true, false, "off", 8},
        {true, true, false, "mic", 20},
        {true, true, false, "system", 20},
        {true, true, false, "system-silent", 20},
        {true, true, false, "system-starting", 20},
        {true, true, false, "system-denied", 8},
        {true, true, false, "demo", 8},
        {true, true, false, "denied", 8},
    };
    // Hidden or inactive wins over everything else and gives 0. After that playing, the microphone
    // or one of the running system states asks for 20; a denied or synthetic source at rest makes
    // do with 8.
    for (const Case& c : cases)
        EXPECT_EQ(EQView::frameRate(c.shown, c.active, c.playing, QString::fromUtf8(c.state)), c.fps)
            << c.shown << c.active << c.playing << c.state;
}

TEST(EQView, TheTimerRunsOnlyWhileShownAndActive)
{
    EQView view;
    view.resize(300, 160);
    NeonEQ eq{theme(), QStringLiteral("Song"), true, nullptr, true};
    view.configure(eq);
    // Active and playing are already set here, so being off screen is the sole reason for 0.
    EXPECT_EQ(view.fps(), 0) << "not on screen";
    view.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view.isVisible(); }));
    EXPECT_EQ(view.fps(), 20);
    eq.playing = false;
    view.configure(eq);
    EXPECT_EQ(view.fps(), 8);
    eq.active = false;
    view.configure(eq);
    EXPECT_EQ(view.fps(), 0);
    eq.active = true;
    view.configure(eq);
    EXPECT_EQ(view.fps(), 8);
    const qint64 before = EQView::ticks;
    // Waits for at least two frames, so a timer that fires once and stops would not pass.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return EQView::ticks > before + 1; }));
    view.hide();
    EXPECT_EQ(view.fps(), 0);
    TestLoop::flush();
    // The count is taken after the flush, so a frame already queued when the view was hidden is
    // not mistaken for a later one. 300 ms would hold two frames even at 8 a second.
    const qint64 stopped = EQView::ticks;
    TestLoop::spin(300);
    EXPECT_EQ(EQView::ticks, stopped) << "no frames while hidden";
}

TEST(EQView, DecayIsCappedAfterAPause)
{
    // The fall is 0.6 a second with the elapsed time held between 0 and 0.2 s: 0.05 s gives 0.03,
    // while 0.2 s and 5 s both give 0.12. A clock that steps back gives 0, so peaks do not rise by
    // it.
    EXPECT_EQ(EQView::decay(-1), 0);
    EXPECT_NEAR(EQView::decay(0.05), 0.03, 1e-12);
    EXPECT_NEAR(EQView::decay(0.2), 0.12, 1e-12);
    EXPECT_NEAR(EQView::decay(5), 0.12, 1e-12);
}

TEST(EQView, PeaksFallAtMostOneStepAfterAPause)
{
    double now = 800000;
    QRandomGenerator random(3);
    // The view keeps the clock and the generator by reference, so both are declared before it and
    // outlive it.
    EQView view([&] { return now; }, &random);
    NeonEQ eq{theme(), QStringLiteral("Song"), true, nullptr, false};
    view.configure(eq);
    // A few frames of music lift the peaks.
    for (int i = 0; i < 10; ++i) {
        now += 0.05;
        view.advance();
    }
    const QList<double> high = view.peaks();
    // The player pauses, and the next frame comes 5 s later.
    eq.playing = false;
    view.configure(eq);
    now += 5;
    const QList<double> lv = view.advance();
    for (int i = 0; i < EQView::barCount; ++i) {
        // A peak either follows a bar that is higher or falls by the capped step, whichever leaves
        // it higher. Without the cap a 5 s gap would drop it by 3, far below the bar.
        EXPECT_NEAR(view.peaks()[i], std::max(lv[i], high[i] - 0.12), 1e-12) << i;
        EXPECT_GE(view.peaks()[i], high[i] - 0.12 - 1e-12) << i;
    }
    // A frame 50 ms later drops them by 0.03 more.
    const QList<double> after = view.peaks();
    now += 0.05;
    const QList<double> lv2 = view.advance();
    for (int i = 0; i < EQView::barCount; ++i)
        EXPECT_NEAR(view.peaks()[i], std::max(lv2[i], after[i] - 0.03), 1e-9) << i;
}

TEST(EQView, TitleOrPrimaryChangesRebuildTheMarqueeButSecondaryDoesNot)
{
    double now = 800000;
    QRandomGenerator random(3);
    EQView view([&] { return now; }, &random);
    view.resize(300, 160);
    NeonEQ eq{theme(), QStringLiteral("Song"), false, nullptr, true};
    view.configure(eq);
    view.perfRender();
    ASSERT_TRUE(view.hasMarqueeImage());
    // Flipping one bit in each channel is certain to give another colour, whatever the theme's own
    // value is.
    eq.theme.secondary ^= 0x101010;
    view.configure(eq);
    EXPECT_TRUE(view.hasMarqueeImage());
    eq.theme.primary ^= 0x101010;
    view.configure(eq);
    // configure only drops the picture; the next render builds it again, which the following lines
    // rely on.
    EXPECT_FALSE(view.hasMarqueeImage());
    view.perfRender();
    EXPECT_TRUE(view.hasMarqueeImage());
    eq.title = QString();
    view.configure(eq);
    EXPECT_FALSE(view.hasMarqueeImage());
    view.perfRender();
    EXPECT_TRUE(view.hasMarqueeImage()) << "an empty title still scrolls the note and the star";
}

TEST(EQView, AHugeTitleKeepsTheMarqueeSmall)
{
    double now = 800000;
    QRandomGenerator random(3);
    EQView view([&] { return now; }, &random);
    view.resize(300, 160);
    view.configure({theme(), QString(200000, QLatin1Char('x')), true, nullptr, true});
    view.perfRender();
    ASSERT_TRUE(view.hasMarqueeImage());
    // At one pixel a character, 200000 columns of a few dozen rows at four bytes would already
    // exceed this, so the bound holds only if the title is cut before it is drawn.
    EXPECT_LT(view.marqueeImage().sizeInBytes(), 2 * 1024 * 1024);
    // A title within the limit is shown whole.
    view.configure({theme(), QString(EQView::maxTitle, QLatin1Char('x')), true, nullptr, true});
    view.perfRender();
    const qsizetype whole = view.marqueeImage().width();
    view.configure({theme(), QString(EQView::maxTitle + 1, QLatin1Char('x')), true, nullptr, true});
    view.perfRender();
    EXPECT_GE(view.marqueeImage().width(), whole) << "cut to the limit plus an ellipsis";
}

TEST(EQView, ClicksPassThroughToWhatLiesOver)
{
    EQView view;
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}
