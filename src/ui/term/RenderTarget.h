#pragma once
// What the renderer step needs of a terminal view: the GPU renderer switch, fast ingest, the flood
// frame interval and the post-processing hook. TerminalView's adapter is below; tests use fakes.
#include <QString>

class PostProcessor;
class TerminalView;

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual bool gpuRenderer() const = 0;
    virtual QString setGpuRenderer(bool on) = 0; // empty on success, else the error's description
    virtual bool fastIngest() const = 0;
    virtual void setFastIngest(bool on) = 0;
    virtual double floodFrameInterval() const = 0;
    virtual void setFloodFrameInterval(double seconds) = 0;
    virtual PostProcessor* postProcessor() const = 0;
    virtual void setPostProcessor(PostProcessor* processor) = 0; // null detaches
};

class TerminalViewTarget final : public RenderTarget {
public:
    explicit TerminalViewTarget(TerminalView& view) : m_view(view) {}
    bool gpuRenderer() const override;
    QString setGpuRenderer(bool on) override;
    bool fastIngest() const override;
    void setFastIngest(bool on) override;
    double floodFrameInterval() const override;
    void setFloodFrameInterval(double seconds) override;
    PostProcessor* postProcessor() const override;
    void setPostProcessor(PostProcessor* processor) override;

private:
    TerminalView& m_view;
};
