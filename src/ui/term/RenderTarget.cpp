/*
 * Forwards each call straight to the wrapped TerminalView and keeps no copy of its settings, so a
 * getter gives what the view reports at that moment. The view is held by reference and has to
 * outlive the adapter.
 */
#include "ui/term/RenderTarget.h"

#include "ui/term/TerminalView.h"

bool TerminalViewTarget::gpuRenderer() const
{
    return m_view.gpuRenderer();
}
QString TerminalViewTarget::setGpuRenderer(bool on)
{
    return m_view.setGpuRenderer(on);
}
bool TerminalViewTarget::fastIngest() const
{
    return m_view.fastIngest();
}
void TerminalViewTarget::setFastIngest(bool on)
{
    m_view.setFastIngest(on);
}
double TerminalViewTarget::floodFrameInterval() const
{
    return m_view.floodFrameInterval();
}
void TerminalViewTarget::setFloodFrameInterval(double seconds)
{
    m_view.setFloodFrameInterval(seconds);
}
PostProcessor* TerminalViewTarget::postProcessor() const
{
    return m_view.postProcessor();
}
void TerminalViewTarget::setPostProcessor(PostProcessor* processor)
{
    m_view.setPostProcessor(processor);
}
