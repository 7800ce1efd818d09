/*
 * Builds the whole application inside the test process and checks it from start to quit: windows,
 * tabs, settings, menus, single instance and the panels. Each test takes options() from the
 * fixture, changes a few fields, constructs a QuorTermApp and in nearly every case calls launch(),
 * since the windows do not exist before that. Much of the work arrives through the event loop, so
 * the tests poll with TestLoop::waitUntil instead of reading a result at once. The tests about
 * quitting run the real event loop and judge by its exit code: 0 for a quit, 7 from a fallback
 * timer when the program stayed. Objects handed over in the options are declared before the
 * application, so they outlive it.
 */
#include "ui/app/QuorTermApp.h"

#include "AppTestSupport.h"
#include "core/app/AppDefaults100.h"
#include "core/app/HelpBook.h"
#include "core/app/HelpNav.h"
#include "core/app/ShortcutTable.h"
#include "core/app/SingleInstance.h"
#include "core/app/UpdaterCenter.h"
#include "core/base/AppIdentity.h"
#include "core/chat/IrcHub.h"
#include "core/drawer/DrawerModel.h"
#include "core/network/NetModel.h"
#include "core/shell/SessionContext.h"
#include "core/term/SessionLog.h"
#include "core/theme/ThemeCatalog.h"
#include "support/WindowManagerRun.h"
#include "ui/app/AppComposition.h"
#include "ui/chat/IrcWidget.h"
#include "ui/help/HelpWindow.h"
#include "ui/network/NetSection.h"
#include "ui/network/PulseWidget.h"
#include "ui/sessionlog/LoggingButton.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/system/SystemStatsWidget.h"
#include "ui/tabs/TabStrip.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/theme/ThemeEditorWindow.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {
// Registered during static initialisation, before the tests run; googletest takes ownership of the
// environment. The pointer itself is not read again, hence maybe_unused.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct QuorTermAppTest : AppTest::LaunchFixture {};

} // namespace

TEST_F(QuorTermAppTest, StartUpRunsInOrderAndTheWindowsComeAtLaunch)
{
    // Stored as true before the start, so the false read after construction shows that start-up
    // changed it.
    settings.set(AppDefaults100::screenContextKey, true);
    QStringList seenAtSteps;
    QuorTermApp::Options o = options();
    // Called from within the constructor, which makes it a probe into the middle of start-up: what
    // it finds was set up by the earlier steps. It captures locals by reference, and they are
    // declared before the application.
    o.updateFeed = [&] {
        // The theme library runs by now, in the development copy's folder, and the network section is in.
        EXPECT_TRUE(QDir(AppIdentity::themesFolder()).exists());
        seenAtSteps << QStringLiteral("updater");
        return UpdateFeed::Config{};
    };

    QuorTermApp app(o);
    EXPECT_EQ(app.steps(), (QStringList{"identity", "defaults", "theme library", "network section", "updater"}));
    // One entry and no more: the feed was asked for once, and before the constructor returned.
    EXPECT_EQ(seenAtSteps, (QStringList{"updater"}));
    EXPECT_EQ(app.updater().controller(), nullptr); // a feed without an address makes no checks
    EXPECT_TRUE(AppIdentity::isDevelopmentCopy());
    EXPECT_TRUE(AppIdentity::themesFolder().startsWith(folders.dataPath() + QStringLiteral("/QuorTerm-Dev/")));
    EXPECT_FALSE(settings.boolValue(AppDefaults100::screenContextKey));
    EXPECT_TRUE(settings.boolValue(AppDefaults100::migratedKey));
    EXPECT_EQ(app.mainWindow(), nullptr); // no window before the launch

    app.launch();
    // The constructor left five steps in the list, so mid(5) leaves just those that launch()
    // added.
    EXPECT_EQ(app.steps().mid(5),
              (QStringList{"net-links timer", "tray", "theme store", "drawer model", "main window"}));
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_TRUE(app.mainWindow()->isVisible());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return sweeps == 1; }));

    // Tab windows get a root view on the same models.
    auto tab = std::make_shared<TermSession>(false);
    ASSERT_NE(app.composition(), nullptr);
    const TabWindow::Content made = app.composition()->rootViewFactory()(tab);
    // The factory hands back a bare pointer and no window adopts this view, so the test has to
    // delete it. Declared after the application, it also goes first, while the themes and drawer
    // it refers to still exist.
    std::unique_ptr<QWidget> root(made.view);
    auto* view = qobject_cast<ContentView*>(root.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(made.keyboard, &view->keyboard()) << "the window gets the view's keyboard keeper";
    EXPECT_EQ(view->session(), tab);
    EXPECT_EQ(&view->themes(), &app.themes());
    EXPECT_EQ(&view->drawer(), &app.drawer());
}

