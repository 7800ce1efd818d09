#pragma once
// The command palette's entries, built afresh from the live models every time they are read, so titles
// such as "Shuffle: turn on" always show the present state; the query filter; and the selection rules.
// The palette view only lists, filters, selects and runs. The actions that need a window (the terminal
// actions the menus share, giving the keyboard back to the terminal) come in through Env.
#include <QList>
#include <QString>
#include <functional>

class DrawerWindowState;
class SessionLog;
class ShellSetup;
class ThemeStore;

namespace PaletteCommands {

struct Cmd {
    QString id;   // the title shown and matched
    QString icon; // a symbol name
    bool active = false;
    std::function<void()> run;
};

struct Env {
    // The drawer as the palette's window has it.
    DrawerWindowState& drawerState;
    ThemeStore& themes;
    SessionLog& log;
    // The integration switch and the prompt style, over the registry's shells.
    ShellSetup& shell;
    // The terminal actions of the menus, on the current session.
    std::function<void()> previousPrompt;
    std::function<void()> nextPrompt;
    std::function<void()> copyLastOutput;
    std::function<void()> typeHelp;
    std::function<void()> clearTerminal;
    // Gives the keyboard back to the current tab's terminal.
    std::function<void()> refocus;
};

// The whole list, in order. Drawer operations of the focus and settings entries are deferred to the
// next turn of the event loop, so they run after the palette has closed.
QList<Cmd> all(const Env& env);

// The entries whose lower-cased id contains every space-separated token of the lower-cased query, in
// list order; an empty or all-space query keeps everything.
QList<Cmd> results(const QList<Cmd>& all, const QString& query);

// Down and Up: at most count - 1 (so -1 with no results), at least 0.
int down(int sel, qsizetype count);
int up(int sel);

// Runs results[sel] and then `close`; false (nothing run, nothing closed) when sel is outside.
bool run(const QList<Cmd>& results, int sel, const std::function<void()>& close);

} // namespace PaletteCommands
