// The neon glow pass on the GPU (an offscreen context on the test display) against the CPU
// reference of the same maths.
#include "GlowReference.h"
#include "core/term/RenderSettings.h"
#include "platform/Defaults.h"
#include "ui/render/GlSupport.h"
#include "ui/render/NeonGlowProcessor.h"
#include "ui/theme/Screenshot.h"

#include <QFontDatabase>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using GlowReference::Image;
using GlowReference::Params;
using GlowReference::Rgb;

namespace {

// Takes 0xRRGGBB and ignores the top byte. 0x101018 becomes 16/255, 16/255, 24/255, which level()
// turns back into 16, 16, 24.
Rgb rgb8(uint32_t hex)
{
    return {float((hex >> 16) & 0xff) / 255.0f, float((hex >> 8) & 0xff) / 255.0f, float(hex & 0xff) / 255.0f};
}

Image page(QSize size, uint32_t bg)
{
    return Image{size, std::vector<Rgb>(size_t(size.width()) * size_t(size.height()), rgb8(bg))};
}

void fill(Image& image, QRect r, uint32_t hex)
{
    // QRect's right() and bottom() are the last pixels inside, hence the <=: QRect(40, 10, 6, 50)
    // paints x 40 to 45 and y 10 to 59. Nothing is clipped, so the rectangle must lie within the
    // image.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            image.at(x, y) = rgb8(hex);
}

// A store with the glow keys set as given (absent when invalid).
struct Store {
    // Declared before the store so that it is destroyed after it: the directory is removed only
    // once the Defaults object that uses it is gone.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    // An invalid QVariant leaves its key out of the store, which is a different case from a stored
    // 0 or -1. To set just the threshold, pass QVariant() as the intensity.
    explicit Store(const QVariant& intensity = {}, const QVariant& threshold = {})
    {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.json")));
        if (intensity.isValid())
            defaults->set(RenderSettings::glowIntensityKey, intensity);
        if (threshold.isValid())
            defaults->set(RenderSettings::glowThresholdKey, threshold);
    }
};

// Runs the pass once on `source` in the current context; the destination's colour attachment has
// `format`. None when a GL object could not be made.
std::optional<Image> runPass(NeonGlowProcessor& glow, const Image& source, GLenum format = GL_RGBA8)
{
    // The pass runs in whichever context is current, so the caller must have made one current. The
    // GL objects made here are deleted on success and failure alike.
    auto& gl = *QOpenGLContext::currentContext()->extraFunctions();
    const int w = source.size.width(), h = source.size.height();
    std::vector<uint8_t> bytes;
    bytes.reserve(source.pixels.size() * 4);
    for (const Rgb& c : source.pixels) {
        // Rounding keeps the original byte: 24/255 times 255 may land just under 24 as a float,
        // and a plain cast would then give 23.
        for (float v : c)
            bytes.push_back(uint8_t(std::lround(v * 255)));
        bytes.push_back(255);
    }
    GLuint src = 0, dst = 0, fbo = 0;
    gl.glGenTextures(1, &src);
    gl.glBindTexture(GL_TEXTURE_2D, src);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    gl.glGenTextures(1, &dst);
    gl.glBindTexture(GL_TEXTURE_2D, dst);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, GL_RGBA, format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT,
                    nullptr);
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst, 0);
    std::optional<Image> out;
    // A format the driver can't draw to fails the completeness check, which skips the pass and
    // leaves the result empty, as does an encode that returns false.
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
        glow.encode(*QOpenGLContext::currentContext(), {src, source.size, {}}, {fbo, source.size, format})) {
        std::vector<float> read(size_t(w) * size_t(h) * 4);
        // The pass also draws into work textures, so the destination is bound again to make sure
        // the read comes from it.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Floats serve both formats: an 8-bit channel comes back as byte / 255, which level()
        // rounds to the same byte, and a 16-bit float isn't cut down to 8 bits on the way.
        gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, read.data());
        out = Image{source.size, std::vector<Rgb>(size_t(w) * size_t(h))};
        for (size_t i = 0; i < out->pixels.size(); ++i)
            out->pixels[i] = {read[i * 4], read[i * 4 + 1], read[i * 4 + 2]};
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &fbo);
    gl.glDeleteTextures(1, &src);
    gl.glDeleteTextures(1, &dst);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    return out;
}

