// A line typed where nothing takes text (a slot's frame, a slot whose widget a panel replaced, a slot the
// keyboard came back to) runs in the shell: no key of it is lost. Real keys and clicks under a window
// manager, a real zsh.
#include "PlaceFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetPicker.h"
#include "ui/kit/OutlineButton.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Drives the app with real key presses and clicks, and checks that a line typed after the keyboard
// lands on a drawer slot reaches a shell whole. A table of routes shares one launched app: each
// `reach` puts the keyboard somewhere and returns the session that should get the line, or null if
// a step on the way failed. The loop restores the slots, empties the prompt, takes the route,
// types a command that creates a file, then checks both the file and the session's record. Each
// round ends by undoing what the route changed, so the next starts from the main window's
// terminal.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

constexpr int waitMs = 20000;

// `main` stays null until the test stores the launched window in it; the helpers that go through
// it can be called only after that.
struct TypedLine : AppTest::PlaceApp {
    MainWindow* main = nullptr;

    template <typename T> T* shown() const { return shownIn<T>(main); }

    // The click comes first so that Ctrl+U reaches the shell's line editor and drops any
    // half-typed input there. The result of the wait is ignored, so a terminal that never took
    // focus shows up only in the caller's later checks.
    void clearTerminal()
    {
        XdoTool::click(main->terminal());
        XdoTool::key(QStringLiteral("ctrl+u"));
        TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, waitMs);
    }

    // Runs a palette command by its words, as a user types them.
    bool paletteRuns(const QString& words)
    {
        // True means that the palette opened and closed again, not that the command took effect.
        // Callers wait for the effect themselves, such as the slot's new kind or the sheet on
        // screen.
        XdoTool::key(chordOf(ShortcutTable::commandPalette));
        if (!TestLoop::waitUntil([&] { return shown<CommandPalette>() != nullptr; }))
            return false;
        XdoTool::type(words);
        TestLoop::spin(300); // the list follows the words
        XdoTool::key(QStringLiteral("Return"));
        return TestLoop::waitUntil([&] { return !shown<CommandPalette>(); });
    }

    // Counts only focus on the slot's own widget; a field or button inside it that holds the
    // keyboard gives false.
    bool slotFocused(const QWidget* window, int index) const
    {
        const SlotView* slot = slotIn(window, index);
        return slot && slot->hasFocus();
    }

    // Asks the drawer's model, not the view. `index` counts from 0 and must be within the slot
    // list, as it is not checked here.
    bool slotIs(int index, const char* kind) const
    {
        return app->drawer().slotList()[index].kind.rawValue() == QString::fromLatin1(kind);
    }
};

} // namespace

