/*
 * Finds out whether OpenGL 3.3 core can be used here and on what renderer, and compiles shader
 * programs. The check runs once, in a temporary offscreen context, and its result is kept for
 * probe(), rendererName() and deviceProblem(). ScopedContext supplies that context and puts back
 * the one that was current before. Problems are returned as text, with an empty string meaning
 * none.
 */
#include "ui/render/GlSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace GlSupport {

namespace {

// Platforms whose windows cannot hold a GL widget: showing one there crashes inside Qt, so the
// GPU renderer is refused before any GL widget exists.
bool platformHasGlWindows()
{
    const QString name = QGuiApplication::platformName();
    // A list of exclusions: a platform not named here counts as able to show GL windows.
    return !(name == QLatin1String("offscreen") || name == QLatin1String("minimal") ||
             name == QLatin1String("linuxfb") || name == QLatin1String("vnc"));
}

// Tests whether the driver can render into a texture of the given format, by attaching a small one
// to a framebuffer. Needs a current context, and leaves framebuffer 0 bound rather than the one
// bound before.
QString framebufferProblem(QOpenGLExtraFunctions& gl, GLenum internalFormat, GLenum type, const char* name)
{
    GLuint tex = 0, fbo = 0;
    gl.glGenTextures(1, &tex);
    gl.glBindTexture(GL_TEXTURE_2D, tex);
    // The null pointer allocates storage without uploading pixels; the completeness check needs a
    // texture with a size.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 16, 16, 0, GL_RGBA, type, nullptr);
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The status has been read, so everything can be released here, ahead of both returns.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &fbo);
    gl.glDeleteTextures(1, &tex);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return {};
    // The status is printed in hexadecimal, the form used in the GL headers.
    return QStringLiteral("%1 framebuffer incomplete (0x%2)").arg(QLatin1String(name)).arg(status, 0, 16);
}

} // namespace

// The one format that ScopedContext asks for, both for its surface and its context, so the two
// match.
QSurfaceFormat surfaceFormat()
{
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setDepthBufferSize(0);
    f.setStencilBufferSize(0);
    return f;
}

namespace {

// An empty problem means the context passed. The renderer can be known even with a problem, when a
// framebuffer test failed, and is empty when no context was reached.
struct ContextCheck {
    QString problem;
    QString renderer; // GL_RENDERER of the checked context
};

const ContextCheck& contextCheck()
{
    // A static local is initialised once, even with several threads calling. Failures are kept
    // too: a first call made before the application object exists would leave "no application" as
    // the answer for the whole run.
    static const ContextCheck result = []() -> ContextCheck {
        if (!qGuiApp)
            return {QStringLiteral("no application"), {}};
        if (!platformHasGlWindows())
            return {QStringLiteral("the \"%1\" platform has no OpenGL windows").arg(QGuiApplication::platformName()),
                    {}};
        // Must stay alive through the GL calls below; when the lambda returns, its destructor
        // restores the previous context.
        ScopedContext scoped;
        if (!scoped.isValid())
            return {scoped.error(), {}};
        auto& gl = *scoped.context()->extraFunctions();
        // glGetString() returns null on an error, which is turned into an empty name.
        const auto* name = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
        const QString renderer = name ? QString::fromUtf8(name) : QString();
        if (QString e = framebufferProblem(gl, GL_RGBA8, GL_UNSIGNED_BYTE, "RGBA8"); !e.isEmpty())
            return {e, renderer};
        if (QString e = framebufferProblem(gl, GL_RGBA16F, GL_HALF_FLOAT, "RGBA16F"); !e.isEmpty())
            return {e, renderer};
        return {{}, renderer};
    }();
    return result;
}

} // namespace

QString probe()
{
    return contextCheck().problem;
}

QString rendererName()
{
    return contextCheck().renderer;
}

