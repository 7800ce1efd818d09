// The renderer step's decisions on a fake view: what it switches, attaches and reports.
#include "ui/term/RendererStep.h"

#include "TestApp.h"
#include "core/term/RenderSettings.h"
#include "core/theme/CyberTheme.h"
#include "platform/Defaults.h"
#include "ui/render/GlSupport.h"
#include "ui/render/NeonGlowProcessor.h"
#include "ui/render/RenderSettingsSection.h"
#include "ui/term/RenderTarget.h"
#include "ui/term/TerminalView.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stands in for a terminal view: setters store into public fields and getters read them, so a test
// can choose the starting state and look at what the step left behind. The post processor is only
// borrowed; the fixture owns it.
class FakeView : public RenderTarget {
public:
    bool gpu = false;
    QString switchError; // what setGpuRenderer() fails with; empty: it works
    bool fast = true;
    double interval = 0;
    PostProcessor* post = nullptr;
    int switches = 0;

    bool gpuRenderer() const override { return gpu; }
    QString setGpuRenderer(bool on) override
    {
        // Counted before the failure check, so that failed attempts show up too. A failed one
        // leaves gpu as it was, and an empty return means success.
        ++switches;
        if (!switchError.isEmpty())
            return switchError;
        gpu = on;
        return {};
    }
    bool fastIngest() const override { return fast; }
    void setFastIngest(bool on) override { fast = on; }
    double floodFrameInterval() const override { return interval; }
    void setFloodFrameInterval(double seconds) override { interval = seconds; }
    PostProcessor* postProcessor() const override { return post; }
    void setPostProcessor(PostProcessor* p) override { post = p; }
};

// Collects the log lines of one step.
struct LogCapture {
    // Static because Qt's handler is a plain function pointer with no object to write into. Use
    // one capture at a time: a second one would clear the lines of the first.
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        lines.clear();
        // While installed, this takes the place of the earlier handler and collects messages of
        // any type, so a test that counts lines counts stray warnings too.
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { LogCapture::lines << text; });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

