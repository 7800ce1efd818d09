#pragma once
// What every terminal window's root view is built of besides its pane: the title bar, the tab strip, the
// drawer with its divider, the status bar, the footer, the toast and the modal overlays (widget picker,
// slot settings), and the menus of each window a root view is placed in. The application makes one and
// hands it to every root view through the WindowContext.
#include "core/app/StatusClockText.h"
#include "core/widgetkit/WidgetServices.h"
#include "ui/widgetkit/WidgetViews.h"

#include <functional>
#include <memory>

class ContentView;
class QString;
class QWidget;

class WindowParts {
public:
    // What the menus and the bars ask of the application.
    struct Actions {
        std::function<void()> showMainWindow = {};
        std::function<void()> openSettings = {};
        std::function<void()> openThemeEditor = {};
        std::function<void()> quit = {};
        std::function<void()> disconnectAllIrc = {};
        // Opens the help window at a section of the help book.
        std::function<void(const QString& section)> showHelp = {};
    };

    // `widgets` are the shared objects every drawer slot's context carries; `views` make the slots' widgets.
    WindowParts(Actions actions, WidgetServices widgets, WidgetViews views);

    QWidget* makeTitleBar(ContentView& view);
    QWidget* makeTabStrip(ContentView& view);
    // The divider and the drawer; put beside the main pane while the drawer is open.
    QWidget* makeDrawer(ContentView& view);
    QWidget* makeStatusBar(ContentView& view);
    QWidget* makeFooter(ContentView& view);
    // A layer over the whole view, under the scanlines, for the window's modal overlays (closed through
    // closeOverlays()). It starts hidden and shows itself while it has something to show, since a shown
    // layer takes the clicks meant for the terminal.
    QWidget* makeOverlays(ContentView& view);
    // Once for each window the view is placed in: its menus.
    void adoptWindow(QWidget& window, ContentView& view);

private:
    Actions m_actions;
    WidgetServices m_widgets;
    WidgetViews m_views;
    // The one second tick of every window's status clock, so they all change together.
    std::unique_ptr<StatusClockTick> m_clockTick = std::make_unique<StatusClockTick>();
};