float level(float v)
{
    return std::round(v * 255);
}

// The GPU's pixel against the reference, within `levels` of 255 per channel.
void expectNear(const Image& gpu, const Image& ref, QPoint p, float levels, const char* what)
{
    // Both sides are rounded before they are compared, so the tolerance counts whole 8-bit steps:
    // 3 accepts 100 against 103 but not 104, and 0 asks for equal values.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(level(gpu.at(p.x(), p.y())[size_t(i)]), level(ref.at(p.x(), p.y())[size_t(i)]), levels)
            << what << " at " << p.x() << "," << p.y() << " channel " << i;
}

// Declares the context in the caller's scope, so it outlives a processor declared after it.
// GTEST_SKIP returns from the enclosing function and the macro expands to several statements, so
// it belongs directly in a test body or block, not under an unbraced if.
#define REQUIRE_GL(scoped)                                                                                             \
    GlSupport::ScopedContext scoped;                                                                                   \
    if (!scoped.isValid())                                                                                             \
    GTEST_SKIP() << "no OpenGL here: " << scoped.error().toStdString()

constexpr uint32_t kDarkBg = 0x101018;

// A dark page with a one-pixel magenta stroke, a magenta bar, a white block and a dim block close to
// the page, all on the left; the right part is far from any ink.
Image darkScene(QSize size = QSize(256, 96))
{
    // The ink ends at x = 109 and y = 59, so a size below 110 by 60 would make fill() write
    // outside the image.
    Image img = page(size, kDarkBg);
    fill(img, QRect(20, 10, 1, 50), 0xff40ff);
    fill(img, QRect(40, 10, 6, 50), 0xff40ff);
    fill(img, QRect(70, 30, 8, 8), 0xe0e0e0);
    fill(img, QRect(100, 8, 10, 10), 0x262630);
    return img;
}

} // namespace

TEST(NeonGlow, WorkSizeAndBlurSpreadsFollowTheSourceWidth)
{
    // Width alone picks the scale: up to 2400 the work size is half the source, from 2401 a
    // quarter, so 2401 by 1200 gives 600 by 300. Division rounds down but not below 1: 4801 by 3
    // gives 1200 by 1, not 0.
    struct Case {
        QSize source, work;
        size_t spreads;
    };
    const Case cases[] = {
        {{2400, 1200}, {1200, 600}, 4}, {{2401, 1200}, {600, 300}, 3}, {{1, 1}, {1, 1}, 4},
        {{1, 900}, {1, 450}, 4},        {{3, 7}, {1, 3}, 4},           {{4801, 3}, {1200, 1}, 3},
        {{800, 600}, {400, 300}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NeonGlowProcessor::workSize(c.source), c.work) << c.source.width() << "x" << c.source.height();
        const std::vector<float> spreads = NeonGlowProcessor::blurSpreads(c.source.width());
        EXPECT_EQ(spreads.size(), c.spreads) << c.source.width();
        for (size_t i = 0; i < spreads.size(); ++i)
            EXPECT_EQ(spreads[i], float(i + 1));
    }
}

