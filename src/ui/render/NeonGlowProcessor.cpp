#include "ui/render/NeonGlowProcessor.h"

#include "core/term/RenderSettings.h"
#include "platform/Defaults.h"
#include "ui/render/GlSupport.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QtDebug>
#include <algorithm>
#include <cmath>

namespace {

// One text with the four functions; the stage define picks the one that becomes main(). Texture
// coordinates run bottom-up here as clip space does (GL keeps rendered textures that way), so the
// full-screen triangle maps p straight to the coordinate with no flip.
const char* const kShaderText = R"(
layout(std140) uniform FXParams {
    vec4 bg; // theme background, alpha 1
    vec4 k;  // threshold, intensity, 1 / source width, 1 / source height
};
layout(std140) uniform BlurParams {
    vec4 dir; // step x, y (texture coordinates), 0, 0
};
uniform sampler2D src;
uniform sampler2D bloom;

#ifdef FX_VERTEX
out vec2 uv;
void fx_fullscreen()
{
    vec2 p = vec2(float(gl_VertexID & 1) * 2.0, float((gl_VertexID >> 1) & 1) * 2.0);
    gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
    uv = p;
}
void main() { fx_fullscreen(); }
#else
in vec2 uv;
out vec4 fragColor;

vec4 fx_bright()
{
    // The brightest of four samples one source pixel apart, so one-pixel strokes survive the
    // reduction instead of being averaged away.
    vec2 t = k.zw;
    vec3 c = max(max(texture(src, uv + t * vec2(-1.0, -1.0)).rgb, texture(src, uv + t * vec2(1.0, -1.0)).rgb),
                 max(texture(src, uv + t * vec2(-1.0, 1.0)).rgb, texture(src, uv + t * vec2(1.0, 1.0)).rgb));
    // Only ink that stands apart from the page glows: light themes must not bloom their background.
    float sep = smoothstep(0.04, 0.22, length(c - bg.rgb));
    float mx = max(c.r, max(c.g, c.b));
    float mn = min(c.r, min(c.g, c.b));
    float sat = (mx - mn) / max(mx, 0.001);
    float w = smoothstep(k.x, 0.95, mx) * (0.3 + 0.7 * sat) * sep;
    return vec4(c * w, 1.0);
}

vec4 fx_blur()
{
    // Nine Gaussian taps in five bilinear fetches.
    vec2 d = dir.xy;
    vec3 s = 0.2270270 * texture(src, uv).rgb
           + 0.3162162 * (texture(src, uv + 1.3846154 * d).rgb + texture(src, uv - 1.3846154 * d).rgb)
           + 0.0702703 * (texture(src, uv + 3.2307692 * d).rgb + texture(src, uv - 3.2307692 * d).rgb);
    return vec4(s, 1.0);
}

float fx_above(ivec2 p, ivec2 last, float own)
{
    vec3 c = texelFetch(src, clamp(p, ivec2(0), last), 0).rgb;
    return smoothstep(0.15, 0.35, max(c.r, max(c.g, c.b)) - own);
}

vec4 fx_composite()
{
    // The frame's own pixel, unfiltered, keeps the text sharp under any bloom.
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec3 base = texelFetch(src, at, 0).rgb;
    vec3 b = texture(bloom, uv).rgb * k.y;
    // A pixel whose own ink is dark while most of the ink around it is bright (dark text on a coloured
    // bar, reverse video, a selection) would be flooded by the bar's bloom: it keeps its own colour. A
    // halo beside a stroke, or the inside of a letter, has bright ink on few sides and keeps its glow.
    ivec2 last = textureSize(src, 0) - 1;
    float own = max(base.r, max(base.g, base.b));
    float brighter = 0.0;
    for (int r = 3; r <= 6; r += 3)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0)
                    brighter += fx_above(at + r * ivec2(dx, dy), last, own);
    float flood = smoothstep(0.5, 0.75, brighter / 16.0);
    vec3 c = base + b * (1.0 - 0.5 * base) * (1.0 - flood);
    return vec4(min(c, vec3(1.0)), 1.0);
}

