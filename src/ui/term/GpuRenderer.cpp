/*
 * Draws the terminal grid with OpenGL in a widget laid over the view. Each frame picks the atlas
 * for the current font, rebuilds the quads of changed rows, uploads new atlas rows and quads, and
 * draws one instanced strip per row with the overlay last. That order matters: building quads may
 * add glyphs, so the atlas is uploaded afterwards, and the dirty flags are cleared only once the
 * rows are sent. With a post-processor the frame goes to a kept texture first, where just the
 * damaged area is redrawn, and is then encoded to the widget. A ready flag tells whether the GL
 * objects exist, and drawing and releasing depend on it.
 */
#include "ui/term/GpuRenderer.h"

#include "ui/term/GlSupport.h"

#include <QHideEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace {

// Quads in device pixels with a top-left origin; the fragment shader reads the atlas texel by texel
// (no filtering), so a glyph lands on exactly the pixels the classic renderer would paint.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in ivec4 rect;   // x, y, w, h
layout(location = 1) in uvec2 atlasPos;
layout(location = 2) in vec4 color;
layout(location = 3) in uint mode;
uniform vec2 viewport;
out vec2 local;
flat out ivec2 origin;
flat out vec4 ink;
flat out uint pictureMode;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 size = vec2(rect.zw);
    vec2 pos = vec2(rect.xy) + corner * size;
    gl_Position = vec4(pos.x / viewport.x * 2.0 - 1.0, 1.0 - pos.y / viewport.y * 2.0, 0.0, 1.0);
    local = corner * size;
    origin = ivec2(atlasPos);
    ink = color;
    pictureMode = mode;
}
)";

// The mode numbers must match GlyphAtlas::Mode: 0 is solid, 2 is a colour picture, and anything
// else takes its coverage from the texel's alpha. Each branch gives premultiplied colour to suit
// the blend function; solid red at alpha 0.5 becomes (0.5, 0, 0, 0.5).
const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D atlas;
in vec2 local;
flat in ivec2 origin;
flat in vec4 ink;
flat in uint pictureMode;
out vec4 fragColor;
void main()
{
    if (pictureMode == 0u) {
        fragColor = vec4(ink.rgb * ink.a, ink.a);
        return;
    }
    vec4 texel = texelFetch(atlas, origin + ivec2(local), 0);
    fragColor = pictureMode == 2u ? texel : vec4(ink.rgb, 1.0) * texel.a;
}
)";

// The buffers hold GpuQuad records exactly as they lie in memory, so the stride is the struct's
// size.
constexpr GLsizei kStride = sizeof(GpuQuad);

// The smallest rectangle around all quads, in device pixels from the top left; it is empty for an
// empty list.
QRect bounds(const std::vector<GpuQuad>& quads)
{
    QRect r;
    for (const GpuQuad& q : quads)
        if (q.w > 0 && q.h > 0)
            r |= QRect(q.x, q.y, q.w, q.h);
    return r;
}

} // namespace