// A new fixture is made for each test, with its own settings file in a temporary directory.
// Members are destroyed in reverse order, so render and glow, built on *defaults, go before it,
// and the directory goes last.
struct RendererStepTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<RenderSettings> render;
    std::unique_ptr<NeonGlowProcessor> glow;
    CyberTheme theme;

    void SetUp() override
    {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.json")));
        render = std::make_unique<RenderSettings>(*defaults);
        glow = std::make_unique<NeonGlowProcessor>(*defaults); // parameters only: no GL needed here
        theme.bg = 0x0a1420;
    }
    RendererStep::GlowSource glowSource(bool exists) const
    {
        // The pointer is captured by value, so the source keeps giving the same object. A null one
        // stands for a run without a glow pass.
        NeonGlowProcessor* p = exists ? glow.get() : nullptr;
        return [p] { return p; };
    }
    // One step, then the queued writes.
    void step(FakeView& view, bool idle = false, bool glowExists = true)
    {
        // The live state reaches *render through queued writes, so without running the events
        // after this call a test would read what the step before it left.
        RendererStep::applyRenderer(view, theme, idle, *render, glowSource(glowExists));
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(RendererStepTest, AppliesTheChoicesAndReportsWhatTheViewDoes)
{
    struct Case {
        const char* name;
        TermRenderer renderer;
        TermFX fx;
        TermParser parser;
        bool idle;
        bool glowExists;
        // expected
        bool gpu, attached, fast, activeGpu, activeGlow;
        const char* label;
    };
    // After the three choices come idle and glowExists, then the expected gpu, attached, fast,
    // activeGpu, activeGlow and label. Attached and activeGlow differ in one row only: an idle
    // pane with a pass has it detached but still reports glow, so its label stays GPU Glow.
    const Case cases[] = {
        {"defaults", TermRenderer::gpu, TermFX::glow, TermParser::fast, false, true, true, true, true, true, true,
         "GPU Glow"},
        {"clean", TermRenderer::gpu, TermFX::clean, TermParser::fast, false, true, true, false, true, true, false,
         "GPU Clean"},
        {"no glow pass this run", TermRenderer::gpu, TermFX::glow, TermParser::fast, false, false, true, false, true,
         true, false, "GPU Clean"},
        {"idle pane parks the glow", TermRenderer::gpu, TermFX::glow, TermParser::fast, true, true, true, false, true,
         true, true, "GPU Glow"},
        {"idle pane without a pass", TermRenderer::gpu, TermFX::glow, TermParser::fast, true, false, true, false, true,
         true, false, "GPU Clean"},
        {"idle and clean", TermRenderer::gpu, TermFX::clean, TermParser::fast, true, true, true, false, true, true,
         false, "GPU Clean"},
        {"classic with glow chosen", TermRenderer::classic, TermFX::glow, TermParser::fast, false, true, false, false,
         true, false, false, "Classic"},
        {"classic parser", TermRenderer::classic, TermFX::clean, TermParser::classic, false, true, false, false, false,
         false, false, "Classic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New settings for each row drop the live state left by the row before. All three choices
        // are then set, so none can carry over from the shared defaults.
        render = std::make_unique<RenderSettings>(*defaults);
        render->setRenderer(c.renderer);
        render->setFx(c.fx);
        render->setParser(c.parser);
        FakeView view;
        // Starts as the opposite of what the row expects, so the check on fast passes only if the
        // step really wrote it.
        view.fast = !(c.parser == TermParser::fast);
        step(view, c.idle, c.glowExists);
        EXPECT_EQ(view.gpu, c.gpu);
        EXPECT_EQ(view.post != nullptr, c.attached);
        if (c.attached) {
            EXPECT_EQ(view.post, glow.get());
        }
        EXPECT_EQ(view.fast, c.fast);
        EXPECT_EQ(render->activeGpu(), c.activeGpu);
        EXPECT_EQ(render->activeGlow(), c.activeGlow);
        EXPECT_EQ(render->statusLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(render->renderer(), c.renderer) << "the step never changes the choices";
        EXPECT_EQ(render->fx(), c.fx);
    }
}

TEST_F(RendererStepTest, WritesTheLiveStateOnlyThroughTheEventLoop)
{
    FakeView view;
    // Called directly rather than through step(), which would run the event loop and hide the
    // order. The view is switched during the call, the settings only once events are processed.
    RendererStep::applyRenderer(view, theme, false, *render, glowSource(true));
    EXPECT_TRUE(view.gpu);
    EXPECT_FALSE(render->activeGpu()) << "written directly instead of queued";
    QCoreApplication::processEvents();
    EXPECT_TRUE(render->activeGpu());
    EXPECT_TRUE(render->activeGlow());
}

TEST_F(RendererStepTest, AFailedSwitchOnFallsBackToClassicForTheRestOfTheRun)
{
    FakeView view;
    view.switchError = QStringLiteral("no OpenGL context");
    {
        LogCapture log;
        step(view);
        ASSERT_EQ(LogCapture::lines.size(), 1);
        EXPECT_EQ(LogCapture::lines[0],
                  QStringLiteral("QuorTerm: OpenGL renderer enable failed: no OpenGL context — using classic view"));
    }
    EXPECT_FALSE(view.gpu);
    EXPECT_EQ(view.post, nullptr);
    EXPECT_EQ(render->gpuFailure(), QStringLiteral("no OpenGL context"));
    EXPECT_FALSE(render->activeGpu());
    EXPECT_EQ(render->statusLabel(), "No GPU");

    // No view asks again, this one or a new one, though the switch would now work.
    view.switchError.clear();
    // The failure is held in the settings, not in a view, so both steps below leave the switch
    // alone: the first view stays at its one attempt and the new one is never asked.
    FakeView other;
    step(view);
    step(other);
    EXPECT_EQ(view.switches, 1);
    EXPECT_EQ(other.switches, 0);
    EXPECT_FALSE(other.gpu);
    EXPECT_EQ(render->statusLabel(), "No GPU");
    // Choosing classic afterwards reads "Classic"; the failure stays.
    render->setRenderer(TermRenderer::classic);
    step(view);
    // The choice comes first in the label: the failure shows only while the GPU renderer is
    // chosen.
    EXPECT_EQ(render->statusLabel(), "Classic");
    EXPECT_TRUE(render->gpuFailure());
}

TEST_F(RendererStepTest, AFailedSwitchOffIsOnlyLogged)
{
    FakeView view;
    view.gpu = true;
    view.switchError = QStringLiteral("context lost");
    render->setRenderer(TermRenderer::classic);
    LogCapture log;
    step(view);
    ASSERT_EQ(LogCapture::lines.size(), 1);
    EXPECT_EQ(LogCapture::lines[0],
              QStringLiteral("QuorTerm: OpenGL renderer disable failed: context lost — using classic view"));
    EXPECT_FALSE(render->gpuFailure());
    // The live state follows the view after the attempt, not the choice, which is classic here.
    EXPECT_TRUE(render->activeGpu()) << "the view still draws with the GPU and says so";
}

TEST_F(RendererStepTest, AttachingSetsTheGlowBackgroundOnceAndDetachesWhenNotWanted)
{
    FakeView view;
    step(view);
    ASSERT_EQ(view.post, glow.get());
    // 0x0a, 0x14 and 0x20 as fractions of 255, with full alpha.
    EXPECT_EQ(glow->background(), (std::array<float, 4>{10 / 255.0f, 20 / 255.0f, 32 / 255.0f, 1}));

    // Already attached: left as it is (the pane sets bg itself when the theme changes).
    theme.bg = 0xffffff;
    // The pass is attached already, so the white of the new theme must not reach it: red stays at
    // 10 / 255.
    step(view);
    EXPECT_EQ(view.post, glow.get());
    EXPECT_EQ(glow->background()[0], 10 / 255.0f);

    // Idle: detached, glow still reported; awake again: attached with the new background.
    step(view, true);
    EXPECT_EQ(view.post, nullptr);
    EXPECT_TRUE(render->activeGlow());
    EXPECT_EQ(render->statusLabel(), "GPU Glow");
    step(view);
    EXPECT_EQ(view.post, glow.get());
    // Attaching again reads the theme afresh, and 0xff / 255 is 1.
    EXPECT_EQ(glow->background()[0], 1.0f);

    render->toggleFX();
    step(view);
    EXPECT_EQ(view.post, nullptr);
    EXPECT_EQ(render->statusLabel(), "GPU Clean");
}

TEST_F(RendererStepTest, FloodFrameIntervalFollowsTheStoredCap)
{
    struct Case {
        const char* name;
        QVariant stored;
        double interval;
    };
    // Among these values only a stored boolean false lifts the cap. Text and numbers are not taken
    // as booleans, so even "no" and 0 keep the 1/30 of a second.
    const Case cases[] = {
        {"absent", QVariant(), 1.0 / 30}, {"true", true, 1.0 / 30}, {"false", false, 0.0},
        {"text", "no", 1.0 / 30},         {"number", 0, 1.0 / 30},
    };
    FakeView view; // one view across the rows: the interval follows every change
    // 0.5 is no row's result, so the first row passes only if the step writes the interval.
    view.interval = 0.5;
    for (const Case& c : cases) {
        // Cleared for every row and set again only where the row has a value; an invalid QVariant
        // stands for a missing key.
        defaults->remove(RenderSettings::floodFrameCapKey);
        if (c.stored.isValid())
            defaults->set(RenderSettings::floodFrameCapKey, c.stored);
        step(view);
        EXPECT_DOUBLE_EQ(view.interval, c.interval) << c.name;
    }
}

TEST_F(RendererStepTest, WorksOnARealViewAndFallsBackWhereThereIsNoGl)
{
    // On the test display the GPU renderer comes on; without GL (offscreen) the step falls back.
    TerminalView view;
    view.resize(view.sizeForCells(40, 6));
    view.show();
    // The run's pass as the application makes it: none where OpenGL cannot run it.
    const std::unique_ptr<NeonGlowProcessor> pass = NeonGlowProcessor::create(*defaults);
    // Captures pass by reference, so it must not be called once pass is gone.
    const RendererStep::GlowSource runGlow = [&pass] { return pass.get(); };
    RendererStep::applyRenderer(view, theme, false, *render, runGlow);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.floodFrameInterval(), RenderSettings::cappedFloodInterval);
    EXPECT_TRUE(view.fastIngest());
    // Either outcome is accepted, depending on the display; what counts is that the view, the
    // settings and the label agree.
    if (render->gpuFailure()) {
        EXPECT_FALSE(view.gpuRenderer());
        EXPECT_EQ(render->statusLabel(), "No GPU");
        return;
    }
    EXPECT_TRUE(view.gpuRenderer());
    // pass may be null even where the GPU renderer works, and then glow must be neither reported
    // nor attached.
    EXPECT_EQ(render->activeGlow(), pass != nullptr);
    EXPECT_EQ(view.postProcessor(), pass.get());

    render->setRenderer(TermRenderer::classic);
    RendererStep::applyRenderer(view, theme, false, *render, runGlow);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.gpuRenderer());
    // pass is declared after view and so destroyed before it; by then the view must no longer hold
    // the pointer.
    EXPECT_EQ(view.postProcessor(), nullptr);
    EXPECT_EQ(render->statusLabel(), "Classic");
}

TEST(SoftwareGl, MesaSoftwareRasterisersAreNoGpu)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    // The AMD row mentions LLVM too and is still hardware, so a match on LLVM alone would be
    // wrong.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlSupport::isSoftwareRenderer(QString::fromUtf8(c.renderer)), c.software) << c.renderer;
}

