// Only work moves the user's place, and a tab group has one: what the user does meanwhile (looks, scrolls,
// copies, switches tabs, works in another tab, clicks a chip and types at once, comes back to the window)
// decides where the next typed line lands. Real keys and clicks under a window manager.
#include "PlaceFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "support/WindowManagerRun.h"
#include "ui/tabs/TabChip.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
// This initialiser registers the environment before main starts the tests. googletest owns and
// deletes the object, so the pointer is never used again.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// The upper limit for waits that hang on the shell, the window manager or typed keys arriving: 20
// seconds.
constexpr int lineWaitMs = 20000;

// Where the next line lands: the place the user left, the main window's terminal, or the place of the
// tab shown.
enum class Lands { inThePlace, inTheTerminal, inTheTabShown };

// The raw pointers are borrowed from the running app and stay null until start has set them, so
// nothing else here may be called before start returns true.
struct WorkPlace : AppTest::PlaceApp {
    MainWindow* main = nullptr;
    TermSession* session = nullptr;
    TermSession* second = nullptr;
    // It belongs to this same process, but without a parent it is a top-level window of its own,
    // which is enough for the window manager to take activation away from main.
    QWidget other; // another program's window
    int words = 0;

    // The counter never goes back within a test, so no word repeats and a search for one can't
    // match earlier text. In a plain row the words are kp1 and next2; a doing that draws mid2 in
    // between makes the last one next3.
    QString word(const char* stem) { return QString::fromLatin1(stem) + QString::number(++words); }

    // Leaves two tabs with the first one active, the drawer filled, and scrollback in the first
    // terminal. It gives up with false at the first step that fails.
    bool start()
    {
        // IRC is the sole entry, so it sits in slot 0, which ircField and toggleDrawer count on.
        main = launchWithDrawer();
        if (!main || !fillDrawer(main, {QStringLiteral("irc")}))
            return false;
        session = app->tabs().mainSession().get();
        if (!openByKeys(QStringLiteral("ctrl+shift+t")) ||
            !TestLoop::waitUntil([&] { return app->tabs().all().size() == 2; }))
            return false;
        // The tab just opened is taken to be the last in the list.
        second = app->tabs().all().last().get();
        if (!processStarted(*second))
            return false;
        // Prior is X's name for Page Up. Opening the second tab moved away from the first, and the
        // click below must not happen until main is active again.
        XdoTool::key(QStringLiteral("ctrl+Prior"));
        if (!QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs))
            return false;
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(300, 200);
        // Lines to scroll back over.
        XdoTool::click(main->terminal());
        XdoTool::type(QStringLiteral("seq 200"));
        XdoTool::key(QStringLiteral("Return"));
        // Waiting for the run to show up keeps its output from arriving in the middle of a later
        // step that scrolls or types.
        return TestLoop::waitUntil([&] { return ranIn(*session, QStringLiteral("seq 200")); }, lineWaitMs);
    }

    // Finds the field by its placeholder within slot 0 of the given window, so each tab's window
    // is asked for its own field. Null when the slot or the field isn't there.
    QLineEdit* ircField(const QWidget* window) const
    {
        const SlotView* slot = slotIn(window, 0);
        return slot ? fieldWithPlaceholder(slot, QStringLiteral("message ")) : nullptr;
    }

    // xdotool's --sync waits for the window manager, but Qt hears of the activation later through
    // its own events, hence the second wait. The cast is there because Qt's wait takes a non-const
    // pointer.
    bool activate(const QWidget* window)
    {
        XdoTool::run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
        return QTest::qWaitForWindowActive(const_cast<QWidget*>(window), TestLoop::windowWaitMs);
    }

    // Waits without activating anything, so it shows that the keys sent before it did the
    // switching.
    bool inMain()
    {
        return TestLoop::waitUntil([&] { return main->isActiveWindow(); }, lineWaitMs);
    }

    // Looked up anew on each call; inSecond treats a null result as not there yet and goes on
    // waiting.
    QWidget* secondWindow() const { return app->tabs().window(*second); }

    bool inSecond()
    {
        return TestLoop::waitUntil([&] { return secondWindow() && secondWindow()->isActiveWindow(); }, lineWaitMs);
    }

    // One chord both opens and shuts, so the argument is the state expected after the press, not a
    // command. Calling this with the state the drawer already has would flip it the wrong way and
    // fail the wait.
    void toggleDrawer(bool open)
    {
        XdoTool::key(chordOf(ShortcutTable::toggleWidgetDrawer));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return app->drawer().isOpen() == open; }));
        if (open)
            ASSERT_TRUE(settled(slotIn(main, 0)));
        else
            TestLoop::spin(300);
    }

    // Hidden chips are passed over because the caller clicks at the chip's place on the screen.
    // Null when no visible chip carries the id.
    TabChip* chipOf(const QWidget* window, const QUuid& id) const
    {
        for (TabChip* chip : window->findChildren<TabChip*>())
            if (chip->isVisible() && chip->item().id == id)
                return chip;
        return nullptr;
    }
};