// The stats panel of the default drawer shows its network section on the application's model, which
// reaches it through the slot's shared objects.
TEST_F(QuorTermAppTest, TheStatsPanelShowsTheNetworkSectionOfTheApplicationsModel)
{
    QuorTermApp app(options());
    EXPECT_EQ(app.network().users(), 0); // no panel yet: nothing samples
    app.launch();
    ASSERT_NE(app.mainWindow(), nullptr);
    // The drawer comes after the window's first frame.
    TestLoop::waitUntil([&] { return app.mainWindow()->findChild<SystemStatsWidget*>() != nullptr; });
    // The result of the wait is not checked; a panel that never came is caught by the null check
    // below, with its own message.
    auto* stats = app.mainWindow()->findChild<SystemStatsWidget*>();
    ASSERT_NE(stats, nullptr) << "the default drawer starts with the stats panel";
    ASSERT_NE(qobject_cast<NetSection*>(stats->extra()), nullptr);
    EXPECT_EQ(stats->extra()->context().services.network, &app.network());
}

TEST_F(QuorTermAppTest, TheNetworkLinksTimerTicksOffTheMainThread)
{
    // The tick runs on another thread, so both sides take this mutex around the list. Both are
    // declared before the application, whose timer writes to them.
    std::mutex mutex;
    QList<QThread*> threads;
    QuorTermApp::Options o = options();
    o.netLinksFirst = std::chrono::milliseconds(20);
    o.netLinksEvery = std::chrono::milliseconds(30);
    o.netLinksTick = [&] {
        std::lock_guard lock(mutex);
        threads << QThread::currentThread();
    };
    QuorTermApp app(o);
    app.launch();
    // Three entries need the first tick after 20 ms and two repeats 30 ms apart, so this covers
    // the repeating interval as well as the first delay.
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        std::lock_guard lock(mutex);
        return threads.size() >= 3;
    }));
    // Held to the end of the test, yet released before the application is destroyed, because
    // locals go in reverse order. A tick waiting for the mutex can then finish; with the lock
    // declared ahead of the application, a shutdown that waits for the timer thread would hang.
    std::lock_guard lock(mutex);
    for (QThread* thread : threads) {
        EXPECT_NE(thread, QThread::currentThread());
        EXPECT_EQ(thread, app.netLinksThread());
    }
}

TEST_F(QuorTermAppTest, TheRealTickWritesTheNetworkLinksFile)
{
    QuorTermApp::Options o = options();
    // An empty function selects the program's own tick, which writes the file waited for below.
    // The short first delay keeps the test from sitting out the usual one.
    o.netLinksTick = {};
    o.netLinksFirst = std::chrono::milliseconds(10);
    QuorTermApp app(o);
    app.launch();
    const QString path = QDir(AppIdentity::stateFolder()).filePath(QStringLiteral("net-links"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(path); })) << path.toStdString();
}

