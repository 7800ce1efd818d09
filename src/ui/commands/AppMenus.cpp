/*
 * Builds the menu bar of one window and keeps its items in step with the models they act on.
 * install() puts the tab shortcuts on the window, creates and places the bar, then makes the
 * AppMenus, whose constructor fills the menus one by one. Plain items go through add(), which
 * binds chords by title, and ticked ones through addCheck(), which reads the tick from the model;
 * tab items are borrowed from TabShortcuts. Handlers hold pointers and references to the models,
 * so these must outlive the bar. refreshTabItems() enables or disables tab items when the registry
 * signals a change.
 */
#include "ui/commands/AppMenus.h"

#include "core/app/HelpBook.h"
#include "core/app/ShortcutTable.h"
#include "core/app/UpdaterCenter.h"
#include "core/drawer/ClockStyle.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/shell/HazardPolicy.h"
#include "core/term/RenderSettings.h"
#include "core/term/SessionLog.h"
#include "core/term/ShellSetup.h"
#include "core/term/TabStripVisibility.h"
#include "core/term/TabSwitch.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "ui/commands/QuitShortcut.h"
#include "ui/commands/SessionActions.h"
#include "ui/help/CheckForUpdatesMenuItem.h"
#include "ui/sessionlog/SessionLogController.h"
#include "ui/tabs/TabShortcuts.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/theme/EntryMenu.h"
#include "ui/theme/FavoriteCurrentMenuItem.h"
#include "ui/theme/PromptStylePicker.h"
#include "ui/theme/ThemeActionContext.h"
#include "ui/theme/ThemeMenuItems.h"

#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const QString shellSection = QStringLiteral("shell");

} // namespace

AppMenus* AppMenus::install(QWidget& window, const Context& context)
{
    // Must come first: buildFile() and buildWindow() ask TabShortcuts for the window's actions and
    // leave out those they do not find.
    TabShortcuts::install(window, context.tabs);
    auto* bar = new QMenuBar(&window);
    if (context.place)
        context.place(*bar);
    else if (auto* main = qobject_cast<QMainWindow*>(&window))
        main->setMenuBar(bar);
    else if (window.layout())
        window.layout()->setMenuBar(bar);
    return new AppMenus(window, bar, context);
}

AppMenus::AppMenus(QWidget& window, QMenuBar* bar, const Context& context)
    : QObject(bar), m_window(window), m_bar(bar), m_themes(context.themes), m_favorites(context.favorites),
      m_drawer(context.drawerState.model()), m_drawerState(context.drawerState), m_tabs(&context.tabs),
      m_log(context.log), m_updater(context.updater), m_hooks(context)
{
    // Menus appear in the bar in the order they are built. refreshTabItems() has to follow
    // buildWindow(), which fills m_tabNumberItems and m_resetName.
    buildFile();
    buildWidgets();
    buildTheme();
    buildShell();
    buildText();
    buildWindow();
    buildHelp();
    connect(m_tabs, &TabCenter::stripRevisionChanged, this, &AppMenus::refreshTabItems);
    connect(m_tabs, &TabCenter::currentIDChanged, this, &AppMenus::refreshTabItems);
    refreshTabItems();
}

// Defined here, where ThemeActionContext is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
AppMenus::~AppMenus() = default;

// The title is also the key for the shortcut: a title that ShortcutTable has chords for gets them
// all, another gets none. An empty `run` is allowed and makes an item that does nothing, which is
// what unset hooks and addCheck() rely on.
QAction* AppMenus::add(QMenu* menu, const QString& title, std::function<void()> run)
{
    auto* item = menu->addAction(title);
    const QList<QKeySequence> chords = ShortcutTable::chords(title);
    if (!chords.isEmpty())
        item->setShortcuts(chords);
    connect(item, &QAction::triggered, this, [run = std::move(run)] {
        if (run)
            run();
    });
    return item;
}

QAction* AppMenus::addCheck(QMenu* menu, const QString& title, std::function<bool()> state,
                            std::function<void(bool)> set)
{
    QAction* item = add(menu, title, {});
    item->setCheckable(true);
    item->setChecked(state());
    // The model decides: the tick is read back after the change, not taken from the click.
    connect(item, &QAction::triggered, this, [item, state, set = std::move(set)](bool checked) {
        set(checked);
        // Qt has flipped the tick before triggered() arrives. If the model refused the change,
        // this puts the tick back; setChecked() does not emit triggered(), so the handler is not
        // entered again.
        item->setChecked(state());
    });
    // Catches changes made elsewhere since the last opening. `state` is moved from here, so this
    // connection must stay after the one that copies it.
    connect(menu, &QMenu::aboutToShow, item, [item, state = std::move(state)] { item->setChecked(state()); });
    return item;
}