TEST_F(RendererStepTest, SoftwareOpenGlFallsBackToClassicAndSaysWhyUnlessAllowed)
{
    // Both conditions matter: OpenGL has to work and has to be drawn in software. A machine
    // without OpenGL or with a real GPU skips the test.
    if (!GlSupport::probe().isEmpty() || !GlSupport::isSoftwareRenderer(GlSupport::rendererName()))
        GTEST_SKIP() << "needs a window system whose only OpenGL is a software rasteriser (Xvfb)";
    // Kept so that the run's own setting can be put back at the end. It is cleared because a value
    // of 1 would let software OpenGL through.
    const QByteArray allowed = qgetenv("QUORTERM_ALLOW_SOFTWARE_GL");
    qunsetenv("QUORTERM_ALLOW_SOFTWARE_GL");
    TerminalView view;
    view.resize(view.sizeForCells(40, 6));
    view.show();
    const std::unique_ptr<NeonGlowProcessor> pass = NeonGlowProcessor::create(*defaults); // none here
    const RendererStep::GlowSource runGlow = [&pass] { return pass.get(); };
    RendererStep::applyRenderer(view, theme, false, *render, runGlow);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.gpuRenderer());
    EXPECT_EQ(view.postProcessor(), nullptr);
    EXPECT_EQ(render->gpuFailure().value_or(QString()), "no GPU device (software OpenGL)");
    EXPECT_EQ(render->statusLabel(), "No GPU");
    RenderSettingsSection section(theme, *render);
    EXPECT_EQ(section.statusText(), QStringLiteral("● GPU unavailable (no GPU device (software OpenGL)) — using ") +
                                        TermRenderers::label(TermRenderer::classic));

    // The switch keeps the GPU path, in a run whose failure is not yet final.
    qputenv("QUORTERM_ALLOW_SOFTWARE_GL", "1");
    RenderSettings fresh(*defaults);
    TerminalView other;
    other.resize(other.sizeForCells(40, 6));
    other.show();
    RendererStep::applyRenderer(other, theme, false, fresh, runGlow);
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.gpuRenderer());
    EXPECT_FALSE(fresh.gpuFailure().has_value());
    // A null array means that the variable was not set, so it is removed rather than left behind
    // as 1.
    if (allowed.isNull())
        qunsetenv("QUORTERM_ALLOW_SOFTWARE_GL");
    else
        qputenv("QUORTERM_ALLOW_SOFTWARE_GL", allowed);
}