TEST_F(QuorTermAppTest, ClosingTheMainWindowHidesItAndAReopenBringsItBack)
{
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    // A second visible window keeps the program running without a tray.
    QWidget other;
    other.resize(300, 200);
    other.show();
    window->close();
    EXPECT_FALSE(window->isVisible());
    // The pointer stays the same after the close: the window is hidden, not deleted, which is what
    // lets reopen() show it again.
    EXPECT_EQ(app.mainWindow(), window);

    app.reopen();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app.mainWindow(), window); // the same window, not a new one

    // The tab registry brings it back the same way (a new tab with no window to host it).
    window->close();
    other.hide();
    app.tabs().requestMainWindow();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(QuorTermAppTest, WithoutATrayClosingTheLastWindowQuits)
{
    QuorTermApp app(options());
    app.launch();
    ASSERT_FALSE(app.hasTray());
    // The close is queued so that it happens inside exec(). A quit asked for before the loop runs
    // would have no effect on it, and the test would wait for the fallback timer.
    QTimer::singleShot(0, app.mainWindow(), &QWidget::close);
    QTimer::singleShot(20000, [] { QCoreApplication::exit(7); }); // the program stayed
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(QuorTermAppTest, WithoutATrayTheLastTerminalWindowToGoQuits)
{
    // However the last terminal window goes, and whatever other window was open before or still is.
    struct Case {
        const char* name;
        std::function<void(QuorTermApp&)> close;
    };
    // Each case gets a fresh application below. They differ in what else was opened: windows
    // closed again beforehand, a settings window still open at the end, and a second terminal
    // window that outlasts the main one.
    const std::vector<Case> cases{
        {"main chip after settings and help",
         [](QuorTermApp& app) {
             app.showSettings();
             app.showThemeEditor();
             app.showHelp(HelpBook::whatsNewID);
             app.settingsWindow()->close();
             app.helpWindow()->close();
             app.themeEditor()->close();
             app.tabs().closeTab(app.tabs().mainSession()->id());
         }},
        {"window close with settings open",
         [](QuorTermApp& app) {
             app.showSettings();
             app.mainWindow()->close();
         }},
        {"last tab window after the main window",
         [](QuorTermApp& app) {
             TabCenter& tabs = app.tabs();
             tabs.newWindow();
             // Inside a lambda ASSERT_TRUE leaves just the lambda, not the test. The run then goes
             // on with its windows open until the fallback timer ends it with 7, which fails the
             // case as well.
             ASSERT_TRUE(TestLoop::waitUntil([&] { return tabs.all().size() == 2; }));
             // The main tab goes first, so the program must keep running for the second window and
             // quit when that one's tab, the last in the list, closes too.
             tabs.closeTab(tabs.mainSession()->id());
             tabs.closeTab(tabs.all().last()->id());
         }},
    };
    for (const Case& c : cases) {
        QuorTermApp app(options());
        app.launch();
        ASSERT_FALSE(app.hasTray());
        QTimer::singleShot(0, app.mainWindow(), [&] { c.close(app); });
        QTimer::singleShot(20000, [] { QCoreApplication::exit(7); }); // the program stayed
        EXPECT_EQ(QCoreApplication::exec(), 0) << c.name;
        // Asks about terminal windows alone: in the settings case another kind of window was still
        // open when the program was told to quit.
        EXPECT_FALSE(QuorTermApp::anyTerminalWindowVisible()) << c.name;
    }
}

TEST_F(QuorTermAppTest, SwitchingTabsKeepsTheFrameUnderAWindowManager)
{
    QUORTERM_UNDER_WINDOW_MANAGER(QuorTermAppTest, SwitchingTabsKeepsTheFrameUnderAWindowManager)
    QuorTermApp app(options());
    app.launch();
    MainWindow* main = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, TestLoop::windowWaitMs));
    main->resize(1000, 640);
    // The user moved the window: its place is the manager's, not one the program ever set.
    const QPoint at(200, 100);
    WindowManagerRun::moveByManager(main->winId(), at);
    // The move is made from outside, so the test waits until Qt has heard of the new place; only
    // then is it the position a tab switch has to carry over.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->pos() == at; }));

    TabCenter& tabs = app.tabs();
    tabs.newTab();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return tabs.all().size() == 2; }));
    const std::shared_ptr<TermSession> tab = tabs.all().last();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return tabs.window(*tab) && tabs.window(*tab)->isVisible(); }));
    QList<QWidget*> windows{main, tabs.window(*tab)};
    // Each step checks the window now on screen, then selects the other tab, so the steps go back
    // and forth between the two windows.
    for (int step = 0; step < 4; ++step) {
        QWidget* shown = nullptr;
        ASSERT_TRUE(TestLoop::waitUntil([&] {
            // Cleared on each poll, or a window found by an earlier poll would still count after
            // it was hidden.
            shown = nullptr;
            // Leaves shown set when exactly one of the two windows is visible. With both visible
            // the first pass sets it to main and the second puts it back to null, so the wait goes
            // on through the moment of a switch. The trick holds for two windows; a third visible
            // one would be taken as the answer.
            for (QWidget* w : windows)
                if (w->isVisible())
                    shown = shown ? nullptr : w;
            // Compares the place on the screen as the X server has it, not Qt's own idea of it. A
            // window without a known position yields an empty optional, which equals no point, so
            // polling continues.
            return shown && WindowManagerRun::screenPosition(shown->winId()) == at;
        })) << "step "
            << step << ": the shown tab is at "
            << (shown ? WindowManagerRun::screenPosition(shown->winId()).value_or(QPoint(-1, -1)).x() : -1);
        EXPECT_EQ(shown->size(), QSize(1000, 640)) << step;
        tabs.select(tabs.session(shown) == tab ? tabs.mainSession()->id() : tab->id());
        TestLoop::spin(200); // the manager maps and places the window
    }
    tabs.closeTab(tab->id());
}

