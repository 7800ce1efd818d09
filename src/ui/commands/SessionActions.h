#pragma once
// The terminal actions the menus and the command palette share, each on the registry's current session.
// A session without a bridge or a terminal view makes every action do nothing.
class TabCenter;
class TermSession;

namespace SessionActions {

// Scrolls to the prompt mark above the top row on view; nothing when there is none.
void previousPrompt(TabCenter& tabs);
// Scrolls to the prompt mark below it, or to the bottom when there is none.
void nextPrompt(TabCenter& tabs);
// The bridge copies the last finished command's output (with its toast).
void copyLastOutput(TabCenter& tabs);
// Types "quor help" and Return at the prompt. The half-typed line goes first (Ctrl+U), so the help is
// never glued onto it; while a command runs nothing is typed, since the keys would reach that command.
void typeHelp(TabCenter& tabs);
// Clears screen and scrollback here, and has the shell draw its prompt again.
void clearTerminal(TabCenter& tabs);
// The current tab's selection to the clipboard, and the clipboard into its shell.
void copySelection(TabCenter& tabs);
void paste(TabCenter& tabs);
// The same for one session (its pane's Clear button, `quor clear`).
void clearTerminal(TermSession& session);

} // namespace SessionActions
