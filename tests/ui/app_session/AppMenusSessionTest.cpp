// The menu bar against a real zsh with the program's integration: every item acts on the current
// session (the main one here), as the user would trigger it.
#include "core/app/ShortcutTable.h"
#include "core/app/UpdaterCenter.h"
#include "core/drawer/ClockStyle.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/shell/SessionContext.h"
#include "core/system/Clipboard.h"
#include "core/term/RenderSettings.h"
#include "core/term/TabStripVisibility.h"
#include "core/term/TabSwitch.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "support/TestLoop.h"
#include "support/TestSessionLog.h"
#include "ui/commands/AppMenus.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/ShellBridge.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalParts.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Initialising this variable registers the environment before main starts the tests. GoogleTest
// then owns the object, so nothing here deletes it, and the pointer itself is never read.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// One window around the main session's pane, with the menu bar, for the whole suite: the registry and
// its main session live as long as the suite.
struct Host {
    // Members are built from top to bottom and destroyed in reverse, so each one must stand below
    // those it takes in its initialiser. The two temporary directories come first so that they are
    // removed last, after the objects given paths inside them.
    QTemporaryDir data;
    QTemporaryDir settings;
    Defaults defaults{settings.filePath(QStringLiteral("settings.json"))};
    ThemeLibrary library{data.filePath(QStringLiteral("Themes"))};
    Favorites favorites{defaults};
    ThemeStore themes{defaults, library.catalog()};
    DrawerModel drawer{defaults, allWidgetRules()};
    DrawerWindowState drawerState{drawer};
    RenderSettings render{defaults};
    ActiveWindow activeWindow;
    TabCenter tabs{defaults, activeWindow};
    TestSessionLog log{defaults};
    UpdaterCenter updater{UpdateFeed::Config{}, defaults};
    Clipboard clipboard{QGuiApplication::clipboard()};
    TerminalParts parts{library.catalog(), &clipboard};
    // Declared below the tabs, themes and parts, so the window is destroyed before them and takes
    // its central widget with it while they still exist.
    QMainWindow window;
    // Plain pointer: setCentralWidget makes the window the pane's parent, and the window deletes
    // it.
    TerminalPane* pane = nullptr;
    AppMenus* menus = nullptr;

    Host()
    {
        // The variables are set before the pane is made, because a child process inherits the
        // environment as it stands when it is started.
        qputenv("SHELL", "/usr/bin/zsh");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        pane = new TerminalPane(tabs.mainSession(), tabs, parts, ThemeCatalog::originals().front(), 12.0);
        window.setCentralWidget(pane);
        window.resize(1000, 520);
        tabs.setMainWindow(&window);
        // The signal only asks for a tab; this handler opens the window that holds it. With the
        // window as context object the connection ends when the window is destroyed, so the
        // captured members are not used after that.
        QObject::connect(&tabs, &TabCenter::tabRequested, &window, [this] {
            TabWindow::open(tabs, [this](std::shared_ptr<TermSession> session) {
                return TabWindow::defaultContent(std::move(session), tabs, themes, defaults, parts);
            });
        });
        AppMenus::Context context{themes, library, favorites, drawerState, tabs, log.log, updater};
        context.render = &render;
        menus = AppMenus::install(window, context);
        window.show();
    }
};

struct AppMenusSession : ::testing::Test {
    // Null when zsh was not found or the suite is over. SetUp turns null into a skip, and the
    // helpers below dereference it unchecked, so they may be called only after SetUp has passed.
    static inline Host* host = nullptr;

    static void SetUpTestSuite()
    {
        if (QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable() && !host)
            host = new Host;
    }
    // Closes the window of each session but the main one before the host goes. The conditional
    // yields a list of its own, empty without a host, so a close that changes the registry does
    // not disturb the loop.
    static void TearDownTestSuite()
    {
        for (const std::shared_ptr<TermSession>& session :
             host ? host->tabs.all() : QList<std::shared_ptr<TermSession>>{})
            if (!session->isMain())
                if (QWidget* w = host->tabs.window(*session))
                    w->close();
        // Gives events posted by the closing windows time to run while the host they may refer to
        // still exists.
        TestLoop::spin(100);
        delete host;
        host = nullptr;
    }

