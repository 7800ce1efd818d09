#pragma once
// The program's terminal parts: every session gets the logging view on the application's session log and
// link opener, the renderer step applies the render settings and the run's glow pass (made on first use; none where
// OpenGL cannot run it), the first shell of the run plays the intro, and the GPU views of one font share
// one glyph atlas. A key typed into any view holds the drawer's frames (`frames`, when given) until its echo is
// on screen. Every view copies and pastes through the program's one clipboard.
#include "ui/render/GlyphAtlasStore.h"
#include "ui/term/TerminalParts.h"

#include <QPointer>
#include <memory>

class Clipboard;
class Defaults;
class FrameClock;
class JackInController;
class LinkOpener;
class NeonGlowProcessor;
class RenderSettings;
class SessionLog;
class TabCenter;

class AppTerminalParts : public TerminalParts {
public:
    // A view whose session is gone tells `tabs`' main tab.
    AppTerminalParts(const ThemeCatalog& catalog, const Defaults& defaults, RenderSettings& render,
                     JackInController& intro, TabCenter& tabs, SessionLog& log, LinkOpener& links, Clipboard& clipboard,
                     FrameClock* frames = nullptr);
    ~AppTerminalParts() override;

    RenderSettings& render() const { return m_render; }

    TerminalView* makeView(TermSession& session, QWidget* parent) override;
    void applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle) override;
    void beginIntroIfFirstShell(TerminalView& view) override;
    void endIntro() override;

private:
    NeonGlowProcessor* glow();

    const Defaults& m_defaults;
    RenderSettings& m_render;
    JackInController& m_intro;
    TabCenter& m_tabs;
    SessionLog& m_log;
    LinkOpener& m_links;
    QPointer<FrameClock> m_frames;
    std::unique_ptr<NeonGlowProcessor> m_glow;
    bool m_glowTried = false;
    GlyphAtlasStore m_atlases;
};