// Titles are compared exactly and as they read now; the favourite item in Shell, for one, sets its
// title again when the menu opens.
QAction* AppMenus::action(const QString& title) const
{
    for (QAction* candidate : m_bar->findChildren<QAction*>())
        if (candidate->text() == title)
            return candidate;
    // The tab items belong to the window.
    for (QAction* candidate : m_window.actions())
        if (candidate->text() == title)
            return candidate;
    return nullptr;
}

QMenu* AppMenus::menu(const QString& title) const
{
    for (QMenu* candidate : m_bar->findChildren<QMenu*>())
        if (candidate->title() == title)
            return candidate;
    return nullptr;
}

void AppMenus::buildFile()
{
    QMenu* file = m_bar->addMenu(s("File"));
    file->setObjectName(QStringLiteral("File"));
    // These are the window's own actions shown a second time, not copies, so the enabled state is
    // the same in both places. The menu does not take ownership of them.
    for (const QString& command : {ShortcutTable::newTab, ShortcutTable::newWindow, ShortcutTable::closeTab})
        if (QAction* shared = TabShortcuts::action(m_window, command))
            file->addAction(shared);
    file->addSeparator();
    add(file, ShortcutTable::settings, m_hooks.openSettings);
    file->addSeparator();
    add(file, ShortcutTable::quit, m_hooks.quit);
}

void AppMenus::buildWidgets()
{
    QMenu* widgets = m_bar->addMenu(s("Widgets"));
    DrawerModel* d = &m_drawer;
    DrawerWindowState* w = &m_drawerState;
    add(widgets, ShortcutTable::toggleWidgetDrawer, [d] { d->toggle(); });
    add(widgets, ShortcutTable::switchFocusedWidget, [w] { w->openPicker(std::nullopt); });
    add(widgets, ShortcutTable::focusedWidgetSettings, [w] { w->openSettings(w->focusedSlot()); });
    add(widgets, ShortcutTable::commandPalette, [w] { w->openPalette(); });
    add(widgets, ShortcutTable::hackPanic, [d] { d->togglePanic(); });
    add(widgets, s("Disconnect All IRC"), m_hooks.disconnectAllIrc);
    add(widgets, ShortcutTable::toggleDrawer, [d] { d->toggle(); });
    // The lambdas below capture the object this reference names, not the local name, so they stay
    // valid after the method returns, as long as the Defaults object itself lives.
    Defaults& defaults = m_drawer.defaults();
    addCheck(
        widgets, s("Use 24-Hour Clock"), [&defaults] { return ClockStyle::is24h(defaults); },
        [&defaults](bool on) { defaults.set(ClockStyle::key, on); });
    widgets->addSeparator();
    add(widgets, ShortcutTable::focusTerminal, [w, tabs = m_tabs] {
        w->focusTerminal();
        TerminalFocus::refocus(*tabs);
    });
    add(widgets, ShortcutTable::focusNextPane, [w] { w->cycleFocus(1); });
    add(widgets, ShortcutTable::focusPreviousPane, [w] { w->cycleFocus(-1); });
    // Titles count slots from 1, the drawer state from 0: the item for slot 3 calls focus(2).
    for (int n = 1; n <= 5; ++n)
        add(widgets, ShortcutTable::focusSlot(n), [w, n] { w->focus(n - 1); });
    widgets->addSeparator();
    for (int n = 1; n <= 5; ++n)
        add(widgets, ShortcutTable::switchSlot(n), [w, n] { w->openPicker(n - 1); });
}

void AppMenus::buildTheme()
{
    QMenu* theme = m_bar->addMenu(s("Theme"));
    m_themeActions = std::make_unique<ThemeActionContext>(&m_window, m_hooks.library, &m_themes);
    auto* items = new ThemeMenuItems(m_themes, m_themeActions->env(), m_hooks.openThemeEditor, m_favorites, theme);
    items->bind(theme);
}

