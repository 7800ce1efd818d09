/*
 * Draws a terminal snapshot as instanced quads through OpenGL into a native child window, and
 * reads the kept frame back when the widget itself is painted. Changes are only marked, per row or
 * as a whole; renderFrame then runs followFont, buildRows, uploadAtlas, uploadRows and drawQuads
 * in that order, because each step uses the atlas, dirty flags or quads the earlier ones left. The
 * picture stays in a texture, passes through the post-processor if one is set, and is copied to
 * the window. The renderer's GL objects are made by the first visible frame, and a failed set-up
 * is remembered, not retried.
 */
#include "ui/render/GpuRenderer.h"

#include "ui/render/GlSupport.h"
#include "ui/render/GlyphBudget.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>
#include <QWindow>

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

// Every branch writes premultiplied colour, as the blend function in drawQuads expects. Mode 0 is
// a plain fill and leaves before the atlas is read; mode 2 copies the texel unchanged, so it has
// to be premultiplied in the atlas already; otherwise the texel's alpha is the coverage of the
// ink. Red ink over a texel of alpha 0.5 gives (0.5, 0, 0, 0.5).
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

// The buffers hold plain arrays of GpuQuad, so one instance lies a whole struct, padding included,
// after the last.
constexpr GLsizei kStride = sizeof(GpuQuad);

// Unites the quads' rectangles in device pixels. Quads without area are skipped, since one with
// only a width or only a height would still stretch the union. No quads give a null rectangle,
// which adds nothing when united with the damage.
QRect bounds(const std::vector<GpuQuad>& quads)
{
    QRect r;
    for (const GpuQuad& q : quads)
        if (q.w > 0 && q.h > 0)
            r |= QRect(q.x, q.y, q.w, q.h);
    return r;
}

} // namespace

// The native window the renderer draws into. It takes no input: the window system hands clicks,
// wheel and keys to the window under it, where the view takes them as widget events.
class GpuSurface : public QWindow {
public:
    explicit GpuSurface(GpuRenderer& renderer) : m_renderer(renderer)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat format = GlSupport::surfaceFormat();
        // The view paces its frames itself; waiting for the display here would hold the GUI thread.
        format.setSwapInterval(0);
        // Surface type and format must be set before the native window is created. initializeGl
        // requests the same format for the context, so that the two match.
        setFormat(format);
        setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    }

protected:
    // Key events go at once to the view's focus widget, or to the view itself when it has none,
    // and that widget's answer is returned as this window's own. Everything else takes the normal
    // path.
    bool event(QEvent* e) override
    {
        // With no window of ours holding the focus, the window system hands keys to the window under the
        // pointer: they are the view's.
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (QWidget* view = m_renderer.parentWidget())
                return QCoreApplication::sendEvent(view->focusWidget() ? view->focusWidget() : view, e);
            break;
        default:
            break;
        }
        return QWindow::event(e);
    }

    // Qt also sends this event when the window stops being visible, hence the test. The frame is
    // drawn directly, which also clears a pending request, so the queued call then finds nothing
    // to do.
    void exposeEvent(QExposeEvent*) override
    {
        // The window system's copy of the picture is gone (first map, resize, uncovered): show it again.
        if (isExposed())
            m_renderer.renderFrame();
    }

private:
    GpuRenderer& m_renderer;
};

// Only the widgets are made here. The context and the GL objects wait for initializeGl in the
// first visible frame, so a renderer that is not shown costs no GPU memory.
GpuRenderer::GpuRenderer(const GlyphRasterizer& raster, const ScreenSnapshot& snap, GlyphAtlasStore& atlases,
                         std::function<ViewOverlay()> overlay, std::function<void()> beforeFrame, QWidget* parent)
    : QWidget(parent), m_raster(raster), m_snap(snap), m_overlay(std::move(overlay)),
      m_beforeFrame(std::move(beforeFrame)), m_atlases(atlases), m_batcher(raster)
{
    // The view underneath takes every mouse event and keeps the focus.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // paintEvent covers the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::NoFocus);
    m_surface = new GpuSurface(*this);
    // The container takes ownership of the surface. No layout holds it; resizeEvent keeps it as
    // large as this widget.
    QWidget* container = QWidget::createWindowContainer(m_surface, this);
    container->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    container->setFocusPolicy(Qt::NoFocus);
}