// One row of the table. WorkPlaceTable::run shuts the drawer if asked, calls meanwhile, opens the
// drawer again, types the line and then checks it where lands says. Members left out of the braces
// keep their defaults.
struct Doing {
    const char* name;
    // An ASSERT inside leaves just this function, so run looks for a fatal failure after the call.
    // It may be empty, and is then skipped.
    std::function<void(WorkPlace&)> meanwhile;
    // With the drawer shut meanwhile, so the terminal stands in for a field place.
    bool drawerShut = false;
    Lands lands = Lands::inThePlace;
    // The next line is typed at once, in one go with what happens meanwhile.
    std::function<void(WorkPlace&, const QString&)> typedAtOnce = {};
};

} // namespace

// Places (the terminal, IRC's message field) × what the user does meanwhile → where the next typed line
// lands.
class WorkPlaceTable : public WorkPlace {
protected:
    // Sets the place, lets the doing happen, then types without clicking back into the place:
    // where the line lands is the result under test, and a click here would decide it.
    void run(bool inField, const Doing& doing)
    {
        ASSERT_TRUE(start());
        // Names the place and the doing in every failure below, including those raised inside the
        // doing's own function.
        SCOPED_TRACE(std::string(inField ? "IRC's message field" : "the terminal") + ", meanwhile " + doing.name);
        // The place, with half a line in it.
        QLineEdit* field = inField ? ircField(main) : nullptr;
        const QString first = word("kp");
        if (field) {
            XdoTool::click(field);
            // Real keys go to whatever holds the keyboard, so typing must wait until the click has
            // taken effect.
            ASSERT_TRUE(TestLoop::waitUntil([&] { return field->hasFocus(); }, lineWaitMs));
            field->clear();
            XdoTool::type(first);
            ASSERT_TRUE(TestLoop::waitUntil([&] { return field->text() == first; }, lineWaitMs));
        } else {
            XdoTool::click(main->terminal());
            // Ctrl+U empties the shell's input line. The terminal gets no first half, so the line
            // run later is compared by itself.
            XdoTool::key(QStringLiteral("ctrl+u"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, lineWaitMs));
        }

        // start leaves the drawer open, so this press shuts it.
        if (doing.drawerShut)
            toggleDrawer(false);
        if (doing.meanwhile)
            doing.meanwhile(*this);
        // ASSERT returns from the helper or lambda it stands in, not from here. Without this check
        // the line would be typed and judged after a step that never happened.
        if (HasFatalFailure())
            return;
        // The drawer comes back by its shortcut alone, so a field place has to regain the keyboard
        // by itself.
        if (doing.drawerShut)
            toggleDrawer(true);

        // With kp1 in the field and next2 drawn here, the line is "echo next2" and the field
        // should end up holding "kp1echo next2".
        const QString next = word("next");
        const QString line = QStringLiteral("echo ") + next;
        if (doing.typedAtOnce) {
            doing.typedAtOnce(*this, line);
        } else {
            TestLoop::spin(300); // a person's pause before typing on
            XdoTool::type(line);
        }
        switch (doing.lands) {
        case Lands::inThePlace:
            if (field) {
                // Return is not pressed for a field, so the text stays there to be compared whole:
                // a lost, doubled or misplaced key makes it differ.
                EXPECT_TRUE(TestLoop::waitUntil([&] { return field->text() == first + line; }, lineWaitMs))
                    << "the field holds \"" << field->text().toStdString() << "\"; the keyboard is on " << focusName();
                EXPECT_FALSE(session->view()->bufferText().contains(next));
                break;
            }
            // When the terminal is the place, landing in the place and landing in the terminal are
            // the same thing, so the check below serves both.
            [[fallthrough]];
        case Lands::inTheTerminal:
            XdoTool::key(QStringLiteral("Return"));
            EXPECT_TRUE(TestLoop::waitUntil([&] { return ranExactly(*session, line); }, lineWaitMs))
                << "the keyboard is on " << focusName();
            // Reached with a field when the doing moved the place to the terminal; the half line
            // may remain, but the new word must not be in it.
            if (field) {
                EXPECT_FALSE(field->text().contains(next)) << "the field holds \"" << field->text().toStdString();
            }
            break;
        case Lands::inTheTabShown: {
            // The active window has to be the second tab's before its field is looked up or Return
            // is pressed, or Return could go to the first tab.
            ASSERT_TRUE(inSecond());
            // Every window's IRC panel shows the one draft: all of the line, in order, after the first half.
            if (QLineEdit* there = field ? ircField(secondWindow()) : nullptr) {
                EXPECT_TRUE(TestLoop::waitUntil([&] { return there->text() == first + line; }, lineWaitMs))
                    << "the field there holds \"" << there->text().toStdString() << "\"; the keyboard is on "
                    << focusName();
            } else {
                XdoTool::key(QStringLiteral("Return"));
                EXPECT_TRUE(TestLoop::waitUntil([&] { return ranExactly(*second, line); }, lineWaitMs))
                    << "the keyboard is on " << focusName();
            }
            EXPECT_FALSE(session->view()->bufferText().contains(next)) << "the hidden tab got some of it";
            break;
        }
        }
    }