GpuRenderer::GpuRenderer(const GlyphRasterizer& raster, const ScreenSnapshot& snap, GlyphAtlasStore& atlases,
                         std::function<ViewOverlay()> overlay, std::function<void()> beforeFrame, QWidget* parent)
    : QOpenGLWidget(parent), m_raster(raster), m_snap(snap), m_overlay(std::move(overlay)),
      m_beforeFrame(std::move(beforeFrame)), m_atlases(atlases), m_batcher(raster)
{
    // The format has to be set before the widget creates its context; later it would have no
    // effect on it.
    setFormat(GlSupport::surfaceFormat());
    // The view underneath takes every mouse event and keeps the focus.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocusPolicy(Qt::NoFocus);
    // The glow redraws only what changed, on top of the previous frame.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

GpuRenderer::~GpuRenderer()
{
    // QOpenGLWidget's own destructor destroys the context after ours has run: the context's
    // farewell must not call back into this half-destroyed object.
    disconnect(m_contextGone);
    // GL names can be deleted only with their own context current, and the flag is false if set-up
    // failed or the objects are gone already.
    if (m_ready) {
        makeCurrent();
        releaseGl();
        doneCurrent();
    }
}

// Tries the shaders in the caller's current context and discards the result. An empty string means
// success.
QString GpuRenderer::checkSetup()
{
    QString error;
    const GLuint program = GlSupport::buildProgram(kVertexShader, kFragmentShader, &error);
    if (!program)
        return QStringLiteral("shader set-up failed: ") + error;
    QOpenGLContext::currentContext()->extraFunctions()->glDeleteProgram(program);
    return {};
}

// An index the flags don't cover, as before the first frame or after the screen grew, marks
// everything instead of being lost. Marking schedules no repaint; the flags are read when the next
// frame is built.
void GpuRenderer::markRow(int index)
{
    if (index >= 0 && size_t(index) < m_dirty.size())
        m_dirty[size_t(index)] = 1;
    else
        m_allDirty = true;
}

void GpuRenderer::markAll()
{
    m_allDirty = true;
}

void GpuRenderer::setPostProcessor(PostProcessor* processor)
{
    if (processor == m_post)
        return;
    // Frames drawn without a processor bypass the source texture, so what it holds may be old and
    // the next frame must be drawn whole.
    m_damageAll = true;
    // The old processor gives up its GL objects while this context is current, before the pointer
    // to it is replaced.
    if (m_post && m_ready && context()) {
        makeCurrent();
        m_post->releaseContext(*context());
        doneCurrent();
    }
    m_post = processor;
    update();
}

void GpuRenderer::hideEvent(QHideEvent* event)
{
    QOpenGLWidget::hideEvent(event);
    // A hidden tab keeps no frame-sized textures of its own or of the glow; its next frame makes them
    // again and is drawn whole.
    if (!m_ready || !context())
        return;
    makeCurrent();
    auto& gl = *context()->extraFunctions();
    if (m_sourceFbo)
        gl.glDeleteFramebuffers(1, &m_sourceFbo);
    if (m_sourceTexture)
        gl.glDeleteTextures(1, &m_sourceTexture);
    // Zero names and an empty size make ensureSourceTarget create the texture and framebuffer
    // again.
    m_sourceFbo = m_sourceTexture = 0;
    m_sourceSize = QSize();
    // The processor stays attached here, so it drops its frames alone; releaseContext is for a
    // swap of processors or the end of the context.
    if (m_post)
        m_post->releaseFrames(*context());
    doneCurrent();
    m_damageAll = true;
}

void GpuRenderer::fail(const QString& error)
{
    m_failure = error;
    m_ready = false;
    // Queued, so receivers run from the event loop once initializeGL has returned, not in the
    // middle of it.
    QMetaObject::invokeMethod(
        this, [this, error] { emit failed(error); }, Qt::QueuedConnection);
}

// The ready flag is cleared first and set last, so an early return on failure leaves paintGL doing
// nothing.
void GpuRenderer::initializeGL()
{
    // A context made again (the widget moved to another window) starts from nothing.
    m_ready = false;
    disconnect(m_contextGone);
    // The connection must be direct: the GL objects have to be deleted while the context still
    // exists, that is, during the signal.
    m_contextGone = connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
            makeCurrent();
            releaseGl();
            doneCurrent();
        },
        Qt::DirectConnection);
    const QSurfaceFormat got = context()->format();
    // The pair compares the major number first, so 3.2 is refused and 4.0 passes.
    if (got.version() < qMakePair(3, 3) || context()->isOpenGLES()) {
        fail(
            QStringLiteral("OpenGL 3.3 is not available (have %1.%2)").arg(got.majorVersion()).arg(got.minorVersion()));
        return;
    }
    auto& gl = *context()->extraFunctions();
    QString error;
    m_program = GlSupport::buildProgram(kVertexShader, kFragmentShader, &error);
    if (!m_program) {
        fail(QStringLiteral("shader set-up failed: ") + error);
        return;
    }
    m_viewportLoc = gl.glGetUniformLocation(m_program, "viewport");
    // glUniform1i acts on the program in use, so this comes first. Sampler value 0 matches the
    // texture unit that drawQuads binds the atlas to.
    gl.glUseProgram(m_program);
    gl.glUniform1i(gl.glGetUniformLocation(m_program, "atlas"), 0);
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);

    gl.glGenVertexArrays(1, &m_vao);
    gl.glGenBuffers(1, &m_rowBuffer);
    gl.glGenBuffers(1, &m_overlayBuffer);
    gl.glGenTextures(1, &m_atlasTexture);
    gl.glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new context's texture and buffers have no storage yet. Resetting the remembered sizes
    // makes the first frame allocate them and send everything.
    m_atlasTextureSize = QSize();
    m_atlasSent = 0;
    m_bufferRows = 0;
    m_rowCapacity = 0;
    m_sourceSize = QSize();
    m_allDirty = true;
    m_damageAll = true;
    m_failure.clear();
    m_ready = true;
}

