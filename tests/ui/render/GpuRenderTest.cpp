// The GPU renderer against the classic one: the same screens, the same pixels (within a shade), and
// the post-processing hook.
#include "RenderFixture.h"
#include "TestApp.h"
#include "platform/Defaults.h"
#include "ui/render/GlyphAtlasStore.h"
#include "ui/render/GpuRenderer.h"
#include "ui/render/NeonGlowProcessor.h"
#include "ui/render/PostProcessor.h"
#include "ui/term/TerminalView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The GPU renderer needs a window system with GL: the Xvfb display tests/support/TestMain.cpp starts. On
// the offscreen platform GL widgets cannot exist.
#define REQUIRE_GL_WINDOWS()                                                                                           \
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))                                                 \
    GTEST_SKIP() << "no GL windows on the offscreen platform; run under scripts/test-env.sh"

// The build directory macro has to be a string literal, since it is joined to "/" at compile time.
// The name carries no extension: expectAlike() adds "-classic.png" or "-gpu.png" to the result.
QString outPath(const char* name)
{
    return QStringLiteral(QUORTERM_BINARY_DIR "/") + QLatin1String(name);
}

// Selects text the way a user would, with a press, a move and a release. sendEvent() delivers each
// one before it returns, so the view has handled the whole drag when this function ends.
void drag(TerminalView& view, QPoint from, QPoint to)
{
    // The last argument is the set of buttons still down after the event, as Qt defines it. That
    // is why the release passes NoButton while the press and the move pass LeftButton.
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), QPointF(view.mapToGlobal(pos)), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The fixture screen with a steady block cursor (a blinking one could change between two grabs)
// and a selection across two rows.
void showFixture(TerminalView& view, int columns = 56, int rows = 14)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(12);
    view.setFont(f);
    RenderFixture::applyColors(view);
    view.resize(view.sizeForCells(columns, rows));
    view.show();
    view.feed(RenderFixture::screen());
    view.feed("\x1b[2 q");
    // A fatal assertion in a helper returns only from that helper, not from the test that called
    // it. A caller that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE, as the glow
    // tests do with GlowedView::show().
    ASSERT_TRUE(TestApp::settle(view));
    const int cw = view.cellWidth(), ch = view.cellHeight();
    // Runs backwards in columns, from column 30 of row 3 to column 12 of row 4, counted from 0.
    // The few extra pixels put both points inside their cells rather than on an edge. A caller's
    // grid therefore needs at least 31 columns and 5 rows; the smallest one used here is 40 by 8.
    drag(view, QPoint(30 * cw + 2, 3 * ch + 3), QPoint(12 * cw + 2, 4 * ch + 3));
    ASSERT_TRUE(TestApp::settle(view));
    ASSERT_TRUE(view.hasSelection());
}

// The fixture screen on the GPU renderer with a glow pass of its own, on a settings file of its own.
struct GlowedView {
    // The order of these members matters, because they are destroyed from last to first. The view
    // goes before the glow it holds a plain pointer to, the glow before the settings it was
    // created from, and the directory with the settings file goes last.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    std::unique_ptr<NeonGlowProcessor> glow = NeonGlowProcessor::create(defaults);
    TerminalView view;

    void show(int columns, int rows)
    {
        // create() hands back a pointer that may be null, so this stops before glow is
        // dereferenced below.
        ASSERT_TRUE(glow);
        showFixture(view, columns, rows);
        glow->setBackground(0x101018u); // the fixture's page
        // The view gets a plain pointer and the struct keeps ownership. The pass is set before the
        // GPU renderer is turned on, so it is already in place when the surface starts drawing.
        view.setPostProcessor(glow.get());
        // setGpuRenderer() answers with an error text, and an empty string means the switch
        // worked. Comparing with QString() rather than testing a flag makes a failing run print
        // the reason.
        ASSERT_EQ(view.setGpuRenderer(true), QString());
    }
};

// Both pictures of one view: the classic frame, then the GPU frame.
struct Pair {
    QImage classic, gpu;
};

