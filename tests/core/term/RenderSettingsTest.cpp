/*
 * Checks how RenderSettings reads, stores and reports the rendering choices, using a real Defaults
 * store in a temporary directory. Renderer, effect and parser load from exact raw values and are
 * written back when they change. GPU failure and the active flags live in the object alone and
 * feed the status label together with the chosen renderer. The frame cap and glow values are read
 * straight from the store, each with its own rule for unusable input.
 */
#include "core/term/RenderSettings.h"

#include "platform/Defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// GoogleTest makes a new fixture for each test, so no stored value passes from one test to
// another. Within one test the rows of a table share the store.
struct RenderSettingsTest : ::testing::Test {
    // Declared before defaults, and so destroyed after it: the directory outlives the store whose
    // file lies inside it.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the body can use defaults
        // without a null check.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.json")));
    }
    // A store holding `value` under `key` (an invalid value leaves the key absent).
    void store(const QString& key, const QVariant& value)
    {
        defaults->remove(key); // each row starts from an absent key
        if (value.isValid())
            defaults->set(key, value);
    }
};

} // namespace

TEST(RenderChoices, RawValuesRoundTripAndNothingElseMatches)
{
    // Going through all means that a newly listed choice is tested for the round trip without a
    // change here.
    for (TermRenderer r : TermRenderers::all)
        EXPECT_EQ(TermRenderers::fromRaw(TermRenderers::rawValue(r)), r);
    for (TermFX f : TermFXs::all)
        EXPECT_EQ(TermFXs::fromRaw(TermFXs::rawValue(f)), f);
    for (TermParser p : TermParsers::all)
        EXPECT_EQ(TermParsers::fromRaw(TermParsers::rawValue(p)), p);
    // Raw values are what the store holds, so they are fixed literally. The gpu choice is stored
    // as "metal", and the name "gpu" is refused below.
    EXPECT_EQ(TermRenderers::rawValue(TermRenderer::gpu), "metal");
    EXPECT_EQ(TermRenderers::rawValue(TermRenderer::classic), "classic");
    EXPECT_EQ(TermFXs::rawValue(TermFX::clean), "clean");
    EXPECT_EQ(TermFXs::rawValue(TermFX::glow), "glow");
    EXPECT_EQ(TermParsers::rawValue(TermParser::fast), "fast");
    EXPECT_EQ(TermParsers::rawValue(TermParser::classic), "classic");
    // Near misses in letter case and padding must fail for each of the three types. Plain
    // "classic" is left out because it is valid for renderer and parser.
    for (const char* other : {"", "Metal", "CLASSIC", " classic", "glow ", "Fast", "gpu"}) {
        EXPECT_FALSE(TermRenderers::fromRaw(QString::fromLatin1(other))) << other;
        EXPECT_FALSE(TermFXs::fromRaw(QString::fromLatin1(other))) << other;
        EXPECT_FALSE(TermParsers::fromRaw(QString::fromLatin1(other))) << other;
    }
}

TEST(RenderChoices, PickerLabelsInPickerOrder)
{
    // Looking labels up through the index fixes the order of the entries as well as their wording.
    EXPECT_EQ(TermRenderers::label(TermRenderers::all[0]), "GPU (OpenGL)");
    EXPECT_EQ(TermRenderers::label(TermRenderers::all[1]), "Classic");
    EXPECT_EQ(TermFXs::label(TermFXs::all[0]), "Clean");
    EXPECT_EQ(TermFXs::label(TermFXs::all[1]), "Neon Glow");
    EXPECT_EQ(TermParsers::label(TermParsers::all[0]), "Fast");
    EXPECT_EQ(TermParsers::label(TermParsers::all[1]), "Classic");
}