// Every press of the new-tab chord opens a tab, however fast they come, while each new window brings up
// a GL surface of its own.
TEST_F(QuorTermAppTest, QuickNewTabKeysOnTheGpuRendererOpenEveryTab)
{
    QUORTERM_UNDER_WINDOW_MANAGER(QuorTermAppTest, QuickNewTabKeysOnTheGpuRendererOpenEveryTab)
    ShellTest::ScopedEnv softwareGl{"QUORTERM_ALLOW_SOFTWARE_GL", "1"};
    QuorTermApp app(options());
    app.launch();
    MainWindow* main = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, TestLoop::windowWaitMs));
    auto* view = main->findChild<TerminalView*>();
    ASSERT_NE(view, nullptr);
    if (!view->gpuRenderer())
        GTEST_SKIP() << "no OpenGL 3.3 on this display";
    // xdotool without a window argument types into whatever has the focus, so the main window must
    // have it before the first key is sent.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QGuiApplication::focusWindow() == main->windowHandle(); }));
    TestLoop::spin(500); // the first frame and the shell's start

    TabCenter& tabs = app.tabs();
    const qsizetype before = tabs.all().size();
    constexpr int kPresses = 10;
    // One xdotool run sends the ten chords, 120 ms apart, a little over a second in all. A process
    // per key would add its own start-up time and slow the pace.
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")};
    for (int i = 0; i < kPresses; ++i)
        args << QStringLiteral("ctrl+shift+t");
    QProcess keys;
    keys.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(keys.waitForStarted());
    // Polled through the event loop because the application under test lives in this same thread:
    // a blocking waitForFinished() would keep it from handling the keys while they arrive.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return keys.state() == QProcess::NotRunning; }, 60000));
    // The count must match exactly: from one tab, ten presses have to end at eleven. A lost press
    // times out and the message says how many tabs came.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return tabs.all().size() == before + kPresses; }, 30000))
        << tabs.all().size() - before << " tabs for " << kPresses << " presses";
    for (const std::shared_ptr<TermSession>& tab : tabs.all())
        if (!tab->isMain())
            tabs.closeTab(tab->id());
}

TEST_F(QuorTermAppTest, TheWindowManagersCloseOfTheLastWindowQuits)
{
    QUORTERM_UNDER_WINDOW_MANAGER(QuorTermAppTest, TheWindowManagersCloseOfTheLastWindowQuits)
    QuorTermApp app(options());
    app.launch();
    // Alt+F4 goes to the active window, so the main window must be active before the key is sent,
    // here and again after the settings window has taken its turn.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.mainWindow(), TestLoop::windowWaitMs));
    app.showSettings();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app.settingsWindow() && app.settingsWindow()->isVisible(); }));
    app.settingsWindow()->close();
    app.mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.mainWindow(), TestLoop::windowWaitMs));
    // Alt+F4 through the X server: the manager asks the window to close.
    QTimer::singleShot(0, [] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(7); }); // the program stayed
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(QuorTermAppTest, QuitFromTheFileMenuEndsTheRunWithWindowsOpen)
{
    QuorTermApp app(options());
    app.launch();
    QWidget other; // a window that would otherwise hold the run open
    other.show();
    QAction* quit = nullptr;
    for (QAction* item : app.mainWindow()->findChildren<QAction*>())
        if (item->text() == QStringLiteral("Quit QuorTerm"))
            quit = item;
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Q")));
    // Triggered from inside the loop, with two windows open, so the exit code 0 comes from the
    // menu item and not from a last window closing.
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTimer::singleShot(20000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(QuorTermAppTest, ALaterStartShowsTheRunningCopysWindowAndEnds)
{
    QuorTermApp::Options o = options();
    o.singleInstance = true;
    // A fresh name for each run keeps the test apart from a copy the user has open and from other
    // runs at the same time.
    o.instanceName = QStringLiteral("quorterm-test-") + QUuid::createUuid().toString(QUuid::Id128);
    QuorTermApp first(o);
    ASSERT_FALSE(first.alreadyRunning());
    first.launch();
    // Hidden by hand, so that being visible again can be put down to the later start.
    first.mainWindow()->hide();

    // Plays the second start within this process. claim() returns false because the first
    // application holds the name, and that same call is what makes the running copy show its
    // window.
    SingleInstance later(o.instanceName);
    EXPECT_FALSE(later.claim());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return first.mainWindow()->isVisible(); }));
}

