#include "ui/app/AppTerminalParts.h"

#include "core/term/RenderSettings.h"
#include "ui/term/JackInController.h"
#include "ui/term/LoggingTerminalView.h"
#include "ui/term/RendererStep.h"

AppTerminalParts::AppTerminalParts(RenderSettings& render, JackInController& intro) : m_render(render), m_intro(intro)
{
}

TerminalView* AppTerminalParts::makeView(TermSession& session, QWidget* parent)
{
    return LoggingTerminalView::make(session, parent, &m_atlases);
}

void AppTerminalParts::applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle)
{
    RendererStep::applyRenderer(view, theme, idle, m_render);
}

void AppTerminalParts::beginIntroIfFirstShell(TerminalView& view)
{
    m_intro.beginIfFirstShell(view);
}

void AppTerminalParts::endIntro()
{
    m_intro.skip();
}