    void SetUp() override
    {
        if (!host)
            GTEST_SKIP() << "zsh is not installed";
        // The cases share one shell, so each waits here until it is back at a prompt. The long
        // limit leaves room for a slow first start, and a failure prints what the terminal shows.
        ASSERT_TRUE(TestLoop::waitUntil([] { return host->tabs.mainSession()->promptHandlerReady(); }, 30000))
            << view().bufferText().toStdString();
        // Menu items act on the current session while the helpers below read the main one; the
        // checks mean something only while the two are the same.
        ASSERT_EQ(host->tabs.current(), host->tabs.mainSession());
    }

    static TerminalView& view() { return *host->pane->view(); }
    static SessionContext& ctx() { return host->tabs.mainSession()->ctx(); }
    static const QList<CommandRecord>& records() { return ctx().tracker().records(); }
    // A failed assertion here leaves only this helper, and the calling case goes on. The enabled
    // check matters because triggering a disabled action does nothing, which would otherwise pass
    // unnoticed.
    static void trigger(const QString& title)
    {
        QAction* item = host->menus->action(title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        ASSERT_TRUE(item->isEnabled()) << title.toStdString();
        item->trigger();
    }
    // Types a command line and waits until the shell reports its end.
    static bool type(const QByteArray& line)
    {
        // Counted before the input is sent, so a command that ends quickly is not missed: with 3
        // records before, the wait ends at the fourth. The list is a live reference, which is why
        // its size is kept and not the list.
        const qsizetype before = records().size();
        view().sendInput(line + "\r");
        return TestLoop::waitUntil([&] { return records().size() > before; });
    }
};

} // namespace

TEST_F(AppMenusSession, PromptJumpsScrollToTheMarksAndPastTheLastToTheBottom)
{
    // Each run prints 120 lines, far more than a window 520 pixels high can show, so neighbouring
    // prompts never share a screen and every jump has to scroll.
    ASSERT_TRUE(type("seq 1 120"));
    ASSERT_TRUE(type("seq 1 120"));
    ASSERT_TRUE(type("echo last"));
    // A row far past the end, which the view brings back to the bottom, as the next check
    // confirms. Half the maximum leaves room for adding to the row without overflow.
    view().scrollToAbsoluteRow(std::numeric_limits<qint64>::max() / 2);
    ASSERT_TRUE(view().followsOutput());

    // Asked before the jump, because the answer depends on where the view stands: after the jump
    // the same call gives the next mark further up, as the second step shows.
    const std::optional<qint64> above = view().previousPromptMark();
    ASSERT_TRUE(above);
    trigger(ShortcutTable::previousPrompt);
    EXPECT_EQ(view().snapshot().topRow, *above);
    EXPECT_FALSE(view().followsOutput());

    const std::optional<qint64> further = view().previousPromptMark();
    ASSERT_TRUE(further);
    EXPECT_LT(*further, *above);
    trigger(ShortcutTable::previousPrompt);
    EXPECT_EQ(view().snapshot().topRow, *further);

    // Down again from the second mark, the nearest one below is the first mark found, so the two
    // directions undo each other.
    trigger(ShortcutTable::nextPrompt);
    EXPECT_EQ(view().snapshot().topRow, *above);

    // A few prompts lie below this point, so it takes several jumps to reach the bottom. The limit
    // of five ends the loop if the view never gets there.
    for (int step = 0; step < 5 && !view().followsOutput(); ++step)
        trigger(ShortcutTable::nextPrompt);
    EXPECT_TRUE(view().followsOutput()) << "below the last prompt the view ends at the bottom";

    view().scrollToAbsoluteRow(0);
    // The top row is read back instead of taken to be 0, and the check is made only if no mark
    // lies above it.
    const qint64 top = view().snapshot().topRow;
    if (!view().previousPromptMark()) {
        trigger(ShortcutTable::previousPrompt);
        EXPECT_EQ(view().snapshot().topRow, top) << "above the first prompt nothing moves";
    }
    // The view is shared by the whole suite, so it is put back at the bottom for the next case.
    view().scrollToAbsoluteRow(std::numeric_limits<qint64>::max() / 2);
}

