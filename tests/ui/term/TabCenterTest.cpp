/*
 * Drives a tab registry over sessions whose views sit in plain widget windows, and checks which
 * tab is current, which group it belongs to and which window is on screen. A new tab needs its
 * steps in order: set the pending host, register the session, adopt its window, then give that
 * window the keyboard. Within a group one window ends up on screen, but the one it replaces hides
 * a little later, so checks for a hidden window wait in the event loop. Keyboard focus comes from
 * a fake that the tests set by hand.
 */
#include "ui/term/TabCenter.h"

#include "ShellTestSupport.h"
#include "TestApp.h"
#include "core/app/HelpBook.h"
#include "core/shell/SessionContext.h"
#include "platform/Defaults.h"
#include "support/TestLoop.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A session with a terminal view in a window of its own.
struct Tab {
    // The body may use window although it is declared further down: its default initialiser has
    // run before the body starts. The argument goes to TermSession, true for the main session.
    explicit Tab(bool main = false) : session(std::make_shared<TermSession>(main))
    {
        window->resize(320, 200);
        view = new TerminalView(window.get());
        view->resize(300, 180);
        session->setView(view);
    }
    std::shared_ptr<TermSession> session;
    // Declared after the session, so it is destroyed first and takes the view, its child, along
    // while the session still exists.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Not owned here. Closing the session deletes the view, so this can dangle before the window
    // goes.
    TerminalView* view = nullptr;
};

using TestLoop::flush;

// center is built from settings, activation and the main tab's session, so it is declared after
// them and destroyed before them.
struct Registry : ::testing::Test {
    ShellTest::FakeActivation activation;
    QTemporaryDir settingsDir;
    Defaults settings{settingsDir.filePath(QStringLiteral("settings.json"))};
    Tab mainTab{true};
    TabCenter center{settings, activation, mainTab.session};

    void SetUp() override
    {
        // Each test begins with no window on screen, whatever ran before it in this process; a
        // test that wants the main window shows it itself.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        center.setMainWindow(mainTab.window.get());
        center.registerSession(mainTab.session);
        center.adopt(mainTab.window.get(), mainTab.session);
    }
    // A tab window opened from the window `host` (none: a group of its own), as a new tab window is.
    void open(Tab& tab, QWidget* host = nullptr)
    {
        // The host must be pending before the session is registered and adopted, since these two
        // calls decide the tab's group and directory. With a host on screen they also show the new
        // window; without one that takes the call to show() below.
        center.setPendingTabHost(host);
        center.registerSession(tab.session);
        center.adopt(tab.window.get(), tab.session);
        if (!host)
            center.show(*tab.session);
        activation.activate(tab.window.get()); // the window system gives the shown window the keyboard
    }
    QList<QUuid> ids(const QList<std::shared_ptr<TermSession>>& list)
    {
        // Keeps the order of the list, so comparisons check the order of the tabs too.
        QList<QUuid> out;
        for (const auto& s : list)
            out << s->id();
        return out;
    }
};

} // namespace

TEST_F(Registry, AFreshRegistryHoldsOnlyTheMainSession)
{
    TabCenter fresh(settings, activation, std::make_shared<TermSession>(true));
    const std::shared_ptr<TermSession> main = fresh.mainSession();
    EXPECT_EQ(ids(fresh.all()), QList<QUuid>{main->id()});
    EXPECT_EQ(fresh.current(), main);
    EXPECT_EQ(fresh.currentID(), main->id());
    EXPECT_EQ(fresh.stripItems(*main),
              (QList<TabCenter::StripItem>{{main->id(), main->displayTitle(), main->ctx().displayCwd(), true, false}}));

    Tab loose; // never registered: its strip shows itself alone
    EXPECT_EQ(fresh.stripItems(*loose.session).size(), 1);
    EXPECT_TRUE(fresh.stripItems(*loose.session).front().active);
}

TEST_F(Registry, RegisteringTwiceKeepsOneEntryAndItsGroup)
{
    Tab a;
    center.registerSession(a.session);
    const QUuid group = center.groupID(*a.session);
    center.registerSession(a.session);
    EXPECT_EQ(ids(center.all()), (QList<QUuid>{mainTab.session->id(), a.session->id()}));
    EXPECT_EQ(center.groupID(*a.session), group);
    // A group carries the id of the session that founded it.
    EXPECT_EQ(group, a.session->id());
}