// Compares two frames of the same content and leaves both on disk. A null image or a different
// size ends the comparison early, while differing pixels are a non-fatal failure, so a test that
// calls this in a loop goes on to its next step.
void expectAlike(const QImage& classic, const QImage& gpu, const char* name)
{
    ASSERT_FALSE(classic.isNull());
    ASSERT_FALSE(gpu.isNull());
    ASSERT_EQ(classic.size(), gpu.size());
    // Both pictures are saved before they are compared, so they are there to look at whatever the
    // outcome. A second call with the same name overwrites them.
    classic.save(outPath(name) + QStringLiteral("-classic.png"));
    gpu.save(outPath(name) + QStringLiteral("-gpu.png"));
    // The same rasterised glyphs land on the same pixels; only blending may round differently
    // (translucent selection), by a level or two.
    const RenderFixture::Diff d = RenderFixture::compare(classic, gpu, 4);
    EXPECT_EQ(d.differing, 0) << d.differing << " of " << d.total << " pixels differ, first at " << d.firstX << ","
                              << d.firstY << "; see " << outPath(name).toStdString() << "-*.png";
}

} // namespace

TEST(GpuRender, DrawsTheFixtureScreenLikeTheClassicRenderer)
{
    REQUIRE_GL_WINDOWS();
    TerminalView view;
    showFixture(view);
    // Taken before the switch, because one view has only one renderer at a time. The same view
    // then supplies the GPU frame, so font, size, text and selection cannot differ between the
    // two.
    const QImage classic = view.renderedFrame();
    ASSERT_EQ(view.setGpuRenderer(true), QString());
    ASSERT_TRUE(view.gpuRenderer());
    ASSERT_TRUE(TestApp::settle(view));
    expectAlike(classic, view.renderedFrame(), "gpu-fixture");
}

// Applies the same list of changes to both views and compares them after each one. The steps build
// on each other: a row left stale by one step stays on the screen and can still show up in a later
// comparison.
TEST(GpuRender, FollowsChangedRowsScrollingAndColours)
{
    REQUIRE_GL_WINDOWS();
    // Two views fed alike, one on each renderer; the GPU one sends only changed rows each frame.
    TerminalView classicView, gpuView;
    showFixture(classicView);
    showFixture(gpuView);
    ASSERT_EQ(gpuView.setGpuRenderer(true), QString());
    // Without a complete frame first, the first step would be drawn whole and would not exercise
    // the update of single rows.
    ASSERT_FALSE(gpuView.renderedFrame().isNull()); // a first full frame

    struct Step {
        const char* name;
        std::function<void(TerminalView&)> act;
    };
    const Step steps[] = {
        {"one row rewritten",
         [](TerminalView& v) { v.feed("\x1b[3;1H\x1b[1;35mrewritten \x1b[4:3mrow\x1b[0m\x1b[K"); }},
        {"cursor moved", [](TerminalView& v) { v.feed("\x1b[9;20H"); }},
        {"scrolled by output",
         [](TerminalView& v) {
             // The fixture has 14 rows by default, so the cursor starts on the bottom row and each
             // of the three line feeds pushes the screen up by one, three rows in all. A different
             // default height in showFixture() would need a different row number here.
             v.feed("\x1b[14;1H\r\nline one \xe2\x94\x80\xe2\x94\x80\r\n\x1b[42mline two\x1b[0m\r\n");
         }},
        {"selection cleared", [](TerminalView& v) { v.selectNone(); }},
        {"colours changed",
         [](TerminalView& v) {
             // Neither call feeds any output, so the GPU view has to notice by itself that rows
             // whose text did not change must be drawn again.
             v.setBackgroundColor(QColor("#f4f1e8"));
             v.setForegroundColor(QColor("#202020"));
         }},
        {"new glyphs",
         [](TerminalView& v) { v.feed("\x1b[2;1H\xce\xb1\xce\xb2\xce\xb3 \xf0\x9f\x8c\x88 \xe5\x9c\x8b"); }},
        {"bar cursor", [](TerminalView& v) { v.feed("\x1b[6 q"); }},
    };
    for (const Step& step : steps) {
        step.act(classicView);
        step.act(gpuView);
        ASSERT_TRUE(TestApp::settle(classicView));
        ASSERT_TRUE(TestApp::settle(gpuView));
        // The steps share one pair of file names, so the trace is what tells which step failed.
        // The pictures left on disk are those of the last step compared.
        SCOPED_TRACE(step.name);
        expectAlike(classicView.renderedFrame(), gpuView.renderedFrame(), "gpu-steps");
    }
}

