#pragma once
// What a terminal pane takes from the features above it: the view it shows, the renderer choices
// applied at every theme change, and the start-up intro that may hold the first shell's output. The
// base makes a plain view and does nothing else; the application hands every pane the program's set
// (see AppTerminalParts). Main thread only; it must outlive every pane it was handed to.
#include "core/theme/CyberTheme.h"

class Clipboard;
class QWidget;
class ThemeCatalog;
class TermSession;
class TerminalView;

class TerminalParts {
public:
    // Shells start with the prompt of their theme in `catalog`, which outlives the parts. Views copy and
    // paste through `clipboard` (none: one that does nothing), which outlives them.
    explicit TerminalParts(const ThemeCatalog& catalog, Clipboard* clipboard = nullptr)
        : m_catalog(catalog), m_clipboard(clipboard)
    {
    }
    virtual ~TerminalParts() = default;

    const ThemeCatalog& catalog() const { return m_catalog; }
    Clipboard* clipboard() const { return m_clipboard; }

    // The session's terminal view, a child of `parent`.
    virtual TerminalView* makeView(TermSession& session, QWidget* parent);
    // Runs at every apply() of the pane, before the colours.
    virtual void applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle);
    // Just before a shell starts.
    virtual void beginIntroIfFirstShell(TerminalView& view);
    // A shell ended: an intro still playing stops.
    virtual void endIntro();

private:
    const ThemeCatalog& m_catalog;
    Clipboard* m_clipboard;
};