GpuRenderer::~GpuRenderer()
{
    // GL names can be deleted only while their context is current, and the context itself goes
    // with m_context after this body.
    if (m_ready && makeCurrent()) {
        releaseGl();
        doneCurrent();
    }
}

// The caller must have a context current, because the program is built there. It uses the same
// shader sources as initializeGl and deletes the program again, so nothing stays behind.
QString GpuRenderer::checkSetup()
{
    QString error;
    const GLuint program = GlSupport::buildProgram(kVertexShader, kFragmentShader, &error);
    if (!program)
        return QStringLiteral("shader set-up failed: ") + error;
    QOpenGLContext::currentContext()->extraFunctions()->glDeleteProgram(program);
    return {};
}

// False until initializeGl has made a context, so callers can use it as their test before touching
// GL.
bool GpuRenderer::makeCurrent()
{
    if (!m_context)
        return false;
    // A QWindow has no platform surface until it is created or shown, and a context cannot be made
    // current on one without it.
    if (!m_surface->handle())
        m_surface->create();
    return m_context->makeCurrent(m_surface);
}

void GpuRenderer::doneCurrent()
{
    if (m_context)
        m_context->doneCurrent();
}

// The flag table has the size of the last built frame, so a row beyond it marks everything: with
// 24 flags, index 24 sets m_allDirty. No frame is queued here; that takes requestFrame. Clearing
// m_drawn makes a paint that comes earlier draw anew.
void GpuRenderer::markRow(int index)
{
    if (index >= 0 && size_t(index) < m_dirty.size())
        m_dirty[size_t(index)] = 1;
    else
        m_allDirty = true;
    m_drawn = false;
}

void GpuRenderer::markAll()
{
    m_allDirty = true;
    m_drawn = false;
}

// Unlike queueFrame, this also declares the kept frame outdated, so a paint before the queued turn
// draws a new one instead of showing the old.
void GpuRenderer::requestFrame()
{
    m_drawn = false;
    queueFrame();
}

// The flag folds requests together: three calls before the next turn post one event.
void GpuRenderer::queueFrame()
{
    if (m_framePending)
        return;
    m_framePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // renderFrame clears the flag, so if an expose or a paint has drawn in the meantime,
            // this call does nothing.
            if (m_framePending)
                renderFrame();
        },
        Qt::QueuedConnection);
}

// Null detaches the present processor. The whole frame counts as damaged, because a new processor
// has no earlier picture that it could update in part.
void GpuRenderer::setPostProcessor(PostProcessor* processor)
{
    if (processor == m_post)
        return;
    m_damageAll = true;
    // The old processor must free what it holds in this context now: once the pointer is replaced,
    // releaseGl can no longer reach it.
    if (m_post && m_ready && makeCurrent()) {
        m_post->releaseContext(*m_context);
        doneCurrent();
    }
    m_post = processor;
    requestFrame();
}

void GpuRenderer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

void GpuRenderer::paintEvent(QPaintEvent*)
{
    // Under the native window this is never seen; it is what a grab of the window shows.
    QPainter p(this);
    // renderFrame may return without drawing, for instance after a failed set-up. readFrame then
    // gives a null image and the plain background is painted.
    if (!m_drawn)
        renderFrame();
    const QImage frame = readFrame();
    if (frame.isNull())
        p.fillRect(rect(), QColor::fromRgb(m_snap.background));
    else
        p.drawImage(rect(), frame);
}

void GpuRenderer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    releaseFrames();
}