TEST_F(Registry, ANewTabOpensOverTheCurrentWindowInItsDirectory)
{
    mainTab.window->show();
    activation.activate(mainTab.window.get());
    const QString mainCwd = mainTab.session->ctx().cwd(); // the process's main model: put back at the end
    mainTab.session->ctx().setCwd(QStringLiteral("/tmp"));
    QList<QUuid> requests;
    QObject::connect(&center, &TabCenter::tabRequested, [&](const QUuid& id) { requests << id; });

    // newTab makes no session itself: it notes the host window and the directory and emits
    // tabRequested, and the receiver does the rest.
    center.newTab();
    EXPECT_EQ(center.pendingTabHost(), mainTab.window.get());
    EXPECT_EQ(center.pendingCwd(), QStringLiteral("/tmp"));
    EXPECT_EQ(requests.size(), 1);
    center.registerSession(mainTab.session); // the main session never takes the pending directory
    EXPECT_EQ(center.pendingCwd(), QStringLiteral("/tmp"));

    Tab tab;
    const QRect hostFrame = mainTab.window->geometry();
    open(tab, mainTab.window.get());
    EXPECT_EQ(tab.session->ctx().cwd(), "/tmp");
    // Opening the tab used up the pending directory, so the next one cannot inherit it by
    // accident.
    EXPECT_EQ(center.pendingCwd(), std::nullopt);
    EXPECT_EQ(center.groupID(*tab.session), center.groupID(*mainTab.session));
    EXPECT_EQ(center.selectedIn(center.groupID(*tab.session)), tab.session->id());
    EXPECT_EQ(tab.window->geometry(), hostFrame);
    EXPECT_TRUE(TestApp::waitUntil([&] { return !mainTab.window->isVisible(); }))
        << "the host is ordered out once the tab has the keyboard; its chip stays";
    EXPECT_EQ(center.stripItems(*tab.session).size(), 2);
    EXPECT_EQ(center.current(), tab.session);
    mainTab.session->ctx().setCwd(mainCwd);
}

TEST_F(Registry, ANewTabWithNoWindowOnScreenBringsTheMainWindowBack)
{
    int shown = 0;
    // A direct connection: the window is on screen before the signal returns, so newTab can take
    // it as host straight away.
    QObject::connect(&center, &TabCenter::mainWindowRequested, [&] {
        ++shown;
        mainTab.window->show();
    });
    center.newTab();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(center.pendingTabHost(), mainTab.window.get());
}

TEST_F(Registry, ANewTabAskedBeforeTheLastOneShowsOpensOverThatOne)
{
    // Quick presses: the tab asked for a moment ago is current but its window is not on screen yet (a
    // GL view sets up first). It is the next tab's host; the main window must not come back over it.
    mainTab.window->show();
    activation.activate(mainTab.window.get());
    Tab tab;
    // Registered only, neither adopted nor shown: the active window is enough to make its session
    // current.
    center.registerSession(tab.session);
    activation.activate(tab.window.get());
    ASSERT_EQ(center.current(), tab.session);
    ASSERT_FALSE(tab.window->isVisible());
    int mainAsked = 0;
    QObject::connect(&center, &TabCenter::mainWindowRequested, [&] { ++mainAsked; });

    center.newTab();
    EXPECT_EQ(mainAsked, 0);
    EXPECT_EQ(center.pendingTabHost(), tab.window.get());
}

TEST_F(Registry, SelectingTabsWrapsAroundTheGroup)
{
    Tab a, b, c;
    open(a);
    open(b, a.window.get());
    open(c, b.window.get());
    ASSERT_EQ(ids(center.members(center.groupID(*a.session))),
              (QList<QUuid>{a.session->id(), b.session->id(), c.session->id()}));

    struct Case {
        int delta;
        Tab* expected;
    };
    // From c the steps go round to a, on to b and back to a. A delta of 0 goes back like -1, from
    // a round to c. The 7 lands on a, either as one step on or as seven: 2 + 7 = 9, and 9 mod 3 =
    // 0.
    const Case steps[] = {{1, &a}, {1, &b}, {-1, &a}, {0, &c}, {7, &a}};
    for (const Case& step : steps) {
        SCOPED_TRACE(step.delta);
        center.selectTab(step.delta);
        EXPECT_EQ(center.selectedIn(center.groupID(*a.session)), step.expected->session->id());
        EXPECT_EQ(center.current(), step.expected->session) << "the tab shown, before it has the keyboard";
        activation.activate(step.expected->window.get()); // the others leave once it has the keyboard
        for (Tab* t : {&a, &b, &c})
            EXPECT_TRUE(TestApp::waitUntil([&] { return t->window->isVisible() == (t == step.expected); }))
                << "one member on screen";
        EXPECT_EQ(center.current(), step.expected->session);
    }

    Tab alone;
    open(alone);
    center.selectTab(1); // a group of one
    EXPECT_EQ(center.current(), alone.session);
}