// The context must be current. A second call returns at once because the flag is down, so the
// context's farewell and the destructor can both come here.
void GpuRenderer::releaseGl()
{
    if (!m_ready || !context())
        return;
    auto& gl = *context()->extraFunctions();
    if (m_post)
        m_post->releaseContext(*context());
    gl.glDeleteProgram(m_program);
    gl.glDeleteVertexArrays(1, &m_vao);
    gl.glDeleteBuffers(1, &m_rowBuffer);
    gl.glDeleteBuffers(1, &m_overlayBuffer);
    gl.glDeleteTextures(1, &m_atlasTexture);
    if (m_sourceFbo)
        gl.glDeleteFramebuffers(1, &m_sourceFbo);
    if (m_sourceTexture)
        gl.glDeleteTextures(1, &m_sourceTexture);
    m_program = m_vao = m_rowBuffer = m_overlayBuffer = m_atlasTexture = m_sourceFbo = m_sourceTexture = 0;
    m_ready = false;
}

// Rebuilds the quads of marked rows, and the overlay on each frame, while gathering the area that
// changed. The flags stay set for uploadRows.
void GpuRenderer::buildRows()
{
    const size_t rowCount = m_snap.rows.size();
    if (m_rows.size() != rowCount) {
        m_rows.resize(rowCount);
        m_dirty.assign(rowCount, 1);
        m_allDirty = true;
    }
    const ViewOverlay overlay = m_overlay ? m_overlay() : ViewOverlay{};
    // Two rounds at most: a full atlas starts over while the frame is being built, which makes the
    // rows built before it stale.
    for (int round = 0; round < 2; ++round) {
        const uint32_t generation = m_atlas->generation();
        // The atlas may be shared with other views, so its generation can also move between two
        // frames of this one; all rows then hold stale positions.
        const bool all = m_allDirty || generation != m_atlasGeneration;
        for (size_t i = 0; i < rowCount; ++i) {
            if (all || m_dirty[i]) {
                // The row's area is added before and after the rebuild, since a glyph that
                // disappeared must be repainted as well as one that came. A full rebuild damages
                // everything anyway.
                if (!all)
                    m_damage |= bounds(m_rows[i]);
                m_batcher.buildRow(m_snap, int(i), overlay.selection, *m_atlas, m_rows[i]);
                if (!all)
                    m_damage |= bounds(m_rows[i]);
                m_dirty[i] = 1; // to be sent
            }
        }
        // Old and new overlay both count. A block cursor going from row 3 to row 5 with 20-pixel
        // cells leaves y 60-79 and enters 100-119, so the united damage spans 60-119.
        m_damage |= bounds(m_overlayQuads);
        m_batcher.buildOverlay(m_snap, overlay, *m_atlas, m_overlayQuads);
        m_damage |= bounds(m_overlayQuads);
        if (all) {
            m_allDirty = true;
            m_damageAll = true;
        }
        // An unchanged generation means that all entries taken this round are valid. If the second
        // round overflows too, the remembered number stays behind and the next frame rebuilds all
        // rows.
        if (m_atlas->generation() == generation) {
            m_atlasGeneration = generation;
            break;
        }
        m_allDirty = true;
    }
}

// Must run before buildRows, which needs an atlas, and after initializeGL, which finds the texture
// limit.
void GpuRenderer::followFont()
{
    const qreal dpr = m_raster.devicePixelRatio();
    if (m_atlas && m_atlasFont == m_raster.font() && m_atlasDpr == dpr)
        return;
    m_atlas = m_atlases.atlasFor(m_raster.font(), dpr, m_maxTextureSize);
    m_atlasFont = m_raster.font();
    m_atlasDpr = dpr;
    m_atlasSent = 0; // another atlas: the texture holds none of it
    // Two atlases may happen to have the same generation number, so the rows are marked stale here
    // directly.
    m_allDirty = true;
}

