/*
 * Hands the stored clipboard, null included, to a plain view; the remaining hooks are empty for
 * subclasses to fill.
 */
#include "ui/term/TerminalParts.h"

#include "ui/term/TerminalView.h"

TerminalView* TerminalParts::makeView(TermSession&, QWidget* parent)
{
    return new TerminalView(parent, nullptr, m_clipboard);
}

void TerminalParts::applyRenderer(TerminalView&, const CyberTheme&, bool) {}

void TerminalParts::beginIntroIfFirstShell(TerminalView&) {}

void TerminalParts::endIntro() {}