void AppMenus::buildShell()
{
    QMenu* shell = m_bar->addMenu(s("Shell"));
    TabCenter* tabs = m_tabs;
    const ThemeCatalog* catalog = &m_themes.catalog();
    add(shell, ShortcutTable::previousPrompt, [tabs] { SessionActions::previousPrompt(*tabs); });
    add(shell, ShortcutTable::nextPrompt, [tabs] { SessionActions::nextPrompt(*tabs); });
    add(shell, ShortcutTable::copyLastOutput, [tabs] { SessionActions::copyLastOutput(*tabs); });
    add(shell, ShortcutTable::restartShell, [tabs] {
        // Does nothing when there is no session or the session offers no restart. The item stays
        // enabled in both cases, so the check has to be made here.
        if (const std::shared_ptr<TermSession> session = tabs->current(); session && session->hasRestartAction())
            session->restartShell();
    });
    shell->addSeparator();
    ShellSetup* setup = &m_tabs->shellSetup();
    addCheck(
        shell, s("QuorTerm Shell Integration (next launch)"), [setup] { return setup->integrationEnabled(); },
        [setup](bool on) { setup->ud().set(ShellSetup::integrationKey, on); });
    addCheck(
        shell, s("Cyberpunk Prompt"),
        [setup, catalog] { return setup->promptStyle(*catalog) != QLatin1String("keep"); },
        [setup, catalog](bool on) {
            // The tick means any style but "keep". Off writes "keep"; on writes "auto", and only
            // over "keep", so a style picked in the submenu is not overwritten. After off and on
            // again the style is "auto", whatever it was before.
            if (!on)
                setup->setPromptStyle(*catalog, QStringLiteral("keep"));
            else if (setup->promptStyle(*catalog) == QLatin1String("keep"))
                setup->setPromptStyle(*catalog, QStringLiteral("auto"));
        });
    QMenu* styles = shell->addMenu(PromptStylePicker::title);
    Favorites* favs = &m_favorites;
    new EntryMenu(
        styles, [favs, catalog] { return PromptStylePicker::items(*favs, *catalog); },
        [favs, catalog, setup](const QString& id) { PromptStylePicker::trigger(id, *favs, *catalog, *setup); });
    // The lambdas take copies of this local object. Its title can change with what is current, so
    // it is asked for again at each opening.
    const FavoriteCurrentMenuItem current(Favorites::Kind::prompt, m_favorites, *catalog);
    QAction* favorite = add(shell, current.title(), [current] { current.trigger(); });
    connect(shell, &QMenu::aboutToShow, favorite, [favorite, current] { favorite->setText(current.title()); });
    addCheck(
        shell, s("Hazard Mode for Root / Production Hosts"),
        [setup] { return setup->ud().boolValue(HazardPolicy::autoKey); },
        [setup, catalog](bool on) {
            setup->ud().set(HazardPolicy::autoKey, on);
            setup->hazardChanged(*catalog);
        });
    addCheck(
        shell, s("Share My SSH Login with Widgets (new shells)"),
        [setup] { return setup->ud().boolValue(QStringLiteral("sshShareLogin")); },
        [setup](bool on) { setup->ud().set(QStringLiteral("sshShareLogin"), on); });
    shell->addSeparator();
    SessionLog* log = &m_log;
    // The clicked value is not used: toggle() is called whatever the tick says, and addCheck()
    // then reads the result back from the log.
    addCheck(
        shell, ShortcutTable::sessionLogging, [log] { return log->enabled(); }, [log](bool) { log->toggle(); });
    QWidget* window = &m_window;
    add(shell, s("Choose Log Folder…"), [log, window] { SessionLogController::chooseFolder(*log, window); });
    add(shell, s("Open Logs Folder"), [log] { log->openFolder(); });
    add(shell, s("quor Help (type `quor help`)"), [tabs] { SessionActions::typeHelp(*tabs); });
}

