// A window built from explicit parts: the composition on the test's own models and settings, with fakes
// standing in for the desktop's services.
#include "ui/app/AppComposition.h"

#include "AppTestSupport.h"
#include "core/app/HelpBook.h"
#include "core/app/UpdaterCenter.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/ScreenLockState.h"
#include "core/system/Clipboard.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "platform/LocationSource.h"
#include "platform/PlatformServices.h"
#include "platform/ScreenLockSignals.h"
#include "support/AllWidgetKinds.h"
#include "support/TestSessionLog.h"
#include "ui/chrome/AppFooter.h"
#include "ui/chrome/StatusBar.h"
#include "ui/chrome/TitleBar.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/sessionlog/LoggingTerminalView.h"
#include "ui/system/ClipboardWidget.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/OverlayLayer.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Registered before the tests run, so the environment is set up before the first fixture builds
// its windows, which need a QApplication.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// The desktop's lock signals, raised by the test.
class FakeLockSignals : public ScreenLockSignals {
public:
    // The flag answers a query and the signal announces a change; neither sets the other, so a
    // test sets the flag first and then emits.
    bool locked = false;
    bool sessionLocked() const override { return locked; }
};

// A location service that is never asked in these tests; counted if it is made.
class NoLocation : public LocationSource {
public:
    // Denied from the start, and a request is answered at once with a failure, so no caller is
    // left waiting for a position.
    Authorization authorization() const override { return Authorization::denied; }
    void requestWhenInUseAuthorization() override {}
    void requestLocation() override { emit failed(QStringLiteral("no fix here")); }
};

// Member order matters. The private folders and the shell variable come first, so the models below
// already see them; the settings come before the models that store in them; the composition is
// last because it is handed all the others. Destruction runs backwards, so the composition goes
// while its models are still alive.
struct AppCompositionTest : ::testing::Test {
    AppTest::PrivateFolders folders;
    ShellTest::ScopedEnv shell{"SHELL", "/bin/sh"};
    QTemporaryDir settingsDir;
    Defaults settings{settingsDir.filePath(QStringLiteral("settings.json"))};
    ThemeLibrary library{settingsDir.filePath(QStringLiteral("Themes"))};
    Favorites favorites{settings};
    ThemeStore themes{settings, library.catalog()};
    DrawerModel drawer{settings, allWidgetRules()};
    RenderSettings render{settings};
    ActiveWindow activeWindow;
    TabCenter tabs{settings, activeWindow};
    TestSessionLog log{settings};
    UpdaterCenter updater{UpdateFeed::Config{}, settings};
    FakeLockSignals lockSignals;
    // Holds a plain pointer to `lockSignals`, which is therefore declared above it. The location
    // source is a factory, so none exists until somebody asks for one.
    PlatformServices platform{.lockSignals = &lockSignals, .secretStore = {}, .locationSource = [] {
                                  return std::make_unique<NoLocation>();
                              }};
    // Each action only appends its name here, so a test reads from the list which ones ran and in
    // what order.
    QStringList asked;
    WindowParts::Actions actions{.showMainWindow = [this] { asked << QStringLiteral("main window"); },
                                 .openSettings = [this] { asked << QStringLiteral("settings"); },
                                 .openThemeEditor = [this] { asked << QStringLiteral("theme editor"); },
                                 .quit = [this] { asked << QStringLiteral("quit"); },
                                 .showHelp = [this](const QString& section) { asked << "help " + section; }};
    // The first braces hold the parts, matched by position, and the second argument the actions.
    AppComposition composition{{themes, library, favorites, drawer, settings, render, tabs, activeWindow, platform,
                                log.log, updater, log.opener},
                               actions};

    // Searches all actions below the window and compares the whole text, so a changed menu title
    // gives null; callers assert on that before they trigger.
    static QAction* item(QWidget& window, const QString& title)
    {
        for (QAction* action : window.findChildren<QAction*>())
            if (action->text() == title)
                return action;
        return nullptr;
    }
};

} // namespace