// Looks for the name anywhere in the text, as renderer strings usually carry version details after
// it. An empty string gives false.
bool isSoftwareRenderer(const QString& renderer)
{
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

bool softwareGlAllowed()
{
    // Just the exact value "1" counts; "true" or "yes" do not.
    return qEnvironmentVariable("QUORTERM_ALLOW_SOFTWARE_GL") == QLatin1String("1");
}

bool hasRenderNode()
{
    // Render nodes are device files, which QDir lists under the System filter and not among
    // ordinary files.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

QString deviceProblem()
{
    // Tested first, so that the override skips both the directory listing and the context check.
    if (softwareGlAllowed())
        return {};
    // Without a render node only a software rasteriser can draw; loading one just to ask would keep
    // its compiler (tens of MiB) resident for the whole run.
    if (!hasRenderNode() || isSoftwareRenderer(contextCheck().renderer))
        return QString::fromLatin1(kSoftwareGlReason);
    // Also reached when the context check failed before it learned a renderer name; that failure
    // is reported by probe().
    return {};
}

// Returns a linked program that the caller must delete, or 0 with the reason in `error`, which may
// be null. The context that will use the program, or one sharing with it, must be current.
unsigned int buildProgram(const QByteArray& vertex, const QByteArray& fragment, QString* error)
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx) {
        if (error)
            *error = QStringLiteral("no current OpenGL context");
        return 0;
    }
    auto& gl = *ctx->extraFunctions();
    // Gives a compiled shader, or 0 after storing the log and deleting the failed shader, so the
    // caller has nothing to clean up for it.
    auto compile = [&](GLenum type, const QByteArray& source, const char* what) -> GLuint {
        const GLuint shader = gl.glCreateShader(type);
        const char* text = source.constData();
        const GLint length = GLint(source.size());
        // With the length passed, GL does not look for a terminating zero.
        gl.glShaderSource(shader, 1, &text, &length);
        gl.glCompileShader(shader);
        GLint ok = 0;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok)
            return shader;
        GLint logLength = 0;
        gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
        // At least one byte, so there is a valid buffer even when the driver reports an empty log.
        QByteArray log(std::max(1, logLength), '\0');
        gl.glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        if (error)
            *error = QStringLiteral("%1 shader: %2").arg(QLatin1String(what), QString::fromUtf8(log).trimmed());
        gl.glDeleteShader(shader);
        return 0;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, "vertex");
    if (!vs)
        return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, "fragment");
    if (!fs) {
        // The vertex shader has already compiled and would leak on this path.
        gl.glDeleteShader(vs);
        return 0;
    }
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glLinkProgram(program);
    // GL merely marks attached shaders for deletion and frees them with the program, so this is
    // right whether linking worked or not.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    GLint logLength = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    QByteArray log(std::max(1, logLength), '\0');
    gl.glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
    if (error)
        *error = QStringLiteral("link: %1").arg(QString::fromUtf8(log).trimmed());
    gl.glDeleteProgram(program);
    return 0;
}

// Makes a context of its own current on an offscreen surface. Any failure leaves m_error set and
// returns early, so callers must ask isValid() before using the context.
ScopedContext::ScopedContext()
{
    // Noted before anything is made current, as makeCurrent() below replaces it.
    m_previous = QOpenGLContext::currentContext();
    m_previousSurface = m_previous ? m_previous->surface() : nullptr;
    const QSurfaceFormat format = surfaceFormat();
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(format);
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    if (!m_surface->isValid() || !m_context->create()) {
        m_error = QStringLiteral("no OpenGL context");
        return;
    }
    if (!m_context->makeCurrent(m_surface.get())) {
        m_error = QStringLiteral("the OpenGL context cannot be made current");
        return;
    }
    // The format of the created context is what the driver gave, which may differ from the one
    // requested.
    const QSurfaceFormat got = m_context->format();
    // Pairs compare the major version first, so 3.2 fails while 4.0 passes. OpenGL ES is refused
    // whatever its version, since its numbers do not match those of desktop GL.
    if (got.version() < qMakePair(3, 3) || m_context->isOpenGLES()) {
        m_error = QStringLiteral("OpenGL 3.3 is not available (have %1%2.%3)")
                      .arg(m_context->isOpenGLES() ? QStringLiteral("ES ") : QString())
                      .arg(got.majorVersion())
                      .arg(got.minorVersion());
        return;
    }
    m_valid = true;
}

ScopedContext::~ScopedContext()
{
    // Releases the context just if it is still the current one, so that another made current in
    // the meantime is not dropped here.
    if (m_context && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
    // The context goes before the surface it was drawing on.
    m_context.reset();
    m_surface.reset();
    // Last, once the temporary objects are gone, so the caller finds its own context current
    // again.
    if (m_previous && m_previousSurface)
        m_previous->makeCurrent(m_previousSurface);
}

} // namespace GlSupport
