// The keyboard goes back to where the user was typing after anything passes (a tab switch, the drawer
// shut and opened, a new tab or window, Alt, a menu, the window losing and regaining the keyboard), and
// a click on a panel never sends what is typed next astray: real keys and clicks under a window manager.
#include "PlaceFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/chat/IrcSessionPane.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/ChipStrip.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/tabs/TabChip.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Drives the whole application with synthetic keys and clicks, and checks which widget receives
// text typed after an interruption. Six of the tests hand one index to a shared routine, which
// types half a word, runs an interrupting event, types the last letter without clicking again, and
// then looks for the joined word. The other two put different panels into slot 0, and click on a
// panel's body or drag a library chip onto a text field. Fields are checked by their text, and the
// terminal by having the shell run the typed line. Waits precede most inputs because the window
// manager, shell and widgets react asynchronously.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Twenty seconds, for steps that hang on the shell or the window manager as well as on the
// application. Steps within the application mostly get 5000 instead.
constexpr int lineWaitMs = 20000;

// The fixture has no data of its own: the helpers are static, and gtest builds a fresh object for
// each test, so nothing found in one test carries over to another.
struct KeyboardPlace : AppTest::PlaceApp {
    // The window manager gives the keyboard to `window`, as a click on its title bar does.
    static bool activate(const QWidget* window)
    {
        // With --sync, xdotool returns only once the window manager has made the window active.
        // The window must be on screen by then, which is why `other` is shown before it is passed
        // here.
        XdoTool::run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
        // X may report the window active before Qt has handled the event, so Qt's own view is
        // awaited too. The cast is there because the QTest function takes a non-const widget; a
        // timeout gives false.
        return QTest::qWaitForWindowActive(const_cast<QWidget*>(window), TestLoop::windowWaitMs);
    }

    // Finds the chip by the tab's id and takes only a visible one. The search runs at each call,
    // so callers ask again rather than keep a pointer over an event that may replace chips.
    static TabChip* chipOf(const QWidget* window, const QUuid& id)
    {
        for (TabChip* chip : window->findChildren<TabChip*>())
            if (chip->isVisible() && chip->item().id == id)
                return chip;
        return nullptr;
    }

    // A point of `slot`'s widget that no button, field or other control of it takes: its body.
    static std::optional<QPoint> bareSpot(const SlotView* slot)
    {
        const CyberWidget* widget = slot->widget();
        if (!widget)
            return std::nullopt;
        // The scan starts at half height and goes down in steps of 6 pixels, keeping off the
        // edges. For a height of 100 it tries y = 50, 56 and so on to 92; the upper half is not
        // tried.
        const QRect area = widget->rect();
        for (int y = area.height() / 2; y < area.height() - 2; y += 6)
            for (int x = 8; x < area.width() - 8; x += 6) {
                const QPoint at(x, y);
                // Null where no child covers the point. The loop below then does not run and the
                // point counts as bare, since it belongs to the widget itself.
                QWidget* hit = widget->childAt(at);
                bool bare = true;
                // Climbs from the innermost child to the panel, because a label inside a button
                // still belongs to the button. One button, click-focusable or disabled widget on
                // the way rejects the point. Qt::StrongFocus contains ClickFocus, so a widget with
                // that policy is rejected too, while one with TabFocus alone is not.
                for (QWidget* w = hit; w && w != widget && bare; w = w->parentWidget())
                    bare = !qobject_cast<QAbstractButton*>(w) && !(w->focusPolicy() & Qt::ClickFocus) && w->isEnabled();
                // Goes through global coordinates to turn a point of the inner widget into one of
                // the slot, as the caller clicks on the slot.
                if (bare)
                    return slot->mapFromGlobal(widget->mapToGlobal(at));
            }
        return std::nullopt;
    }

    // Places `firstPlace` to `lastPlace` of the table, each through every passing event.
    void passEverythingIn(int firstPlace, int lastPlace);
};

} // namespace

