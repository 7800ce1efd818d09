/*
 * Makes terminal views and gives them what they share during a run: the glyph atlases, the
 * clipboard, the session log and the glow pass. Views are handed pointers to members held here, so
 * this object has to outlive them. Rendering and the intro are passed on to their own classes.
 */
#include "ui/app/AppTerminalParts.h"

#include "core/term/RenderSettings.h"
#include "ui/intro/JackInController.h"
#include "ui/render/NeonGlowProcessor.h"
#include "ui/sessionlog/LoggingTerminalView.h"
#include "ui/term/RendererStep.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/widgetkit/FrameClock.h"

AppTerminalParts::AppTerminalParts(const ThemeCatalog& catalog, const Defaults& defaults, RenderSettings& render,
                                   JackInController& intro, TabCenter& tabs, SessionLog& log, LinkOpener& links,
                                   Clipboard& clipboard, FrameClock* frames)
    : TerminalParts(catalog, &clipboard), m_defaults(defaults), m_render(render), m_intro(intro), m_tabs(tabs),
      m_log(log), m_links(links), m_frames(frames)
{
    // Read before the first glyph past ASCII needs it, and off the window's thread.
    m_atlases.installedFaces().readInBackground();
}

AppTerminalParts::~AppTerminalParts() = default;

NeonGlowProcessor* AppTerminalParts::glow()
{
    // Tried once: where OpenGL cannot run the pass, no view gets the glow during the run.
    if (!m_glowTried) {
        // Set before the attempt, because a null m_glow alone cannot tell "not tried" from
        // "failed".
        m_glowTried = true;
        m_glow = NeonGlowProcessor::create(m_defaults);
    }
    return m_glow.get();
}

TerminalView* AppTerminalParts::makeView(TermSession& session, QWidget* parent)
{
    // The main session is dereferenced here, so the registry must have one before a view is made.
    TerminalView* view = LoggingTerminalView::make(session, m_log, m_links, parent, &m_atlases,
                                                   &m_tabs.mainSession()->ctx(), clipboard());
    if (m_frames) {
        // The clock is the receiver, so Qt drops both connections when it is destroyed.
        QObject::connect(view, &TerminalView::userInputSent, m_frames, [frames = m_frames] { frames->hold(); });
        QObject::connect(view, &TerminalView::echoShown, m_frames, &FrameClock::resume);
    }
    return view;
}

void AppTerminalParts::applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle)
{
    // Passing a callback delays creating the glow pass until the renderer step asks for it.
    RendererStep::applyRenderer(view, theme, idle, m_render, [this] { return glow(); });
}

void AppTerminalParts::beginIntroIfFirstShell(TerminalView& view)
{
    m_intro.beginIfFirstShell(view);
}

void AppTerminalParts::endIntro()
{
    m_intro.skip();
}
