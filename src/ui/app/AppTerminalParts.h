#pragma once
// The program's terminal parts: every session gets the logging view, the renderer step applies the
// render settings, the first shell of the run plays the intro, and the GPU views of one font share one
// glyph atlas.
#include "ui/term/GlyphAtlasStore.h"
#include "ui/term/TerminalParts.h"

class JackInController;
class RenderSettings;

class AppTerminalParts : public TerminalParts {
public:
    AppTerminalParts(RenderSettings& render, JackInController& intro);

    TerminalView* makeView(TermSession& session, QWidget* parent) override;
    void applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle) override;
    void beginIntroIfFirstShell(TerminalView& view) override;
    void endIntro() override;

private:
    RenderSettings& m_render;
    JackInController& m_intro;
    GlyphAtlasStore m_atlases;
};
