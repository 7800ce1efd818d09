/*
 * Builds a ContentView straight on the models and checks when it counts as idle, when its widgets
 * run, how the drawer's place follows the model, and what it closes or reports. A fixture holds
 * one session, the models and a faked activation; a test shows the view, waits until the session's
 * terminal sits in that window, then changes a setting or the key window. Idle and widget states
 * are polled for, while drawer and toast results are read right after the call.
 */
#include "ui/window/ContentView.h"

#include "AppTestSupport.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/shell/PerformanceMods.h"
#include "support/AllWidgetKinds.h"
#include "ui/term/TerminalPane.h"
#include "ui/theme/Scanlines.h"
#include "ui/window/MainPane.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Registered while statics are initialised, so before the tests run. GoogleTest takes ownership of
// the environment and deletes it itself.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Keep the member order: C++ builds top to bottom, so the folders and SHELL are in place before
// the models and the session come up, and the activation exists before the models are built from
// it.
struct ContentViewTest : ::testing::Test {
    AppTest::PrivateFolders folders;
    ShellTest::ScopedEnv shell{"SHELL", "/bin/sh"};
    ShellTest::FakeActivation activation; // in the background until a test says otherwise
    AppTest::Models models{activation};
    std::shared_ptr<TermSession> session = std::make_shared<TermSession>(false);
    std::unique_ptr<ContentView> view;
    QWidget elsewhere; // another window of the program

    void SetUp() override
    {
        models.themes.setThemeID(QStringLiteral("matrix")); // a theme with scanlines
        // Without scanlines in the theme, the attended and the idle opacity would both be 0 and
        // the checks below could not tell them apart.
        ASSERT_GT(models.themes.theme().scanlines, Scanlines::threshold);
        view = std::make_unique<ContentView>(session, models.context(), models.keeper());
        view->resize(1100, 700);
    }
    // Drops the view while the session, models and activation it was built on are still alive.
    void TearDown() override { view.reset(); }
    // Goes through the stored setting, so the tests also cover a shown view noticing the change.
    void setIdleZero(bool on) { models.settings.set(PerformanceMods::idleZero().key, on); }
    bool settled()
    {
        return TestLoop::waitUntil([&] { return session->view() && session->view()->window() == view.get(); });
    }
};

} // namespace

TEST_F(ContentViewTest, ANewWindowStartsAttendedAndCorrectsItselfOnceSettled)
{
    // Nothing may turn the event loop between show() and the next three checks: they are about the
    // state before the first look, and a wait would let the correction in.
    view->show();
    // All four states start true: scanlines and widgets at once.
    EXPECT_FALSE(view->idle());
    EXPECT_TRUE(view->widgetsRun());
    EXPECT_DOUBLE_EQ(view->scanlines()->opacity(), models.themes.theme().scanlines);
    // The program is in fact in the background: corrected after the first look.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return view->idle(); }, 5000));
    EXPECT_FALSE(view->widgetsRun());
    EXPECT_DOUBLE_EQ(view->scanlines()->opacity(), 0);
    // The idle state has to reach the terminal inside the main pane as well.
    EXPECT_TRUE(view->mainPane()->terminalPane()->idle());
}

TEST_F(ContentViewTest, IdleFollowsTheKeyWindowAndTheIdleZeroSwitch)
{
    view->show();
    ASSERT_TRUE(settled());
    struct Case {
        bool idleZero;
        bool key; // this window is key in the active program, else another one is
        bool idle;
        bool widgets;
    };
    // Idle needs both the switch on and another window being key, which only the second row has.
    // Each row starts from what the last one left: going from the second to the third only the
    // switch changes, so the widgets have to start again while the other window stays key.
    const Case cases[] = {
        {true, true, false, true},
        {true, false, true, false},
        {false, false, false, true}, // widgets of a visible window run in the background
        {false, true, false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(::testing::Message() << "idleZero " << row.idleZero << " key " << row.key);
        setIdleZero(row.idleZero);
        activation.activate(row.key ? static_cast<QWidget*>(view.get()) : &elsewhere);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return view->idle() == row.idle && view->widgetsRun() == row.widgets; }));
        EXPECT_DOUBLE_EQ(view->scanlines()->opacity(), row.idle ? 0 : models.themes.theme().scanlines);
    }
}

