// The renderer menu of the status bar and the RENDERING settings section.
#include "core/term/RenderSettings.h"
#include "core/theme/CyberTheme.h"
#include "platform/Defaults.h"
#include "ui/render/RenderMenu.h"
#include "ui/render/RenderSettingsSection.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a fresh directory and settings file, so no choice carries over. Members are
// declared in the order they depend on each other and destroyed in reverse: settings, then store,
// then directory. The theme's colours set here all differ, so a control that takes the wrong one
// fails.
struct RenderControlsTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<RenderSettings> render;
    CyberTheme theme;

    void SetUp() override
    {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.json")));
        render = std::make_unique<RenderSettings>(*defaults);
        theme.fg = 0xd0d0d0;
        theme.ok = 0x00ff88;
        theme.alert = 0xff3355;
        theme.muted = 0x707080;
        theme.primary = 0x00e0ff;
    }
};

QAction* actionNamed(QMenu* menu, const QString& text)
{
    // The first entry with that exact text wins, and submenus aren't searched. Separators are
    // skipped because a section title in a QMenu is a separator with text. The result is null when
    // nothing matches, so callers check it before use.
    for (QAction* a : menu->actions())
        if (a->text() == text && !a->isSeparator())
            return a;
    return nullptr;
}

enum class State { Classic, GpuGlow, GpuClean, Failed };

void enter(RenderSettings& r, State s)
{
    // These calls report what is drawing and leave the choice at GPU. Classic here therefore means
    // GPU chosen while the classic renderer draws, and Failed is the same with a reason recorded.
    switch (s) {
    case State::Classic:
        r.setActive(false, false);
        break;
    case State::GpuGlow:
        r.setActive(true, true);
        break;
    case State::GpuClean:
        r.setActive(true, false);
        break;
    case State::Failed:
        r.setGpuFailure(QStringLiteral("no OpenGL context"));
        r.setActive(false, false);
        break;
    }
}

} // namespace

TEST_F(RenderControlsTest, MenuLabelAndColourFollowTheState)
{
    struct Case {
        State state;
        const char* label;
        QColor color;
    };
    const Case cases[] = {
        {State::Classic, "Classic", CyberTheme::color(0xd0d0d0, 0.7)},
        {State::GpuGlow, "GPU Glow", CyberTheme::color(0x00ff88)},
        {State::GpuClean, "GPU Clean", CyberTheme::color(0x00ff88)},
        {State::Failed, "No GPU", CyberTheme::color(0xff3355)},
    };
    for (const Case& c : cases) {
        // A new object drops the failure and active state of the case before. The menu that used
        // the old one was destroyed at the end of its iteration, so it no longer refers to it.
        render = std::make_unique<RenderSettings>(*defaults);
        RenderMenu menu(theme, *render);
        // The state changes after the menu is built, so a menu that read the settings only at
        // construction would fail.
        enter(*render, c.state);
        EXPECT_EQ(menu.text(), QString::fromLatin1(c.label));
        EXPECT_EQ(menu.stateColor(), c.color) << c.label;
        EXPECT_FALSE(menu.icon().isNull());
        EXPECT_EQ(menu.toolTip(), "Terminal renderer and FX (OpenGL spike)");
        // GPU is the choice in every case: while the classic renderer draws, the menu says why.
        EXPECT_EQ(menu.failureItem()->isVisible(), c.state == State::Failed || c.state == State::Classic);
        if (c.state == State::Failed) {
            EXPECT_EQ(menu.failureItem()->text(), "GPU unavailable: no OpenGL context");
        }
    }
}

TEST_F(RenderControlsTest, MenuPickersWriteTheChoicesAndFxNeedsAWorkingGpu)
{
    RenderMenu menu(theme, *render);
    QMenu* m = menu.choices();
    QAction* gpu = actionNamed(m, "GPU (OpenGL)");
    QAction* classic = actionNamed(m, "Classic");
    QAction* clean = actionNamed(m, "Clean");
    QAction* glow = actionNamed(m, "Neon Glow");
    ASSERT_TRUE(gpu && classic && clean && glow);
    // Plays the part of a GPU view reporting that it runs with the glow on; no GL context is made
    // in this test.
    render->setActive(true, true);
    EXPECT_TRUE(gpu->isChecked());
    EXPECT_TRUE(glow->isChecked());
    EXPECT_TRUE(glow->isEnabled());

    clean->trigger();
    EXPECT_EQ(render->fx(), TermFX::clean);
    EXPECT_EQ(defaults->object(RenderSettings::fxKey), QVariant("clean"));
    EXPECT_TRUE(clean->isChecked());

    // Choosing classic disables both effects, and choosing GPU again is enough to bring them back,
    // with no new setActive() call between. The failure after that disables them although GPU was
    // the last choice.
    classic->trigger();
    EXPECT_EQ(render->renderer(), TermRenderer::classic);
    EXPECT_FALSE(clean->isEnabled());
    EXPECT_FALSE(glow->isEnabled());

    gpu->trigger();
    EXPECT_TRUE(glow->isEnabled());
    render->setGpuFailure(QStringLiteral("no OpenGL context"));
    EXPECT_FALSE(glow->isEnabled()) << "no effect to choose once the GPU failed";
    EXPECT_FALSE(clean->isEnabled());
}