// Six places the user types into (the terminal, IRC's and Grok's fields, the palette, a slot's settings
// sheet, a tab's rename field) and seven things that pass: half a word typed before, half after, and both
// halves land in the place. One place to a program start, so that each start stays short.
void KeyboardPlace::passEverythingIn(int firstPlace, int lastPlace)
{
    MainWindow* main = launchWithDrawer();
    // A failed ASSERT returns from this function only, and gtest needs the function to be void for
    // that. The tests that call it do nothing afterwards.
    ASSERT_NE(main, nullptr);
    // The order fixes the slots: IRC is in slot 0 and Grok in slot 1, and the entries of `places`
    // below look for them there.
    ASSERT_TRUE(fillDrawer(main, {QStringLiteral("irc"), QStringLiteral("grok")}))
        << "the panels never came, or the Grok panel never took its key";
    DrawerModel& drawer = app->drawer();
    TermSession& session = *app->tabs().mainSession();

    // A second tab to switch to and back from, and a window of another program to lose the keyboard to.
    ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
    // Two tabs are the resting state. Events that open another one close it again, so each round
    // starts from the same count.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2; }));
    ASSERT_TRUE(processStarted(*app->tabs().all().last()));
    // Prior and Next are X's names for Page Up and Page Down. The chord goes back from the new tab
    // to `main`, where the rounds begin.
    XdoTool::key(QStringLiteral("ctrl+Prior"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    // Created here but shown only by the last event, so it takes no part in the others.
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(300, 200);

    const auto backInMain = [&] { return TestLoop::waitUntil([&] { return main->isActiveWindow(); }, lineWaitMs); };
    // Closes from the end of the list until `keep` tabs remain: with 3 open and keep = 2, one
    // goes. The loop relies on closeTab shortening the list before it returns.
    const auto closeNewest = [&](qsizetype keep) {
        while (app->tabs().all().size() > keep)
            app->tabs().closeTab(app->tabs().all().last()->id());
    };
    struct Event {
        const char* name;
        // Returns void so that ASSERT can be used inside. Such a failure leaves only the lambda,
        // so the caller has to ask for it after the call.
        std::function<void()> pass;
        // A click outside the place: a modal panel (the palette, a settings sheet) closes on it.
        bool clicksOutside = false;
    };
    const Event events[] = {
        {"a tab switch away and back",
         [&] {
             XdoTool::key(QStringLiteral("ctrl+Next"));
             // The switch away must be seen first. Otherwise backInMain could succeed at once,
             // with `main` still active from before the first chord.
             ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isActiveWindow(); }, lineWaitMs));
             XdoTool::key(QStringLiteral("ctrl+Prior"));
             ASSERT_TRUE(backInMain());
         }},
        {"the drawer shut and opened",
         [&] {
             XdoTool::key(chordOf(ShortcutTable::toggleWidgetDrawer));
             ASSERT_TRUE(TestLoop::waitUntil([&] { return !drawer.isOpen(); }));
             // The wait above looks at the model alone; the pause keeps the second chord from
             // following the moment the model changes.
             TestLoop::spin(300);
             XdoTool::key(chordOf(ShortcutTable::toggleWidgetDrawer));
             ASSERT_TRUE(TestLoop::waitUntil([&] { return drawer.isOpen(); }));
             ASSERT_TRUE(settled(slotIn(main, 1)));
         }},
        {"a new tab and back",
         [&] {
             // Taken before the new tab opens, so closeNewest returns to this number, such as 2 to
             // 3 and back to 2. Closing comes after `main` is active again, so the tab is not
             // closed while it has the keyboard.
             const qsizetype tabs = app->tabs().all().size();
             ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
             XdoTool::key(QStringLiteral("ctrl+Prior"));
             ASSERT_TRUE(backInMain());
             closeNewest(tabs);
         }},
        {"a new window and back",
         [&] {
             const qsizetype tabs = app->tabs().all().size();
             ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+n")), nullptr);
             ASSERT_TRUE(activate(main));
             closeNewest(tabs);
         }},
        {"Alt tapped alone", [&] { XdoTool::key(QStringLiteral("alt")); }},
        {"a menu opened from its title and closed by Escape",
         [&] {
             QMenuBar* bar = main->findChild<QMenuBar*>();
             ASSERT_NE(bar, nullptr);
             ASSERT_FALSE(bar->actions().isEmpty());
             XdoTool::click(bar, bar->actionGeometry(bar->actions().constFirst()).center());
             // Escape may only be sent once the menu is up, or it would reach the place under
             // test. The wait after it keeps the next letter from going to a menu that is still
             // open.
             ASSERT_TRUE(TestLoop::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
             XdoTool::key(QStringLiteral("Escape"));
             ASSERT_TRUE(TestLoop::waitUntil([] { return !QApplication::activePopupWidget(); }));
         },
         true},
        {"the window deactivated and activated",
         [&] {
             other.show();
             ASSERT_TRUE(activate(&other));
             ASSERT_TRUE(activate(main));
             // Hidden only after `main` is active, so the keyboard comes back by activation and
             // not because the other window vanished.
             other.hide();
         }},
    };

    // Where the user types: the field (none: the terminal), reached as a user reaches it; and how they
    // leave it when done.
    struct Place {
        const char* name;
        // Called before every event, also when the place is still open from the round before. The
        // palette, sheet and rename entries therefore look for an open field first and return it
        // as it is.
        std::function<QLineEdit*()> enter;
        // Called once, after the last event of a place, so that a palette, sheet or rename stays
        // open through all of them.
        std::function<void()> leave;
        // Set for places that close on a click outside; the loop pairs it with clicksOutside to
        // leave out an event that would close them by design.
        bool modal = false;
    };
    const auto chip = [&] { return chipOf(main, session.id()); };
    // The position in this array is the number the tests pass, from 0 for the terminal to 5 for
    // the rename field. Reordering it means changing those calls.
    const Place places[] = {
        {"the terminal",
         [&]() -> QLineEdit* {
             XdoTool::click(main->terminal());
             // Empties the shell's input line, so that the command typed next does not join on to
             // leftovers.
             XdoTool::key(QStringLiteral("ctrl+u"));
             return nullptr;
         },
         [] {}},
        {"IRC's message field",
         [&]() -> QLineEdit* {
             QLineEdit* field = fieldWithPlaceholder(slotIn(main, 0), QStringLiteral("message "));
             if (field)
                 XdoTool::click(field);
             return field;
         },
         [] {}},
        {"Grok's question field",
         [&]() -> QLineEdit* {
             QLineEdit* field = fieldWithPlaceholder(slotIn(main, 1), QStringLiteral("Ask Grok"));
             if (field)
                 XdoTool::click(field);
             return field;
         },
         [] {}},
        {"the palette's field",
         [&]() -> QLineEdit* {
             if (auto* palette = shownIn<CommandPalette>(main))
                 return palette->field();
             XdoTool::key(chordOf(ShortcutTable::commandPalette));
             CommandPalette* palette = nullptr;
             // The condition stores what it finds, so the result of the wait needs no check: after
             // a timeout `palette` is still null and so is the returned field.
             TestLoop::waitUntil([&] { return (palette = shownIn<CommandPalette>(main)) != nullptr; });
             return palette ? palette->field() : nullptr;
         },
         [&] {
             main->content()->closeOverlays();
             TestLoop::waitUntil([&] { return !shownIn<CommandPalette>(main); });
         },
         true},
        {"a slot's settings sheet field",
         [&]() -> QLineEdit* {
             if (auto* sheet = shownIn<SlotSettingsEditor>(main))
                 return sheet->input(QStringLiteral("nick"));
             // Slot 0 holds IRC, whose sheet has the "nick" input asked for below.
             XdoTool::click(slotIn(main, 0)->gearButton());
             SlotSettingsEditor* sheet = nullptr;
             TestLoop::waitUntil([&] { return (sheet = shownIn<SlotSettingsEditor>(main)) != nullptr; });
             QLineEdit* field = sheet ? sheet->input(QStringLiteral("nick")) : nullptr;
             // The click is aimed at a position on screen, so the sheet has to have come to rest
             // first.
             if (field && settled(sheet))
                 XdoTool::click(field);
             return field;
         },
         [&] {
             main->content()->closeOverlays();
             TestLoop::waitUntil([&] { return !shownIn<SlotSettingsEditor>(main); });
         },
         true},
        {"the tab's rename field",
         [&]() -> QLineEdit* {
             // A line edit inside the chip is taken as the sign that the tab is being renamed. The
             // chip itself may be missing, hence the test before the search.
             if (auto* field = chip() ? chip()->findChild<QLineEdit*>() : nullptr)
                 return field;
             if (!TestLoop::waitUntil([&] { return chip() != nullptr; }) || !settled(chip()))
                 return nullptr;
             XdoTool::click(chip(), QPoint(TabChip::padLeft + 4, chip()->height() / 2), 2);
             QLineEdit* field = nullptr;
             TestLoop::waitUntil([&] { return (field = chip() ? chip()->findChild<QLineEdit*>() : nullptr); });
             return field;
         },
         [&] {
             app->tabs().setRenamingID(std::nullopt);
             TestLoop::flush();
         }},
    };

    // Runs on through all rounds, so each word is new and text left in the terminal by an earlier
    // round cannot satisfy a later check.
    int n = 0;
    for (int p = firstPlace; p <= lastPlace; ++p) {
        const Place& place = places[p];
        for (const Event& event : events) {
            // The menu event is the one marked clicksOutside, so the palette and the settings
            // sheet go through six of the seven events.
            if (place.modal && event.clicksOutside)
                continue;
            SCOPED_TRACE(std::string(place.name) + ", " + event.name);
            if (!main->isActiveWindow()) {
                ASSERT_TRUE(activate(main));
            }
            QLineEdit* field = place.enter();
            if (field) {
                // Focus is awaited before anything is typed, so a place that was never reached is
                // reported as that and not as a loss caused by the event.
                ASSERT_TRUE(TestLoop::waitUntil([&] { return field->hasFocus(); }, lineWaitMs))
                    << "the place was not reached; the keyboard is on " << focusName();
                // The field may still hold the last round's word, and the checks below compare its
                // entire text.
                field->clear();
            } else {
                ASSERT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, lineWaitMs));
            }
            // With n = 1 this gives "k1a", then "k1ab" and "echo k1ab". The letter after the
            // number keeps words apart: "echo k1a" is not found in "echo k11a".
            const QString before = QStringLiteral("k%1a").arg(++n);
            const QString whole = before + QStringLiteral("b");
            const QString line = QStringLiteral("echo ") + whole;
            XdoTool::type(field ? before : QStringLiteral("echo ") + before);
            // The first half must have arrived before the event starts, so that letters still on
            // their way are not mistaken for letters lost by it.
            if (field)
                ASSERT_TRUE(TestLoop::waitUntil([&] { return field->text() == before; }, lineWaitMs));
            else
                ASSERT_TRUE(TestLoop::waitUntil(
                    [&] { return session.view()->bufferText().contains(QStringLiteral("echo ") + before); },
                    lineWaitMs));
            event.pass();
            // An ASSERT that failed inside the event ended only its lambda; without this check the
            // round would go on from a half-finished event.
            if (HasFatalFailure())
                return;
            TestLoop::spin(300); // a person's pause before typing on
            // Nothing is clicked or focused between the event and this letter: it goes wherever
            // the application left the keyboard.
            XdoTool::type(QStringLiteral("b"));
            if (field) {
                const QPointer<QLineEdit> alive(field);
                // Equality catches a missing letter as well as an extra one. EXPECT lets the
                // remaining events run after a failure.
                EXPECT_TRUE(TestLoop::waitUntil([&] { return alive && alive->text() == whole; }, 5000))
                    << "the field holds \"" << (alive ? alive->text().toStdString() : "(gone)")
                    << "\"; the keyboard is on " << focusName();
            } else {
                // The terminal has no field to read, so the line is run and looked for as a whole
                // command.
                XdoTool::key(QStringLiteral("Return"));
                EXPECT_TRUE(TestLoop::waitUntil([&] { return ranExactly(session, line); }, lineWaitMs))
                    << "the keyboard is on " << focusName();
            }
        }
        place.leave();
    }
}