TEST_F(AppMenusSession, CopyLastOutputThenClearLeavesOnlyAFreshPrompt)
{
    // The shell works out 6*7, so "menu-copy-42" appears in the output but not in the typed
    // command. A copy that took the command line along would not match.
    ASSERT_TRUE(type("echo menu-copy-$((6*7))"));
    trigger(ShortcutTable::copyLastOutput);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("menu-copy-42"));
    ASSERT_TRUE(ctx().toast());
    EXPECT_TRUE(ctx().toast()->startsWith("Copied last output")) << ctx().toast()->toStdString();

    ASSERT_TRUE(type("seq 1 100"));
    trigger(ShortcutTable::clearTerminal);
    // The old text being gone is not enough, since a buffer that is still blank would pass too.
    // The wait also needs some text back on the screen and no frame pending before the checks
    // below read the view.
    ASSERT_TRUE(TestLoop::waitUntil([] {
        const QString text = view().bufferText();
        return !text.contains("menu-copy-42") && !text.trimmed().isEmpty() && !view().framePending();
    })) << view().bufferText().toStdString();
    // A buffer with no more line breaks than the view has rows fits on about one screen.
    EXPECT_LE(view().bufferText().count('\n'), view().rows()) << "no scrollback is left";
    EXPECT_FALSE(view().screenText().contains("100"));
}

TEST_F(AppMenusSession, TypeHelpDropsTheHalfTypedLineAndWaitsForNoRunningCommand)
{
    // Half-typed at the prompt: the help must not be glued to it (that would run "rm -rf xquor help").
    view().sendInput("echo HALF-TYPED");
    // Waits for the shell's echo, so the text really is on the command line when the help item is
    // triggered.
    ASSERT_TRUE(TestLoop::waitUntil([] { return view().screenText().contains("HALF-TYPED"); }));
    const qsizetype before = records().size();
    trigger(QStringLiteral("quor Help (type `quor help`)"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return records().size() > before; }));
    // The exact match shows that nothing of the half-typed text reached the command.
    EXPECT_EQ(records().last().command, QStringLiteral("quor help"));
    EXPECT_TRUE(TestLoop::waitUntil([] { return view().bufferText().contains("QuorTerm shell commands"); }));

    // While a command runs, its input is not the prompt: nothing is typed into it.
    const qsizetype beforeCat = records().size();
    // Sent directly and not through type(), which would wait for the end of a command that is
    // itself waiting for input.
    view().sendInput("cat\r");
    // Until the command counts as started, the trigger below could still meet the prompt and type
    // the help there.
    ASSERT_TRUE(TestLoop::waitUntil([] {
        const auto& running = ctx().tracker().running();
        return running && running->started;
    }));
    trigger(QStringLiteral("quor Help (type `quor help`)"));
    // The carriage return completes the line; Ctrl+D (\x04) on the empty line after it is end of
    // file for the terminal, so cat ends and its record arrives.
    view().sendInput("end-of-cat\r\x04");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return records().size() > beforeCat; }));
    EXPECT_EQ(records().last().command, QStringLiteral("cat"));
    const std::optional<QString> output = host->tabs.mainSession()->bridge()->lastOutput();
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->contains("end-of-cat"));
    EXPECT_FALSE(output->contains("quor help")) << output->toStdString();
}

TEST_F(AppMenusSession, RestartShellStartsANewShellInTheSameView)
{
    const qint32 before = ctx().shellPID();
    ASSERT_GT(before, 0);
    TerminalView* same = &view();
    trigger(ShortcutTable::restartShell);
    // Both conditions are needed: a PID of 0 while no shell runs also differs from the old one,
    // but is not a new shell.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return ctx().shellPID() > 0 && ctx().shellPID() != before; }, 30000));
    EXPECT_EQ(&view(), same);
    ASSERT_TRUE(TestLoop::waitUntil([] { return host->tabs.mainSession()->promptHandlerReady(); }, 30000));
}

