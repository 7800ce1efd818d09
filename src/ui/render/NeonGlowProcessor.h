#pragma once
// The neon glow: a post-processing pass that gives bright, saturated ink a soft bloom while the
// glyphs stay sharp. Three shader passes over each frame:
//
//   source ──fx_bright──> texA (half size; quarter above kQuarterAbove px of width)
//          texA ──fx_blur(x)──> texB ──fx_blur(y)──> texA      (spreads 1..4, or 1..3 when quarter)
//   source + texA ──fx_composite──> destination
//
// One instance serves the run (the application's terminal parts make it). Its programs are made once per share group
// (the views' surfaces share one where the GPU renderer runs); work textures, framebuffers and buffers live per
// context. Everything runs on the GUI thread: views draw their frames there.
#include "ui/render/PostProcessor.h"

#include <QSize>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Defaults;
class QOpenGLContext;
class QOpenGLContextGroup;
class QOpenGLExtraFunctions;

class NeonGlowProcessor : public PostProcessor {
public:
    static constexpr int kQuarterAbove = 2400; // source width above which the work size is a quarter

    // Checks the set-up (sampler, shaders) in an offscreen context; null when it fails, with the
    // shader failure logged.
    static std::unique_ptr<NeonGlowProcessor> create(const Defaults& defaults);

    // The parameters only, no GL check: intensity and threshold from the store, bg opaque black.
    explicit NeonGlowProcessor(const Defaults& defaults);
    ~NeonGlowProcessor() override;

    void setBackground(const std::array<float, 4>& rgba);
    void setBackground(uint32_t rgb); // 0xRRGGBB, each channel / 255, alpha 1
    std::array<float, 4> background() const;
    float intensity() const;
    float threshold() const;

    bool encode(QOpenGLContext& context, const Source& source, const Destination& destination) override;
    void releaseContext(QOpenGLContext& context) override;
    void releaseFrames(QOpenGLContext& context) override; // the work textures

    // Work textures held in `context` (two while a frame size is kept, else none).
    int workTextures(QOpenGLContext& context);
    // Shader programs compiled so far, over every context.
    int programsBuilt() const { return m_programsBuilt; }

    // The region of each pass of a frame whose damage is `damage` (source pixels, bottom-up, as
    // [x0, x1) x [y0, y1)): the composite writes `composite`, the area whose picture can change; the
    // bright pass and the blur passes write just enough of the work textures for it to come out as a
    // full pass would. Empty when the damage is large enough that a full pass costs about the same.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    };
    struct Regions {
        Box composite;           // destination pixels
        std::vector<Box> passes; // work pixels: bright, then each blur pass in order
    };
    static std::optional<Regions> partialRegions(QSize source, const Box& damage);

    // Frames drawn through partialRegions() so far (the rest were full passes).
    int partialFrames() const { return m_partialFrames; }

    // The work textures' size for a source, and the blur spreads, in order.
    static QSize workSize(QSize source);
    static std::vector<float> blurSpreads(int sourceWidth);

    // The shader text (four functions) and the stage that selects one function as main().
    enum class Stage { Fullscreen, Bright, Blur, Composite };
    static QByteArray shaderSource(Stage stage);

private:
    struct GroupPrograms;
    struct Resources;
    Resources* resourcesFor(QOpenGLContext& context);
    GroupPrograms* programsFor(QOpenGLContext& context, QString* error);
    unsigned int composite(Resources& r, unsigned int format);

    std::array<float, 4> m_bg{0, 0, 0, 1};
    float m_intensity = 0;
    float m_threshold = 0;

    int m_partialFrames = 0;
    int m_programsBuilt = 0;

    std::map<QOpenGLContext*, std::unique_ptr<Resources>> m_resources;
    std::map<QOpenGLContextGroup*, std::unique_ptr<GroupPrograms>> m_programs;
};