void GpuRenderer::uploadAtlas()
{
    auto& gl = *context()->extraFunctions();
    const GlyphAtlas::Upload up = m_atlas->changesSince(m_atlasSent);
    const QImage& image = m_atlas->image();
    gl.glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    // Rows of four-byte pixels are multiples of 4, so the image's lines are read without gaps.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The size check also catches a texture without storage, as after a new context, whatever the
    // atlas reports as changed.
    if (up.resized || m_atlasTextureSize != image.size()) {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.constBits());
        m_atlasTextureSize = image.size();
    } else if (up.firstRow >= 0) {
        // Whole image rows are sent and the last one is inclusive: 30 to 44 makes 15 rows.
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, up.firstRow, image.width(), up.lastRow - up.firstRow + 1, GL_RGBA,
                           GL_UNSIGNED_BYTE, image.constScanLine(up.firstRow));
    }
}

// Each row owns a slot of equal size in one buffer, so a changed row can be rewritten without
// moving the others. With 80 columns a slot has 176 quads and row 3 starts at quad 528.
void GpuRenderer::uploadRows()
{
    auto& gl = *context()->extraFunctions();
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_rowBuffer);
    size_t needed = 0;
    for (const auto& row : m_rows)
        needed = std::max(needed, row.size());
    const size_t columns = size_t(std::max(1, m_snap.columns));
    if (needed > m_rowCapacity || m_bufferRows != m_rows.size()) {
        // Room for a background, a glyph and a little more per cell, so ordinary screens never
        // outgrow it; a row that does doubles it.
        size_t capacity = std::max(m_rowCapacity, columns * 2 + 16);
        // A row of 400 quads takes a slot of 176 to 352 and then to 704.
        while (capacity < needed)
            capacity *= 2;
        m_rowCapacity = capacity;
        m_bufferRows = m_rows.size();
        // Allocating again discards the old contents, so all rows must be sent, not just the
        // marked ones.
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_rowCapacity * m_bufferRows * sizeof(GpuQuad)), nullptr,
                        GL_DYNAMIC_DRAW);
        m_allDirty = true;
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_allDirty && !m_dirty[i])
            continue;
        // An empty row leaves old data in its slot, which does no harm because drawQuads skips the
        // row.
        if (!m_rows[i].empty())
            gl.glBufferSubData(GL_ARRAY_BUFFER, GLintptr(i * m_rowCapacity * sizeof(GpuQuad)),
                               GLsizeiptr(m_rows[i].size() * sizeof(GpuQuad)), m_rows[i].data());
        m_dirty[i] = 0;
    }
    m_allDirty = false;

    gl.glBindBuffer(GL_ARRAY_BUFFER, m_overlayBuffer);
    // The overlay is replaced on each frame; room for at least one quad avoids a buffer of size
    // zero.
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(1, m_overlayQuads.size()) * sizeof(GpuQuad)),
                    m_overlayQuads.empty() ? nullptr : m_overlayQuads.data(), GL_STREAM_DRAW);
}

// The pointers refer to whichever buffer is bound to GL_ARRAY_BUFFER at the call, so the caller
// binds it first, with the vertex array bound too.
void GpuRenderer::bindInstances(size_t byteOffset)
{
    auto& gl = *context()->extraFunctions();
    const auto at = [byteOffset](size_t field) { return reinterpret_cast<const void*>(byteOffset + field); };
    gl.glVertexAttribIPointer(0, 4, GL_SHORT, kStride, at(offsetof(GpuQuad, x)));
    gl.glVertexAttribIPointer(1, 2, GL_UNSIGNED_SHORT, kStride, at(offsetof(GpuQuad, u)));
    // Colour bytes are normalised, 255 becoming 1.0, while the other fields reach the shader as
    // integers.
    gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, at(offsetof(GpuQuad, r)));
    gl.glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, kStride, at(offsetof(GpuQuad, mode)));
}

