#pragma once
// A pass over each frame of a GPU-drawn terminal view: the view renders its frame into a texture and
// the pass writes the picture that is shown into the destination framebuffer, of the same size.
// A view holds at most one.
#include <QRect>
#include <QSize>
#include <qopengl.h>

class QOpenGLContext;

class PostProcessor {
public:
    struct Source {
        GLuint texture = 0; // RGBA8, the rendered frame; row 0 is the bottom row, as GL draws it
        QSize size;         // device pixels
        // What changed since the previous frame the view gave the pass, in the same pixels (bottom-up);
        // null: all of it. A view that gives it keeps the destination's previous picture around it.
        QRect damage;
    };
    struct Destination {
        GLuint framebuffer = 0;
        QSize size;               // the source's size
        GLenum format = GL_RGBA8; // internal format of its colour attachment
    };

    virtual ~PostProcessor() = default;

    // Once per frame on the GUI thread, with `context` current. False when nothing was
    // written this frame; the view then shows the source unchanged.
    virtual bool encode(QOpenGLContext& context, const Source& source, const Destination& destination) = 0;

    // `context` is current and about to go: drop what encode() made in it.
    virtual void releaseContext(QOpenGLContext& context) = 0;

    // `context` is current and its view was hidden: drop what is as big as a frame; the next frame
    // makes it again.
    virtual void releaseFrames(QOpenGLContext& context) { (void)context; }
};
