#include "ui/term/RendererStep.h"

#include "core/term/RenderSettings.h"
#include "core/theme/CyberTheme.h"
#include "ui/term/NeonGlowProcessor.h"
#include "ui/term/RenderTarget.h"
#include "ui/term/TerminalView.h"

#include <QPointer>
#include <QtDebug>

namespace RendererStep {

void applyRenderer(RenderTarget& view, const CyberTheme& theme, bool idle, RenderSettings& render,
                   const GlowSource& glow)
{
    const QPointer<RenderSettings> settings(&render);

    const bool wantMetal = render.renderer() == TermRenderer::metal && !render.metalFailure();
    if (wantMetal != view.gpuRenderer()) {
        const QString error = view.setGpuRenderer(wantMetal);
        if (!error.isEmpty()) {
            qWarning("QuorTerm: OpenGL renderer %s failed: %s — using classic view", wantMetal ? "enable" : "disable",
                     qPrintable(error));
            // Only a failed switch-on counts: from then on no view asks for the GPU again.
            if (wantMetal)
                QMetaObject::invokeMethod(
                    &render,
                    [settings, error] {
                        if (settings)
                            settings->setMetalFailure(error);
                    },
                    Qt::QueuedConnection);
        }
    }

    const bool fast = render.parser() == TermParser::fast;
    if (view.fastIngest() != fast)
        view.setFastIngest(fast);

    const double interval = render.floodFrameInterval();
    if (view.floodFrameInterval() != interval)
        view.setFloodFrameInterval(interval);

    NeonGlowProcessor* pass = nullptr;
    if (view.gpuRenderer() && render.fx() == TermFX::glow && !idle && glow)
        pass = glow();
    if (pass) {
        if (!view.postProcessor()) {
            pass->setBackground(theme.bg);
            view.setPostProcessor(pass);
        }
    } else if (view.postProcessor()) {
        view.setPostProcessor(nullptr);
    }

    const bool nowMetal = view.gpuRenderer();
    // An idle pane whose glow is only parked still reports it as on.
    const bool nowGlow = view.postProcessor() ? true : (idle ? wantGlowSetting(view, render, glow) : false);
    if (nowMetal != render.activeMetal() || nowGlow != render.activeGlow())
        QMetaObject::invokeMethod(
            &render,
            [settings, nowMetal, nowGlow] {
                if (settings)
                    settings->setActive(nowMetal, nowGlow);
            },
            Qt::QueuedConnection);
}

void applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle, RenderSettings& render)
{
    TerminalViewTarget target(view);
    applyRenderer(target, theme, idle, render, &NeonGlowProcessor::shared);
}

bool wantGlowSetting(const RenderTarget& view, const RenderSettings& render, const GlowSource& glow)
{
    return view.gpuRenderer() && render.fx() == TermFX::glow && glow && glow() != nullptr;
}

} // namespace RendererStep