TEST_F(Registry, AMemberMadeActiveBecomesTheSelectedOne)
{
    Tab a, b;
    open(a);
    open(b, a.window.get());
    ASSERT_TRUE(TestApp::waitUntil([&] { return !a.window->isVisible(); }));
    // Contrast with the next test: here the window was hidden and is shown again before it gets
    // the keyboard, so the change of selection counts.
    a.window->show();
    activation.activate(a.window.get());
    EXPECT_EQ(center.selectedIn(center.groupID(*a.session)), a.session->id());
    EXPECT_TRUE(TestApp::waitUntil([&] { return !b.window->isVisible(); }));
    activation.background();
    EXPECT_EQ(center.current(), a.session) << "the last active one";
}

// The window manager hands the keyboard to the window a new tab replaces (when another one is hidden),
// or its news of an earlier focus arrives after that window was hidden: either way the new tab stays.
TEST_F(Registry, TheWindowANewTabReplacesCannotTakeTheSelectionBack)
{
    // With false, a gets the keyboard right after b opened, with no wait for it to hide; with
    // true, a is already hidden. In both cases a must not become selected again.
    for (const bool afterHiding : {false, true}) {
        Tab a, b;
        open(a);
        open(b, a.window.get());
        if (afterHiding) {
            ASSERT_TRUE(TestApp::waitUntil([&] { return !a.window->isVisible(); }));
        }
        activation.activate(a.window.get());
        EXPECT_EQ(center.selectedIn(center.groupID(*b.session)), b.session->id()) << afterHiding;
        EXPECT_TRUE(TestApp::waitUntil([&] { return !a.window->isVisible(); })) << afterHiding;
        EXPECT_TRUE(b.window->isVisible()) << afterHiding;
        EXPECT_EQ(center.current(), b.session) << afterHiding; // a new tab opens beside the one in front
        activation.background();
        EXPECT_EQ(center.current(), b.session) << afterHiding << ": still the last active one";
        center.close(*a.session);
        center.close(*b.session);
    }
}

TEST_F(Registry, ClosingATabShowsItsNeighbourOnlyWhenItWasOnScreen)
{
    Tab a, b, c;
    open(a);
    open(b, a.window.get());
    open(c, b.window.get());
    // This is a's own id, and it stays the group's id after a is closed.
    const QUuid group = center.groupID(*a.session);

    center.close(*a.session); // not the selected member
    EXPECT_EQ(center.selectedIn(group), c.session->id());
    // Wait for b to leave first; otherwise finding it visible after c closes would prove nothing.
    EXPECT_TRUE(TestApp::waitUntil([&] { return !b.window->isVisible(); }));
    EXPECT_EQ(center.session(a.session->id()), nullptr);
    EXPECT_EQ(ids(center.members(group)), (QList<QUuid>{b.session->id(), c.session->id()}));

    const QRect frame = c.window->geometry();
    center.close(*c.session); // the selected member, and the last: the one before takes its place
    EXPECT_TRUE(b.window->isVisible());
    EXPECT_EQ(center.selectedIn(group), b.session->id());
    EXPECT_EQ(b.window->geometry(), frame);

    center.close(*b.session); // the only member: nothing to show
    EXPECT_EQ(center.selectedIn(group), std::nullopt);
    EXPECT_EQ(ids(center.all()), QList<QUuid>{mainTab.session->id()});

    // Closing a session that is no longer registered changes nothing, and the main session stays
    // registered even when asked to close.
    center.close(*b.session); // again: nothing
    center.close(*mainTab.session);
    EXPECT_EQ(ids(center.all()), QList<QUuid>{mainTab.session->id()});
    EXPECT_FALSE(b.session->hasRestartAction());
}