TEST(NeonGlow, ParametersComeFromTheStoreAndTheBackgroundIsSetUnderTheLock)
{
    // Both keys are present but hold values out of range, so the processor has to fall back to 1.8
    // and 0.15. The constructor is called directly, so this test runs without a GL context.
    const Store fallback(0, -1);
    const NeonGlowProcessor a(*fallback.defaults);
    EXPECT_FLOAT_EQ(a.intensity(), 1.8f);
    EXPECT_FLOAT_EQ(a.threshold(), 0.15f);
    EXPECT_EQ(a.background(), (std::array<float, 4>{0, 0, 0, 1}));

    const Store set(3, 0.3);
    NeonGlowProcessor b(*set.defaults);
    EXPECT_FLOAT_EQ(b.intensity(), 3.0f);
    EXPECT_FLOAT_EQ(b.threshold(), 0.3f);
    b.setBackground(0x102030u);
    EXPECT_EQ(b.background(), (std::array<float, 4>{16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}));
}

TEST(NeonGlow, MatchesTheReferenceMathsOnADarkTheme)
{
    REQUIRE_GL(gl);
    // With neither key stored the pass uses threshold 0.15 and intensity 1.8. The references
    // repeat these as literals, which must follow if the defaults change.
    const Store store;
    auto glow = NeonGlowProcessor::create(*store.defaults);
    ASSERT_TRUE(glow);
    glow->setBackground(kDarkBg);
    const Image source = darkScene();
    const std::optional<Image> out = runPass(*glow, source);
    ASSERT_TRUE(out);
    const Image ref = GlowReference::glow(source, {rgb8(kDarkBg), 0.15f, 1.8f});

    const QPoint points[] = {{20, 20}, {21, 20}, {23, 20}, {26, 24}, {20, 8},   {42, 30},  {47, 30}, {49, 30},
                             {55, 12}, {74, 34}, {79, 34}, {82, 40}, {105, 12}, {250, 90}, {2, 2},   {150, 50}};
    for (QPoint p : points)
        expectNear(*out, ref, p, 3, "dark theme");

    // Bright saturated ink blooms onto its neighbours; the page far from any ink stays the page.
    const Rgb bg = rgb8(kDarkBg);
    // These look at the picture itself, so a pass and a reference that both lost the bloom would
    // still fail. The bar covers x 40 to 45 and y 10 to 59: 48 and 37 are three pixels outside it,
    // row 64 five below. Red must exceed 16 + 8 = 24 and blue 24 + 8 = 32.
    for (QPoint p : {QPoint(48, 30), QPoint(50, 30), QPoint(37, 30), QPoint(43, 64)}) {
        EXPECT_GT(level(out->at(p.x(), p.y())[0]), level(bg[0]) + 8) << "no bloom at " << p.x() << "," << p.y();
        EXPECT_GT(level(out->at(p.x(), p.y())[2]), level(bg[2]) + 8) << "no bloom at " << p.x() << "," << p.y();
    }
    // The white block ends at x = 77, 73 pixels from the first column tested and beyond the
    // 64-pixel reach of a half-size blur. ASSERT stops at the first bad pixel instead of printing
    // hundreds.
    for (int y = 0; y < 96; y += 5)
        for (int x = 150; x < 256; x += 5)
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(level(out->at(x, y)[size_t(i)]), level(bg[size_t(i)]), 1)
                    << "the page bloomed at " << x << "," << y;
    // The ink itself keeps its colour and sharp edges: only brighter, never blurred away.
    EXPECT_GE(level(out->at(42, 30)[0]), 254);
    EXPECT_GE(level(out->at(42, 30)[2]), 254);
}

