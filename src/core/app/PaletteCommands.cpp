/*
 * Builds the command palette's list from the present state of the drawer, shell, log and themes,
 * filters it by typed words, moves the selection and runs the chosen command. Titles and check
 * marks are worked out once in all(), so the list is a snapshot and has to be built again to show
 * a change. The actions point at the live objects behind Env, which must outlive the list. The row
 * that down() and up() move is the index that run() looks up in the list it is given.
 */
#include "core/app/PaletteCommands.h"

#include "core/app/ShortcutTable.h"
#include "core/drawer/ClockStyle.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/term/SessionLog.h"
#include "core/term/ShellSetup.h"
#include "core/theme/PromptStyle.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeName.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"

#include <QPointer>
#include <QTimer>

namespace PaletteCommands {

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs a drawer operation on the next turn of the event loop, when the palette is gone.
std::function<void()> later(DrawerWindowState& drawerState, std::function<void(DrawerWindowState&)> operation)
{
    // Holds a guarded pointer, since the state may be destroyed between building the list and the
    // timer firing; the operation is then skipped.
    return [target = QPointer<DrawerWindowState>(&drawerState), operation = std::move(operation)] {
        QTimer::singleShot(0, target.data(), [target, operation] {
            if (target)
                operation(*target);
        });
    };
}

// Appends the built-in themes first, then the user's, each in catalog order. Only a built-in can
// carry the modified mark, which comes before the active one.
void addThemes(QList<Cmd>& out, ThemeStore& themes)
{
    const QString current = themes.themeID();
    const ThemeCatalog& catalog = themes.catalog();
    const auto add = [&](const CyberTheme& theme, bool builtIn) {
        QString title = s("Theme: ") + ThemeName::shown(theme);
        if (builtIn && catalog.isModified(theme.id))
            title += s("  ● modified");
        const bool active = theme.id == current;
        if (active)
            title += s("  ✓ ACTIVE");
        ThemeStore* store = &themes;
        // The action copies the id, because theme is only a reference for the length of this call.
        out.append({title, active ? s("checkmark.circle.fill") : s("paintpalette"), active,
                    [store, id = theme.id] { store->setThemeID(id); }});
    };
    for (const CyberTheme& theme : catalog.builtIns())
        add(theme, true);
    for (const CyberTheme& theme : catalog.user())
        add(theme, false);
}

// "  " and the command's chord as the menus show it.
QString chord(const QString& command)
{
    return QStringLiteral("  ") + ShortcutTable::text(command);
}

} // namespace