void main()
{
#if defined(FX_BRIGHT)
    fragColor = fx_bright();
#elif defined(FX_BLUR)
    fragColor = fx_blur();
#else
    fragColor = fx_composite();
#endif
}
#endif
)";

struct Programs {
    GLuint bright = 0, blur = 0, composite = 0;
};

// Ties a program's blocks and samplers to fixed binding points and units.
void bindSlots(QOpenGLExtraFunctions& gl, GLuint program)
{
    const GLuint fx = gl.glGetUniformBlockIndex(program, "FXParams");
    if (fx != GL_INVALID_INDEX)
        gl.glUniformBlockBinding(program, fx, 0);
    const GLuint blur = gl.glGetUniformBlockIndex(program, "BlurParams");
    if (blur != GL_INVALID_INDEX)
        gl.glUniformBlockBinding(program, blur, 1);
    gl.glUseProgram(program);
    gl.glUniform1i(gl.glGetUniformLocation(program, "src"), 0);
    gl.glUniform1i(gl.glGetUniformLocation(program, "bloom"), 1);
    gl.glUseProgram(0);
}

GLuint buildStage(NeonGlowProcessor::Stage stage, QString* error)
{
    auto& gl = *QOpenGLContext::currentContext()->extraFunctions();
    const GLuint program =
        GlSupport::buildProgram(NeonGlowProcessor::shaderSource(NeonGlowProcessor::Stage::Fullscreen),
                                NeonGlowProcessor::shaderSource(stage), error);
    if (program)
        bindSlots(gl, program);
    return program;
}

GLuint makeSampler(QOpenGLExtraFunctions& gl)
{
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    if (!sampler)
        return 0;
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return sampler;
}

} // namespace

// Programs are shared by every context of a share group (the views' surfaces share one where the GPU
// renderer runs), so a new tab does not compile and keep its own; they live as long as the group.
struct NeonGlowProcessor::GroupPrograms {
    QMetaObject::Connection groupGone;
    GLuint brightPSO = 0, blurPSO = 0;
    std::map<GLenum, GLuint> compositePSO;
    bool broken = false;
};

struct NeonGlowProcessor::Resources {
    QMetaObject::Connection contextGone;
    GroupPrograms* programs = nullptr;
    GLuint sampler = 0;
    GLuint vao = 0;
    GLuint fxBlock = 0, blurBlock = 0;
    GLuint texA = 0, texB = 0, fboA = 0, fboB = 0;
    QSize work;
    bool broken = false; // set-up failed in this context: the frame is shown without glow
    // The last frame drawn whole into its destination, which a damaged frame then builds on.
    bool kept = false;
    QSize keptSize;
    GLuint keptDestination = 0;
    std::array<float, 8> keptParams{};

    void release(QOpenGLExtraFunctions& gl)
    {
        gl.glDeleteSamplers(1, &sampler);
        gl.glDeleteVertexArrays(1, &vao);
        gl.glDeleteBuffers(1, &fxBlock);
        gl.glDeleteBuffers(1, &blurBlock);
        releaseWork(gl);
    }
    void releaseWork(QOpenGLExtraFunctions& gl)
    {
        gl.glDeleteFramebuffers(1, &fboA);
        gl.glDeleteFramebuffers(1, &fboB);
        gl.glDeleteTextures(1, &texA);
        gl.glDeleteTextures(1, &texB);
        texA = texB = fboA = fboB = 0;
        work = QSize();
        kept = false;
    }
};

QByteArray NeonGlowProcessor::shaderSource(Stage stage)
{
    QByteArray text("#version 330 core\n");
    switch (stage) {
    case Stage::Fullscreen:
        text += "#define FX_VERTEX\n";
        break;
    case Stage::Bright:
        text += "#define FX_BRIGHT\n";
        break;
    case Stage::Blur:
        text += "#define FX_BLUR\n";
        break;
    case Stage::Composite:
        text += "#define FX_COMPOSITE\n";
        break;
    }
    return text + kShaderText;
}

