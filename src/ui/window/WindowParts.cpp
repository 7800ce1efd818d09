/*
 * Makes the widgets around a terminal pane and wires each to the view it is given: a part is built
 * from the view's models, brought to the present state, then connected to the signals that report
 * later changes. What the windows have in common, such as the actions, the widget services and the
 * clock tick, is held here and handed on. The order of calls matters: makeOverlays() reads the
 * view's status bar and adoptWindow() its title bar, so those bars need to be made and known to
 * the view first.
 */
#include "ui/window/WindowParts.h"

#include "core/theme/ThemeStore.h"
#include "ui/chrome/AppFooter.h"
#include "ui/chrome/ChromeTheme.h"
#include "ui/chrome/ShellStatusLine.h"
#include "ui/chrome/StatusBar.h"
#include "ui/chrome/TitleBar.h"
#include "ui/chrome/ToastView.h"
#include "ui/commands/AppMenus.h"
#include "ui/drawer/DrawerDivider.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/help/AboutPanel.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/tabs/TabStrip.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"
#include "ui/window/OverlayLayer.h"

#include <QHBoxLayout>

namespace {

// Runs `apply` now and on every change of the store's theme.
void followTheme(ThemeStore& store, QObject* receiver, const std::function<void()>& apply)
{
    ChromeTheme::follow(store, receiver, apply);
    apply();
}

// The divider and the drawer side by side; the root view shows it only while the drawer is open.
QWidget* makeDrawerColumn(ContentView& view, const WidgetServices& widgets, const WidgetViews& views)
{
    ThemeStore& store = view.themes();
    auto* column = new QWidget(&view);
    auto* row = new QHBoxLayout(column);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* divider = new DrawerDivider(store.theme(), view.drawerWidth(), view.width(), column);
    auto* drawer = new WidgetDrawer(view.drawerState(), view.keyboard(), views, store.theme(), column, widgets);
    drawer->setSession(&view.session()->ctx());
    // widgetsRunChanged reports only later changes, so the present state is handed over here;
    // otherwise the drawer would keep its own default until the first change.
    drawer->setWidgetsActive(view.widgetsRun());
    row->addWidget(divider);
    row->addWidget(drawer, 1);

    QObject::connect(divider, &DrawerDivider::dragged, &view, &ContentView::dividerDragged);
    QObject::connect(divider, &DrawerDivider::dragEnded, &view, &ContentView::dividerReleased);
    QObject::connect(divider, &DrawerDivider::doubleClicked, &view, &ContentView::dividerDoubleClicked);
    QObject::connect(&view, &ContentView::widgetsRunChanged, drawer, &WidgetDrawer::setWidgetsActive);
    // The signal carries only the drawer's width, so the view's width is read when it fires. With
    // the divider as context the connection ends when the divider goes, and the captured pointer
    // cannot dangle.
    QObject::connect(&view, &ContentView::drawerWidthChanged, divider,
                     [divider, &view](double width) { divider->setWidths(width, view.width()); });
    // One subscription on the column serves both children. It holds the store by reference, so the
    // store has to outlive the column.
    followTheme(store, column, [divider, drawer, &store] {
        divider->setTheme(store.theme());
        drawer->setTheme(store.theme());
    });
    return column;
}

} // namespace

WindowParts::WindowParts(Actions actions, WidgetServices widgets, WidgetViews views)
    : m_actions(std::move(actions)), m_widgets(widgets), m_views(std::move(views))
{
}

QWidget* WindowParts::makeTitleBar(ContentView& view)
{
    auto* bar = new TitleBar(view.themes(), view.session()->ctx(), &view);
    // A rename refreshes the strips; the bar follows the tab's name with them.
    const auto followName = [bar, weak = std::weak_ptr<TermSession>(view.session())] {
        // The weak pointer keeps this connection from holding a closed session alive; once the
        // session is gone the bar just keeps its last name.
        if (const std::shared_ptr<TermSession> session = weak.lock())
            bar->setName(session->customName());
    };
    followName();
    QObject::connect(&view.context().tabs, &TabCenter::stripRevisionChanged, bar, followName);
    return bar;
}

QWidget* WindowParts::makeTabStrip(ContentView& view)
{
    ThemeStore& store = view.themes();
    auto* strip = new TabStrip(view.context().tabs, view.context().defaults, view.session(), store.theme(), &view);
    followTheme(store, strip, [strip, &store] { strip->setTheme(store.theme()); });
    return strip;
}

QWidget* WindowParts::makeDrawer(ContentView& view)
{
    return makeDrawerColumn(view, m_widgets, m_views);
}

QWidget* WindowParts::makeStatusBar(ContentView& view)
{
    const WindowContext& context = view.context();
    // Filled by position, so the values must stay in the order of the members of
    // StatusBar::Models. The clock tick is the single one this object owns, shared by the status
    // bars it makes.
    StatusBar::Models models{view.themes(),     view.drawerState(), view.session()->ctx(), context.library,
                             context.favorites, context.log,        *m_clockTick,          context.tabs.shellSetup()};
    models.openThemeEditor = m_actions.openThemeEditor;
    models.render = &context.render;
    auto* bar = new StatusBar(models, &view);
    bar->statusLine()->setToastFloats(true); // makeOverlays gives every window its toast view
    bar->setShellAlive(view.shellAlive());
    QObject::connect(view.mainPane()->terminalPane(), &TerminalPane::aliveChanged, bar, &StatusBar::setShellAlive);
    return bar;
}

QWidget* WindowParts::makeFooter(ContentView& view)
{
    auto* footer = new AppFooter(view.themes(), view.session()->ctx(), ChromeStyle::chrome(), &view);
    footer->setToastFloats(true);
    footer->setShellAlive(view.shellAlive());
    QObject::connect(view.mainPane()->terminalPane(), &TerminalPane::aliveChanged, footer, &AppFooter::setShellAlive);
    return footer;
}

QWidget* WindowParts::makeOverlays(ContentView& view)
{
    // The toast floats over the window too, above the status bar; it places itself.
    new ToastView(view.themes(), view.session()->ctx(), &view, view.statusBar());
    return new OverlayLayer(view, m_widgets.keychain);
}

void WindowParts::adoptWindow(QWidget& window, ContentView& view)
{
    AppMenus::Context context{view.themes(),       view.context().library, view.context().favorites, view.drawerState(),
                              view.context().tabs, view.context().log,     view.context().updater};
    context.render = &view.context().render;
    context.showMainWindow = m_actions.showMainWindow;
    context.openSettings = m_actions.openSettings;
    context.openThemeEditor = m_actions.openThemeEditor;
    context.quit = m_actions.quit;
    context.disconnectAllIrc = m_actions.disconnectAllIrc;
    context.showHelp = m_actions.showHelp;
    // The theme is read when the action runs, so the panel gets the theme of that moment and not
    // the one at installation. The window and the theme store are captured by reference and must
    // still exist then.
    context.about = [&window, &themes = view.themes()] {
        const CyberTheme theme = themes.theme();
        AboutPanel::show(&window, &theme);
    };
    // The cast gives null when the view has no title bar or another kind of widget in its place;
    // `place` then stays unset.
    if (auto* bar = qobject_cast<TitleBar*>(view.titleBar()))
        context.place = [bar](QMenuBar& menus) { bar->setMenuBar(&menus); };
    AppMenus::install(window, context);
}