TEST_F(AppMenusSession, TextAndWidgetItemsChangeTheirModels)
{
    ThemeStore& themes = host->themes;
    DrawerModel& drawer = host->drawer;
    DrawerWindowState& state = host->drawerState;
    // A fixed start makes the sizes predictable whatever an earlier case left: 13 goes up to 14,
    // then down through 13 to 12.
    themes.setFontSize(13);
    trigger(ShortcutTable::biggerText);
    EXPECT_EQ(themes.fontSize(), 14);
    trigger(ShortcutTable::smallerText);
    trigger(ShortcutTable::smallerText);
    EXPECT_EQ(themes.fontSize(), 12);

    RenderSettings& render = host->render;
    // A copy taken before the first toggle, so the second can be checked to restore the setting.
    const TermFX fx = render.fx();
    trigger(ShortcutTable::toggleGlow);
    EXPECT_NE(render.fx(), fx);
    trigger(ShortcutTable::toggleGlow);
    EXPECT_EQ(render.fx(), fx);

    const bool open = drawer.isOpen();
    // Two different items switch the same drawer, so the second undoes what the first did.
    trigger(ShortcutTable::toggleWidgetDrawer);
    EXPECT_NE(drawer.isOpen(), open);
    trigger(ShortcutTable::toggleDrawer);
    EXPECT_EQ(drawer.isOpen(), open);

    // Opens the picker first, so that the palette has something to replace: opening it must clear
    // the slot.
    state.setPickerSlot(0);
    trigger(ShortcutTable::commandPalette);
    EXPECT_TRUE(state.paletteOpen());
    EXPECT_EQ(state.pickerSlot(), std::nullopt);
    state.closePanels();

    trigger(ShortcutTable::hackPanic);
    EXPECT_TRUE(drawer.panicOn());
    trigger(ShortcutTable::hackPanic);
    EXPECT_FALSE(drawer.panicOn());

    // Looked up directly because the check mark is tested as well: the stored setting and the item
    // must change together, and the second trigger restores both.
    QAction* clock = host->menus->action(QStringLiteral("Use 24-Hour Clock"));
    ASSERT_NE(clock, nullptr);
    Defaults& defaults = host->defaults;
    const bool h24 = ClockStyle::is24h(defaults);
    clock->trigger();
    EXPECT_EQ(ClockStyle::is24h(defaults), !h24);
    EXPECT_EQ(clock->isChecked(), !h24);
    clock->trigger();
    EXPECT_EQ(ClockStyle::is24h(defaults), h24);

    const bool always = defaults.boolValue(TabStripVisibility::alwaysKey);
    trigger(QStringLiteral("Show/Hide Tab Bar"));
    EXPECT_EQ(defaults.boolValue(TabStripVisibility::alwaysKey), !always);
    trigger(QStringLiteral("Show/Hide Tab Bar"));
    EXPECT_EQ(defaults.boolValue(TabStripVisibility::alwaysKey), always);
}