std::unique_ptr<NeonGlowProcessor> NeonGlowProcessor::create(const Defaults& defaults)
{
    if (!GlSupport::deviceProblem().isEmpty())
        return nullptr; // a software rasteriser is no GPU: no glow, and nothing to say about it
    GlSupport::ScopedContext scoped;
    if (!scoped.isValid())
        return nullptr; // no GPU: no glow, and nothing to say about it
    auto& gl = *scoped.context()->extraFunctions();
    const GLuint sampler = makeSampler(gl);
    if (!sampler)
        return nullptr;
    gl.glDeleteSamplers(1, &sampler);
    QString error;
    Programs p;
    p.bright = buildStage(Stage::Bright, &error);
    if (p.bright)
        p.blur = buildStage(Stage::Blur, &error);
    if (p.blur)
        p.composite = buildStage(Stage::Composite, &error);
    const bool ok = p.composite != 0;
    gl.glDeleteProgram(p.bright);
    gl.glDeleteProgram(p.blur);
    gl.glDeleteProgram(p.composite);
    if (!ok) {
        qWarning("QuorTerm NeonGlow: shader setup failed: %s", qPrintable(error));
        return nullptr;
    }
    return std::make_unique<NeonGlowProcessor>(defaults);
}

NeonGlowProcessor::NeonGlowProcessor(const Defaults& defaults)
    : m_intensity(RenderSettings::glowIntensity(defaults)), m_threshold(RenderSettings::glowThreshold(defaults))
{
}

NeonGlowProcessor::~NeonGlowProcessor()
{
    for (auto& [context, r] : m_resources) {
        QObject::disconnect(r->contextGone);
        if (QOpenGLContext::currentContext() == context)
            r->release(*context->extraFunctions());
    }
    QOpenGLContext* current = QOpenGLContext::currentContext();
    for (auto& [group, p] : m_programs) {
        QObject::disconnect(p->groupGone);
        if (!current || current->shareGroup() != group)
            continue;
        auto& gl = *current->extraFunctions();
        gl.glDeleteProgram(p->brightPSO);
        gl.glDeleteProgram(p->blurPSO);
        for (const auto& [format, program] : p->compositePSO)
            gl.glDeleteProgram(program);
    }
}

void NeonGlowProcessor::setBackground(const std::array<float, 4>& rgba)
{
    m_bg = rgba;
}

void NeonGlowProcessor::setBackground(uint32_t rgb)
{
    setBackground(
        {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f, 1.0f});
}

std::array<float, 4> NeonGlowProcessor::background() const
{
    return m_bg;
}

float NeonGlowProcessor::intensity() const
{
    return m_intensity;
}

float NeonGlowProcessor::threshold() const
{
    return m_threshold;
}

QSize NeonGlowProcessor::workSize(QSize source)
{
    const int scale = source.width() > kQuarterAbove ? 4 : 2;
    return QSize(std::max(1, source.width() / scale), std::max(1, source.height() / scale));
}

std::vector<float> NeonGlowProcessor::blurSpreads(int sourceWidth)
{
    if (sourceWidth > kQuarterAbove)
        return {1, 2, 3};
    return {1, 2, 3, 4};
}

namespace {

using Box = NeonGlowProcessor::Box;

Box grown(Box b, int dx, int dy)
{
    return {b.x0 - dx, b.y0 - dy, b.x1 + dx, b.y1 + dy};
}

Box clipped(Box b, QSize size)
{
    return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, size.width()), std::min(b.y1, size.height())};
}

Box united(Box a, Box b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Maps a box between source and work pixels by the ratio of their sizes, rounding outwards.
Box scaled(Box b, double rx, double ry)
{
    return {int(std::floor(b.x0 * rx)), int(std::floor(b.y0 * ry)), int(std::ceil(b.x1 * rx)),
            int(std::ceil(b.y1 * ry))};
}

// How far one blur pass reads along its axis, in work pixels: the outer tap and its bilinear neighbour.
int blurReach(float spread)
{
    return int(std::ceil(3.2307692f * spread)) + 1;
}

} // namespace