TEST(NeonGlow, ALightPageDoesNotBloom)
{
    REQUIRE_GL(gl);
    const Store store;
    auto glow = NeonGlowProcessor::create(*store.defaults);
    ASSERT_TRUE(glow);
    constexpr uint32_t light = 0xf4f1e8;
    glow->setBackground(light);
    Image source = page(QSize(64, 32), light);
    fill(source, QRect(10, 10, 20, 2), 0x202020); // dark text strokes
    fill(source, QRect(10, 16, 2, 8), 0x202020);
    const std::optional<Image> out = runPass(*glow, source);
    ASSERT_TRUE(out);
    const Image ref = GlowReference::glow(source, {rgb8(light), 0.15f, 1.8f});
    // The strokes end at x = 29. The area checked below starts at x = 40, 11 pixels away and well
    // inside the blur's reach, so glow from the text or the page would show there; its tolerance
    // of 1 absorbs rounding.
    for (QPoint p : {QPoint(9, 10), QPoint(12, 12), QPoint(11, 20), QPoint(13, 20), QPoint(40, 10)})
        expectNear(*out, ref, p, 3, "light theme");
    // Every pixel of the page away from the text is exactly the page.
    for (int y = 0; y < 32; ++y)
        for (int x = 40; x < 64; ++x)
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(level(out->at(x, y)[size_t(i)]), level(source.at(x, y)[size_t(i)]), 1) << x << "," << y;
}

TEST(NeonGlow, AThresholdAtTheUpperEdgeStillLetsFullInkGlow)
{
    // A threshold of 0.95 or more would make the bright pass's fade run backwards (undefined in
    // GLSL, no bloom at all on this driver); it is kept just below the edge.
    REQUIRE_GL(gl);
    for (double stored : {0.95, 0.97, 2.0}) {
        const Store store(QVariant(), stored);
        auto glow = NeonGlowProcessor::create(*store.defaults);
        ASSERT_TRUE(glow);
        EXPECT_FLOAT_EQ(glow->threshold(), RenderSettings::maxGlowThreshold);
        glow->setBackground(kDarkBg);
        Image source = page(QSize(48, 32), kDarkBg);
        fill(source, QRect(16, 4, 8, 24), 0xff00ff); // full-brightness ink
        const std::optional<Image> out = runPass(*glow, source);
        ASSERT_TRUE(out);
        // The reference gets the limit, not the stored number, so the two agree only if the shader
        // was given the clamped value as well.
        const Image ref = GlowReference::glow(source, {rgb8(kDarkBg), RenderSettings::maxGlowThreshold, 1.8f});
        for (QPoint p : {QPoint(18, 16), QPoint(26, 16), QPoint(30, 16), QPoint(2, 2)})
            expectNear(*out, ref, p, 3, "clamped threshold");
        EXPECT_GT(level(out->at(26, 16)[0]), level(rgb8(kDarkBg)[0]) + 8) << "stored " << stored;
    }
}

TEST(NeonGlow, HandlesTinyWideAndFloatDestinations)
{
    REQUIRE_GL(gl);
    const Store store;
    // One processor serves all three frames, so its work size goes from 1 by 1 to 600 by 2 and
    // then to 60 by 32. Anything left over from the frame before would show in the comparison.
    auto glow = NeonGlowProcessor::create(*store.defaults);
    ASSERT_TRUE(glow);
    glow->setBackground(kDarkBg);

    // One pixel: work textures of one pixel.
    Image one = page(QSize(1, 1), 0xff40ff);
    const std::optional<Image> tiny = runPass(*glow, one);
    ASSERT_TRUE(tiny);
    expectNear(*tiny, GlowReference::glow(one, {rgb8(kDarkBg), 0.15f, 1.8f}), QPoint(0, 0), 3, "1x1");

    // Wider than 2,400 pixels: quarter-size work textures and three blur rounds.
    Image wide = page(QSize(2401, 8), kDarkBg);
    fill(wide, QRect(1200, 0, 3, 8), 0x40ffff);
    const std::optional<Image> w = runPass(*glow, wide);
    ASSERT_TRUE(w);
    const Image wideRef = GlowReference::glow(wide, {rgb8(kDarkBg), 0.15f, 1.8f});
    for (QPoint p : {QPoint(1198, 4), QPoint(1201, 4), QPoint(1206, 3), QPoint(1212, 4), QPoint(10, 4)})
        expectNear(*w, wideRef, p, 3, "2401 wide");

    // Back to a small frame, now into a 16-bit float destination: another composite pipeline.
    const Image source = darkScene(QSize(120, 64));
    const std::optional<Image> f = runPass(*glow, source, GL_RGBA16F);
    ASSERT_TRUE(f);
    const Image ref = GlowReference::glow(source, {rgb8(kDarkBg), 0.15f, 1.8f});
    for (QPoint p : {QPoint(20, 20), QPoint(23, 20), QPoint(30, 10), QPoint(2, 2)})
        expectNear(*f, ref, p, 2, "float destination");
}