    // The baseline: if this row fails, the fault lies in setting the place or typing, not in
    // something done meanwhile.
    static Doing nothing() { return {"nothing", {}}; }

    static Doing scrollKeys()
    {
        return {"Shift+PgUp and Shift+PgDn with the drawer shut",
                [](WorkPlace& t) {
                    XdoTool::key(QStringLiteral("shift+Prior"));
                    // Proves that the view really scrolled; otherwise the row could pass with keys
                    // that did nothing.
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return !t.main->terminal()->followsOutput(); }));
                    XdoTool::key(QStringLiteral("shift+Next"));
                    // Goes to the very end however far the page keys moved, so the view follows
                    // output again before typing.
                    XdoTool::key(QStringLiteral("ctrl+shift+End"));
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return t.main->terminal()->followsOutput(); }));
                },
                true};
    }

    static Doing theScrollBar()
    {
        return {"a press on the terminal's scroll bar with the drawer shut",
                [](WorkPlace& t) {
                    QScrollBar* bar = t.main->terminal()->scrollBar();
                    ASSERT_TRUE(bar->isVisible());
                    // A quarter of the way down is above the handle while the view is at the end,
                    // so the press scrolls back. On a bar 16 wide and 400 high it lands at (8,
                    // 100). The view is left scrolled back when typing starts.
                    XdoTool::click(bar, QPoint(bar->width() / 2, bar->height() / 4));
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return !t.main->terminal()->followsOutput(); }));
                },
                true};
    }

    // With the drawer open the field keeps the keyboard meanwhile, and Qt offers it to the terminal that
    // holds the bar.
    static Doing theScrollBarWithTheDrawerOpen()
    {
        return {"a press and a drag on the terminal's scroll bar with the drawer open", [](WorkPlace& t) {
                    QScrollBar* bar = t.main->terminal()->scrollBar();
                    ASSERT_TRUE(bar->isVisible());
                    XdoTool::click(bar, QPoint(bar->width() / 2, bar->height() / 4));
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return !t.main->terminal()->followsOutput(); }));
                    // xdotool moves the pointer in screen coordinates. On a bar 400 high the drag
                    // goes from y = 100 to y = 396 within the bar, stopping 4 pixels short of its
                    // bottom edge.
                    const QPoint from = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 4));
                    const QPoint to = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - 4));
                    const auto at = [](QPoint p) {
                        return QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                           QString::number(p.x()), QString::number(p.y())};
                    };
                    // The button must stay down during the move, so press, move and release go in
                    // one run. The short sleeps keep them apart as separate events.
                    XdoTool::run(at(from)
                                 << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
                                 << QStringLiteral("0.1") << at(to) << QStringLiteral("sleep") << QStringLiteral("0.1")
                                 << QStringLiteral("mouseup") << QStringLiteral("1"));
                    TestLoop::spin(300);
                }};
    }

    static Doing aCopy()
    {
        return {"Ctrl+Shift+C with the drawer shut",
                [](WorkPlace&) {
                    // Shift matters: plain Ctrl+C would interrupt the shell instead. The copy has
                    // no result this row waits for, so a fixed pause follows.
                    XdoTool::key(QStringLiteral("ctrl+shift+c"));
                    TestLoop::spin(300);
                },
                true};
    }

    static Doing activationOverTheTerminal()
    {
        return {"another window, then this one activated with the pointer resting on the terminal",
                [](WorkPlace& t) {
                    // The window has to be shown before the window manager can activate it.
                    t.other.show();
                    ASSERT_TRUE(t.activate(&t.other));
                    const QPoint over = t.main->terminal()->mapToGlobal(t.main->terminal()->rect().center());
                    // The pointer is put in place while the other window is active, and no button
                    // is pressed, so main's return is an activation without a click.
                    XdoTool::run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(over.x()),
                                  QString::number(over.y())});
                    ASSERT_TRUE(t.activate(t.main));
                    TestLoop::spin(300);
                    // Hidden after main is active again, so that its going away isn't what brings
                    // main back.
                    t.other.hide();
                },
                true};
    }

    static Doing aTabSwitch()
    {
        return {"a tab switch away and back", [](WorkPlace& t) {
                    XdoTool::key(QStringLiteral("ctrl+Next"));
                    // The key back is sent after the second tab has become active; sent sooner, it
                    // could reach the first tab and the switch away would never be seen.
                    ASSERT_TRUE(t.inSecond());
                    TestLoop::spin(300);
                    XdoTool::key(QStringLiteral("ctrl+Prior"));
                    ASSERT_TRUE(t.inMain());
                }};
    }

    // Running a line in the second tab's terminal is work, so it moves the place for the whole
    // group. Back in the first tab the line belongs in the terminal, even if the user started in
    // IRC's field.
    static Doing workInAnotherTab()
    {
        return {"a line run in another tab",
                [](WorkPlace& t) {
                    XdoTool::key(QStringLiteral("ctrl+Next"));
                    ASSERT_TRUE(t.inSecond());
                    // If IRC's field was the place, the second tab may show that field with the
                    // keyboard in it, so the terminal is clicked first.
                    XdoTool::click(t.second->view());
                    const QString mid = QStringLiteral("echo ") + t.word("mid") + QStringLiteral(" > /dev/null");
                    XdoTool::type(mid);
                    XdoTool::key(QStringLiteral("Return"));
                    // The line must have run before the switch back, or the work would not be
                    // finished when the tab is left.
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return ranExactly(*t.second, mid); }, lineWaitMs))
                        << "the keyboard is on " << focusName();
                    XdoTool::key(QStringLiteral("ctrl+Prior"));
                    ASSERT_TRUE(t.inMain());
                },
                false, Lands::inTheTerminal};
    }

    // There is no meanwhile step: the click and the line are both in typedAtOnce, which also skips
    // the pause run makes before typing.
    static Doing aChipClickedAndTypingAtOnce()
    {
        return {"the other tab's chip clicked and the line typed at once",
                {},
                false,
                Lands::inTheTabShown,
                [](WorkPlace& t, const QString& line) {
                    TabChip* chip = t.chipOf(t.main, t.second->id());
                    ASSERT_NE(chip, nullptr);
                    // The click goes to a fixed point on the screen, so the chip must have stopped
                    // moving before that point is worked out.
                    ASSERT_TRUE(settled(chip));
                    // One run of xdotool: every key is on its way before the program hears of the click.
                    XdoTool::run(XdoTool::clickArgs(chip->mapToGlobal(chip->rect().center()))
                                 << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("20")
                                 << line);
                }};
    }
};