// Index 0 is the one place without a field, so it is checked through the shell.
TEST_F(KeyboardPlace, TheTerminalGetsTheKeyboardBackAfterEveryPassingEvent)
{
    // The macro is given this test's own fixture and name; renaming the test means changing both
    // lines.
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardPlace, TheTerminalGetsTheKeyboardBackAfterEveryPassingEvent)
    passEverythingIn(0, 0);
}

// Index 1: the message field of the IRC panel in slot 0.
TEST_F(KeyboardPlace, IrcsFieldGetsTheKeyboardBackAfterEveryPassingEvent)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardPlace, IrcsFieldGetsTheKeyboardBackAfterEveryPassingEvent)
    passEverythingIn(1, 1);
}

// Index 2: the field in slot 1, the same slot that the drawer event waits for after reopening.
TEST_F(KeyboardPlace, GroksFieldGetsTheKeyboardBackAfterEveryPassingEvent)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardPlace, GroksFieldGetsTheKeyboardBackAfterEveryPassingEvent)
    passEverythingIn(2, 2);
}

// Index 3 is modal, so the menu event is left out.
TEST_F(KeyboardPlace, ThePalettesFieldGetsTheKeyboardBackAfterEveryPassingEvent)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardPlace, ThePalettesFieldGetsTheKeyboardBackAfterEveryPassingEvent)
    passEverythingIn(3, 3);
}