void GpuRenderer::releaseFrames()
{
    // A hidden tab keeps no frame-sized textures of its own or of the glow; its next frame makes them
    // again and is drawn whole.
    m_drawn = false;
    // Both flags are set before the early return, so they hold even when there is no GL state to
    // free.
    m_damageAll = true;
    if (!m_ready || !makeCurrent())
        return;
    // Only the frame targets go. Program, vertex buffers and atlas texture stay, so showing the
    // widget again needs no new set-up.
    deleteFrameTargets();
    if (m_post)
        m_post->releaseFrames(*m_context);
    doneCurrent();
}

// The reason is stored at once, which stops later frames in initializeGl, but the signal is
// queued: receivers run after the failing frame has returned. The queued call is dropped if the
// renderer is destroyed first.
void GpuRenderer::fail(const QString& error)
{
    m_failure = error;
    m_ready = false;
    QMetaObject::invokeMethod(
        this, [this, error] { emit failed(error); }, Qt::QueuedConnection);
}

// Runs its steps once. The call that does the set-up leaves the context current; later calls
// return true without doing so, which is why renderFrame calls makeCurrent itself.
bool GpuRenderer::initializeGl()
{
    if (m_ready)
        return true;
    if (!m_failure.isEmpty())
        return false;
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(m_surface->requestedFormat());
    // Every view's context in the program's share group: the glow builds its programs once for all.
    m_context->setShareContext(QOpenGLContext::globalShareContext());
    // Format and share context take effect only at creation, so both are set before this.
    if (!m_context->create()) {
        fail(QStringLiteral("no OpenGL context"));
        return false;
    }
    if (!makeCurrent()) {
        fail(QStringLiteral("the OpenGL context cannot be made current"));
        return false;
    }
    // The driver may grant something other than the request, so the real format is checked. Pairs
    // compare major version first: 3.2 is refused, 4.0 accepted. OpenGL ES numbers its versions
    // separately and is refused whatever its number.
    const QSurfaceFormat got = m_context->format();
    if (got.version() < qMakePair(3, 3) || m_context->isOpenGLES()) {
        fail(
            QStringLiteral("OpenGL 3.3 is not available (have %1.%2)").arg(got.majorVersion()).arg(got.minorVersion()));
        return false;
    }
    auto& gl = *m_context->extraFunctions();
    QString error;
    m_program = GlSupport::buildProgram(kVertexShader, kFragmentShader, &error);
    if (!m_program) {
        fail(QStringLiteral("shader set-up failed: ") + error);
        return false;
    }
    m_viewportLoc = gl.glGetUniformLocation(m_program, "viewport");
    gl.glUseProgram(m_program);
    // The sampler reads texture unit 0, the unit drawQuads binds the atlas to. Setting a uniform
    // needs the program in use.
    gl.glUniform1i(gl.glGetUniformLocation(m_program, "atlas"), 0);
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);

    gl.glGenVertexArrays(1, &m_vao);
    gl.glGenBuffers(1, &m_rowBuffer);
    gl.glGenBuffers(1, &m_overlayBuffer);
    gl.glGenTextures(1, &m_atlasTexture);
    gl.glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    // The default minifying filter expects mipmaps. This texture has a single level and would be
    // incomplete without this setting.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new GL objects hold nothing yet, so all records of what was sent are reset; the first
    // frame then uploads the whole atlas and every row.
    m_atlasTextureSize = QSize();
    m_atlasSent = 0;
    m_bufferRows = 0;
    m_rowCapacity = 0;
    m_sourceSize = m_shownSize = QSize();
    m_allDirty = true;
    m_damageAll = true;
    m_ready = true;
    return true;
}

// Does nothing unless the renderer's own context is current, because the same numbers could name
// other objects elsewhere. The processor releases its objects first, while the context is still
// fully set up.
void GpuRenderer::releaseGl()
{
    if (!m_ready || QOpenGLContext::currentContext() != m_context.get())
        return;
    auto& gl = *m_context->extraFunctions();
    if (m_post)
        m_post->releaseContext(*m_context);
    gl.glDeleteProgram(m_program);
    gl.glDeleteVertexArrays(1, &m_vao);
    gl.glDeleteBuffers(1, &m_rowBuffer);
    gl.glDeleteBuffers(1, &m_overlayBuffer);
    gl.glDeleteTextures(1, &m_atlasTexture);
    deleteFrameTargets();
    m_program = m_vao = m_rowBuffer = m_overlayBuffer = m_atlasTexture = 0;
    m_ready = false;
}