namespace {

// A terminal's worst case for the glow: a function-key bar of dark text on a bright colour (htop's
// header and footer, `printf '\e[46m'`), a reverse-video selection, and a line of plain coloured text
// on the page, drawn with the fixed-pitch font.
QImage barsScene(uint32_t page, uint32_t bar, uint32_t text)
{
    QImage image(480, 112, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(page));
    QPainter p(&image);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(14);
    p.setFont(font);
    p.fillRect(QRect(0, 8, 480, 20), QColor::fromRgb(bar));
    p.setPen(QColor::fromRgb(page));
    p.drawText(QRect(4, 8, 472, 20), Qt::AlignVCenter, QStringLiteral("F1Help F2Setup F3Search F9Kill F10Quit"));
    p.fillRect(QRect(0, 40, 260, 20), QColor::fromRgb(text));
    p.drawText(QRect(4, 40, 256, 20), Qt::AlignVCenter, QStringLiteral("selected text in reverse"));
    p.setPen(QColor::fromRgb(text));
    p.drawText(QRect(4, 72, 472, 20), Qt::AlignVCenter, QStringLiteral("$ ls -la ~/Developer/QuorTerm"));
    return image;
}

Image toImage(const QImage& picture)
{
    // Pixels are appended row by row, so y has to be the outer loop. The mask drops the alpha byte
    // that pixel() returns.
    Image out{picture.size(), {}};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            out.pixels.push_back(rgb8(picture.pixel(x, y) & 0xffffff));
    return out;
}

QImage toPicture(const Image& image)
{
    QImage out(image.size, QImage::Format_RGB32);
    for (int y = 0; y < image.size.height(); ++y)
        for (int x = 0; x < image.size.width(); ++x) {
            const Rgb c = image.at(x, y);
            out.setPixel(x, y, qRgb(int(level(c[0])), int(level(c[1])), int(level(c[2]))));
        }
    return out;
}

float ink(const Rgb& c)
{
    // The strongest channel tells bar from letter for saturated colours too: the cyan bar gives
    // 200/255 = 0.78 and its page 24/255 = 0.09, on either side of the test's limits of 0.2 and
    // 0.6.
    return std::max(c[0], std::max(c[1], c[2]));
}

} // namespace