TEST(GpuRender, SwitchesBackToTheClassicRendererLive)
{
    REQUIRE_GL_WINDOWS();
    TerminalView view;
    showFixture(view, 40, 8);
    const QImage before = view.renderedFrame();
    ASSERT_EQ(view.setGpuRenderer(true), QString());
    EXPECT_EQ(view.setGpuRenderer(true), QString()); // asking again is no change
    ASSERT_FALSE(view.renderedFrame().isNull());
    EXPECT_EQ(view.setGpuRenderer(false), QString());
    EXPECT_FALSE(view.gpuRenderer());
    ASSERT_TRUE(TestApp::settle(view));
    // The tolerance is 0 here, not the 4 of expectAlike(): both frames come from the classic
    // renderer, so there is no difference in blending to allow for.
    EXPECT_EQ(RenderFixture::compare(before, view.renderedFrame(), 0).differing, 0);
    // And on again: the new surface draws at once.
    ASSERT_EQ(view.setGpuRenderer(true), QString());
    // Nothing settles the view between the switch and this call, so renderedFrame() itself has to
    // produce a complete picture from a surface that has only just been made.
    expectAlike(before, view.renderedFrame(), "gpu-again");
}

namespace {

// Fills the destination with one colour and records what it was given.
class FillProcessor : public PostProcessor {
public:
    // Decides what encode() returns. False stands for a pass that declines the frame and leaves
    // the destination untouched.
    bool write = true;
    // Counts calls, including the declined ones, so a test can tell "not called" from "called but
    // wrote nothing".
    int frames = 0;
    // Copies of the arguments of the latest call. The test reads the sizes and the texture name
    // from them after the frame and does not draw with them.
    Source lastSource;
    Destination lastDestination;
    bool encode(QOpenGLContext& context, const Source& source, const Destination& destination) override
    {
        ++frames;
        lastSource = source;
        lastDestination = destination;
        if (!write)
            return false;
        auto& gl = *context.extraFunctions();
        // The destination has to be bound here, as the clear goes to whichever framebuffer is
        // bound at that moment.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, destination.framebuffer);
        gl.glViewport(0, 0, destination.size.width(), destination.size.height());
        // Opaque pure green, which reads back as qRgb(0, 255, 0), the value the test looks for.
        gl.glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
    // This pass creates no GL objects, so there is nothing to free and counting the calls is
    // enough.
    void releaseContext(QOpenGLContext&) override { ++released; }
    int released = 0;
};

} // namespace

TEST(GpuRender, PostProcessorWritesTheShownPictureFromASourceOfTheSameSize)
{
    REQUIRE_GL_WINDOWS();
    TerminalView view;
    showFixture(view, 40, 8);
    FillProcessor fill;
    view.setPostProcessor(&fill);
    EXPECT_EQ(view.postProcessor(), &fill);
    // The pass is already installed at this point, yet the frame must come out untouched. It also
    // serves as the reference for the two comparisons further down.
    const QImage classic = view.renderedFrame();
    EXPECT_EQ(fill.frames, 0) << "the classic renderer has no post-processing";

    ASSERT_EQ(view.setGpuRenderer(true), QString());
    // RGB32 pixels read back with full alpha, just as qRgb() builds them, so the two can be
    // compared directly.
    const QImage shown = view.renderedFrame().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(fill.frames, 0);
    EXPECT_EQ(fill.lastSource.size, shown.size());
    EXPECT_EQ(fill.lastDestination.size, fill.lastSource.size);
    EXPECT_NE(fill.lastSource.texture, 0u);
    // Two opposite corners and the centre: a fill that is shifted or too small would miss at least
    // one of the corners.
    for (QPoint p :
         {QPoint(0, 0), QPoint(shown.width() / 2, shown.height() / 2), QPoint(shown.width() - 1, shown.height() - 1)})
        EXPECT_EQ(shown.pixel(p), qRgb(0, 255, 0)) << p.x() << "," << p.y();

    // A pass that writes nothing leaves the frame as drawn.
    fill.write = false;
    // encode() now returns false, so the renderer has to show its own picture. The green of the
    // earlier frame must not linger in it.
    expectAlike(classic, view.renderedFrame(), "gpu-pass-declined");

    // Cleared: the pass is no longer called and is told to let go of the surface's context.
    view.setPostProcessor(nullptr);
    // Read after the pass is cleared and before the next frame is drawn, so any call made for that
    // frame would raise the count.
    const int frames = fill.frames;
    expectAlike(classic, view.renderedFrame(), "gpu-pass-cleared");
    EXPECT_EQ(fill.frames, frames);
    EXPECT_GE(fill.released, 1);
}

TEST(GpuRender, GrabOfTheWindowShowsTheGpuFrame)
{
    REQUIRE_GL_WINDOWS();
    // Window snapshots go through QWidget::grab(); the GL surface must show up in them.
    TerminalView view;
    showFixture(view, 40, 8);
    // Limits the grab to the 40 by 8 cells, leaving out whatever else the widget shows beyond the
    // grid.
    const QRect area(0, 0, 40 * view.cellWidth(), 8 * view.cellHeight());
    const QImage classic = view.grab(area).toImage();
    ASSERT_EQ(view.setGpuRenderer(true), QString());
    ASSERT_TRUE(TestApp::settle(view));
    expectAlike(classic, view.grab(area).toImage(), "gpu-grab");
}

TEST(GpuRender, ASurfaceThatFailsLaterFallsBackAndIsRefusedFromThenOn)
{
    REQUIRE_GL_WINDOWS();
    TerminalView view;
    showFixture(view, 40, 8);
    const QImage classic = view.renderedFrame();
    ASSERT_EQ(view.setGpuRenderer(true), QString());
    // The surface is a child object of the view, which is how the tests reach it without an
    // accessor.
    auto* surface = view.findChild<GpuRenderer*>();
    ASSERT_NE(surface, nullptr);
    int changes = 0;
    QObject::connect(&view, &TerminalView::rendererChanged, [&] { ++changes; });

    // Emits the surface's own signal in place of a real GL failure. The checks that follow run
    // without an event loop in between, so the view has to fall back while the signal is being
    // handled.
    emit surface->failed(QStringLiteral("framebuffer incomplete"));
    EXPECT_FALSE(view.gpuRenderer());
    EXPECT_EQ(changes, 1);
    // The view remembers the reason and gives it as the answer to a new request, instead of trying
    // a new surface.
    EXPECT_EQ(view.setGpuRenderer(true), "framebuffer incomplete");
    EXPECT_FALSE(view.gpuRenderer());
    ASSERT_TRUE(TestApp::settle(view));
    EXPECT_EQ(RenderFixture::compare(classic, view.renderedFrame(), 0).differing, 0) << "the classic renderer draws";
    // Deferred deletes normally wait for control to return to the event loop, so they are asked
    // for by type here. The surface pointer must not be used after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChild<GpuRenderer*>(), nullptr) << "the failed surface is gone";
}

TEST(GpuRender, DrawsEmojiClustersLikeTheClassicRenderer)
{
    REQUIRE_GL_WINDOWS();
    TerminalView view;
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(12);
    view.setFont(f);
    RenderFixture::applyColors(view);
    view.resize(view.sizeForCells(24, 2));
    view.show();
    // A flag, a thumb with a skin tone, a family joined by zero-width joiners, a keycap and a
    // heart with an emoji selector, each made of several code points. The bar after each one shows
    // up a cluster that spills over its cells or pushes its neighbour aside.
    view.feed("\x1b[2 q\U0001F1FA\U0001F1F8|\U0001F44D\U0001F3FD|\U0001F468\u200D\U0001F469\u200D\U0001F467|"
              "1\uFE0F\u20E3|\u2764\uFE0F|");
    ASSERT_TRUE(TestApp::settle(view));
    const QImage classic = view.renderedFrame();
    ASSERT_EQ(view.setGpuRenderer(true), QString());
    ASSERT_TRUE(TestApp::settle(view));
    expectAlike(classic, view.renderedFrame(), "gpu-emoji-clusters");
}

// Draws each change twice, first with only the damaged part redone and then whole, and expects
// identical pixels. Glow reaches beyond the cell that casts it, so damage taken too small would
// leave a seam or a stale halo.
TEST(GpuRender, GlowRedrawsOnlyTheDamageAndMatchesTheFullPass)
{
    REQUIRE_GL_WINDOWS();
    GlowedView glowed;
    TerminalView& view = glowed.view;
    ASSERT_NO_FATAL_FAILURE(glowed.show(80, 24));
    NeonGlowProcessor* glow = glowed.glow.get();
    ASSERT_TRUE(TestApp::settle(view));
    auto* surface = view.findChild<GpuRenderer*>();
    ASSERT_NE(surface, nullptr);
    // Draws a complete frame first, since a partial one can only update a picture that already
    // exists.
    view.renderedFrame();

    struct Case {
        const char* name;
        QByteArray output;
    };
    const Case cases[] = {
        {"a letter typed far from the rest", "\x1b[20;70H\x1b[1;35mX\x1b[m"},
        {"the cursor moved", "\x1b[3;5H"},
        {"a bright bar next to glowing ink", "\x1b[6;30H\x1b[42m      \x1b[m"},
        {"a letter at the window's corner", "\x1b[24;80H\x1b[1;36m#\x1b[m"},
    };
    // Each case is fed on top of the earlier ones. The last writes to row 24, column 80, the final
    // cell of this 80 by 24 grid, so its damage touches two edges of the frame at once.
    for (const Case& c : cases) {
        const int before = glow->partialFrames();
        view.feed(c.output);
        ASSERT_TRUE(TestApp::settle(view));
        const QImage partial = view.renderedFrame().convertToFormat(QImage::Format_RGB32);
        // Shows that the short path was really taken. Without this check, two full passes would
        // match and the comparison would prove nothing.
        EXPECT_GT(glow->partialFrames(), before) << c.name << ": drawn whole";
        // Marks the whole surface as changed, so the next frame redraws everything while the
        // content stays the same.
        surface->markAll();
        const int partialSoFar = glow->partialFrames();
        const QImage full = view.renderedFrame().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(glow->partialFrames(), partialSoFar) << c.name << ": the reference was not a full pass";
        const RenderFixture::Diff d = RenderFixture::compare(partial, full, 0);
        EXPECT_EQ(d.differing, 0) << c.name << ": " << d.differing << " pixels differ, first at " << d.firstX << ","
                                  << d.firstY;
    }
    // Detaches the pass while the view, its surface and the glow are all still alive, so the glow
    // can let go of what it holds in that context.
    view.setPostProcessor(nullptr);
}

TEST(GpuRender, AHiddenViewFreesItsFrameTexturesAndDrawsTheSameWhenShownAgain)
{
    REQUIRE_GL_WINDOWS();
    GlowedView glowed;
    TerminalView& view = glowed.view;
    ASSERT_NO_FATAL_FAILURE(glowed.show(40, 8));
    NeonGlowProcessor* glow = glowed.glow.get();
    auto* surface = view.findChild<GpuRenderer*>();
    ASSERT_NE(surface, nullptr);
    const QImage before = view.renderedFrame().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(surface->holdsFrameTextures());
    // Work textures are counted per context, so the surface's context is made current around each
    // count and released again afterwards.
    surface->makeCurrent();
    EXPECT_EQ(glow->workTextures(*surface->context()), 2);
    surface->doneCurrent();

    view.hide();
    // Checked straight after hide(), with no settling, so the textures have to be freed while the
    // view is being hidden and not at some later frame.
    EXPECT_FALSE(surface->holdsFrameTextures()) << "a hidden view keeps its source frame";
    surface->makeCurrent();
    // The context itself outlives the hiding; only the textures in it are gone. That lets the same
    // surface draw again after show().
    EXPECT_EQ(glow->workTextures(*surface->context()), 0) << "a hidden view keeps the glow's work textures";
    surface->doneCurrent();

    view.show();
    ASSERT_TRUE(TestApp::settle(view));
    const QImage after = view.renderedFrame().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(surface->holdsFrameTextures());
    EXPECT_EQ(RenderFixture::compare(before, after, 0).differing, 0) << "shown again, the frame is not the same";
    view.setPostProcessor(nullptr);
}

// Views of one font share one atlas, each with its own texture: glyphs one view added are drawn
// right by the other, which must still send them to its texture.
TEST(GpuRender, ViewsOfOneFontShareOneAtlas)
{
    REQUIRE_GL_WINDOWS();
    // Declared before the views so that it is destroyed after them, as both are given a pointer to
    // it.
    GlyphAtlasStore store;
    TerminalView first(nullptr, &store);
    TerminalView second(nullptr, &store);
    showFixture(first, 40, 8);
    showFixture(second, 40, 8);
    ASSERT_EQ(first.setGpuRenderer(true), QString());
    ASSERT_EQ(second.setGpuRenderer(true), QString());
    ASSERT_TRUE(TestApp::settle(first));
    ASSERT_TRUE(TestApp::settle(second));
    const auto* firstSurface = first.findChild<GpuRenderer*>();
    const auto* secondSurface = second.findChild<GpuRenderer*>();
    ASSERT_TRUE(firstSurface && secondSurface);
    ASSERT_NE(firstSurface->atlas(), nullptr);
    EXPECT_EQ(firstSurface->atlas(), secondSurface->atlas());
    EXPECT_EQ(store.liveCount(), 1);

    const QByteArray added =
        "\x1b[H\x1b[2J\xce\xbb \xe6\xbc\xa2\xe5\xad\x97 \xc3\xa9\xc3\xa8 \xe2\x95\xac \xf0\x9f\x9a\x80";
    first.feed(added);
    ASSERT_TRUE(TestApp::settle(first));
    // The first view has now drawn all of the new text, so this count includes its glyphs. If the
    // second view made even one of them again as a new entry, its count would be higher.
    const qsizetype entries = firstSurface->atlas()->entryCount();
    second.feed(added);
    ASSERT_TRUE(TestApp::settle(second));
    EXPECT_EQ(secondSurface->atlas()->entryCount(), entries) << "the second view found every glyph made";
    const QImage gpu = second.renderedFrame();
    // Turns the second view back to the classic renderer to get a reference for the very same
    // screen; the GPU frame was taken just before. It also leaves the first view as the only user
    // of the shared atlas, which the next count relies on.
    ASSERT_EQ(second.setGpuRenderer(false), QString());
    ASSERT_TRUE(TestApp::settle(second));
    expectAlike(second.renderedFrame(), gpu, "gpu-shared-atlas");

    QFont bigger = first.font();
    bigger.setPointSizeF(18);
    first.setFont(bigger);
    first.feed("x");
    ASSERT_TRUE(TestApp::settle(first));
    // Still 1, but a different atlas: the 12 point one had no user left, and the 18 point one took
    // its place.
    EXPECT_EQ(store.liveCount(), 1) << "the other font's atlas went with its last view";
    ASSERT_EQ(second.setGpuRenderer(true), QString());
    ASSERT_TRUE(TestApp::settle(second));
    // The second view kept the 12 point font, so turning its GPU renderer on brings back an atlas
    // for that size next to the 18 point one.
    EXPECT_EQ(store.liveCount(), 2);
    EXPECT_NE(firstSurface->atlas(), second.findChild<GpuRenderer*>()->atlas());
}

// The window system may hand a key to the GL window (the pointer over it while no window of the program
// holds the focus): it reaches the terminal all the same.
TEST(GpuRender, KeysHandedToTheGlWindowReachTheTerminal)
{
    REQUIRE_GL_WINDOWS();
    TerminalView view;
    showFixture(view, 40, 8);
    ASSERT_EQ(view.setGpuRenderer(true), QString());
    ASSERT_TRUE(TestApp::settle(view));
    QWindow* surface = nullptr;
    // A widget's own native window is a QWidgetWindow and may have an OpenGL surface too, so it is
    // ruled out by class name. What remains is the window the renderer draws in.
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->surfaceType() == QSurface::OpenGLSurface && !w->inherits("QWidgetWindow"))
            surface = w;
    ASSERT_NE(surface, nullptr);
    int typed = 0;
    view.setWillSendUserInput([&] { ++typed; });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Sent straight to the GL window, past the usual focus handling. The count must be exactly 1:
    // 0 would mean the key was lost, 2 that it reached the terminal by two routes.
    QCoreApplication::sendEvent(surface, &press);
    EXPECT_EQ(typed, 1);
}