std::optional<NeonGlowProcessor::Regions> NeonGlowProcessor::partialRegions(QSize source, const Box& damage)
{
    const Box d = clipped(damage, source);
    if (source.isEmpty() || d.empty())
        return std::nullopt;
    const QSize work = workSize(source);
    const double toWorkX = double(work.width()) / source.width(), toWorkY = double(work.height()) / source.height();
    const double toSourceX = 1 / toWorkX, toSourceY = 1 / toWorkY;
    const std::vector<float> spreads = blurSpreads(source.width());
    // Forward: what the damage can change. The bright pass reads a source pixel and a bilinear
    // neighbour either side of each of its samples; the blur passes spread that along their axes; the
    // composite reads the bloom bilinearly and the source up to six pixels away.
    Box bloom = grown(scaled(grown(d, 2, 2), toWorkX, toWorkY), 2, 2);
    for (float s : spreads)
        bloom = grown(bloom, blurReach(s), blurReach(s));
    const Box composite = clipped(united(scaled(grown(bloom, 2, 2), toSourceX, toSourceY), grown(d, 7, 7)), source);
    // Backward: each pass computes what the next one reads of it, so the composite area comes out
    // exactly as a full pass; the work textures hold other passes' leftovers everywhere else.
    std::vector<Box> passes(1 + 2 * spreads.size());
    Box need = clipped(grown(scaled(composite, toWorkX, toWorkY), 2, 2), work);
    for (size_t i = spreads.size(); i-- > 0;) {
        const int reach = blurReach(spreads[i]);
        passes[2 + 2 * i] = need; // down
        need = clipped(grown(need, 0, reach), work);
        passes[1 + 2 * i] = need; // across
        need = clipped(grown(need, reach, 0), work);
    }
    passes[0] = need; // bright
    // The bright pass has the largest area; past half the texture a full pass is as cheap.
    if (need.area() * 2 > (long long)work.width() * work.height())
        return std::nullopt;
    return Regions{composite, std::move(passes)};
}