TEST_F(AppCompositionTest, TheMainWindowIsBuiltFromTheGivenModelsAndParts)
{
    // The test owns the window. As a local of the test body it is destroyed before the fixture's
    // models, which its root view refers to.
    std::unique_ptr<MainWindow> window(composition.makeMainWindow());
    ContentView* root = window->content();
    ASSERT_NE(root, nullptr);
    // Addresses are compared, not values: an equal copy would pass a value check and still drift
    // away from the test's models.
    EXPECT_EQ(&root->themes(), &themes);
    EXPECT_EQ(&root->drawer(), &drawer);
    EXPECT_EQ(&root->context().defaults, &settings);
    // The one model here that the composition makes itself, from the lock signals in `platform`.
    EXPECT_EQ(&root->context().screenLock, &composition.screenLock());
    EXPECT_EQ(&root->context().activeWindow, &activeWindow);
    EXPECT_EQ(&root->context().platform, &platform);
    EXPECT_EQ(&root->context().log, &log.log);
    EXPECT_EQ(&root->context().updater, &updater);
    // The drawer is made after the window's first frame.
    window->show();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return root->findChild<WidgetDrawer*>() != nullptr; }));
    for (QWidget* part :
         {static_cast<QWidget*>(root->findChild<TitleBar*>()), static_cast<QWidget*>(root->findChild<StatusBar*>()),
          static_cast<QWidget*>(root->findChild<AppFooter*>()), static_cast<QWidget*>(root->findChild<WidgetDrawer*>()),
          static_cast<QWidget*>(root->findChild<OverlayLayer*>())})
        EXPECT_NE(part, nullptr);
    // Every pane gets the program's terminal parts: the session log's view.
    EXPECT_NE(qobject_cast<LoggingTerminalView*>(window->terminal()), nullptr);

    // The menus reach the actions the composition was given, and nothing else.
    QAction* quit = item(*window, QStringLiteral("Quit QuorTerm"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    // The whole list is compared, so a second action set off by the same menu item would fail too.
    EXPECT_EQ(asked, QStringList{QStringLiteral("quit")});
    QAction* shortcuts = item(*window, QStringLiteral("Keyboard Shortcuts"));
    ASSERT_NE(shortcuts, nullptr);
    shortcuts->trigger();
    EXPECT_EQ(asked.last(), "help " + HelpBook::shortcutsID);
}

TEST_F(AppCompositionTest, TheLockSignalsItWasHandedPauseItsWindows)
{
    std::unique_ptr<MainWindow> window(composition.makeMainWindow());
    ContentView* root = window->content();
    EXPECT_FALSE(composition.screenLock().locked());
    EXPECT_TRUE(root->widgetsRun());

    // Set before the signal, so that the session's answer already agrees with it. The checks below
    // follow without waiting: the lock has to take hold within the emit.
    lockSignals.locked = true;
    emit lockSignals.screenLocked(true);
    EXPECT_TRUE(composition.screenLock().locked());
    EXPECT_TRUE(root->idle()) << "Idle-Zero is on by default: a locked screen is idle";
    EXPECT_FALSE(root->widgetsRun());

    // The pause ends once the session no longer reports its screen locked.
    lockSignals.locked = false;
    emit lockSignals.screenLocked(false);
    // Unlike locking, the release may come later than its signal, so it gets up to 15 seconds; the
    // widgets are waited for separately, after the lock is gone.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !composition.screenLock().locked(); }, 15000));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return root->widgetsRun(); }));
}

TEST_F(AppCompositionTest, TheRegistrysTabRequestsOpenRootViewsOnTheSameModels)
{
    std::unique_ptr<MainWindow> window(composition.makeMainWindow());
    window->show();
    // Counted relative to the start, since the registry already has its main session.
    const qsizetype before = tabs.all().size();
    // The request goes to the registry, not to the composition, so the window that appears shows
    // that the composition has connected itself to it.
    tabs.newWindow(std::nullopt, {});
    ASSERT_EQ(tabs.all().size(), before + 1);
    QWidget* host = tabs.window(*tabs.all().last());
    auto* tab = qobject_cast<TabWindow*>(host);
    ASSERT_NE(tab, nullptr);
    auto* root = qobject_cast<ContentView*>(tab->content());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->session(), tab->session());
    EXPECT_EQ(&root->themes(), &themes);
    EXPECT_EQ(&root->drawer(), &drawer);
    // No smart pointer holds this window, so it is deleted by hand while the models it shows still
    // exist.
    delete tab;
}

// The program has one clipboard, which the composition hands down: the views of the main window and of
// another root view copy and paste through it, and every clipboard slot of the drawer shows its history.
TEST_F(AppCompositionTest, EveryViewAndSlotIsHandedTheOneClipboard)
{
    // With the program's widget views, so the drawer's slots build their widgets.
    AppComposition built{{themes,
                          library,
                          favorites,
                          drawer,
                          settings,
                          render,
                          tabs,
                          activeWindow,
                          platform,
                          log.log,
                          updater,
                          log.opener,
                          {},
                          WidgetViews(allKindRows())},
                         actions};
    // At least two slots, so that sharing between slots is really tested. The drawer is filled
    // before the window is made.
    while (drawer.slotCount() < 2)
        drawer.addSlot();
    for (int i = 0; i < drawer.slotCount(); ++i)
        drawer.set(i, *allWidgetRules().find(QStringLiteral("clipboard")));
    // Toggling an open drawer would close it, and then its slots might build no widgets to look
    // at.
    if (!drawer.isOpen())
        drawer.toggle();
    std::unique_ptr<MainWindow> window(built.makeMainWindow());
    window->show();
    // A root view without a window around it, on a session of its own; the test owns it.
    std::unique_ptr<ContentView> other(built.makeRootView(std::make_shared<TermSession>(false)));
    TerminalView* otherView = other->findChild<TerminalView*>();
    ASSERT_NE(window->terminal(), nullptr);
    ASSERT_NE(otherView, nullptr);
    // Without this, the checks below could compare one view with itself.
    ASSERT_NE(otherView, window->terminal());
    // Compared with the clipboard of `built`, as the fixture's own composition is a different
    // object.
    EXPECT_EQ(&window->terminal()->clipboard(), &built.clipboard());
    EXPECT_EQ(&otherView->clipboard(), &built.clipboard());
    EXPECT_NE(built.clipboard().system(), nullptr) << "the system's clipboard, not one that does nothing";

    QList<ClipboardWidget*> shown;
    // The drawer appears only after the first frame, so its widgets are waited for. `shown` lives
    // outside the lambda because the failure message and the loop below use the last result.
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        shown = window->findChildren<ClipboardWidget*>();
        return shown.size() == drawer.slotCount();
    })) << shown.size()
        << " of " << drawer.slotCount();
    for (ClipboardWidget* widget : shown)
        EXPECT_EQ(widget->context().services.clipboard, &built.clipboard());

    // A copy made in one view is the text the other view's paste takes.
    window->terminal()->feed("shared copy");
    window->terminal()->selectAll();
    ASSERT_TRUE(window->terminal()->hasSelection());
    window->terminal()->copySelection();
    // Compared with the selection, not with "shared copy": everything in the view is selected, and
    // that may include what the shell printed.
    EXPECT_EQ(otherView->clipboard().held(), window->terminal()->selectedText());
}