TEST_F(QuorTermAppTest, ASettingsFileThatCannotBeWrittenIsToldInAToast)
{
    // A plain file where the settings folder should be.
    QFile plain(settingsDir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The file's parent is a plain file, so no folder can be made there and saving fails, even for
    // root, whom permission bits would not stop.
    Defaults blocked(settingsDir.filePath(QStringLiteral("config/QuorTerm.json")));
    QuorTermApp::Options o = options();
    o.defaults = &blocked;
    QuorTermApp app(o);
    // Set once the application exists, so there is something to report the failed save. No launch
    // is needed: the toast is read from the current session, not from a window.
    blocked.set(QStringLiteral("quorFX"), false);
    EXPECT_TRUE(TestLoop::waitUntil([&] {
        return app.tabs().current()->ctx().toast().value_or(QString()).contains(QStringLiteral("Settings not saved"));
    }));
    EXPECT_FALSE(blocked.boolValue(QStringLiteral("quorFX"))); // still holds for the session
}

TEST_F(QuorTermAppTest, ANewTabOpensAWindowWithTheRootViewAndItsStrip)
{
    QuorTermApp app(options());
    app.launch();
    // Counted relative to what the launch opened, so the test does not depend on how many tabs a
    // start makes.
    const qsizetype before = app.tabs().all().size();
    app.tabs().newTab();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app.tabs().all().size() == before + 1; }));
    const std::shared_ptr<TermSession> tab = app.tabs().all().last();
    auto* window = qobject_cast<TabWindow*>(app.tabs().window(*tab));
    ASSERT_NE(window, nullptr);
    auto* root = qobject_cast<ContentView*>(window->content());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->session(), tab);
    EXPECT_EQ(&root->themes(), &app.themes());
    EXPECT_NE(root->findChild<TabStrip*>(), nullptr);
    EXPECT_NE(app.mainWindow()->content()->findChild<TabStrip*>(), nullptr);
    // Its header names the program the tab runs (the folder stands beside it) and follows a rename; MAIN
    // is the main window's.
    MainPane* pane = root->mainPane();
    EXPECT_EQ(pane->titleText(), tab->ctx().programName());
    EXPECT_FALSE(pane->badge()->isVisible());
    app.tabs().rename(tab->id(), QStringLiteral("logs"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return pane->titleText() == QStringLiteral("logs"); }))
        << pane->titleText().toStdString();
    EXPECT_TRUE(app.mainWindow()->content()->mainPane()->titleText().startsWith(QStringLiteral("MAIN // ")));
    app.tabs().closeTab(tab->id());
}

TEST_F(QuorTermAppTest, TheThemeEditorIsOneWindowOnTheApplicationsThemeStore)
{
    QuorTermApp app(options());
    app.launch();
    EXPECT_EQ(app.themeEditor(), nullptr);
    app.showThemeEditor();
    ThemeEditorWindow* editor = app.themeEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->testAttribute(Qt::WA_DeleteOnClose));
    app.showThemeEditor();
    EXPECT_EQ(app.themeEditor(), editor);

    editor->close();
    // The window is deleted through deleteLater(), and without a running exec() such deletions are
    // not carried out by plain event processing. They are sent by hand on each poll; then the
    // application must have forgotten its pointer.
    EXPECT_TRUE(TestLoop::waitUntil([&app] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return app.themeEditor() == nullptr;
    }));
}

namespace {

// Triggers the first action under the window whose text matches exactly, so a renamed menu item
// fails here. The failure is not fatal: the caller carries on and its own checks report what did
// not happen.
void triggerMenuItem(QWidget& window, const QString& title)
{
    for (QAction* item : window.findChildren<QAction*>())
        if (item->text() == title)
            return item->trigger();
    ADD_FAILURE() << "no menu item " << title.toStdString();
}

} // namespace