TEST_F(AppMenusSession, EveryChordBelongsToExactlyOneAction)
{
    // A set, because the searches below can find the same action more than once, and a repeat
    // would look like two owners of one chord.
    QSet<QAction*> actions;
    for (QAction* a : host->menus->menuBar()->findChildren<QAction*>())
        actions.insert(a);
    // A menu can list actions that are not its children, which the search above does not find.
    for (QMenu* m : host->menus->menuBar()->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            actions.insert(a);
    for (QAction* a : host->window.actions())
        actions.insert(a);
    QHash<int, QString> owner;
    for (QAction* a : actions) {
        if (a->shortcut().isEmpty())
            continue;
        // Key and modifiers in one number, so chords compare as integers: Ctrl+Shift+B gives
        // 0x04000000 + 0x02000000 + 0x42 = 0x06000042. Only the first chord of a sequence counts.
        const int chord = a->shortcut()[0].toCombined();
        EXPECT_FALSE(owner.contains(chord)) << a->shortcut().toString().toStdString() << ": " << a->text().toStdString()
                                            << " and " << owner.value(chord).toStdString();
        owner.insert(chord, a->text());
        // Copy and Paste only show the terminal's own chords, which the terminal reads itself.
        if (a->shortcutContext() == Qt::WidgetShortcut) {
            EXPECT_TRUE(a->shortcut() == ShortcutTable::copyChord || a->shortcut() == ShortcutTable::pasteChord)
                << a->text().toStdString();
            continue;
        }
        // The table is looked up by the item's text, so an item's title has to match its command
        // in the table.
        EXPECT_EQ(a->shortcut(), ShortcutTable::chord(a->text())) << a->text().toStdString();
    }
    // The opposite direction: the loop above checks items against the table, this one finds table
    // entries that no item carries.
    for (const ShortcutTable::Entry& entry : ShortcutTable::entries())
        EXPECT_TRUE(owner.contains(entry.chord[0].toCombined())) << "no item for " << entry.command.toStdString();

    // A chord pressed in the terminal reaches its item.
    QApplication::setActiveWindow(&host->window);
    // Window shortcuts are matched only in the active window, so activation and focus come before
    // the key presses.
    view().setFocus();
    ThemeStore& themes = host->themes;
    themes.setFontSize(13);
    QTest::keyClick(&view(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(themes.fontSize(), 14);
    const bool open = host->drawer.isOpen();
    QTest::keyClick(&view(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(host->drawer.isOpen(), open);
}

// Alt does not open the menus, so no title or item shows a mnemonic underline.
TEST_F(AppMenusSession, NoMenuShowsAMnemonic)
{
    // mnemonic() gives an empty sequence unless the text marks a letter with "&", as "&File" would
    // for Alt+F.
    for (QAction* a : host->menus->menuBar()->actions())
        EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString();
    for (QMenu* m : host->menus->menuBar()->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString();
}

// Last of the suite: it leaves a second tab current, and every case starts from the main one.
TEST_F(AppMenusSession, NewTabOpensATabAndTheTabItemsFollowTheGroup)
{
    // Fetched once and checked through the case: disabled while the tab has no name of its own,
    // enabled after the rename.
    QAction* resetName = host->menus->action(QStringLiteral("Reset Tab Name"));
    ASSERT_NE(resetName, nullptr);
    EXPECT_FALSE(resetName->isEnabled());
    for (const QString& title : TabSwitch::menuTitles())
        EXPECT_FALSE(host->menus->action(title)->isEnabled()) << "one tab: " << title.toStdString();

    const qsizetype before = host->tabs.all().size();
    trigger(ShortcutTable::newTab);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return host->tabs.all().size() == before + 1; }));
    TestLoop::spin(50); // the registry's coalesced refresh
    // With two tabs the first two titles are enabled and the third is not. The ninth is enabled as
    // well, so it does not depend on there being nine tabs.
    const QStringList& titles = TabSwitch::menuTitles();
    EXPECT_TRUE(host->menus->action(titles[0])->isEnabled());
    EXPECT_TRUE(host->menus->action(titles[1])->isEnabled());
    EXPECT_FALSE(host->menus->action(titles[2])->isEnabled());
    EXPECT_TRUE(host->menus->action(titles[8])->isEnabled());

    // The new tab is the current session now: the name items act on it.
    const std::shared_ptr<TermSession> tab = host->tabs.current();
    // Makes sure the rename below reaches the new tab and not the main session.
    ASSERT_NE(tab, host->tabs.mainSession());
    host->tabs.rename(tab->id(), QStringLiteral("build"));
    TestLoop::spin(50);
    ASSERT_TRUE(resetName->isEnabled());
    resetName->trigger();
    EXPECT_EQ(tab->customName(), std::nullopt);
}