// The order of the appends is the order of the rows, and results() keeps it. Callbacks from env
// are copied into the commands, so env itself may go once this returns, but the objects it refers
// to may not.
QList<Cmd> all(const Env& env)
{
    DrawerWindowState* w = &env.drawerState;
    DrawerModel& drawer = w->model();
    DrawerModel* d = &drawer;
    const QList<WidgetSlot>& slotsNow = drawer.slotList();
    const WidgetRules& kinds = drawer.rules();
    QList<Cmd> out;

    // One command for each pair of slot and kind, so 3 slots and 4 kinds give 12 rows. Titles
    // count slots from 1, while the action passes the index from 0.
    for (int index = 0; index < slotsNow.size(); ++index)
        for (const WidgetKind& kind : kinds.kinds())
            out.append({s("Set slot ") + QString::number(index + 1) + s(" to ") + kinds.of(kind).capitalizedTitle(),
                        kinds.of(kind).symbol(), false, [w, index, kind] { w->set(index, kind); }});

    // The title says what the toggle would do in the state read now; the action flips whatever
    // state it finds when it runs. The drawer and shuffle rows below work the same way.
    out.append({drawer.panicOn() ? s("Hack Mode Panic: restore widgets") : s("Hack Mode Panic: all slots Busy Mode"),
                s("exclamationmark.triangle"), false, [d] { d->togglePanic(); }});
    out.append({drawer.isOpen() ? s("Hide widget drawer") : s("Show widget drawer"), s("sidebar.right"), false,
                [d] { d->toggle(); }});
    out.append({drawer.shuffle() ? s("Shuffle: turn off") : s("Shuffle: turn on"), s("shuffle"), false,
                [d] { d->setShuffle(!d->shuffle()); }});
    out.append({s("Focus terminal / main window") + chord(ShortcutTable::mainWindow) + s(" · ") +
                    ShortcutTable::text(ShortcutTable::focusTerminal),
                s("terminal"), false, [w, refocus = env.refocus] {
                    // The drawer state moves to the terminal before the caller's refocus runs.
                    // refocus may be unset, and calling an empty std::function throws.
                    w->focusTerminal();
                    if (refocus)
                        refocus();
                }});
    // run() calls a command before it closes the palette, so the focus commands go through
    // later(); called directly, they would move focus while the palette is still up.
    for (int index = 0; index < slotsNow.size(); ++index)
        out.append({s("Focus slot ") + QString::number(index + 1) + s(" (") +
                        kinds.of(slotsNow[index].kind).capitalizedTitle() + s(")") +
                        chord(ShortcutTable::focusSlot(index + 1)),
                    s("rectangle.righthalf.inset.filled"), false,
                    later(*w, [index](DrawerWindowState& m) { m.focus(index); })});
    out.append({s("Focus next pane") + chord(ShortcutTable::focusNextPane), s("arrow.right.square"), false,
                later(*w, [](DrawerWindowState& m) { m.cycleFocus(1); })});
    out.append({s("Focus previous pane") + chord(ShortcutTable::focusPreviousPane), s("arrow.left.square"), false,
                later(*w, [](DrawerWindowState& m) { m.cycleFocus(-1); })});
    out.append(
        {s("Toggle drawer") + chord(ShortcutTable::toggleDrawer), s("sidebar.right"), false, [d] { d->toggle(); }});
    // A row to read, with an action that does nothing; choosing it still closes the palette
    // through run().
    out.append({s("Slot keys: space play/pause · ←/→ prev/next · esc → terminal"), s("keyboard"), false, [] {}});

    // Wraps an optional callback from env: the command holds its own copy, and an unset one does
    // nothing when run.
    const auto call = [](const std::function<void()>& action) {
        return [action] {
            if (action)
                action();
        };
    };
    out.append({s("Jump to previous prompt") + chord(ShortcutTable::previousPrompt), s("arrow.up.to.line"), false,
                call(env.previousPrompt)});
    out.append({s("Jump to next prompt") + chord(ShortcutTable::nextPrompt), s("arrow.down.to.line"), false,
                call(env.nextPrompt)});
    out.append({s("Copy last command output") + chord(ShortcutTable::copyLastOutput), s("doc.on.clipboard"), false,
                call(env.copyLastOutput)});
    ShellSetup* shell = &env.shell;
    const bool integration = shell->integrationEnabled();
    // Unlike the toggles above, this captures the value read here, so it writes what the title
    // promised even if the setting has changed since.
    out.append(
        {integration ? s("Shell integration: turn off (next launch)") : s("Shell integration: turn on (next launch)"),
         s("terminal"), false, [integration, shell] { shell->ud().set(ShellSetup::integrationKey, !integration); }});
    out.append({s("quor CLI help (theme, widget, hack, drawer, snap, clear)"), s("questionmark.circle"), false,
                call(env.typeHelp)});
    Defaults& defaults = drawer.defaults();
    const bool h24 = ClockStyle::is24h(defaults);
    // defaults is itself a reference, so capturing it by reference binds to the object behind it
    // and not to a local of this function.
    out.append({h24 ? s("Clock: switch to 12-hour") : s("Clock: switch to 24-hour"), s("clock"), false,
                [h24, &defaults] { defaults.set(ClockStyle::key, !h24); }});

    // Pairs of tag and shown title. The tag is what promptStyle() is compared with and what
    // setPromptStyle() receives; the title is only for display.
    QList<std::pair<QString, QString>> choices{{s("keep"), s("Built-in (my own prompt)")}, {s("auto"), s("Auto")}};
    for (const PromptStyle style : PromptStyle::allCases())
        choices.append({style.rawValue(), style.title()});
    const ThemeCatalog* catalog = &env.themes.catalog();
    const QString currentStyle = shell->promptStyle(*catalog);
    for (const auto& [tag, title] : choices) {
        const bool current = tag == currentStyle;
        // The tag is copied into the action, since choices is a local that is gone by the time the
        // action runs.
        out.append({s("Prompt style: ") + title + (current ? s("  ✓ current") : QString()),
                    current ? s("checkmark.circle.fill") : s("text.cursor"), current,
                    [catalog, tag = tag, shell] { shell->setPromptStyle(*catalog, tag); }});
    }

    SessionLog* log = &env.log;
    // The action asks enabled() again when it runs, so it stops or starts by the state at that
    // moment, whatever the title said.
    out.append({log->enabled() ? s("Session logging: stop") : s("Session logging: start"), s("doc.text"), false,
                [log] { log->enabled() ? log->stop() : log->start(); }});
    out.append({s("Open session logs folder"), s("folder"), false, [log] { log->openFolder(); }});
    out.append({s("Add pane (slot)"), s("plus.rectangle"), false, [d] { d->addSlot(); }});
    out.append({s("Clear terminal"), s("clear"), false, call(env.clearTerminal)});

    // A slot whose kind has no settings gets no row, so the numbers may have gaps: with settings
    // in slots 1 and 3 only, the rows name 1 and 3.
    for (int index = 0; index < slotsNow.size(); ++index)
        if (!drawer.rules().settings(slotsNow[index].kind).isEmpty())
            out.append({s("Settings for slot ") + QString::number(index + 1) + s(" (") +
                            kinds.of(slotsNow[index].kind).capitalizedTitle() + s(")"),
                        s("gearshape"), false, later(*w, [index](DrawerWindowState& m) { m.openSettings(index); })});

    addThemes(out, env.themes);
    return out;
}

// Keeps the commands whose id contains every typed word, ignoring case and word order, so "slot
// foc" matches an id with "Focus slot 2" in it.
QList<Cmd> results(const QList<Cmd>& all, const QString& query)
{
    // An empty or blank query leaves no tokens; all_of is true for an empty range, so the whole
    // list comes back.
    const QStringList tokens = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Cmd> out;
    for (const Cmd& cmd : all) {
        const QString id = cmd.id.toLower();
        if (std::all_of(tokens.begin(), tokens.end(), [&](const QString& token) { return id.contains(token); }))
            out.append(cmd);
    }
    return out;
}

// Stops at the last row: with 5 rows, 4 stays 4. A selection past the end of a shortened list is
// pulled back to its last row, and an empty list gives -1, which run() refuses.
int down(int sel, qsizetype count)
{
    return std::min(sel + 1, int(count) - 1);
}

// Stops at row 0, and also returns there from the -1 that down() gives for an empty list.
int up(int sel)
{
    return std::max(sel - 1, 0);
}

// Returns false without calling close when sel is outside results, as it is for an empty list. A
// valid row closes and returns true even if it has no action.
bool run(const QList<Cmd>& results, int sel, const std::function<void()>& close)
{
    if (sel < 0 || sel >= results.size())
        return false;
    if (results[sel].run)
        results[sel].run();
    if (close)
        close();
    return true;
}

} // namespace PaletteCommands