TEST_F(QuorTermAppTest, TheHelpMenuOpensTheApplicationsOneHelpWindowAtItsSection)
{
    QuorTermApp app(options());
    app.launch();
    EXPECT_EQ(app.helpWindow(), nullptr); // made on demand
    triggerMenuItem(*app.mainWindow(), QStringLiteral("Keyboard Shortcuts"));
    HelpWindow* help = app.helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(app.helpNav().selected(), HelpBook::shortcutsID);
    EXPECT_EQ(help->shownSectionID(), HelpBook::shortcutsID);
    // Unlike the theme editor, the help window survives its close: the next menu item must bring
    // back the same object, turned to the new section.
    help->close();
    triggerMenuItem(*app.mainWindow(), QStringLiteral("Shell Commands (tabname, quor)"));
    EXPECT_EQ(app.helpWindow(), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->shownSectionID(), QStringLiteral("shell"));
}

TEST_F(QuorTermAppTest, SessionLoggingFromTheMenuLogsTheCurrentTabIntoTheApplicationsLog)
{
    // Declared before the application, so the folder is removed after the application and its log
    // are gone.
    QTemporaryDir logs;
    settings.set(SessionLog::folderKey, logs.path());
    QuorTermApp app(options());
    app.launch();
    const std::shared_ptr<TermSession> main = app.mainWindow()->content()->session();
    // A positive pid means the tab's shell has been started, so logging begins on a live session.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->view() && main->view()->childPid() > 0; }));

    triggerMenuItem(*app.mainWindow(), ShortcutTable::sessionLogging);
    ASSERT_TRUE(app.sessionLog().enabled());
    EXPECT_EQ(app.sessionLog().sourceID(), std::optional<QUuid>(main->id()));
    EXPECT_TRUE(app.sessionLog().currentPath().startsWith(logs.path()));
    EXPECT_TRUE(main->ctx().toast().value_or(QString()).startsWith(QStringLiteral("Logging \u2192 ")));
    // The status bar's button shows the same log and stops it.
    auto* button = app.mainWindow()->findChild<LoggingButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    button->click();
    EXPECT_FALSE(app.sessionLog().enabled());
    EXPECT_EQ(main->ctx().toast(), std::optional<QString>(QStringLiteral("Logging stopped")));
}

TEST_F(QuorTermAppTest, IrcSlotsGetTheApplicationsSessionsAndTheMenuDisconnectsThem)
{
    QuorTermApp app(options());
    app.launch();
    // Kept in a variable because its id is needed later to find the session and to change the
    // slot's kind. The second slot is looked up by its position instead.
    const WidgetSlot irc(WidgetKind(u"irc"));
    app.drawer().setSlotList({irc, WidgetSlot(WidgetKind(u"irc"))});
    QList<IrcWidget*> widgets;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        widgets = app.mainWindow()->findChildren<IrcWidget*>();
        return widgets.size() == 2;
    }));
    EXPECT_EQ(app.irc().sessionCount(), 2);
    // The shared pointer keeps the session alive after the hub drops it, so its status can still
    // be read below. The same goes for the second session further down.
    const std::shared_ptr<IrcSession> session = app.irc().find(irc.id);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(
        std::any_of(widgets.cbegin(), widgets.cend(), [&](IrcWidget* w) { return w->ircSession() == session; }));

    // A slot that turns into another kind lets its session go.
    app.drawer().set(irc.id, WidgetKind(u"clocks"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app.irc().sessionCount() == 1; }));
    EXPECT_EQ(session->statusText(), QStringLiteral("Disconnected"));

    QAction* disconnectAll = nullptr;
    for (QAction* item : app.mainWindow()->findChildren<QAction*>())
        if (item->text() == QStringLiteral("Disconnect All IRC"))
            disconnectAll = item;
    ASSERT_NE(disconnectAll, nullptr);
    const std::shared_ptr<IrcSession> other = app.irc().find(app.drawer().slotList()[1].id);
    ASSERT_NE(other, nullptr);
    disconnectAll->trigger();
    EXPECT_EQ(app.irc().sessionCount(), 0);
    EXPECT_EQ(other->state(), IrcConnectionState::idle);
    EXPECT_EQ(other->rows().last().text, QStringLiteral("Disconnected."));
}

