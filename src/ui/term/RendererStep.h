#pragma once
// The terminal pane's renderer step: applies the renderer choices to one terminal view each time the
// pane makes or updates it. It switches the GPU renderer (a failed switch-on is final for the run),
// the parser mode and the flood frame interval, attaches or detaches the neon glow, and reports
// what the view now does to RenderSettings, always through the event loop.
#include <functional>

class NeonGlowProcessor;
class RenderSettings;
class RenderTarget;
class TerminalView;
struct CyberTheme;

namespace RendererStep {

// Gives the glow pass of the run, or null; asked only when the glow may be attached.
using GlowSource = std::function<NeonGlowProcessor*()>;

// `idle`: the pane's window is idle (hidden, not key, application inactive or screen locked, with
// the idle mode on); the pass is then detached but the glow still reported as chosen.
void applyRenderer(RenderTarget& view, const CyberTheme& theme, bool idle, RenderSettings& render,
                   const GlowSource& glow);
// On a real view.
void applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle, RenderSettings& render,
                   const GlowSource& glow);

// True when the view draws with the GPU renderer, the effect is glow and the pass exists.
bool wantGlowSetting(const RenderTarget& view, const RenderSettings& render, const GlowSource& glow);

} // namespace RendererStep