void GpuRenderer::deleteFrameTargets()
{
    auto& gl = *m_context->extraFunctions();
    for (unsigned int* fbo : {&m_sourceFbo, &m_shownFbo})
        if (*fbo)
            gl.glDeleteFramebuffers(1, fbo);
    for (unsigned int* texture : {&m_sourceTexture, &m_shownTexture})
        if (*texture)
            gl.glDeleteTextures(1, texture);
    // m_frameFbo only repeats one of the two names, so it is cleared and not deleted. With it at
    // zero, readFrame returns a null image.
    m_sourceFbo = m_sourceTexture = m_shownFbo = m_shownTexture = m_frameFbo = 0;
    m_sourceSize = m_shownSize = QSize();
}

// Rebuilds the quads of dirty rows and of the overlay, collects the damage in device pixels, and
// notes which rows went over the frame's glyph budget. Nothing is sent to GL here; the dirty flags
// stay set for uploadRows.
void GpuRenderer::buildRows()
{
    const size_t rowCount = m_snap.rows.size();
    // With another number of rows the old quads and flags no longer match the snapshot, so
    // everything is built anew.
    if (m_rows.size() != rowCount) {
        m_rows.resize(rowCount);
        m_dirty.assign(rowCount, 1);
        m_allDirty = true;
    }
    const ViewOverlay overlay = m_overlay ? m_overlay() : ViewOverlay{};
    m_atlas->limitNewGlyphs(GlyphBudget::kFrameGlyphs);
    std::vector<int> unfinished;
    // Two rounds at most: a full atlas starts over while the frame is being built, which makes the
    // rows built before it stale.
    for (int round = 0; round < 2; ++round) {
        // Quads store positions in the atlas. Another generation means the atlas has started over,
        // and old positions may now hold other glyphs, so all rows are rebuilt, not just the dirty
        // ones.
        const uint32_t generation = m_atlas->generation();
        const bool all = m_allDirty || generation != m_atlasGeneration;
        for (size_t i = 0; i < rowCount; ++i) {
            if (all || m_dirty[i]) {
                // Damage takes the row's quads both before and after the rebuild. If they reached
                // x = 400 and now end at 240, the strip between must be redrawn too, or the old
                // text would stay in the kept frame.
                if (!all)
                    m_damage |= bounds(m_rows[i]);
                // The count of deferred glyphs grows when the budget runs out, so a change across
                // the call tells that this row lacks some.
                const int deferred = m_atlas->deferred();
                m_batcher.buildRow(m_snap, int(i), overlay.selection, *m_atlas, m_rows[i]);
                if (m_atlas->deferred() != deferred)
                    unfinished.push_back(int(i));
                if (!all)
                    m_damage |= bounds(m_rows[i]);
                m_dirty[i] = 1; // to be sent
            }
        }
        // The overlay is built at every frame, and its old place is damaged along with the new
        // one, so a moved cursor leaves no trace.
        m_damage |= bounds(m_overlayQuads);
        const int deferred = m_atlas->deferred();
        m_batcher.buildOverlay(m_snap, overlay, *m_atlas, m_overlayQuads);
        const bool overlayUnfinished = m_atlas->deferred() != deferred;
        m_damage |= bounds(m_overlayQuads);
        if (all) {
            m_allDirty = true;
            m_damageAll = true;
        }
        // The generation held through the whole round, so all quads agree with the atlas and the
        // results can be kept.
        if (m_atlas->generation() == generation) {
            m_atlasGeneration = generation;
            m_unfinished = std::move(unfinished);
            m_overlayUnfinished = overlayUnfinished;
            break;
        }
        // If the second round is overtaken as well, m_atlasGeneration keeps its old value and the
        // next frame rebuilds every row.
        m_allDirty = true;
        unfinished.clear();
    }
    m_atlas->limitNewGlyphs(-1);
}

