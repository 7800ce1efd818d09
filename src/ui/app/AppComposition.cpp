/*
 * Builds the objects the program's windows share and makes the windows from them. The constructor
 * wires lock monitor, audio, intro and clipboard into the terminal parts, the window parts and
 * finally m_context, which the views receive. Each window also gets a keyboard keeper and a drawer
 * state of its own. Requests from the tab registry arrive as signals and are answered with the
 * same factory.
 */
#include "ui/app/AppComposition.h"

#include "core/drawer/DrawerWindowState.h"
#include "core/drawer/ScreenLockMonitor.h"
#include "core/drawer/ScreenLockState.h"
#include "core/media/AudioViz.h"
#include "core/media/NowPlaying.h"
#include "core/system/Clipboard.h"
#include "core/term/RenderSettings.h"
#include "core/theme/ThemeLibrary.h"
#include "platform/PlatformServices.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/intro/JackInController.h"
#include "ui/term/TabCenter.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QGuiApplication>

namespace {

// The platform's inputs, with the demo's beat following the players' model when there is one.
AudioViz::Sources audioSources(NowPlaying* players)
{
    AudioViz::Sources sources = AudioViz::platformSources();
    // The lambda keeps the bare pointer, so the players' model must live as long as the audio
    // source that calls it.
    if (players)
        sources.trackPlaying = [players] { return players->isPlaying(); };
    return sources;
}

// Works on its own copy of the services, so the caller's models stay unchanged; the two pointers
// remain owned by the composition.
WidgetServices withShared(WidgetServices widgets, AudioViz* audio, Clipboard* clipboard)
{
    widgets.eqShared = audio;
    widgets.clipboard = clipboard;
    return widgets;
}

} // namespace

// Members are initialised in the order the class declares them, and later ones take references or
// pointers to earlier ones: the monitor comes before the lock state and the audio, and m_context
// comes last. Destruction runs in reverse, so reordering the declarations would break both.
AppComposition::AppComposition(const Models& models, const WindowParts::Actions& actions, QObject* parent)
    : QObject(parent), m_lockMonitor(std::make_unique<ScreenLockMonitor>(models.platform.lockSignals)),
      m_lockState(std::make_unique<ScreenLockState>(*m_lockMonitor)),
      m_eqShared(std::make_unique<AudioViz>(*m_lockMonitor, audioSources(models.widgets.nowPlaying))),
      m_intro(std::make_unique<JackInController>(models.defaults)),
      m_clipboard(std::make_unique<Clipboard>(QGuiApplication::clipboard())),
      m_terminal(models.library.catalog(), models.defaults, models.render, *m_intro, models.tabs, models.log,
                 models.links, *m_clipboard, models.widgets.frames),
      m_parts(actions, withShared(models.widgets, m_eqShared.get(), m_clipboard.get()), models.views),
      m_context{models.themes, models.library, models.favorites,    models.drawer,   models.defaults,
                *m_lockState,  models.tabs,    models.activeWindow, models.platform, m_terminal,
                models.render, models.log,     models.updater,      &m_parts}
{
    TabCenter& tabs = models.tabs;
    connect(&tabs, &TabCenter::tabRequested, this, [this, &tabs] { TabWindow::open(tabs, rootViewFactory()); });
    // Without this action the registry's request for the main window stays unconnected.
    if (actions.showMainWindow)
        connect(&tabs, &TabCenter::mainWindowRequested, this, actions.showMainWindow);
}

AppComposition::~AppComposition() = default;

MainWindow* AppComposition::makeMainWindow()
{
    return new MainWindow(m_context, makeKeyboard(), new DrawerWindowState(m_context.drawer));
}

ContentView* AppComposition::makeRootView(const std::shared_ptr<TermSession>& session, QWidget* parent)
{
    return new ContentView(session, m_context, makeKeyboard(), parent, new DrawerWindowState(m_context.drawer));
}

WindowKeyboard& AppComposition::makeKeyboard()
{
    // Owned by the root view it is handed to.
    return *new WindowKeyboard(m_context.activeWindow);
}

TabWindow::ContentFactory AppComposition::rootViewFactory()
{
    // The factory captures this, so it must not be called after the composition is gone.
    return [this](std::shared_ptr<TermSession> session) {
        auto* view = makeRootView(session);
        return TabWindow::Content(view, &view->keyboard());
    };
}
