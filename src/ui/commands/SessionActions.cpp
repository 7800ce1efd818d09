/*
 * Each action looks up the current session afresh and hands the work to its view or bridge, so
 * nothing is kept between calls. Prompt moves and typed help need both bridge and view, while
 * copying a selection, pasting and clearing need only the view.
 */
#include "ui/commands/SessionActions.h"

#include "core/shell/SessionContext.h"
#include "ui/term/ShellBridge.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QAccessible>

namespace SessionActions {

namespace {

// The current session's view, when it has a bridge as well.
TerminalView* bridgedView(TabCenter& tabs)
{
    const std::shared_ptr<TermSession> session = tabs.current();
    if (!session || !session->bridge())
        return nullptr;
    return session->view();
}

void scrollTo(TerminalView& view, qint64 row)
{
    view.scrollToAbsoluteRow(row);
    // Tells assistive technology that the visible rows changed, which a scroll made by code would
    // not do by itself.
    QAccessibleEvent moved(&view, QAccessible::ScrollingEnd);
    QAccessible::updateAccessibility(&moved);
}

} // namespace

void previousPrompt(TabCenter& tabs)
{
    TerminalView* view = bridgedView(tabs);
    if (!view)
        return;
    if (const std::optional<qint64> row = view->previousPromptMark())
        scrollTo(*view, *row);
}

void nextPrompt(TabCenter& tabs)
{
    TerminalView* view = bridgedView(tabs);
    if (!view)
        return;
    // With no later mark the target is 4611686018427387903, a row far past any real one, which
    // stands for the bottom.
    scrollTo(*view, view->nextPromptMark().value_or((qint64(1) << 62) - 1));
}

void copyLastOutput(TabCenter& tabs)
{
    const std::shared_ptr<TermSession> session = tabs.current();
    if (session && session->bridge())
        session->bridge()->copyLastOutput();
}

void typeHelp(TabCenter& tabs)
{
    TerminalView* view = bridgedView(tabs);
    if (!view)
        return;
    // A record that exists but has not started does not block the typing.
    const std::optional<CommandRecord>& running = tabs.current()->ctx().tracker().running();
    if (running && running->started)
        return;
    // The hex escape ends at "q", which is no hex digit, so "\x15" stays one byte.
    view->sendInput(QByteArrayLiteral("\x15quor help\r"));
}

void clearTerminal(TermSession& session)
{
    TerminalView* view = session.view();
    if (!view)
        return;
    // The terminal is wiped first (cursor home, screen, scrollback); only then does Ctrl+L go to
    // the shell, so the new prompt lands on an empty screen.
    view->feed(QByteArrayLiteral("\x1b[H\x1b[2J\x1b[3J"));
    view->sendInput(QByteArrayLiteral("\x0c"));
    view->requestRedraw();
}

void clearTerminal(TabCenter& tabs)
{
    if (const std::shared_ptr<TermSession> session = tabs.current())
        clearTerminal(*session);
}

void copySelection(TabCenter& tabs)
{
    if (const std::shared_ptr<TermSession> session = tabs.current())
        if (TerminalView* view = session->view())
            view->copySelection();
}

void paste(TabCenter& tabs)
{
    if (const std::shared_ptr<TermSession> session = tabs.current())
        if (TerminalView* view = session->view())
            view->pasteClipboard();
}

} // namespace SessionActions