void AppMenus::buildText()
{
    QMenu* text = m_bar->addMenu(s("Text"));
    TabCenter* tabs = m_tabs;
    ThemeStore* themes = &m_themes;
    add(text, ShortcutTable::clearTerminal, [tabs] { SessionActions::clearTerminal(*tabs); });
    text->addSeparator();
    // The terminal reads Ctrl+Shift+C and Ctrl+Shift+V itself; the items show the chords and do the same.
    for (const auto& [title, chord, run] :
         {std::tuple{s("Copy"), ShortcutTable::copyChord, &SessionActions::copySelection},
          std::tuple{s("Paste"), ShortcutTable::pasteChord, &SessionActions::paste}}) {
        // Both tuples must have the same type, so a further entry needs a function with this same
        // signature.
        QAction* item = add(text, title, [tabs, run = run] { run(*tabs); });
        item->setShortcut(chord);
        // With this context the shortcut counts only while the menu itself has the focus. The
        // default window-wide one would take the key before the terminal could read it.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    text->addSeparator();
    add(text, ShortcutTable::biggerText, [themes] { themes->bumpFont(+1.0); });
    add(text, ShortcutTable::smallerText, [themes] { themes->bumpFont(-1.0); });
    text->addSeparator();
    add(text, ShortcutTable::toggleGlow, [render = m_hooks.render] {
        if (render)
            render->toggleFX();
    });
}

void AppMenus::buildWindow()
{
    QMenu* window = m_bar->addMenu(s("Window"));
    TabCenter* tabs = m_tabs;
    DrawerWindowState* w = &m_drawerState;
    std::function<void()> showMain = m_hooks.showMainWindow;
    add(window, ShortcutTable::mainWindow, [tabs, w, showMain] {
        if (showMain)
            showMain();
        else
            tabs->requestMainWindow();
        w->focusTerminal();
        TerminalFocus::refocus(*tabs);
    });
    window->addSeparator();
    for (const QString& command : {ShortcutTable::nextTab, ShortcutTable::previousTab})
        if (QAction* shared = TabShortcuts::action(m_window, command))
            window->addAction(shared);
    for (const QString& title : TabSwitch::menuTitles())
        if (QAction* shared = TabShortcuts::action(m_window, title)) {
            window->addAction(shared);
            // refreshTabItems() takes the digit from the place in this list, so the items must be
            // appended in the order of menuTitles().
            m_tabNumberItems.append(shared);
        }
    window->addSeparator();
    add(window, s("Rename Tab…"), [tabs] { tabs->beginRename(tabs->current()->id()); });
    // Passing no name drops the tab's own name. The item can rely on a current session, since
    // refreshTabItems() disables it without one.
    m_resetName = add(window, s("Reset Tab Name"), [tabs] { tabs->rename(tabs->current()->id(), std::nullopt); });
    window->addSeparator();
    add(window, s("Show/Hide Tab Bar"), [&defaults = m_drawer.defaults()] {
        defaults.set(TabStripVisibility::alwaysKey, !defaults.boolValue(TabStripVisibility::alwaysKey));
    });
    add(window, s("Merge All Windows"), [tabs] { tabs->mergeAll(); });
    add(window, s("Move Tab to New Window"), [tabs] { tabs->moveTabToNewWindow(); });
    connect(window, &QMenu::aboutToShow, this, &AppMenus::refreshTabItems);
}

void AppMenus::buildHelp()
{
    QMenu* help = m_bar->addMenu(s("Help"));
    // Makes the handler for one section. The hook and the section are copied into it, because the
    // local ones are gone by the time the item is clicked.
    const auto showHelp = [show = m_hooks.showHelp](const QString& section) {
        return [show, section] {
            if (show)
                show(section);
        };
    };
    add(help, ShortcutTable::help, showHelp(HelpBook::whatsNewID));
    help->addSeparator();
    add(help, s("What's New"), showHelp(HelpBook::whatsNewID));
    add(help, s("Keyboard Shortcuts"), showHelp(HelpBook::shortcutsID));
    add(help, s("Tabs"), showHelp(HelpBook::tabsID));
    add(help, s("Shell Commands (tabname, quor)"), showHelp(shellSection));
    help->addSeparator();
    help->addAction(new CheckForUpdatesMenuItem(m_updater, tabs().activeWindow(), help, &m_themes));
    add(help, s("About QuorTerm"), m_hooks.about);
}

void AppMenus::refreshTabItems()
{
    const std::shared_ptr<TermSession> current = m_tabs->current();
    // Tabs are counted in the current session's group only, and having no session counts as 0.
    const int count = current ? int(m_tabs->members(m_tabs->groupID(*current)).size()) : 0;
    // The item at place 0 stands for digit 1. A digit for which TabSwitch finds no tab is
    // disabled, and as the action is shared with the window, its shortcut stops working too.
    for (int digit = 1; digit <= m_tabNumberItems.size(); ++digit)
        if (QAction* item = m_tabNumberItems[digit - 1])
            item->setEnabled(TabSwitch::index(digit, count).has_value());
    if (m_resetName)
        m_resetName->setEnabled(current && current->customName().has_value());
}