TEST_F(RenderControlsTest, SectionStatusLineFollowsTheState)
{
    // Classic takes the muted colour here, where the menu button takes the foreground at 0.7
    // opacity. The texts hold characters outside ASCII, so they are read with fromUtf8, while the
    // menu's labels manage with fromLatin1.
    struct Case {
        State state;
        const char* text;
        QColor color;
    };
    const Case cases[] = {
        {State::Classic, "● Classic (QPainter)", CyberTheme::color(0x707080)},
        {State::GpuGlow, "● GPU renderer active · Neon Glow", CyberTheme::color(0x00ff88)},
        {State::GpuClean, "● GPU renderer active · Clean", CyberTheme::color(0x00ff88)},
        {State::Failed, "● GPU unavailable (no OpenGL context) — using Classic", CyberTheme::color(0xff3355)},
    };
    for (const Case& c : cases) {
        render = std::make_unique<RenderSettings>(*defaults);
        RenderSettingsSection section(theme, *render);
        enter(*render, c.state);
        // The string and the label that shows it are checked separately, so a label that isn't
        // updated is caught.
        EXPECT_EQ(section.statusText(), QString::fromUtf8(c.text));
        EXPECT_EQ(section.statusLine()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(section.statusColor(), c.color) << c.text;
    }
}

TEST_F(RenderControlsTest, SectionPickersShowAndWriteTheChoices)
{
    RenderSettingsSection section(theme, *render);
    EXPECT_EQ(section.findChild<QLabel*>()->text(), "RENDERING");
    QComboBox* renderer = section.rendererPicker();
    QComboBox* fx = section.fxPicker();
    QComboBox* parser = section.parserPicker();
    ASSERT_EQ(renderer->count(), 2);
    EXPECT_EQ(renderer->itemText(0), "GPU (OpenGL)");
    EXPECT_EQ(renderer->itemText(1), "Classic");
    EXPECT_EQ(fx->itemText(0), "Clean");
    EXPECT_EQ(fx->itemText(1), "Neon Glow");
    EXPECT_EQ(parser->itemText(0), "Fast");
    EXPECT_EQ(parser->itemText(1), "Classic");
    EXPECT_EQ(renderer->currentText(), "GPU (OpenGL)");
    EXPECT_EQ(fx->currentText(), "Neon Glow");
    EXPECT_EQ(parser->currentText(), "Fast");

    // A picked entry stores its raw value at once.
    emit parser->activated(1);
    EXPECT_EQ(render->parser(), TermParser::classic);
    EXPECT_EQ(defaults->object(RenderSettings::parserKey), QVariant("classic"));
    // QComboBox sends activated for a user's pick, not for setCurrentIndex(). Emitting it by hand
    // runs the same handlers but doesn't move the box's own index. Index 1 is Classic, as checked
    // above.
    emit renderer->activated(1);
    EXPECT_EQ(render->renderer(), TermRenderer::classic);
    EXPECT_FALSE(fx->isEnabled());
    EXPECT_EQ(fx->currentText(), "Neon Glow") << "the stored effect stays while classic draws";
    EXPECT_EQ(render->fx(), TermFX::glow);

    // Changes from elsewhere (the menu, a toggle) show up in the pickers.
    render->setRenderer(TermRenderer::gpu);
    // The effect is still glow at this point, so one toggle makes it clean.
    render->toggleFX();
    EXPECT_EQ(renderer->currentText(), "GPU (OpenGL)");
    EXPECT_EQ(fx->currentText(), "Clean");
    EXPECT_TRUE(fx->isEnabled());
}

// The tick marks the renderer that draws: GPU chosen but the classic renderer drawing (software GL, or
// a GPU view not running) ticks Classic and says why.
TEST_F(RenderControlsTest, MenuTicksWhatDrawsAndSaysWhy)
{
    RenderMenu menu(theme, *render);
    QAction* gpu = actionNamed(menu.choices(), "GPU (OpenGL)");
    QAction* classic = actionNamed(menu.choices(), "Classic");
    ASSERT_TRUE(gpu && classic);
    ASSERT_EQ(render->renderer(), TermRenderer::gpu);
    // The choice stays GPU while the classic renderer draws, so the tick and the choice now
    // differ.
    render->setActive(false, false);
    EXPECT_TRUE(classic->isChecked());
    EXPECT_FALSE(gpu->isChecked());
    EXPECT_TRUE(menu.failureItem()->isVisible());
    EXPECT_EQ(menu.failureItem()->text(), "GPU chosen; the classic renderer draws until it starts");
    // A recorded reason replaces the general waiting text, again without a setActive() call.
    render->setGpuFailure(QStringLiteral("software GL (llvmpipe)"));
    EXPECT_TRUE(classic->isChecked());
    EXPECT_EQ(menu.failureItem()->text(), "GPU unavailable: software GL (llvmpipe)");
}