// The main window's pulse panel has missed a host for 29 minutes when a second window opens on the same
// drawer: both rows say how long the host has been down, whichever panel missed it first. The cycles are
// handed to the paused panels as their pings would hand them over (127.0.0.1 itself always answers).
TEST_F(QuorTermAppTest, EveryWindowsPulsePanelShowsTheHostsOneDownTime)
{
    QuorTermApp app(options());
    app.launch();
    const QString host = QStringLiteral("127.0.0.1");
    app.drawer().setSlotList({WidgetSlot(WidgetKind(u"pulse"), false, {{"hosts", host}})});
    // Gives null for no panel and also for several, so a caller that gets a panel knows it is the
    // window's one and only.
    const auto panelIn = [](const QWidget* window) {
        const QList<PulseWidget*> found = window->findChildren<PulseWidget*>();
        return found.size() == 1 ? found.first() : nullptr;
    };
    PulseWidget* first = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (first = panelIn(app.mainWindow())) != nullptr; }));
    app.tabs().newWindow();
    PulseWidget* second = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<TabWindow*>(window) && window->isVisible())
                second = panelIn(window);
        return second != nullptr;
    }));
    // From here on the panels take only the cycles handed to them.
    first->setPaused(true);
    second->setPaused(true);

    // An empty value is a ping without an answer.
    const std::optional<double> miss;
    const double start = PulseWidget::clockSeconds();
    // Cycles at 1736, 1676 and so on down to 56 seconds before start: 29 misses a minute apart,
    // the first 28 minutes 56 seconds ago.
    for (double at = start - 1736; at < start; at += 60)
        first->recordCycle({{host, miss}}, at);
    const double now = PulseWidget::clockSeconds();
    // The second panel sees just two misses, two seconds apart. Counting by itself it would show
    // about 2 s, so a figure near 1736 must come from the down time shared with the first panel.
    second->recordCycle({{host, miss}}, now - 2);
    second->recordCycle({{host, miss}}, now);
    ASSERT_TRUE(second->model().track(host).down);

    // Read one after the other: the clock may tick a second between them.
    // A narrow panel shows the figure alone.
    const QRegularExpression figure(QStringLiteral("(?:^| )([0-9]+) s$"));
    // A braced list is evaluated from left to right, so the first panel is read before the second.
    // value(0) turns a missing line into an empty string, which then fails the match below.
    const QStringList lines{first->shownStatusLines().value(0), second->shownStatusLines().value(0)};
    const double took = PulseWidget::clockSeconds() - start;
    QList<int> shown;
    for (const QString& line : lines) {
        const QRegularExpressionMatch found = figure.match(line);
        ASSERT_TRUE(found.hasMatch()) << line.toStdString();
        shown << found.captured(1).toInt();
    }
    EXPECT_GE(shown[0], 1736) << lines[0].toStdString();
    // took covers the time from start until both lines were read, and the extra second allows for
    // rounding: with 0.4 s spent, 1736 and 1737 pass.
    EXPECT_LE(shown[0], 1737 + took) << lines[0].toStdString();
    EXPECT_LE(std::abs(shown[1] - shown[0]), 1) << lines[0].toStdString() << " / " << lines[1].toStdString();
}

// The platform's keyring is the Secret Service, one flavour: a start has nothing to say about another.
TEST_F(QuorTermAppTest, AStartWithTheOneKeyringOfThePlatformSaysNothingAboutIt)
{
    // A message handler is a plain function pointer, so the lambda cannot capture and these have
    // to be static. The mutex is there because worker threads may log too.
    static std::mutex mutex;
    static QStringList lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            const std::lock_guard lock(mutex);
            lines << text;
        });
    QuorTermApp::Options o = options();
    o.keychainSweep = {}; // the program's own
    {
        // The inner block destroys the application while the handler is still installed, so
        // messages from its shutdown are collected as well.
        QuorTermApp app(o);
        app.launch();
        ASSERT_NE(app.mainWindow(), nullptr);
        QThreadPool::globalInstance()->waitForDone(); // whatever the start left to the workers has run
    }
    // Put back before the checks, so that a failure here does not leave later tests with their
    // messages swallowed.
    qInstallMessageHandler(previous);
    const std::lock_guard lock(mutex);
    EXPECT_TRUE(lines.filter(QStringLiteral("keychain"), Qt::CaseInsensitive).isEmpty())
        << lines.filter(QStringLiteral("keychain"), Qt::CaseInsensitive).join(u'\n').toStdString();
}