TEST_F(ContentViewTest, AHiddenWindowRunsNoWidgets)
{
    // With the switch off the view cannot go idle, so hiding it is the one thing left that can
    // stop the widgets.
    setIdleZero(false);
    view->show();
    ASSERT_TRUE(settled());
    activation.activate(view.get());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view->widgetsRun(); }));
    view->hide();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !view->widgetsRun(); }));
    EXPECT_FALSE(view->idle()); // Idle-Zero off: never idle
}

TEST_F(ContentViewTest, TheDrawerPlaceFollowsTheModelAndTheDividerStoresItsWidth)
{
    view->show();
    if (!models.drawer.isOpen())
        models.drawer.toggle();
    EXPECT_TRUE(view->drawerHost()->isVisible());
    // No width has been stored in this test yet, hence nullopt: the expected width is worked out
    // from the view's own width alone.
    EXPECT_EQ(view->drawerHost()->width(), int(DrawerWidth::restored(std::nullopt, view->width())));

    view->dividerDragged(420);
    EXPECT_EQ(view->drawerHost()->width(), 420);
    view->dividerReleased(DrawerWidth::Drag::width(420));
    EXPECT_EQ(models.settings.doubleValue(DrawerWidth::key), 420);
    EXPECT_EQ(view->drawerHost()->width(), 420);

    // The value given to the release decides, not the last dragged position: 200 was dragged, yet
    // collapse() shuts the drawer.
    view->dividerDragged(200);
    view->dividerReleased(DrawerWidth::Drag::collapse());
    EXPECT_FALSE(models.drawer.isOpen());
    EXPECT_FALSE(view->drawerHost()->isVisible());
    EXPECT_EQ(models.settings.doubleValue(DrawerWidth::key), 420); // unchanged by a collapse

    view->dividerDoubleClicked();
    EXPECT_TRUE(models.drawer.isOpen());
}

TEST_F(ContentViewTest, ClosingOverlaysClosesAllThree)
{
    view->drawerState().setPaletteOpen(true);
    view->drawerState().setPickerSlot(0);
    view->closeOverlays();
    EXPECT_FALSE(view->drawerState().paletteOpen());
    EXPECT_FALSE(view->drawerState().pickerSlot());
    EXPECT_FALSE(view->drawerState().settingsSlot());
}

TEST_F(ContentViewTest, HackModeThatCannotStartSaysWhyInAToast)
{
    // Settings on a path that cannot be written: a folder stands where the file would go.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("blocked.json")));
    Defaults blocked(dir.filePath(QStringLiteral("blocked.json")));
    // Only this drawer gets the blocked settings; context(&drawer) puts it in place of the models'
    // own.
    DrawerModel drawer(blocked, allWidgetRules());
    ContentView root(session, models.context(&drawer), models.keeper());
    root.resize(1100, 700);
    root.show();
    // settled() would look for the fixture's view, but here the session has to move into root.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return session->view() && session->view()->window() == &root; }));
    activation.activate(&root); // the window the user looks at
    TestLoop::flush();
    ASSERT_TRUE(root.showsPanicFailure());
    // The refusal and its toast are both read without a wait, so they have to happen within this
    // call.
    drawer.togglePanic();
    EXPECT_FALSE(drawer.panicOn());
    const std::optional<QString> toast = session->ctx().toast();
    ASSERT_TRUE(toast.has_value());
    EXPECT_TRUE(toast->startsWith(QStringLiteral("✗ Hack mode stays off"))) << toast->toStdString();
}
