#pragma once
// The GPU renderer of TerminalView: an OpenGL 3.3 core surface laid over the view's text area. It
// draws into a native child window of its own (GpuSurface in a window container), so the window's
// widgets stay raster: a GL widget would make Qt compose the whole window through GL at every frame of
// any widget. It draws the same snapshot as the classic renderer as instanced quads (one per background run,
// selection run, glyph and decoration) from a glyph atlas, keeps each row's quads in the vertex
// buffer and re-sends only the rows that changed. With a post-processor attached the frame is
// drawn into a texture first, and the processor writes what is shown. Frames are kept in textures
// (the source, and the processor's picture) and copied to the window, so a frame redraws only what
// changed and the widget can paint the last one (window snapshots).
//
//   vertex buffer:  | row 0: cap quads | row 1: cap quads | ... | row n-1 |   overlay buffer: cursor,
//                   (each row drawn with its own count; cap grows when a row outgrows it)    link, preedit
#include "ui/render/GlyphAtlas.h"
#include "ui/render/GlyphAtlasStore.h"
#include "ui/render/GlyphRasterizer.h"
#include "ui/render/GpuBatcher.h"
#include "ui/render/PostProcessor.h"
#include "ui/render/ScreenSnapshot.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class GpuSurface;
class QOpenGLContext;

class GpuRenderer : public QWidget {
    Q_OBJECT
public:
    // Draws in the font and scale `raster` holds, which may change between frames. `overlay` is asked
    // for the view's additions at every frame; `beforeFrame` runs first. Glyphs come from `atlases`.
    // Both must outlive the renderer.
    GpuRenderer(const GlyphRasterizer& raster, const ScreenSnapshot& snap, GlyphAtlasStore& atlases,
                std::function<ViewOverlay()> overlay, std::function<void()> beforeFrame, QWidget* parent);
    ~GpuRenderer() override;

    void markRow(int index); // its content changed
    void markAll();

    void setPostProcessor(PostProcessor* processor);
    PostProcessor* postProcessor() const { return m_post; }

    // Why the surface cannot draw (set when its GL set-up failed); empty while it can.
    QString failure() const { return m_failure; }

    // Compiles the renderer's shaders in the current context: empty when they build, else why not.
    static QString checkSetup();

    // Draws the next frame on a later turn of the event loop (several requests make one frame).
    void requestFrame();
    bool framePending() const { return m_framePending; }
    // A frame drawn now, as shown.
    QImage grabFramebuffer();

    // The surface's own context, made current on its window (tests inspect what it holds).
    QOpenGLContext* context() const { return m_context.get(); }
    bool makeCurrent();
    void doneCurrent();

    // The atlas of the last frame; none before the first.
    const GlyphAtlas* atlas() const { return m_atlas.get(); }

    // The frame-sized textures of the post-processed path are held (freed while hidden).
    bool holdsFrameTextures() const { return m_sourceTexture != 0; }

signals:
    void failed(const QString& error); // queued after a failed set-up
    void frameRendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class GpuSurface;
    bool initializeGl(); // makes the context and the renderer's objects; false after a failure
    void renderFrame();  // draws the frame and shows it when the window is on screen
    void queueFrame();   // renders on a later turn of the loop, once however often it is asked
    void releaseFrames();
    void deleteFrameTargets(); // the source and shown frames; the context is current
    QImage readFrame();        // the last frame; null when there is none
    void releaseGl();
    void fail(const QString& error);
    void followFont(); // takes the atlas of the renderer's present font and scale
    void buildRows();
    void uploadAtlas();
    void uploadRows();
    bool ensureTarget(QSize size, unsigned int* fbo, unsigned int* texture);
    void drawQuads(QSize size, QRect only = QRect()); // only: the part to redraw (GL pixels); null: all
    void bindInstances(size_t byteOffset);

    const GlyphRasterizer& m_raster;
    const ScreenSnapshot& m_snap;
    std::function<ViewOverlay()> m_overlay;
    std::function<void()> m_beforeFrame;
    GlyphAtlasStore& m_atlases;
    std::shared_ptr<GlyphAtlas> m_atlas;
    QFont m_atlasFont;
    qreal m_atlasDpr = 0;
    GpuBatcher m_batcher;
    PostProcessor* m_post = nullptr;
    QString m_failure;

    // CPU side
    std::vector<std::vector<GpuQuad>> m_rows;
    std::vector<char> m_dirty;
    bool m_allDirty = true;
    std::vector<GpuQuad> m_overlayQuads;
    std::vector<int> m_unfinished; // rows of the last frame that lacked glyphs
    bool m_overlayUnfinished = false;
    uint32_t m_atlasGeneration = 0;
    // What the next frame changes (device pixels, top-left origin), for a post-processor that can
    // redraw only that; m_damageAll when it cannot be told.
    QRect m_damage;
    bool m_damageAll = true;
    QSize m_frameSize;

    GpuSurface* m_surface = nullptr; // owned by its container, a child of this widget
    std::unique_ptr<QOpenGLContext> m_context;
    bool m_framePending = false;
    bool m_drawn = false; // the kept frame is up to date

    // GL side (valid while m_ready)
    bool m_ready = false;
    unsigned int m_program = 0;
    int m_viewportLoc = -1;
    unsigned int m_vao = 0;
    unsigned int m_rowBuffer = 0;
    unsigned int m_overlayBuffer = 0;
    unsigned int m_atlasTexture = 0;
    QSize m_atlasTextureSize;
    uint64_t m_atlasSent = 0; // the atlas version the texture holds
    int m_maxTextureSize = 4096;
    size_t m_rowCapacity = 0; // quads per row slot
    size_t m_bufferRows = 0;  // row slots in m_rowBuffer
    std::vector<char> m_sent; // rows whose quads the buffer holds
    unsigned int m_sourceFbo = 0, m_sourceTexture = 0;
    QSize m_sourceSize;
    unsigned int m_shownFbo = 0, m_shownTexture = 0; // the post-processor's picture
    QSize m_shownSize;
    unsigned int m_frameFbo = 0; // which of the two holds the last frame
};