// Must run before buildRows, which needs the atlas, and after initializeGl, which reads the
// texture size limit passed on here.
void GpuRenderer::followFont()
{
    const qreal dpr = m_raster.devicePixelRatio();
    if (m_atlas && m_atlasFont == m_raster.font() && m_atlasDpr == dpr)
        return;
    m_atlas = m_atlases.atlasFor(m_raster.font(), dpr, m_maxTextureSize);
    m_atlasFont = m_raster.font();
    m_atlasDpr = dpr;
    m_atlasSent = 0; // another atlas: the texture holds none of it
    // The rows' quads still hold positions in the previous atlas.
    m_allDirty = true;
}

// Runs after buildRows, because building rows is what adds glyphs to the atlas image.
void GpuRenderer::uploadAtlas()
{
    auto& gl = *m_context->extraFunctions();
    const GlyphAtlas::Upload up = m_atlas->changesSince(m_atlasSent);
    const QImage& image = m_atlas->image();
    gl.glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A texture of another size must be allocated again and filled whole; otherwise only the
    // changed band is sent.
    if (up.resized || m_atlasTextureSize != image.size()) {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.constBits());
        m_atlasTextureSize = image.size();
    } else if (up.firstRow >= 0) {
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, up.firstRow, image.width(), up.lastRow - up.firstRow + 1, GL_RGBA,
                           GL_UNSIGNED_BYTE, image.constScanLine(up.firstRow));
    }
}

// Each row owns a slot of m_rowCapacity quads, so a changed row is overwritten in place without
// moving the others. With 176 quads per slot, row 3 starts at quad 528.
void GpuRenderer::uploadRows()
{
    auto& gl = *m_context->extraFunctions();
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_rowBuffer);
    size_t needed = 0;
    for (const auto& row : m_rows)
        needed = std::max(needed, row.size());
    const size_t columns = size_t(std::max(1, m_snap.columns));
    if (needed > m_rowCapacity || m_bufferRows != m_rows.size()) {
        // Room for a background, a glyph and a little more per cell, so ordinary screens never
        // outgrow it; a row that does doubles it.
        size_t capacity = std::max(m_rowCapacity, columns * 2 + 16);
        // With 80 columns the capacity starts at 176, and a row of 400 quads takes it to 352 and
        // then 704. It starts at 18 or more, so the doubling always ends.
        while (capacity < needed)
            capacity *= 2;
        m_rowCapacity = capacity;
        m_bufferRows = m_rows.size();
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_rowCapacity * m_bufferRows * sizeof(GpuQuad)), nullptr,
                        GL_DYNAMIC_DRAW);
        // Allocating the buffer anew dropped its contents, and the slots may have moved, so every
        // row is sent again.
        m_allDirty = true;
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_allDirty && !m_dirty[i])
            continue;
        if (!m_rows[i].empty())
            gl.glBufferSubData(GL_ARRAY_BUFFER, GLintptr(i * m_rowCapacity * sizeof(GpuQuad)),
                               GLsizeiptr(m_rows[i].size() * sizeof(GpuQuad)), m_rows[i].data());
        m_dirty[i] = 0;
    }
    m_allDirty = false;

    gl.glBindBuffer(GL_ARRAY_BUFFER, m_overlayBuffer);
    // The overlay is small and replaced whole at each frame. Space for at least one quad is kept
    // even when it is empty.
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(1, m_overlayQuads.size()) * sizeof(GpuQuad)),
                    m_overlayQuads.empty() ? nullptr : m_overlayQuads.data(), GL_STREAM_DRAW);
}

