/*
 * Fills the shared hooks of ContentView with factories for the parts around the terminal pane and
 * for the window's menus. install() only stores the lambdas; each builds its part when the hook is
 * called with a view, taking the models it needs from that view. Parts that show changing state
 * are given the current value first and then connected to the signal that reports later changes.
 * Several factories hold a reference to the application, so it must outlive any call to the hooks.
 */
#include "ui/app/WindowParts.h"

#include "core/chat/IrcHub.h"
#include "core/theme/ThemeStore.h"
#include "ui/app/AboutPanel.h"
#include "ui/app/AppFooter.h"
#include "ui/app/AppMenus.h"
#include "ui/app/ChromeTheme.h"
#include "ui/app/ContentView.h"
#include "ui/app/MainPane.h"
#include "ui/app/OverlayLayer.h"
#include "ui/app/QuorTermApp.h"
#include "ui/app/StatusBar.h"
#include "ui/app/TitleBar.h"
#include "ui/app/ToastView.h"
#include "ui/drawer/DrawerDivider.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TabStrip.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/theme/ChromeStyle.h"

#include <QHBoxLayout>

namespace {

// Runs `apply` now and on every change of the store's theme.
void followTheme(ThemeStore& store, QObject* receiver, const std::function<void()>& apply)
{
    // Registered first, then run once by hand, so the receiver is styled without waiting for a
    // change.
    ChromeTheme::follow(store, receiver, apply);
    apply();
}

// The divider and the drawer side by side; the root view shows it only while the drawer is open.
QWidget* makeDrawerColumn(ContentView& view, const WidgetServices& services)
{
    ThemeStore& store = view.themes();
    auto* column = new QWidget(&view);
    auto* row = new QHBoxLayout(column);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* divider = new DrawerDivider(store.theme(), view.drawerWidth(), view.width(), column);
    auto* drawer = new WidgetDrawer(view.drawer(), store.theme(), column, services);
    drawer->setSession(&view.session()->ctx());
    // Sets the starting state; widgetsRunChanged below reports only what changes after this.
    drawer->setWidgetsActive(view.widgetsRun());
    row->addWidget(divider);
    // Stretch 1 against the divider's 0 gives the drawer the spare width.
    row->addWidget(drawer, 1);

    QObject::connect(divider, &DrawerDivider::dragged, &view, &ContentView::dividerDragged);
    QObject::connect(divider, &DrawerDivider::dragEnded, &view, &ContentView::dividerReleased);
    QObject::connect(divider, &DrawerDivider::doubleClicked, &view, &ContentView::dividerDoubleClicked);
    QObject::connect(&view, &ContentView::widgetsRunChanged, drawer, &WidgetDrawer::setWidgetsActive);
    // The divider is also the context object, so Qt drops this connection when it is destroyed and
    // the captured pointer is not used afterwards. The view's width is read at each signal, not
    // captured.
    QObject::connect(&view, &ContentView::drawerWidthChanged, divider,
                     [divider, &view](double width) { divider->setWidths(width, view.width()); });
    followTheme(store, column, [divider, drawer, &store] {
        divider->setTheme(store.theme());
        drawer->setTheme(store.theme());
    });
    return column;
}

} // namespace

void WindowParts::install(QuorTermApp& app)
{
    ContentView::Hooks& hooks = ContentView::hooks();
    // A hook that is already set is left alone, so a replacement must be in place before install()
    // runs, and a second install() changes nothing.
    if (!hooks.makeTitleBar)
        hooks.makeTitleBar = [](ContentView& view) -> QWidget* {
            return new TitleBar(view.themes(), view.session()->ctx(), &view);
        };
    if (!hooks.makeTabStrip)
        hooks.makeTabStrip = [](ContentView& view) -> QWidget* {
            ThemeStore& store = view.themes();
            auto* strip = new TabStrip(TabCenter::shared(), view.session(), store.theme(), &view);
            followTheme(store, strip, [strip, &store] { strip->setTheme(store.theme()); });
            return strip;
        };
    if (!hooks.makeDrawer)
        hooks.makeDrawer = [&app](ContentView& view) { return makeDrawerColumn(view, app.widgetServices()); };
    if (!hooks.makeStatusBar)
        hooks.makeStatusBar = [&app](ContentView& view) -> QWidget* {
            StatusBar::Models models{view.themes(), view.drawer(), view.session()->ctx()};
            models.openThemeEditor = [&app] { app.showThemeEditor(); };
            auto* bar = new StatusBar(models, &view);
            // aliveChanged reports only later changes, so the present state has to be set by hand.
            bar->setShellAlive(view.shellAlive());
            QObject::connect(view.mainPane()->terminalPane(), &TerminalPane::aliveChanged, bar,
                             &StatusBar::setShellAlive);
            return bar;
        };
    if (!hooks.makeFooter)
        hooks.makeFooter = [](ContentView& view) -> QWidget* {
            auto* footer = new AppFooter(view.themes(), view.session()->ctx(), ChromeStyle::chrome(), &view);
            footer->setShellAlive(view.shellAlive());
            QObject::connect(view.mainPane()->terminalPane(), &TerminalPane::aliveChanged, footer,
                             &AppFooter::setShellAlive);
            return footer;
        };
    if (!hooks.adoptWindow)
        hooks.adoptWindow = [&app](QWidget& window, ContentView& view) {
            AppMenus::Context context{view.themes(), view.drawer()};
            // The actions hold the application and the window by reference and run long after this
            // call, so both must outlive the menus.
            context.showMainWindow = [&app] { app.showMainWindow(); };
            context.openSettings = [&app] { app.showSettings(); };
            context.quit = [&app] { app.quit(); };
            context.disconnectAllIrc = [&app] { app.irc().disconnectAll(); };
            context.about = [&window] { AboutPanel::show(&window); };
            // With a title bar of another type the cast gives null and context.place keeps its
            // default.
            if (auto* bar = qobject_cast<TitleBar*>(view.titleBar()))
                context.place = [bar](QMenuBar& menus) { bar->setMenuBar(&menus); };
            AppMenus::install(window, context);
        };
    if (!hooks.makeOverlays)
        hooks.makeOverlays = [](ContentView& view) -> QWidget* {
            // The toast floats over the window too; it places itself.
            new ToastView(view.themes(), view.session()->ctx(), &view);
            return new OverlayLayer(view);
        };
}
