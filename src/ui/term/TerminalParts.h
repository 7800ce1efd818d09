#pragma once
// What a terminal pane takes from the features above it: the view it shows, the renderer choices
// applied at every theme change, and the start-up intro that may hold the first shell's output. The
// base makes a plain view and does nothing else; the application hands every pane the program's set
// (see AppTerminalParts). Main thread only; it must outlive every pane it was handed to.
#include "core/theme/CyberTheme.h"

class QWidget;
class TermSession;
class TerminalView;

class TerminalParts {
public:
    virtual ~TerminalParts() = default;

    // The session's terminal view, a child of `parent`.
    virtual TerminalView* makeView(TermSession& session, QWidget* parent);
    // Runs at every apply() of the pane, before the colours.
    virtual void applyRenderer(TerminalView& view, const CyberTheme& theme, bool idle);
    // Just before a shell starts.
    virtual void beginIntroIfFirstShell(TerminalView& view);
    // A shell ended: an intro still playing stops.
    virtual void endIntro();
};