// Each route the keyboard takes to a place that takes no text, then a line typed and Return: the line runs
// in the shell of the tab shown.
TEST_F(TypedLine, RunsInTheShellWhereNothingTakesText)
{
    QUORTERM_UNDER_WINDOW_MANAGER(TypedLine, RunsInTheShellWhereNothingTakesText)
    main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // Slot 1 Now Playing (the slot's keys drive it), slot 2 a panel with settings, slot 3 the ledger.
    const QStringList kinds{QStringLiteral("nowplaying"), QStringLiteral("clocks"), QStringLiteral("ledger")};
    ASSERT_TRUE(fillDrawer(main, kinds));
    DrawerModel& drawer = app->drawer();
    DrawerWindowState& state = main->content()->drawerState();
    TermSession& mainSession = *app->tabs().mainSession();

    struct Case {
        const char* name;
        // Brings the keyboard where the user then types; the session whose shell the line is for.
        std::function<TermSession*()> reach;
    };
    const Case cases[] = {
        {"slot 2 focused by its chord, made SYS STATS from the palette",
         [&]() -> TermSession* {
             // The chords count slots from 1 and the code from 0: F2 here is index 1, and F3 below
             // is index 2.
             XdoTool::key(QStringLiteral("ctrl+shift+F2"));
             if (!TestLoop::waitUntil([&] { return slotFocused(main, 1); }, waitMs) ||
                 !paletteRuns(QStringLiteral("set slot 2 to sys stats")) ||
                 !TestLoop::waitUntil([&] { return slotIs(1, "stats"); }))
                 return nullptr;
             return &mainSession;
         }},
        {"slot 2 focused by its chord, made SYS STATS from the Switch picker",
         [&]() -> TermSession* {
             XdoTool::key(QStringLiteral("ctrl+shift+F2"));
             if (!TestLoop::waitUntil([&] { return slotFocused(main, 1); }, waitMs))
                 return nullptr;
             XdoTool::click(slotIn(main, 1)->switchButton());
             WidgetPicker* picker = nullptr;
             // The lambda also stores the picker it finds, so `settled` gets a non-null pointer
             // once the wait has succeeded.
             if (!TestLoop::waitUntil([&] { return (picker = shown<WidgetPicker>()) != nullptr; }) || !settled(picker))
                 return nullptr;
             XdoTool::type(QStringLiteral("sys stats"));
             TestLoop::spin(300);
             XdoTool::key(QStringLiteral("Return"));
             if (!TestLoop::waitUntil([&] { return !shown<WidgetPicker>() && slotIs(1, "stats"); }))
                 return nullptr;
             return &mainSession;
         }},
        {"the ledger slot focused by its chord in a second tab, Ctrl+PgUp and Ctrl+PgDn",
         [&]() -> TermSession* {
             TabWindow* second = openByKeys(QStringLiteral("ctrl+shift+t"));
             if (!second || !processStarted(*app->tabs().all().last()))
                 return nullptr;
             // A plain pointer is enough: the tab list shares ownership of the session, and this
             // tab is closed only at the end of the round.
             TermSession* there = app->tabs().all().last().get();
             if (!TestLoop::waitUntil([&] { return slotIn(second, 2) && settled(slotIn(second, 2)); }))
                 return nullptr;
             XdoTool::key(QStringLiteral("ctrl+shift+F3"));
             if (!TestLoop::waitUntil([&] { return slotFocused(second, 2); }, waitMs))
                 return nullptr;
             // Prior and Next are the X names of Page Up and Page Down. Each tab has a window of
             // its own, so a switch is complete when the other window is active.
             XdoTool::key(QStringLiteral("ctrl+Prior"));
             if (!TestLoop::waitUntil([&] { return main->isActiveWindow(); }, waitMs))
                 return nullptr;
             XdoTool::key(QStringLiteral("ctrl+Next"));
             if (!TestLoop::waitUntil([&] { return second->isActiveWindow(); }, waitMs))
                 return nullptr;
             // The line belongs to the second tab's shell, so returning the main session here
             // would check the wrong one.
             return there;
         }},
        {"a settings sheet opened by keys from slot 2 and closed by Escape",
         [&]() -> TermSession* {
             XdoTool::key(QStringLiteral("ctrl+shift+F2"));
             if (!TestLoop::waitUntil([&] { return slotFocused(main, 1); }, waitMs) ||
                 !paletteRuns(QStringLiteral("settings for slot 2")))
                 return nullptr;
             SlotSettingsEditor* sheet = nullptr;
             if (!TestLoop::waitUntil([&] { return (sheet = shown<SlotSettingsEditor>()) != nullptr; }) ||
                 !settled(sheet))
                 return nullptr;
             XdoTool::key(QStringLiteral("Escape"));
             if (!TestLoop::waitUntil([&] { return !shown<SlotSettingsEditor>(); }))
                 return nullptr;
             return &mainSession;
         }},
        {"a click on Now Playing's slot frame",
         [&]() -> TermSession* {
             SlotView* slot = slotIn(main, 0);
             // The number badge, left of the title: the frame, no control of it.
             const QRect title = slot->titleButton()->geometry();
             // With a title button starting at x = 40, the click lands at x = 24, level with the
             // button's middle.
             XdoTool::click(slot, QPoint(title.left() - 16, title.center().y()));
             return &mainSession;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back only the slots the previous route changed: after the first route index 1 holds
        // "stats" and becomes "clocks" again, while the others are left alone.
        for (int i = 0; i < kinds.size(); ++i)
            if (!slotIs(i, kinds[i].toLatin1().constData()))
                drawer.set(i, *allWidgetRules().find(kinds[i]));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return slotIn(main, 0) && slotIn(main, 1) && slotIn(main, 2); }));
        ASSERT_TRUE(settled(slotIn(main, 2)));
        clearTerminal();
        TermSession* session = c.reach();
        ASSERT_NE(session, nullptr) << "the route was not taken; the keyboard is on " << focusName();
        TestLoop::spin(300); // a person's pause before typing on

        // `n` goes up here and is reused in the next line, so the first round types "echo c1 > "
        // and the path of f1. A new name each round keeps an earlier round's file from passing
        // this one's check.
        const QString file = files.filePath(QStringLiteral("f%1").arg(++n));
        const QString line = QStringLiteral("echo c%1 > ").arg(n) + file;
        XdoTool::type(line);
        XdoTool::key(QStringLiteral("Return"));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return QFileInfo::exists(file); }, waitMs))
            << "the line did not run; the keyboard is on " << focusName();
        // The file alone does not prove that every key arrived: "echo 1 > " with the same path
        // would create it too. Comparing the whole line catches a lost key.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return ranExactly(*session, line); }, waitMs))
            << "the shell ran something else";

        // Back to the main window's terminal, the second tab closed.
        while (app->tabs().all().size() > 1)
            app->tabs().closeTab(app->tabs().all().last()->id());
        // Closing tabs may leave another window active, and keys go to the active one, so the main
        // window is brought forward before the next round.
        if (!main->isActiveWindow())
            XdoTool::run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main->winId())});
        ASSERT_TRUE(TestLoop::waitUntil([&] { return main->isActiveWindow(); }, waitMs));
        state.closePanels();
        state.focusTerminal();
    }
}