TEST_F(RenderSettingsTest, LoadsEachChoiceOnlyFromItsExactRawValue)
{
    struct Case {
        const char* name;
        QVariant renderer, fx, parser;
        TermRenderer wantRenderer;
        TermFX wantFx;
        TermParser wantParser;
    };
    const QVariant absent;
    // A value that does not match exactly falls back to the default of its own setting. In the
    // "not text" row the list holds the valid word classic, and QVariant can turn a one-element
    // string list into its text; the expected result shows that the stored type counts, not
    // whether it converts.
    const Case cases[] = {
        {"nothing stored", absent, absent, absent, TermRenderer::gpu, TermFX::glow, TermParser::fast},
        {"the other cases", "classic", "clean", "classic", TermRenderer::classic, TermFX::clean, TermParser::classic},
        {"the defaults spelled out", "metal", "glow", "fast", TermRenderer::gpu, TermFX::glow, TermParser::fast},
        {"other letter case", "Classic", "CLEAN", "CLASSIC", TermRenderer::gpu, TermFX::glow, TermParser::fast},
        {"padded", " classic", "clean ", "classic\n", TermRenderer::gpu, TermFX::glow, TermParser::fast},
        {"not text", true, 0, QStringList{"classic"}, TermRenderer::gpu, TermFX::glow, TermParser::fast},
        {"unknown", "vulkan", "bloom", "turbo", TermRenderer::gpu, TermFX::glow, TermParser::fast},
    };
    for (const Case& c : cases) {
        store(RenderSettings::rendererKey, c.renderer);
        store(RenderSettings::fxKey, c.fx);
        store(RenderSettings::parserKey, c.parser);
        // Built after the row is stored and anew for each row, so neither choices nor live state
        // carry over from the row before.
        const RenderSettings s(*defaults);
        EXPECT_EQ(s.renderer(), c.wantRenderer) << c.name;
        EXPECT_EQ(s.fx(), c.wantFx) << c.name;
        EXPECT_EQ(s.parser(), c.wantParser) << c.name;
        EXPECT_FALSE(s.gpuFailure()) << c.name;
        EXPECT_FALSE(s.activeGpu()) << c.name;
        EXPECT_FALSE(s.activeGlow()) << c.name;
    }
}

TEST_F(RenderSettingsTest, ChangingAChoiceStoresItsRawValueAndTheSameChoiceWritesNothing)
{
    RenderSettings s(*defaults);
    // The spies are attached after the settings object is built, so they count what the setters
    // below cause and nothing from construction.
    QSignalSpy writes(defaults.get(), &Defaults::changed);
    QSignalSpy changed(&s, &RenderSettings::changed);

    // These are the values already in effect with an empty store. Setting them sends no signal and
    // leaves the keys absent, so a default does not turn into a stored choice.
    s.setRenderer(TermRenderer::gpu);
    s.setFx(TermFX::glow);
    s.setParser(TermParser::fast);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(defaults->contains(RenderSettings::rendererKey));

    s.setRenderer(TermRenderer::classic);
    s.setFx(TermFX::clean);
    s.setParser(TermParser::classic);
    // One write and one signal for each setter, with nothing batched or doubled.
    EXPECT_EQ(writes.count(), 3);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(defaults->object(RenderSettings::rendererKey), QVariant("classic"));
    EXPECT_EQ(defaults->object(RenderSettings::fxKey), QVariant("clean"));
    EXPECT_EQ(defaults->object(RenderSettings::parserKey), QVariant("classic"));

    s.setRenderer(TermRenderer::classic);
    EXPECT_EQ(writes.count(), 3);

    // The choices persist across runs; the live state does not.
    s.setGpuFailure(QStringLiteral("no context"));
    s.setActive(true, true);
    // A second object on the same store plays the part of the next run while the first still holds
    // its failure and active flags.
    const RenderSettings next(*defaults);
    EXPECT_EQ(next.renderer(), TermRenderer::classic);
    EXPECT_EQ(next.fx(), TermFX::clean);
    EXPECT_EQ(next.parser(), TermParser::classic);
    EXPECT_FALSE(next.gpuFailure());
    EXPECT_FALSE(next.activeGpu());
    EXPECT_FALSE(next.activeGlow());
}

TEST_F(RenderSettingsTest, ToggleFXFlipsAndStoresTheEffect)
{
    RenderSettings s(*defaults);
    // Starts from an empty store, where the effect is glow, so the first toggle gives clean. Each
    // toggle is stored straight away.
    s.toggleFX();
    EXPECT_EQ(s.fx(), TermFX::clean);
    EXPECT_EQ(defaults->object(RenderSettings::fxKey), QVariant("clean"));
    s.toggleFX();
    EXPECT_EQ(s.fx(), TermFX::glow);
    EXPECT_EQ(defaults->object(RenderSettings::fxKey), QVariant("glow"));
}