// Makes two tests from one row: AfterACopy gives TheTerminalAfterACopy and
// IrcsMessageFieldAfterACopy. The names passed to the window manager macro must match those in
// TEST_F. The doing is passed as a function name and called inside each test, so each gets a fresh
// one.
#define WORK_PLACE_ROWS(name, doing)                                                                                   \
    TEST_F(WorkPlaceTable, TheTerminal##name)                                                                          \
    {                                                                                                                  \
        QUORTERM_UNDER_WINDOW_MANAGER(WorkPlaceTable, TheTerminal##name)                                               \
        run(false, doing());                                                                                           \
    }                                                                                                                  \
    TEST_F(WorkPlaceTable, IrcsMessageField##name)                                                                     \
    {                                                                                                                  \
        QUORTERM_UNDER_WINDOW_MANAGER(WorkPlaceTable, IrcsMessageField##name)                                          \
        run(true, doing());                                                                                            \
    }

// Nine rows give eighteen tests, and each launches the app anew through start. A new doing needs a
// static function above and a row here.
WORK_PLACE_ROWS(AfterNothing, nothing)
WORK_PLACE_ROWS(AfterScrollKeys, scrollKeys)
WORK_PLACE_ROWS(AfterAPressOnTheScrollBar, theScrollBar)
WORK_PLACE_ROWS(AfterAPressOnTheScrollBarWithTheDrawerOpen, theScrollBarWithTheDrawerOpen)
WORK_PLACE_ROWS(AfterACopy, aCopy)
WORK_PLACE_ROWS(AfterActivationOverTheTerminal, activationOverTheTerminal)
WORK_PLACE_ROWS(AfterATabSwitch, aTabSwitch)
WORK_PLACE_ROWS(AfterWorkInAnotherTab, workInAnotherTab)
WORK_PLACE_ROWS(WhenAChipIsClickedAndTypedAtOnce, aChipClickedAndTypingAtOnce)