// A screenful of glyphs never drawn before is more than one frame draws from the font: the rest come
// in the frames after it, with no more output, in either renderer.
TEST(GpuRender, AScreenfulOfNewGlyphsIsDrawnWholeWithNoMoreOutput)
{
    REQUIRE_GL_WINDOWS();
    constexpr int kColumns = 80, kRows = 20; // 800 ideographs
    struct Case {
        const char* renderer;
        bool gpu;
    };
    const Case cases[] = {{"classic", false}, {"gpu", true}};
    // Runs on across both cases, so they share no glyph: the classic one draws 0x4e00 to 0x511f
    // and the GPU one 0x5120 to 0x543f. Starting over would let the second case find glyphs the
    // first had already made.
    char32_t next = 0x4e00;
    for (const Case& c : cases) {
        TerminalView view;
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPointSizeF(12);
        view.setFont(f);
        RenderFixture::applyColors(view);
        view.resize(view.sizeForCells(kColumns, kRows + 1)); // the last row stays empty
        view.show();
        if (c.gpu) {
            ASSERT_EQ(view.setGpuRenderer(true), QString());
        }
        ASSERT_TRUE(TestApp::settle(view));
        // Hides the cursor, which would otherwise count as ink in a cell or sit on the page pixel
        // sampled below.
        QString screen = QStringLiteral("\x1b[?25l");
        for (int row = 0; row < kRows; ++row) {
            // Each ideograph is two cells wide, so 40 of them fill a row of 80 columns.
            for (int col = 0; col < kColumns / 2; ++col, ++next)
                screen += QString::fromUcs4(&next, 1);
            if (row + 1 < kRows)
                screen += QStringLiteral("\r\n");
        }
        view.feed(screen.toUtf8());
        ASSERT_TRUE(TestApp::settle(view)) << c.renderer;
        const QImage frame = view.renderedFrame().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(frame.isNull()) << c.renderer;
        // The bottom right pixel lies in the empty last row, so it gives the background colour as
        // this renderer really drew it.
        const QRgb page = frame.pixel(frame.width() - 1, frame.height() - 1);
        // The frame is measured in device pixels and the cell size in logical ones. At a ratio of
        // 2, a cell 10 wide covers 20 pixels of the image.
        const int cw = int(view.cellWidth() * frame.devicePixelRatio());
        const int ch = int(view.cellHeight() * frame.devicePixelRatio());
        int blank = 0;
        // Looks at each pair of cells for a single pixel that is not the page colour and stops at
        // the first one. This shows that something was drawn there, not that it is the right
        // glyph.
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kColumns; col += 2) {
                bool inked = false;
                for (int y = row * ch; y < (row + 1) * ch && !inked; ++y)
                    for (int x = col * cw; x < (col + 2) * cw && !inked; ++x)
                        inked = frame.pixel(x, y) != page;
                blank += inked ? 0 : 1;
            }
        EXPECT_EQ(blank, 0) << c.renderer << ": ideographs not drawn";
    }
}