// The rectangle is in GL's bottom-up coordinates, and an empty one means the whole frame.
void GpuRenderer::drawQuads(QSize size, QRect only)
{
    auto& gl = *context()->extraFunctions();
    gl.glViewport(0, 0, size.width(), size.height());
    gl.glDisable(GL_DEPTH_TEST);
    if (only.isEmpty()) {
        gl.glDisable(GL_SCISSOR_TEST);
    } else {
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(only.x(), only.y(), only.width(), only.height());
    }
    const QColor bg = QColor::fromRgb(m_snap.background);
    gl.glClearColor(float(bg.redF()), float(bg.greenF()), float(bg.blueF()), 1.0f);
    // Clearing obeys the scissor, so pixels outside the damage keep the previous frame. The rows
    // are all drawn again, and the scissor cuts them too.
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied, as QPainter composes
    gl.glUseProgram(m_program);
    gl.glUniform2f(m_viewportLoc, float(size.width()), float(size.height()));
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    // A sampler object left on unit 0 would override the atlas texture's own filter settings.
    gl.glBindSampler(0, 0);
    gl.glBindVertexArray(m_vao);
    for (GLuint a = 0; a < 4; ++a) {
        gl.glEnableVertexAttribArray(a);
        // The attributes advance once per quad, not per vertex; the shader derives the four
        // corners from gl_VertexID.
        gl.glVertexAttribDivisor(a, 1);
    }
    // GL 3.3 has no base instance: each row's slot is reached by pointing the attributes at it.
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_rowBuffer);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].empty())
            continue;
        bindInstances(i * m_rowCapacity * sizeof(GpuQuad));
        gl.glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(m_rows[i].size()));
    }
    if (!m_overlayQuads.empty()) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_overlayBuffer);
        bindInstances(0);
        gl.glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(m_overlayQuads.size()));
    }
    gl.glBindVertexArray(0);
    gl.glDisable(GL_BLEND);
    // A scissor left on would also clip the later framebuffer copy in paintGL.
    gl.glDisable(GL_SCISSOR_TEST);
}

// Makes the kept texture match the frame size. On false, paintGL draws straight to the widget
// without the processor.
bool GpuRenderer::ensureSourceTarget(QSize size)
{
    auto& gl = *context()->extraFunctions();
    if (m_sourceFbo && m_sourceSize == size)
        return true;
    if (!m_sourceTexture)
        gl.glGenTextures(1, &m_sourceTexture);
    if (!m_sourceFbo)
        gl.glGenFramebuffers(1, &m_sourceFbo);
    gl.glBindTexture(GL_TEXTURE_2D, m_sourceTexture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_sourceFbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_sourceTexture, 0);
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    // An empty size after a failure makes the next frame try again.
    m_sourceSize = complete ? size : QSize();
    return complete;
}

void GpuRenderer::paintGL()
{
    if (!m_ready)
        return;
    // Runs before the rows are read, so whatever it changes in the snapshot or marks as dirty
    // still reaches this frame.
    if (m_beforeFrame)
        m_beforeFrame();
    followFont();
    buildRows();
    uploadAtlas();
    uploadRows();

    auto& gl = *context()->extraFunctions();
    // In device pixels: 800 x 600 at a ratio of 1.5 gives 1200 x 900.
    const QSize size = (QSizeF(this->size()) * devicePixelRatioF()).toSize();
    if (size.isEmpty())
        return;
    // Taken before ensureSourceTarget updates it: a texture that was just allocated holds no
    // previous frame, so it must be drawn whole.
    const QSize keptSize = m_sourceSize;
    const bool post = m_post && ensureSourceTarget(size);
    // The source texture keeps the last frame, so a post-processed frame redraws only its damage there.
    const bool whole = m_damageAll || !post || size != m_frameSize || keptSize != size;
    const QRect damage = whole ? QRect() : m_damage.intersected(QRect(QPoint(0, 0), size));
    m_damage = QRect();
    m_damageAll = false;
    m_frameSize = size;
    // GL rows run bottom-up.
    const QRect glDamage = damage.isEmpty() ? QRect()
                                            : QRect(damage.x(), size.height() - damage.y() - damage.height(),
                                                    damage.width(), damage.height());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, post ? m_sourceFbo : defaultFramebufferObject());
    // Damage at y 40, 20 high in a frame of 600, arrives here as GL y 540.
    drawQuads(size, glDamage);
    if (post) {
        const GLenum format = textureFormat() ? textureFormat() : GL_RGBA8;
        const bool written = m_post->encode(*context(), PostProcessor::Source{m_sourceTexture, size, glDamage},
                                            PostProcessor::Destination{defaultFramebufferObject(), size, format});
        // If the processor wrote nothing, the plain frame is copied across so the screen still
        // updates.
        if (!written) {
            gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sourceFbo);
            gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
            gl.glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                                 GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        // The processor or the copy may have left another framebuffer bound, so the widget's own
        // is bound again.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    }
    emit frameRendered();
}
