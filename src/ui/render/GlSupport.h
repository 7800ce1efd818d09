#pragma once
// Whether this process can draw with OpenGL 3.3 core, and a throwaway context to check GL set-up
// (shaders, framebuffers) before a view depends on it.
#include <QString>
#include <QSurfaceFormat>
#include <memory>

class QOpenGLContext;
class QOffscreenSurface;
class QSurface;

namespace GlSupport {

// The format every GL surface of the program asks for: 3.3 core, no depth or stencil.
QSurfaceFormat surfaceFormat();

// Empty when a GL window can draw the terminal here (a window system with GL 3.3, RGBA8 and RGBA16F
// framebuffers), else why not. Checked once per run.
QString probe();

// The reason given when the only OpenGL is a software rasteriser: it draws the glow on the CPU, at a
// far higher cost than the classic renderer, so it does not count as a GPU.
inline constexpr const char* kSoftwareGlReason = "no GPU device (software OpenGL)";

// GL_RENDERER of the run's OpenGL ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty without one.
QString rendererName();

// Whether a GL_RENDERER string names Mesa's software rasterisers (llvmpipe, softpipe, swrast).
bool isSoftwareRenderer(const QString& renderer);

// QUORTERM_ALLOW_SOFTWARE_GL=1 lets a software rasteriser count as a GPU (tests, and users who want
// the glow anyway).
bool softwareGlAllowed();

// Whether the machine has a GPU's render node (/dev/dri/renderD*).
bool hasRenderNode();

// kSoftwareGlReason when the only OpenGL of the run is a software rasteriser (no render node, or a
// context that names one) and it is not allowed; empty otherwise.
QString deviceProblem();

// Compiles and links a vertex and a fragment shader in the current context. Returns the program,
// or 0 with the compiler's or linker's message in `error`.
unsigned int buildProgram(const QByteArray& vertex, const QByteArray& fragment, QString* error);

// An offscreen context made current for set-up checks; the previous context is current again
// once it goes.
class ScopedContext {
public:
    ScopedContext();
    ~ScopedContext();
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QOpenGLContext* context() const { return m_context.get(); }

private:
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    QOpenGLContext* m_previous = nullptr;
    QSurface* m_previousSurface = nullptr;
    bool m_valid = false;
    QString m_error;
};

} // namespace GlSupport