// Index 4, modal like the palette: the sheet is opened once from the gear and reused in later
// rounds.
TEST_F(KeyboardPlace, ASettingsSheetsFieldGetsTheKeyboardBackAfterEveryPassingEvent)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardPlace, ASettingsSheetsFieldGetsTheKeyboardBackAfterEveryPassingEvent)
    passEverythingIn(4, 4);
}

// Index 5 is not modal, so the rename has to outlast the click on the menu bar too.
TEST_F(KeyboardPlace, ATabsRenameFieldGetsTheKeyboardBackAfterEveryPassingEvent)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardPlace, ATabsRenameFieldGetsTheKeyboardBackAfterEveryPassingEvent)
    passEverythingIn(5, 5);
}

// A click on the body of every kind of panel (no button, no field), then a line typed: a chat panel's
// field takes it, the now-playing slot takes Space and the arrows, and every other panel leaves it to the
// shell.
TEST_F(KeyboardPlace, AClickOnAPanelNeverSendsTypingAstray)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardPlace, AClickOnAPanelNeverSendsTypingAstray)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    // Done before the loop, because the Grok round waits for a field that opens only after its key
    // has been read.
    ASSERT_TRUE(giveGrokAKey());
    DrawerModel& drawer = app->drawer();
    DrawerWindowState& state = main->content()->drawerState();
    TermSession& session = *app->tabs().mainSession();
    ASSERT_TRUE(AppTest::type(session, "true"));

    int n = 0;
    int clicked = 0;
    for (const WidgetKind& kind : allWidgetKinds()) {
        const QString id = kind.rawValue();
        SCOPED_TRACE(id.toStdString());
        drawer.set(0, kind);
        SlotView* slot = nullptr;
        // The slot is looked up at each try and its kind compared, so the panel of the previous
        // round is not clicked by mistake.
        ASSERT_TRUE(TestLoop::waitUntil([&] {
            slot = slotIn(main, 0);
            return slot && slot->widget() && slot->widgetKind().rawValue() == id;
        }));
        ASSERT_TRUE(settled(slot));
        // Grok's field opens once the panel has read its key.
        if (id == QStringLiteral("grok")) {
            ASSERT_TRUE(TestLoop::waitUntil([&] { return slot->widget()->typingField()->isEnabled(); }, 60000));
        }
        TestLoop::spin(300);
        // Each round starts with the keyboard in the terminal, so that where it is afterwards is
        // the effect of the click.
        state.focusTerminal();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, lineWaitMs));
        const std::optional<QPoint> spot = bareSpot(slot);
        if (!spot)
            continue; // every point of it is a control
        ++clicked;
        XdoTool::click(slot, *spot);
        const QString word = QStringLiteral("body%1").arg(++n);
        // The cast gives null both for a panel without a typing field and for one whose field is
        // not a QLineEdit; these go on to the branches below.
        if (auto* field = qobject_cast<QLineEdit*>(slot->widget()->typingField())) {
            ASSERT_TRUE(TestLoop::waitUntil([&] { return field->hasFocus(); }, 5000))
                << "the keyboard is on " << focusName();
            field->clear();
            XdoTool::type(word);
            EXPECT_TRUE(TestLoop::waitUntil([&] { return field->text() == word; }, 5000))
                << "the field holds \"" << field->text().toStdString() << "\"";
            field->clear();
        } else if (slot->widget()->usesSlotKeys()) {
            // Compared with an optional holding 0, so "no slot has the keys" does not pass as slot
            // 0.
            EXPECT_TRUE(TestLoop::waitUntil([&] { return state.keyFocusSlot() == std::optional<int>(0); }, 5000))
                << "the keyboard is on " << focusName();
            // Escape must hand the keys back from the slot to the terminal.
            XdoTool::key(QStringLiteral("Escape"));
            EXPECT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, 5000));
        } else {
            // The click marks the slot as focused although the keyboard stays with the terminal,
            // so the two are checked separately.
            EXPECT_EQ(state.focusedSlot(), 0);
            const QString line = QStringLiteral("echo ") + word;
            XdoTool::type(line);
            XdoTool::key(QStringLiteral("Return"));
            EXPECT_TRUE(TestLoop::waitUntil([&] { return ranExactly(session, line); }, lineWaitMs))
                << "the keyboard is on " << focusName();
        }
    }
    // Panels without a bare spot are skipped, so without this count the test could pass having
    // clicked nothing.
    EXPECT_GT(clicked, 25) << "too few panels had a body to click";
}