TEST(SoftwareGl, OnlyTheSwitchSetToOneLetsSoftwareOpenGlCountAsAGpu)
{
    if (GlSupport::hasRenderNode())
        GTEST_SKIP() << "this machine has a GPU render node";
    // Without a render node the answer needs no OpenGL context at all.
    struct Case {
        const char* value; // null: unset
        bool allowed;
    };
    // Only the exact text 1 counts; even a leading space spoils it.
    const Case cases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"", false}, {"yes", false}, {" 1", false}};
    const QByteArray saved = qgetenv("QUORTERM_ALLOW_SOFTWARE_GL");
    // Asked separately, so that a variable set to an empty value is put back as set and not
    // removed.
    const bool wasSet = qEnvironmentVariableIsSet("QUORTERM_ALLOW_SOFTWARE_GL");
    for (const Case& c : cases) {
        if (c.value)
            qputenv("QUORTERM_ALLOW_SOFTWARE_GL", c.value);
        else
            qunsetenv("QUORTERM_ALLOW_SOFTWARE_GL");
        // The variable changes between rows within one process, so an answer remembered from the
        // first call would fail here.
        EXPECT_EQ(GlSupport::softwareGlAllowed(), c.allowed) << (c.value ? c.value : "unset");
        EXPECT_EQ(GlSupport::deviceProblem(), c.allowed ? QString() : QStringLiteral("no GPU device (software OpenGL)"))
            << (c.value ? c.value : "unset");
    }
    if (wasSet)
        qputenv("QUORTERM_ALLOW_SOFTWARE_GL", saved);
    else
        qunsetenv("QUORTERM_ALLOW_SOFTWARE_GL");
}