TEST_F(Registry, RenamingCleansTheNameAndNothingClearsIt)
{
    Tab a;
    open(a);
    center.beginRename(a.session->id());
    EXPECT_EQ(center.renamingID(), a.session->id());
    // Outer blanks go, and each inner run of blanks and tabs becomes one space.
    center.rename(a.session->id(), QStringLiteral("  api \t server "));
    EXPECT_EQ(a.session->customName(), QStringLiteral("api server"));
    EXPECT_EQ(center.renamingID(), std::nullopt);
    EXPECT_EQ(a.window->windowTitle(), "api server");
    EXPECT_TRUE(center.stripItems(*a.session).front().renamed);

    // A control character and blanks leave nothing after cleaning, which removes the custom name,
    // and the title falls back to the automatic one.
    center.rename(a.session->id(), QStringLiteral("\x01 \t"));
    EXPECT_EQ(a.session->customName(), std::nullopt);
    EXPECT_EQ(a.window->windowTitle(), a.session->automaticTitle());
    EXPECT_FALSE(center.stripItems(*a.session).front().renamed);

    center.rename(QUuid::createUuid(), QStringLiteral("ghost")); // unknown: nothing
    center.beginRename(QUuid::createUuid());
    EXPECT_EQ(center.renamingID(), std::nullopt);
}

TEST_F(Registry, TheCurrentSessionIsTheActiveWindowsThenTheLastActiveThenTheMainOne)
{
    Tab a;
    open(a);
    EXPECT_EQ(center.current(), a.session);

    QWidget settings; // a window that shows no session
    activation.activate(&settings);
    EXPECT_EQ(center.current(), a.session) << "the last active one, not the main window's";

    mainTab.window->show(); // only a window on screen can have the keyboard
    activation.activate(mainTab.window.get());
    flush();
    EXPECT_EQ(center.current(), mainTab.session);
    EXPECT_EQ(center.currentID(), mainTab.session->id());
    EXPECT_EQ(center.shells().focused(), &mainTab.session->ctx());

    activation.activate(a.window.get());
    activation.background();
    flush();
    EXPECT_EQ(center.current(), a.session) << "in the background: the last active session";
    EXPECT_EQ(center.currentID(), a.session->id());

    // The closed session was the last active one too, so only the main session is left to fall
    // back on.
    center.close(*a.session);
    flush();
    EXPECT_EQ(center.current(), mainTab.session);
    EXPECT_EQ(center.currentID(), mainTab.session->id());
    EXPECT_EQ(center.shells().focused(), &mainTab.session->ctx());
}

TEST_F(Registry, TheFocusedTabsModelIsTheCurrentSessionsAndNeverAClosedOnes)
{
    EXPECT_EQ(center.shells().focused(), &mainTab.session->ctx());
    {
        // Lives only in this block, so the tab has let go of its session and context before the
        // flush below; a pointer still kept in the registry could then dangle.
        Tab a;
        open(a);
        activation.activate(a.window.get());
        flush();
        EXPECT_EQ(center.shells().focused(), &a.session->ctx());
        center.close(*a.session);
    }
    flush();
    EXPECT_EQ(center.shells().focused(), &mainTab.session->ctx()) << "a closed tab's context is never handed out";
}

TEST_F(Registry, ALastActiveSessionWhoseViewIsGoneDoesNotCount)
{
    Tab a;
    open(a);
    activation.background();
    // The window is the view's parent and drops a deleted child by itself, so nothing is freed
    // twice. The session stays registered; without a view it no longer counts as the last active
    // one.
    delete a.view;
    EXPECT_EQ(center.current(), mainTab.session);
}