// A library chip dropped on a text field of a slot places its kind and types nothing into the field.
TEST_F(KeyboardPlace, ALibraryChipDroppedOnAFieldPlacesItsKind)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardPlace, ALibraryChipDroppedOnAFieldPlacesItsKind)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    // A library chip dragged onto IRC's message field: the kind takes the slot, the field gets no text.
    drawer.set(0, *allWidgetRules().find(QStringLiteral("irc")));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        const SlotView* slot = slotIn(main, 0);
        return slot && (field = fieldWithPlaceholder(slot, QStringLiteral("message ")));
    }));
    // The drag uses screen positions worked out once, so the slot must have stopped moving before
    // they are read.
    ASSERT_TRUE(settled(slotIn(main, 0)));
    ChipStrip* strip = main->findChild<ChipStrip*>();
    ASSERT_NE(strip, nullptr);
    // The first chip in view (the strip scrolls sideways) of another kind.
    WidgetChip* chip = nullptr;
    // Keeps the first match. At least half the chip must show, so one 80 pixels wide needs 40 in
    // view; IRC is left out because dropping it would change nothing.
    for (WidgetChip* c : strip->findChildren<WidgetChip*>())
        if (!chip && c->isVisible() && c->payload() != QStringLiteral("irc") &&
            c->visibleRegion().boundingRect().width() >= c->width() / 2)
            chip = c;
    ASSERT_NE(chip, nullptr) << "no chip in view in the library";
    // Kept as a string, so the check after the drop does not need the chip.
    const QString kindID = chip->payload();
    // The middle of the visible part, not of the chip: if only the right 40 of 80 pixels show,
    // this presses at about x = 59 and not at the cut edge.
    const QPoint from = chip->mapToGlobal(chip->visibleRegion().boundingRect().center());
    const QPoint to = field->mapToGlobal(field->rect().center());
    // One xdotool run does the whole drag, with the button held from mousedown to mouseup. The
    // first short move of 20 pixels each way exceeds Qt's default drag distance of 10 and so
    // starts the drag. The sleeps give the application time to handle each step, and the last 2
    // pixel move sends one more motion over the field before the release.
    XdoTool::run({QStringLiteral("mousemove"),
                  QStringLiteral("--sync"),
                  QString::number(from.x()),
                  QString::number(from.y()),
                  QStringLiteral("mousedown"),
                  QStringLiteral("1"),
                  QStringLiteral("sleep"),
                  QStringLiteral("0.2"),
                  QStringLiteral("mousemove"),
                  QString::number(from.x() + 20),
                  QString::number(from.y() + 20),
                  QStringLiteral("sleep"),
                  QStringLiteral("0.2"),
                  QStringLiteral("mousemove"),
                  QString::number(to.x()),
                  QString::number(to.y()),
                  QStringLiteral("sleep"),
                  QStringLiteral("0.3"),
                  QStringLiteral("mousemove"),
                  QString::number(to.x() + 2),
                  QString::number(to.y()),
                  QStringLiteral("sleep"),
                  QStringLiteral("0.3"),
                  QStringLiteral("mouseup"),
                  QStringLiteral("1")});
    EXPECT_TRUE(TestLoop::waitUntil([&] { return drawer.slotList()[0].kind.rawValue() == kindID; }))
        << "the slot holds " << drawer.slotList()[0].kind.rawValue().toStdString();
    // Looked up again, since the drop may have replaced what the slot shows.
    SlotView* slot = slotIn(main, 0);
    QLineEdit* still = slot ? fieldWithPlaceholder(slot, QStringLiteral("message ")) : nullptr;
    // No such field is a pass, as the new kind need not have one. The message is built only on
    // failure, and then `still` is not null.
    EXPECT_TRUE(!still || still->text().isEmpty()) << "the field got \"" << still->text().toStdString() << "\"";
}