NeonGlowProcessor::Resources* NeonGlowProcessor::resourcesFor(QOpenGLContext& context)
{
    auto it = m_resources.find(&context);
    if (it != m_resources.end())
        return it->second->broken ? nullptr : it->second.get();
    auto r = std::make_unique<Resources>();
    auto& gl = *context.extraFunctions();
    QString error;
    r->sampler = makeSampler(gl);
    r->programs = programsFor(context, &error);
    r->broken = !r->sampler || r->programs->broken;
    if (r->broken && !error.isEmpty())
        qWarning("QuorTerm NeonGlow: shader setup failed: %s", qPrintable(error));
    gl.glGenVertexArrays(1, &r->vao);
    gl.glGenBuffers(1, &r->fxBlock);
    gl.glBindBuffer(GL_UNIFORM_BUFFER, r->fxBlock);
    gl.glBufferData(GL_UNIFORM_BUFFER, 32, nullptr, GL_DYNAMIC_DRAW);
    gl.glGenBuffers(1, &r->blurBlock);
    gl.glBindBuffer(GL_UNIFORM_BUFFER, r->blurBlock);
    gl.glBufferData(GL_UNIFORM_BUFFER, 16, nullptr, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // The context's objects die with it; forget them then (GL calls are no use at that point unless
    // its owner made it current, which releaseContext() covers).
    QOpenGLContext* key = &context;
    r->contextGone =
        QObject::connect(&context, &QOpenGLContext::aboutToBeDestroyed, [this, key] { m_resources.erase(key); });
    Resources* raw = r.get();
    m_resources.emplace(key, std::move(r));
    return raw->broken ? nullptr : raw;
}

NeonGlowProcessor::GroupPrograms* NeonGlowProcessor::programsFor(QOpenGLContext& context, QString* error)
{
    QOpenGLContextGroup* group = context.shareGroup();
    if (auto it = m_programs.find(group); it != m_programs.end())
        return it->second.get();
    auto p = std::make_unique<GroupPrograms>();
    p->brightPSO = buildStage(Stage::Bright, error);
    if (p->brightPSO)
        p->blurPSO = buildStage(Stage::Blur, error);
    // The composite for the usual 8-bit destination is made up front; others when first met.
    const GLuint composite = p->blurPSO ? buildStage(Stage::Composite, error) : 0;
    if (composite)
        p->compositePSO.emplace(GL_RGBA8, composite);
    p->broken = !composite;
    m_programsBuilt += int(p->brightPSO != 0) + int(p->blurPSO != 0) + int(composite != 0);
    // Its objects die with the group's last context; forget them then.
    p->groupGone = QObject::connect(group, &QObject::destroyed, [this, group] { m_programs.erase(group); });
    return m_programs.emplace(group, std::move(p)).first->second.get();
}

unsigned int NeonGlowProcessor::composite(Resources& r, unsigned int format)
{
    auto& made = r.programs->compositePSO;
    if (auto it = made.find(format); it != made.end())
        return it->second;
    QString error;
    const GLuint program = buildStage(Stage::Composite, &error);
    if (program) {
        made.emplace(format, program); // a failure is tried again next frame
        ++m_programsBuilt;
    }
    return program;
}

void NeonGlowProcessor::releaseContext(QOpenGLContext& context)
{
    auto it = m_resources.find(&context);
    if (it == m_resources.end())
        return;
    QObject::disconnect(it->second->contextGone);
    if (QOpenGLContext::currentContext() == &context)
        it->second->release(*context.extraFunctions());
    m_resources.erase(it);
}

void NeonGlowProcessor::releaseFrames(QOpenGLContext& context)
{
    auto it = m_resources.find(&context);
    if (it != m_resources.end() && QOpenGLContext::currentContext() == &context)
        it->second->releaseWork(*context.extraFunctions());
}

int NeonGlowProcessor::workTextures(QOpenGLContext& context)
{
    auto it = m_resources.find(&context);
    if (it == m_resources.end())
        return 0;
    return (it->second->texA ? 1 : 0) + (it->second->texB ? 1 : 0);
}

namespace {

bool makeWorkTexture(QOpenGLExtraFunctions& gl, QSize size, GLuint* tex, GLuint* fbo)
{
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    gl.glGenTextures(1, tex);
    gl.glBindTexture(GL_TEXTURE_2D, *tex);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, size.width(), size.height(), 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    gl.glGenFramebuffers(1, fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *tex, 0);
    const bool ok =
        gl.glGetError() == GL_NO_ERROR && gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// Binds a render target for one pass, drawing only inside `region` when there is one; false when it
// cannot take drawing (the pass is skipped).
bool beginPass(QOpenGLExtraFunctions& gl, GLuint fbo, QSize size, const NeonGlowProcessor::Box* region = nullptr)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    gl.glViewport(0, 0, size.width(), size.height());
    if (region) {
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(region->x0, region->y0, region->x1 - region->x0, region->y1 - region->y0);
    } else {
        gl.glDisable(GL_SCISSOR_TEST);
    }
    return true;
}

} // namespace

bool NeonGlowProcessor::encode(QOpenGLContext& context, const Source& source, const Destination& destination)
{
    if (!source.texture || source.size.isEmpty())
        return false;
    // 1. The parameters of this frame.
    std::array<float, 8> fx{m_bg[0],
                            m_bg[1],
                            m_bg[2],
                            m_bg[3],
                            m_threshold,
                            m_intensity,
                            1.0f / float(source.size.width()),
                            1.0f / float(source.size.height())};
    Resources* r = resourcesFor(context);
    if (!r)
        return false;
    auto& gl = *context.extraFunctions();

    // 2-3. Work textures of the reduced size, kept while the size stays.
    const QSize work = workSize(source.size);
    if (!r->texA || r->work != work) {
        r->releaseWork(gl);
        if (makeWorkTexture(gl, work, &r->texA, &r->fboA) && makeWorkTexture(gl, work, &r->texB, &r->fboB))
            r->work = work;
        else
            r->releaseWork(gl); // no bloom for this frame
    }
    // 4. The composite for the destination's format.
    const GLuint compositePSO = composite(*r, destination.format);
    if (!compositePSO)
        return false;

    // A frame with a little damage (a blinking cursor, a typed letter) redraws only what it can change
    // and keeps the rest of the previous frame, which is the same as a full pass would draw there.
    std::optional<Regions> regions;
    if (!source.damage.isNull() && r->kept && r->keptSize == source.size &&
        r->keptDestination == destination.framebuffer && r->keptParams == fx && r->texA && r->texB) {
        const QRect& d = source.damage;
        regions = partialRegions(source.size, Box{d.left(), d.top(), d.right() + 1, d.bottom() + 1});
    }
    const auto region = [&](size_t pass) -> const Box* { return regions ? &regions->passes[pass] : nullptr; };
    bool whole = true; // every pass drew

    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindVertexArray(r->vao);
    gl.glBindSampler(0, r->sampler);
    gl.glBindSampler(1, r->sampler);
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, 0, r->fxBlock);
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, 1, r->blurBlock);

    GLuint bloomTexture = r->texA;
    if (r->texA && r->texB) {
        // 5.1 Bright pass into texA.
        gl.glBindBuffer(GL_UNIFORM_BUFFER, r->fxBlock);
        gl.glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(fx), fx.data());
        if (beginPass(gl, r->fboA, work, region(0))) {
            gl.glUseProgram(r->programs->brightPSO);
            gl.glActiveTexture(GL_TEXTURE0);
            gl.glBindTexture(GL_TEXTURE_2D, source.texture);
            gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        } else {
            whole = false;
        }
        // 5.2 Blur passes, A -> B across, B -> A down; the bloom ends in texA.
        gl.glUseProgram(r->programs->blurPSO);
        gl.glBindBuffer(GL_UNIFORM_BUFFER, r->blurBlock);
        size_t pass = 1;
        for (float s : blurSpreads(source.size.width())) {
            const float across[4] = {s / float(work.width()), 0, 0, 0};
            gl.glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(across), across);
            if (beginPass(gl, r->fboB, work, region(pass++))) {
                gl.glBindTexture(GL_TEXTURE_2D, r->texA);
                gl.glDrawArrays(GL_TRIANGLES, 0, 3);
            } else {
                whole = false;
            }
            const float down[4] = {0, s / float(work.height()), 0, 0};
            gl.glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(down), down);
            if (beginPass(gl, r->fboA, work, region(pass++))) {
                gl.glBindTexture(GL_TEXTURE_2D, r->texB);
                gl.glDrawArrays(GL_TRIANGLES, 0, 3);
            } else {
                whole = false;
            }
        }
    } else {
        // 6. No work textures: the frame goes through without bloom.
        fx[5] = 0;
        bloomTexture = source.texture;
        whole = false;
    }
    const std::array<float, 8> params = fx;

    // 7. Composite into the destination.
    gl.glBindBuffer(GL_UNIFORM_BUFFER, r->fxBlock);
    gl.glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(fx), fx.data());
    gl.glBindBuffer(GL_UNIFORM_BUFFER, 0);
    const bool drawn =
        beginPass(gl, destination.framebuffer, destination.size, regions ? &regions->composite : nullptr);
    if (drawn) {
        gl.glUseProgram(compositePSO);
        gl.glActiveTexture(GL_TEXTURE1);
        gl.glBindTexture(GL_TEXTURE_2D, bloomTexture);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, source.texture);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindSampler(0, 0);
    gl.glBindSampler(1, 0);
    gl.glBindVertexArray(0);
    gl.glUseProgram(0);
    // Only a frame that is all there can be built on.
    r->kept = drawn && whole;
    r->keptSize = source.size;
    r->keptDestination = destination.framebuffer;
    r->keptParams = params;
    if (drawn && regions)
        ++m_partialFrames;
    return drawn;
}