TEST_F(Registry, BumpsInOneTurnRefreshTheStripsOnce)
{
    // Lets refreshes left over from SetUp run first, so the count starts from a settled revision.
    flush();
    const int before = center.stripRevision();
    int refreshes = 0;
    QObject::connect(&center, &TabCenter::stripRevisionChanged, [&] { ++refreshes; });
    center.bump();
    center.bump();
    center.bump();
    flush();
    EXPECT_EQ(center.stripRevision(), before + 1);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(Registry, ClosingATabLeavesNoProcessBehind)
{
    ShellTest::LogCapture log;
    Tab polite, stubborn;
    // The first shell ends on the hang-up signal; the second one ignores it with trap '' and has
    // to be killed. Each prints ready, the second only after its trap is set.
    ASSERT_TRUE(polite.view->startChild("/bin/sh", {"-c", "echo ready; while :; do read x; done"},
                                        TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(stubborn.view->startChild("/bin/sh", {"-c", "trap '' HUP; echo ready; while :; do read x; done"},
                                          TestApp::childEnvironment(), "sh", "/"));
    for (Tab* t : {&polite, &stubborn}) {
        // Without this wait the stubborn shell could be closed before its trap is in place and
        // would then end politely.
        ASSERT_TRUE(TestApp::waitUntil([t] { return t->view->bufferText().contains("ready"); }));
        center.registerSession(t->session);
    }
    const qint64 politePid = polite.view->childPid();
    const qint64 stubbornPid = stubborn.view->childPid();
    const QPointer<TerminalView> stubbornView = stubborn.view;

    center.close(*polite.session);
    center.close(*stubborn.session);
    // A zombie keeps its entry in /proc, so a missing entry means that the process has ended and
    // has been reaped as well.
    const auto gone = [](qint64 pid) { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); };
    EXPECT_TRUE(TestApp::waitUntil([&] { return gone(politePid) && gone(stubbornPid); }, 10000))
        << "a process or zombie is left";
    EXPECT_TRUE(TestApp::waitUntil([&] { return stubbornView.isNull(); })) << "the terminal and its pty go";
    // Just one line, for the stubborn shell: the other one went without SIGKILL.
    EXPECT_EQ(log.starting("QuorTerm: close — shell"),
              QStringList{QStringLiteral("QuorTerm: close — shell %1 still alive, SIGKILL").arg(stubbornPid)});
}

TEST_F(Registry, ANewWindowAlwaysFoundsAGroupOfItsOwn)
{
    Tab a;
    open(a);
    a.session->ctx().setCwd(QStringLiteral("/srv"));
    // A host left over from an earlier request; newWindow has to clear it, or the new window would
    // open as a tab of a.
    center.setPendingTabHost(a.window.get());
    QList<QUuid> requests;
    const auto opening = QObject::connect(&center, &TabCenter::tabRequested, [&](const QUuid& id) { requests << id; });
    center.newWindow();
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(center.pendingTabHost(), nullptr);
    EXPECT_EQ(center.pendingCwd(), QStringLiteral("/srv"));

    Tab b;
    open(b);
    EXPECT_EQ(b.session->ctx().cwd(), "/srv");
    EXPECT_EQ(center.groupID(*b.session), b.session->id());
    EXPECT_TRUE(a.window->isVisible()) << "the other window stays";

    QObject::disconnect(opening);
    center.newWindow(); // nothing to open with: nothing happens
}

TEST_F(Registry, AHiddenHostLeavesThePendingHostForLater)
{
    Tab hidden, b;
    open(hidden);
    // A host that is not on screen cannot be replaced, so b founds its own group, and the pending
    // host is not used up.
    hidden.window->hide();
    open(b, hidden.window.get());
    EXPECT_EQ(center.groupID(*b.session), b.session->id());
    EXPECT_EQ(center.pendingTabHost(), hidden.window.get());
}

TEST_F(Registry, DigitsSelectTabsOfTheCurrentGroup)
{
    Tab a, b, c;
    open(a);
    open(b, a.window.get());
    open(c, b.window.get());
    struct Case {
        int digit;
        Tab* expected;
    };
    // 9 means the last tab, here c. With three tabs 4 and 0 name none, and c, selected by the 9
    // before them, stays.
    for (const Case& row : {Case{1, &a}, Case{3, &c}, Case{2, &b}, Case{9, &c}, Case{4, &c}, Case{0, &c}}) {
        SCOPED_TRACE(row.digit);
        center.selectTabNumber(row.digit);
        activation.activate(center.window(*center.current())); // the one shown, or the one still key
        EXPECT_EQ(center.selectedIn(center.groupID(*a.session)), row.expected->session->id());
        for (Tab* t : {&a, &b, &c})
            EXPECT_TRUE(TestApp::waitUntil([&] { return t->window->isVisible() == (t == row.expected); }));
    }
}

TEST_F(Registry, MovingTheMiddleTabLeavesItsNeighbourInItsPlace)
{
    Tab a, b, c;
    open(a);
    a.window->setGeometry(100, 120, 320, 200);
    open(b, a.window.get());
    open(c, b.window.get());
    center.show(*b.session);
    activation.activate(b.window.get());
    const QRect frame = b.window->geometry();
    const QUuid oldGroup = center.groupID(*a.session);

    // Acts on the current tab, b. It keeps its size and moves by 30 in both directions, for
    // example from (100, 120) to (130, 150). The old place goes to c, which gets b's former frame.
    center.moveTabToNewWindow();
    EXPECT_NE(center.groupID(*b.session), oldGroup);
    EXPECT_EQ(center.selectedIn(center.groupID(*b.session)), b.session->id());
    EXPECT_EQ(ids(center.members(oldGroup)), (QList<QUuid>{a.session->id(), c.session->id()}));
    EXPECT_EQ(center.selectedIn(oldGroup), c.session->id()) << "the following tab takes its place";
    EXPECT_TRUE(c.window->isVisible());
    EXPECT_EQ(c.window->geometry(), frame);
    EXPECT_TRUE(b.window->isVisible());
    EXPECT_EQ(b.window->geometry(), frame.translated(30, 30));
    EXPECT_EQ(center.stripItems(*b.session).size(), 1);

    activation.activate(b.window.get());
    center.moveTabToNewWindow(); // a group of one: nothing
    EXPECT_EQ(b.window->geometry(), frame.translated(30, 30));
}

TEST_F(Registry, MergingAllWindowsLeavesOnlyTheCurrentOneOnScreen)
{
    Tab a, b, c;
    open(a);
    open(b);
    open(c, b.window.get());
    // Now three groups have a window on screen: the main window alone, a alone, and b with c.
    // Merged, the tabs stand in the order in which they were registered, not with the asking tab
    // first.
    mainTab.window->show();
    activation.activate(a.window.get());

    center.mergeAll();
    const QUuid group = center.groupID(*a.session);
    EXPECT_EQ(ids(center.members(group)),
              (QList<QUuid>{mainTab.session->id(), a.session->id(), b.session->id(), c.session->id()}))
        << "the main window is on screen: it joins";
    EXPECT_EQ(center.selectedIn(group), a.session->id());
    // The others leave once the shown window has the keyboard.
    for (Tab* t : {&mainTab, &b, &c})
        EXPECT_TRUE(TestApp::waitUntil([t] { return !t->window->isVisible(); }));
    EXPECT_TRUE(a.window->isVisible());
    EXPECT_EQ(center.selectedIn(b.session->id()), std::nullopt) << "an emptied group's entry goes";
}

TEST_F(Registry, AHiddenMainWindowInItsOwnGroupStaysOutOfAMerge)
{
    Tab a, b;
    open(a);
    open(b);
    mainTab.window->hide();
    activation.activate(a.window.get());
    center.mergeAll();
    EXPECT_EQ(center.groupID(*mainTab.session), mainTab.session->id());
    EXPECT_EQ(center.members(center.groupID(*a.session)).size(), 2);
}

// The main window with three more tabs, the last one shown (so the main window is hidden behind it), moved
// out into a window of its own; then either window merges all windows. Every tab ends up in the merged
// group, and no session is left in a group that shows none of its members.
struct MergeCase {
    const char* name;
    int asker; // 0: the moved-out tab's window, 1: the old window's shown tab
};

// Registry already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
struct MergeAfterMove : Registry, ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeAfterMove, KeepsEveryTabWhicheverWindowAsks)
{
    mainTab.window->show();
    activation.activate(mainTab.window.get());
    Tab etc, evil, tmp;
    open(etc, mainTab.window.get());
    open(evil, etc.window.get());
    open(tmp, evil.window.get());
    ASSERT_TRUE(TestApp::waitUntil([&] { return !mainTab.window->isVisible(); }));
    ASSERT_EQ(center.members(center.groupID(*mainTab.session)).size(), 4);

    // Moves tmp, the tab with the keyboard. It was the last in its group, so the one before it,
    // evil, appears in the old window's place.
    center.moveTabToNewWindow();
    activation.activate(tmp.window.get());
    ASSERT_EQ(center.members(center.groupID(*tmp.session)).size(), 1);
    ASSERT_TRUE(evil.window->isVisible());

    Tab& asker = GetParam().asker == 0 ? tmp : evil;
    activation.activate(asker.window.get());
    center.mergeAll();

    const QUuid group = center.groupID(*asker.session);
    EXPECT_EQ(ids(center.members(group)),
              (QList<QUuid>{mainTab.session->id(), etc.session->id(), evil.session->id(), tmp.session->id()}));
    EXPECT_EQ(center.stripItems(*asker.session).size(), 4);
    EXPECT_EQ(center.selectedIn(group), asker.session->id());
    // Goes through all sessions, not only the asking one: each group must have a selected tab, and
    // that tab must still be one of its members.
    for (const std::shared_ptr<TermSession>& s : center.all()) {
        const std::optional<QUuid> shown = center.selectedIn(center.groupID(*s));
        EXPECT_TRUE(shown && center.members(center.groupID(*s)).contains(center.session(*shown)))
            << "a group that shows none of its tabs";
    }
    for (Tab* t : {&mainTab, &etc, &evil, &tmp})
        if (t != &asker) {
            EXPECT_TRUE(TestApp::waitUntil([t] { return !t->window->isVisible(); }));
        }
    EXPECT_TRUE(asker.window->isVisible());
}

// The case name becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(Askers, MergeAfterMove,
                         ::testing::Values(MergeCase{"MovedOutTab", 0}, MergeCase{"OldWindow", 1}),
                         [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST_F(Registry, HidingTheSelectedMainWindowPutsItsNeighbourInItsPlace)
{
    mainTab.window->setGeometry(50, 60, 320, 200);
    mainTab.window->show();
    activation.activate(mainTab.window.get());
    Tab a, b;
    open(a, mainTab.window.get());
    open(b, a.window.get());
    // Opening a and b hid the main window, so it has to be put in front again before hiding it can
    // leave a place to fill.
    center.show(*mainTab.session);
    activation.activate(mainTab.window.get());
    const QRect frame = mainTab.window->geometry();

    // The main session ends up alone in its group, while a, the tab after it, takes over its
    // frame.
    center.closeTab(mainTab.session->id()); // the main window hides, never closes
    EXPECT_FALSE(mainTab.window->isVisible());
    EXPECT_EQ(center.session(mainTab.session->id()), mainTab.session);
    const QUuid rest = center.groupID(*a.session);
    EXPECT_EQ(ids(center.members(rest)), (QList<QUuid>{a.session->id(), b.session->id()}));
    EXPECT_EQ(center.selectedIn(rest), a.session->id());
    EXPECT_TRUE(a.window->isVisible());
    EXPECT_EQ(a.window->geometry(), frame);
    EXPECT_EQ(center.members(center.groupID(*mainTab.session)).size(), 1);

    // Back again: selected in its lone group, the others untouched.
    mainTab.window->show();
    // The main window here is a plain QWidget, which tells the registry nothing, so the test
    // reports the change itself.
    center.mainShown();
    EXPECT_EQ(center.selectedIn(center.groupID(*mainTab.session)), mainTab.session->id());
    EXPECT_TRUE(a.window->isVisible());

    // A hidden main window out of a shared group is taken in by a merge and stays hidden.
    mainTab.window->hide();
    // In the test of a hidden main window above, it had been in its own group from the start, and
    // the merge left it out. Here it once shared a group with a and b, and that makes the
    // difference.
    activation.activate(a.window.get());
    center.mergeAll();
    EXPECT_EQ(center.groupID(*mainTab.session), center.groupID(*a.session));
    EXPECT_FALSE(mainTab.window->isVisible());
}

TEST_F(Registry, HidingTheMainWindowWhileAnotherTabIsShownLeavesThatTab)
{
    mainTab.window->show();
    activation.activate(mainTab.window.get());
    Tab a, b;
    open(a, mainTab.window.get());
    open(b, a.window.get());
    center.show(*a.session);
    activation.activate(a.window.get());
    // The main window is already hidden behind a, so it leaves no place to fill: a stays selected.
    center.mainWillHide();
    EXPECT_EQ(center.selectedIn(center.groupID(*a.session)), a.session->id());
    EXPECT_TRUE(a.window->isVisible());
    EXPECT_TRUE(TestApp::waitUntil([&] { return !b.window->isVisible(); }));
}

// Ctrl+F1 … Ctrl+F9 are the window's only when it has more than one tab and that tab exists, as Help
// says; otherwise the program in the terminal reads what xterm sends for them.
TEST_F(Registry, TabDigitChordsAreTheWindowsOnlyWhenThatTabExists)
{
    // Holds the help text to the same rules as the key handling tested below, so changing one
    // without the other fails.
    const QString help = HelpBook::allText();
    EXPECT_TRUE(help.contains("Ctrl+F1 … Ctrl+F9 only when the window has more than one tab and that tab exists"));
    EXPECT_TRUE(help.contains("goes to the program in the terminal as xterm sends it (Ctrl+F1 sends ESC [1;5P)"));
    EXPECT_TRUE(help.contains("Ctrl+Shift+Home / Ctrl+Shift+End Scroll to the top / bottom of the scrollback"));
    EXPECT_FALSE(help.contains("control codes"));
    // xterm's bytes for Ctrl+F1 … Ctrl+F9, as hex.
    const char* const xterm[9] = {"1b5b313b3550",   "1b5b313b3551",   "1b5b313b3552",
                                  "1b5b313b3553",   "1b5b31353b357e", "1b5b31373b357e",
                                  "1b5b31383b357e", "1b5b31393b357e", "1b5b32303b357e"};
    for (int tabCount = 1; tabCount <= 3; ++tabCount) {
        // The first tab of a window with `tabCount` tabs reads its keys in a child that prints them as hex.
        std::vector<std::unique_ptr<Tab>> tabs;
        for (int i = 0; i < tabCount; ++i) {
            tabs.push_back(std::make_unique<Tab>());
            open(*tabs.back(), i == 0 ? nullptr : tabs[size_t(i) - 1]->window.get());
        }
        TerminalView& view = *tabs.front()->view;
        // Raw mode without echo passes each byte on unchanged and undrawn. dd returns after one
        // read of up to 256 bytes, od prints it as hex, and tr removes blanks and line breaks, so
        // consecutive reads join into one string.
        const QString script = QStringLiteral("stty raw -echo; printf READY; while :; do "
                                              "dd bs=256 count=1 2>/dev/null | od -An -v -tx1 | tr -d ' \\n'; done");
        ASSERT_TRUE(view.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/"));
        // READY is printed after stty, so no key arrives while the terminal still edits and echoes
        // input.
        ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("READY"); }));
        view.feed("\x1b[H\x1b[2J");
        for (int digit = 1; digit <= 9; ++digit) {
            SCOPED_TRACE(QStringLiteral("%1 tabs, Ctrl+F%2").arg(tabCount).arg(digit).toStdString());
            // One tab: no chord is taken. Two tabs: 1, 2 and 9 are taken. Three tabs: 1, 2, 3 and
            // 9.
            const bool taken = tabCount > 1 && (digit == 9 || digit <= tabCount);
            const auto key = Qt::Key(Qt::Key_F1 + digit - 1);
            // Qt sends this event before it runs a shortcut; a widget that accepts it gets the key
            // press instead.
            QKeyEvent over(QEvent::ShortcutOverride, key, Qt::ControlModifier);
            QCoreApplication::sendEvent(&view, &over);
            EXPECT_EQ(over.isAccepted(), !taken); // an ignored override lets the window's shortcut run
            QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
            QCoreApplication::sendEvent(&view, &press);
            // A plain key after it: the read shows whatever the chord sent in front of it.
            QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(&view, &x);
            // With one tab, Ctrl+F1 gives 1b5b313b3550 and then 78 for the x; with two tabs only
            // 78 is left.
            const QString want = QString::fromLatin1(taken ? "" : xterm[digit - 1]) + QStringLiteral("78");
            EXPECT_TRUE(TestApp::waitUntil([&] { return view.screenText().remove('\n') == want; }, 5000))
                << want.toStdString() << " " << view.screenText().toStdString();
            view.feed("\x1b[H\x1b[2J");
        }
        // Ends the child and empties the registry down to the main session before the next round.
        for (auto& tab : tabs)
            center.close(*tab->session);
    }
}