TEST_F(RenderSettingsTest, StatusLabelFollowsChoiceFailureAndLiveState)
{
    struct Case {
        TermRenderer renderer;
        bool failed, activeGpu, activeGlow;
        const char* label;
    };
    // A failure shows just while gpu is the chosen renderer, and then it outranks the active
    // flags. Otherwise the label follows what is really drawing: an active GPU gives GPU Glow or
    // GPU Clean even with classic chosen, and without one the glow flag is ignored.
    const Case cases[] = {
        {TermRenderer::gpu, true, false, false, "No GPU"},
        {TermRenderer::gpu, true, true, true, "No GPU"},
        {TermRenderer::classic, true, false, false, "Classic"},
        {TermRenderer::gpu, false, false, false, "Classic"},
        {TermRenderer::gpu, false, false, true, "Classic"},
        {TermRenderer::gpu, false, true, true, "GPU Glow"},
        {TermRenderer::gpu, false, true, false, "GPU Clean"},
        {TermRenderer::classic, false, true, true, "GPU Glow"}, // the view has not caught up yet
    };
    for (const Case& c : cases) {
        RenderSettings s(*defaults);
        // Set in each row because the store is shared: after a classic row the new object would
        // load classic, and a gpu row has to override that.
        s.setRenderer(c.renderer);
        if (c.failed)
            s.setGpuFailure(QStringLiteral("no context"));
        s.setActive(c.activeGpu, c.activeGlow);
        EXPECT_EQ(s.statusLabel(), QString::fromLatin1(c.label))
            << int(c.renderer) << c.failed << c.activeGpu << c.activeGlow;
    }
}

TEST_F(RenderSettingsTest, FloodFrameIntervalIsCappedUnlessTheCapIsTheBooleanFalse)
{
    struct Case {
        const char* name;
        QVariant value;
        double interval;
    };
    // The type decides, not the truth value: the text "false" and the number 0 could both be
    // converted to false, yet they keep the cap of 1.0 / 30. The boolean false alone gives the
    // interval 0.0.
    const Case cases[] = {
        {"absent", QVariant(), 1.0 / 30},  {"true", true, 1.0 / 30},     {"false", false, 0.0},
        {"text", "false", 1.0 / 30},       {"number zero", 0, 1.0 / 30}, {"number one", 1, 1.0 / 30},
        {"list", QStringList{}, 1.0 / 30},
    };
    for (const Case& c : cases) {
        store(RenderSettings::floodFrameCapKey, c.value);
        EXPECT_DOUBLE_EQ(RenderSettings::floodFrameInterval(*defaults), c.interval) << c.name;
        // The member function must agree with the static one that takes the store.
        EXPECT_DOUBLE_EQ(RenderSettings(*defaults).floodFrameInterval(), c.interval) << c.name;
    }
}

TEST_F(RenderSettingsTest, GlowParametersFallBackForMissingOrNonPositiveValues)
{
    struct Case {
        const char* name;
        QVariant value;
        float intensity;
        float threshold;
    };
    // Each value is stored under both keys to show where the rules part: 0.4 is kept by both,
    // while 3 stays 3.0 as intensity but is limited as threshold. Numeric text is accepted here,
    // unlike for the frame cap. NaN needs its own row because it compares false with zero in
    // either direction, so a plain check for values at or below zero would let it through.
    const Case cases[] = {
        {"absent", QVariant(), 1.8f, 0.15f},
        {"zero", 0, 1.8f, 0.15f},
        {"negative", -2.5, 1.8f, 0.15f},
        {"three", 3, 3.0f, RenderSettings::maxGlowThreshold},
        {"a fraction", 0.4, 0.4f, 0.4f},
        {"numeric text", "2.5", 2.5f, RenderSettings::maxGlowThreshold},
        {"other text", "bright", 1.8f, 0.15f},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 1.8f, 0.15f},
        // The threshold stays below the bright pass's upper edge (0.95), where its fade would turn
        // around; the intensity has no such edge.
        {"at the edge", 0.95, 0.95f, RenderSettings::maxGlowThreshold},
        {"just under the edge", 0.93, 0.93f, 0.93f},
        {"above one", 1.5, 1.5f, RenderSettings::maxGlowThreshold},
    };
    for (const Case& c : cases) {
        store(RenderSettings::glowIntensityKey, c.value);
        store(RenderSettings::glowThresholdKey, c.value);
        EXPECT_FLOAT_EQ(RenderSettings::glowIntensity(*defaults), c.intensity) << c.name;
        EXPECT_FLOAT_EQ(RenderSettings::glowThreshold(*defaults), c.threshold) << c.name;
        // Checked on each row, fallbacks included. Together with the 0.93 row, which is kept
        // unchanged, it places the maximum threshold at 0.93 or more but strictly below the edge.
        EXPECT_LT(RenderSettings::glowThreshold(*defaults), RenderSettings::brightUpperEdge) << c.name;
    }
}