// Points the four attributes at one slot of the buffer bound to GL_ARRAY_BUFFER, so buffer and
// vertex array must be bound first. GL takes the byte offset in the form of a pointer.
void GpuRenderer::bindInstances(size_t byteOffset)
{
    auto& gl = *m_context->extraFunctions();
    const auto at = [byteOffset](size_t field) { return reinterpret_cast<const void*>(byteOffset + field); };
    // The integer variant hands the values to the shader unconverted, and signed shorts allow a
    // quad to start left of or above the frame.
    gl.glVertexAttribIPointer(0, 4, GL_SHORT, kStride, at(offsetof(GpuQuad, x)));
    gl.glVertexAttribIPointer(1, 2, GL_UNSIGNED_SHORT, kStride, at(offsetof(GpuQuad, u)));
    // Normalised: a byte of 255 arrives as 1.0.
    gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, at(offsetof(GpuQuad, r)));
    gl.glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, kStride, at(offsetof(GpuQuad, mode)));
}

// Draws into whatever framebuffer is bound. All quads are submitted even for a partial redraw; the
// scissor confines both them and the clear to the damage.
void GpuRenderer::drawQuads(QSize size, QRect only)
{
    auto& gl = *m_context->extraFunctions();
    gl.glViewport(0, 0, size.width(), size.height());
    gl.glDisable(GL_DEPTH_TEST);
    // Empty stands for the whole target, so a frame whose damage came out empty is drawn whole as
    // well.
    if (only.isEmpty()) {
        gl.glDisable(GL_SCISSOR_TEST);
    } else {
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(only.x(), only.y(), only.width(), only.height());
    }
    const QColor bg = QColor::fromRgb(m_snap.background);
    gl.glClearColor(float(bg.redF()), float(bg.greenF()), float(bg.blueF()), 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied, as QPainter composes
    gl.glUseProgram(m_program);
    gl.glUniform2f(m_viewportLoc, float(size.width()), float(size.height()));
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    // A sampler object left on this unit would override the texture's own settings.
    gl.glBindSampler(0, 0);
    gl.glBindVertexArray(m_vao);
    // A divisor of 1 advances the attributes once per quad, while gl_VertexID runs from 0 to 3
    // over its corners: 2 gives (0, 1), the lower left one.
    for (GLuint a = 0; a < 4; ++a) {
        gl.glEnableVertexAttribArray(a);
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
    // Drawn last, so that it blends over the rows.
    if (!m_overlayQuads.empty()) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_overlayBuffer);
        bindInstances(0);
        gl.glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(m_overlayQuads.size()));
    }
    gl.glBindVertexArray(0);
    gl.glDisable(GL_BLEND);
    // The scissor would also clip the later copy to the window.
    gl.glDisable(GL_SCISSOR_TEST);
}