TEST(NeonGlow, DarkTextOnBrightBarsStaysReadableAndPlainTextGlowsAsBefore)
{
    REQUIRE_GL(gl);
    struct Case {
        const char* name;
        uint32_t page, bar, text;
    };
    const Case cases[] = {
        {"neon-bars-cyan", kDarkBg, 0x00c8c8, 0xff40ff},
        {"neon-bars-green", 0x050a05, 0x39ff14, 0xf5d90a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Store store;
        auto glow = NeonGlowProcessor::create(*store.defaults);
        ASSERT_TRUE(glow);
        glow->setBackground(c.page);
        const Image source = toImage(barsScene(c.page, c.bar, c.text));
        const std::optional<Image> out = runPass(*glow, source);
        ASSERT_TRUE(out);
        const Params params{rgb8(c.page), 0.15f, 1.8f};
        const Image ref = GlowReference::glow(source, params);
        for (QPoint p : {QPoint(10, 18), QPoint(100, 15), QPoint(30, 50), QPoint(20, 82), QPoint(300, 100)})
            expectNear(*out, ref, p, 3, c.name);

        // Inside the bars the dark letters stay dark against their bright ground.
        int letters = 0, flooded = 0;
        // The window lies inside the bar. A pixel counts as a letter by the source, when its
        // strongest channel is under 0.2 (51 of 255), and as flooded by the output, when that
        // channel has risen above 0.6 (153).
        for (int y = 11; y < 25; ++y)
            for (int x = 8; x < 250; ++x)
                if (ink(source.at(x, y)) < 0.2f) {
                    ++letters;
                    flooded += ink(out->at(x, y)) > 0.6f;
                }
        // The plain line and its halo: as the composite had it before.
        Params before = params;
        // Switches off the guard in the CPU reference alone, which then gives the plain composite
        // to compare with; the GPU pass isn't run again.
        before.floodGuard = false;
        const Image old = GlowReference::glow(source, before);
        int floodedBefore = 0;
        for (int y = 11; y < 25; ++y)
            for (int x = 8; x < 250; ++x)
                floodedBefore += ink(source.at(x, y)) < 0.2f && ink(old.at(x, y)) > 0.6f;
        EXPECT_GT(letters, 100);
        EXPECT_LT(flooded, letters / 10) << flooded << " of " << letters << " letter pixels washed out ("
                                         << floodedBefore << " with the plain composite)";
        // Backs up the check before it: if the plain composite flooded few letters, a low count
        // would prove nothing about the guard.
        EXPECT_GT(floodedBefore, letters / 2) << "the scene shows the fault it is about";
        float worst = 0;
        // Rows 66 to 99 hold the plain line and its halo, below the selection. Both pictures are
        // CPU references; the points compared earlier tie the GPU output to the guarded one.
        for (int y = 66; y < 100; ++y)
            for (int x = 0; x < 480; ++x)
                for (int i = 0; i < 3; ++i)
                    worst = std::max(worst, std::abs(level(ref.at(x, y)[size_t(i)]) - level(old.at(x, y)[size_t(i)])));
        EXPECT_LE(worst, 24) << "the plain text's glow changed";
        Screenshot::expectMatches(toPicture(*out), QString::fromLatin1(c.name), QStringLiteral("ui-term"));
    }
}

TEST(NeonGlow, SmallDamageRedrawsTheBlurReachAroundItAndLargeDamageEverything)
{
    using Box = NeonGlowProcessor::Box;
    // Boxes are half open: {990, 780, 1000, 800} touches the corner of a 1000 by 800 frame and
    // {10, 10, 10, 10} is empty. No regions are expected for large damage, for a frame not much
    // larger than the blur's reach, or for empty damage.
    struct Case {
        const char* name;
        QSize source;
        Box damage;
        bool partial;
    };
    const Case cases[] = {
        {"a cell in the middle", {1000, 800}, {500, 400, 510, 420}, true},
        {"a cell at the corner", {1000, 800}, {990, 780, 1000, 800}, true},
        {"a cell on a wide 4K frame", {3840, 2160}, {1900, 1000, 1920, 1040}, true},
        {"half the screen", {1000, 800}, {0, 0, 1000, 400}, false},
        {"a small window", {200, 120}, {100, 60, 110, 80}, false},
        {"nothing", {1000, 800}, {10, 10, 10, 10}, false},
    };
    for (const Case& c : cases) {
        const auto regions = NeonGlowProcessor::partialRegions(c.source, c.damage);
        ASSERT_EQ(regions.has_value(), c.partial) << c.name;
        if (!regions)
            continue;
        const Box& out = regions->composite;
        EXPECT_TRUE(out.x0 <= c.damage.x0 && out.y0 <= c.damage.y0 && out.x1 >= c.damage.x1 && out.y1 >= c.damage.y1)
            << c.name << ": the damage itself is redrawn";
        // The blur's reach: four spreads of 3.23 taps at the work scale, on every side that has room.
        const int scale = c.source.width() > NeonGlowProcessor::kQuarterAbove ? 4 : 2;
        // 10 and 6 are the sums of the spreads, 1 + 2 + 3 + 4 and 1 + 2 + 3. A 1000-wide frame
        // gives 3.23 * 10 * 2 = 64 after truncation, so damage from 500 to 510 must redraw at
        // least 436 to 574; a 3840-wide one gives 3.23 * 6 * 4 = 77.
        const int reach = int(3.23 * (c.source.width() > NeonGlowProcessor::kQuarterAbove ? 6 : 10) * scale);
        EXPECT_LE(out.x0, std::max(0, c.damage.x0 - reach)) << c.name;
        EXPECT_GE(out.x1, std::min(c.source.width(), c.damage.x1 + reach)) << c.name;
        EXPECT_LT(out.area(), (long long)c.source.width() * c.source.height()) << c.name;
        ASSERT_EQ(regions->passes.size(), 1 + 2 * NeonGlowProcessor::blurSpreads(c.source.width()).size()) << c.name;
        // Each pass computes at least what the next one reads.
        for (size_t i = 1; i < regions->passes.size(); ++i) {
            // Boxes may only shrink from pass to pass: a blur reads texels beyond the edge of its
            // own box, and any that the previous pass hadn't drawn would be stale.
            const Box& a = regions->passes[i - 1];
            const Box& b = regions->passes[i];
            EXPECT_TRUE(a.x0 <= b.x0 && a.y0 <= b.y0 && a.x1 >= b.x1 && a.y1 >= b.y1) << c.name << " pass " << i;
        }
    }
}

TEST(NeonGlow, ContextsOfOneShareGroupUseTheSamePrograms)
{
    REQUIRE_GL(first);
    const Store store;
    auto glow = NeonGlowProcessor::create(*store.defaults);
    ASSERT_TRUE(glow);
    glow->setBackground(kDarkBg);
    const Image source = darkScene();
    // Taken before the first run because programs are built when a share group first runs the
    // pass, so the difference counts that group's programs.
    const int before = glow->programsBuilt();
    const std::optional<Image> one = runPass(*glow, source);
    ASSERT_TRUE(one);
    const int perGroup = glow->programsBuilt() - before;
    EXPECT_EQ(perGroup, 3); // bright, blur, composite

    // A second tab's context, sharing with the first: nothing is compiled again, same pixels.
    QOffscreenSurface surface;
    // Formats and the share context take effect in create(), so they have to be set before it.
    surface.setFormat(first.context()->format());
    surface.create();
    QOpenGLContext second;
    second.setFormat(first.context()->format());
    second.setShareContext(first.context());
    ASSERT_TRUE(second.create() && second.makeCurrent(&surface));
    ASSERT_EQ(second.shareGroup(), first.context()->shareGroup());
    // GL shares programs and textures within a group but not framebuffers, so the second context
    // still needs objects of its own while the compile count stands still.
    const std::optional<Image> two = runPass(*glow, source);
    ASSERT_TRUE(two);
    EXPECT_EQ(glow->programsBuilt() - before, perGroup);
    for (QPoint p : {QPoint(20, 20), QPoint(48, 30), QPoint(74, 34), QPoint(150, 50)})
        expectNear(*two, *one, p, 0, "second context");
    glow->releaseContext(second);

    // A context outside the group compiles its own.
    {
        // This context is gone at the end of the block, so its release has to come inside it. If
        // it can't be made, the test is skipped from here.
        REQUIRE_GL(apart);
        ASSERT_TRUE(runPass(*glow, source));
        EXPECT_EQ(glow->programsBuilt() - before, 2 * perGroup);
        glow->releaseContext(*apart.context());
    }
    // Other contexts have been current since, so the first is made current again before its
    // objects are released.
    ASSERT_TRUE(first.context()->makeCurrent(first.context()->surface()));
    glow->releaseContext(*first.context());
}
