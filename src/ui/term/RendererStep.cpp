/*
 * Brings a view in line with the settings by comparing what is wanted with what the view reports
 * and calling a setter only where they differ. The GPU switch comes first because the glow depends
 * on the renderer the view really ended up with. Failures and the resulting state go back to
 * RenderSettings as queued calls, after the current work has returned to the event loop.
 */
#include "ui/term/RendererStep.h"

#include "core/term/RenderSettings.h"
#include "core/theme/CyberTheme.h"
#include "ui/render/NeonGlowProcessor.h"
#include "ui/term/RenderTarget.h"
#include "ui/term/TerminalView.h"

#include <QPointer>
#include <QtDebug>

namespace RendererStep {

void applyRenderer(RenderTarget& view, const CyberTheme& theme, bool idle, RenderSettings& render,
                   const GlowSource& glow)
{
    // The queued lambdas run later, so they hold this guard, which turns null once the settings
    // object is destroyed.
    const QPointer<RenderSettings> settings(&render);

    const bool wantGpu = render.renderer() == TermRenderer::gpu && !render.gpuFailure();
    if (wantGpu != view.gpuRenderer()) {
        const QString error = view.setGpuRenderer(wantGpu);
        if (!error.isEmpty()) {
            qInfo("QuorTerm: OpenGL renderer %s failed: %s — using classic view", wantGpu ? "enable" : "disable",
                  qPrintable(error));
            // Only a failed switch-on counts: from then on no view asks for the GPU again.
            if (wantGpu)
                QMetaObject::invokeMethod(
                    &render,
                    [settings, error] {
                        if (settings)
                            settings->setGpuFailure(error);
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

    // Null means detach. The source is asked here only after the other conditions hold, so an idle
    // pane or one on the classic view ends up without a processor.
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

    // Read again rather than taken from wantGpu: after a failed switch-on the view's own answer is
    // what gets reported.
    const bool nowGpu = view.gpuRenderer();
    // An idle pane whose glow is only parked still reports it as on.
    const bool nowGlow = view.postProcessor() ? true : (idle ? wantGlowSetting(view, render, glow) : false);
    if (nowGpu != render.activeGpu() || nowGlow != render.activeGlow())
        QMetaObject::invokeMethod(
            &render,
            [settings, nowGpu, nowGlow] {
                if (settings)
                    settings->setActive(nowGpu, nowGlow);
            },
            Qt::QueuedConnection);
}

void applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle, RenderSettings& render,
                   const GlowSource& glow)
{
    // The adapter is needed only for the duration of this call.
    TerminalViewTarget target(view);
    applyRenderer(target, theme, idle, render, glow);
}

bool wantGlowSetting(const RenderTarget& view, const RenderSettings& render, const GlowSource& glow)
{
    // Testing glow before calling it matters, since calling an empty std::function throws.
    return view.gpuRenderer() && render.fx() == TermFX::glow && glow && glow() != nullptr;
}

} // namespace RendererStep