// Makes or resizes one framebuffer with its texture, and returns at once when the size already
// fits. A resized texture has undefined contents, so the caller has to redraw it whole.
bool GpuRenderer::ensureTarget(QSize size, unsigned int* fbo, unsigned int* texture)
{
    auto& gl = *m_context->extraFunctions();
    // The size record is chosen by address, so only the source or the shown pair may be passed in.
    QSize& kept = fbo == &m_sourceFbo ? m_sourceSize : m_shownSize;
    if (*fbo && kept == size)
        return true;
    if (!*texture)
        gl.glGenTextures(1, texture);
    if (!*fbo)
        gl.glGenFramebuffers(1, fbo);
    gl.glBindTexture(GL_TEXTURE_2D, *texture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // An incomplete target records no size, so the next call tries again.
    kept = complete ? size : QSize();
    return complete;
}

void GpuRenderer::renderFrame()
{
    // Cleared first, so a request made while this frame is being built, also by the code below,
    // can queue another.
    m_framePending = false;
    // A hidden view draws when it is shown again.
    if (!isVisible() || !initializeGl())
        return;
    if (!makeCurrent())
        return;
    if (m_beforeFrame)
        m_beforeFrame();
    followFont();
    buildRows();
    uploadAtlas();
    uploadRows();
    // Rows that lacked glyphs get them in the next frames, even when no more output arrives; the
    // window's loop turns in between. This frame still counts as drawn.
    for (int row : m_unfinished)
        m_dirty[size_t(row)] = 1;
    // The overlay needs no dirty flag, since buildOverlay runs at every frame.
    if (!m_unfinished.empty() || m_overlayUnfinished)
        queueFrame();

    auto& gl = *m_context->extraFunctions();
    // Device pixels, rounded: a width of 333 at scale 1.5 is 499.5 and becomes 500.
    const QSize size = (QSizeF(this->size()) * devicePixelRatioF()).toSize();
    if (size.isEmpty())
        return;
    // Read before ensureTarget updates it. A difference tells that the texture was just made and
    // holds no earlier frame.
    const QSize keptSize = m_sourceSize;
    if (!ensureTarget(size, &m_sourceFbo, &m_sourceTexture)) {
        fail(QStringLiteral("framebuffer incomplete"));
        return;
    }
    // The source texture keeps the last frame, so a frame redraws only its damage there.
    const bool whole = m_damageAll || size != m_frameSize || keptSize != size;
    // Quads may stick out of the frame, so the damage is clipped to it. The flip below then turns
    // y 40 with height 20 into GL y 540 in a frame 600 high.
    const QRect damage = whole ? QRect() : m_damage.intersected(QRect(QPoint(0, 0), size));
    m_damage = QRect();
    m_damageAll = false;
    m_frameSize = size;
    // GL rows run bottom-up.
    const QRect glDamage = damage.isEmpty() ? QRect()
                                            : QRect(damage.x(), size.height() - damage.y() - damage.height(),
                                                    damage.width(), damage.height());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_sourceFbo);
    drawQuads(size, glDamage);
    // The plain frame is the fallback: it is shown when there is no processor or when encode
    // reports failure.
    m_frameFbo = m_sourceFbo;
    if (m_post && ensureTarget(size, &m_shownFbo, &m_shownTexture)) {
        if (m_post->encode(*m_context, PostProcessor::Source{m_sourceTexture, size, glDamage},
                           PostProcessor::Destination{m_shownFbo, size, GL_RGBA8}))
            m_frameFbo = m_shownFbo;
    } else if (m_shownFbo) {
        // No pass: its picture would only be stale.
        gl.glDeleteFramebuffers(1, &m_shownFbo);
        gl.glDeleteTextures(1, &m_shownTexture);
        m_shownFbo = m_shownTexture = 0;
        m_shownSize = QSize();
    }
    if (m_surface->isExposed()) {
        // The window's buffers hold nothing worth keeping between frames: the whole frame goes over.
        const QSize windowSize = (QSizeF(m_surface->size()) * m_surface->devicePixelRatio()).toSize();
        // Nothing is scaled, and the top edges are aligned in case window and frame differ in
        // size: a frame 600 high in a window 620 high lands on GL rows 20 to 620.
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frameFbo);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_context->defaultFramebufferObject());
        gl.glBlitFramebuffer(0, 0, size.width(), size.height(), 0, windowSize.height() - size.height(), size.width(),
                             windowSize.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
        m_context->swapBuffers(m_surface);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Set even if the window is not exposed, because the kept texture is complete and readFrame
    // can use it.
    m_drawn = true;
    emit frameRendered();
}

QImage GpuRenderer::grabFramebuffer()
{
    renderFrame();
    return readFrame();
}

QImage GpuRenderer::readFrame()
{
    if (!m_drawn || !m_frameFbo || !makeCurrent())
        return {};
    auto& gl = *m_context->extraFunctions();
    QImage image(m_frameSize, QImage::Format_RGBA8888);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_frameFbo);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Four bytes per pixel make every line a multiple of 4, as QImage lays them out, so GL can
    // write straight into the image.
    gl.glReadPixels(0, 0, m_frameSize.width(), m_frameSize.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL delivers the bottom line first, so the image is flipped.
    image = image.mirrored().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatioF());
    return image;
}
