// Where the keyboard goes after clicks in the drawer, with real clicks and keys under a window manager.
#include "LiveAppFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/chat/IrcSession.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "support/IrcPeer.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/chat/IrcSessionPane.h"
#include "ui/chat/IrcWidget.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/drawer/WidgetPicker.h"
#include "ui/shell/CommandLedgerWidget.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Helpers look widgets up in the window at each call and keep no pointers, so they answer for what
// is there at that moment. Tests wait for the slots to appear before they use the results.
struct DrawerKeyboard : AppTest::LiveApp {
    SlotView* slot(int index) const { return slotIn(app->mainWindow(), index); }

    // Takes the window because each window has its own views of the drawer's slots. Null when the
    // slot has no view or shows no IRC client.
    static IrcSessionPane* ircPane(const QWidget* window, int index)
    {
        SlotView* view = slotIn(window, index);
        return view ? view->findChild<IrcSessionPane*>() : nullptr;
    }

    // Slot `index` an IRC client of `peer` as `nick`, for #quorterm.
    void ircSlot(int index, const IrcPeer& peer, const char* nick) const
    {
        app->drawer().set(index, *allWidgetRules().find(QStringLiteral("irc")));
        // The peer runs on this machine and picks its port, so the port is asked of it. Nothing is
        // connected here; that takes a click on the slot's button, as in joinsByClick().
        app->drawer().setConfig(index, {{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                        {QStringLiteral("port"), QString::number(peer.port())},
                                        {QStringLiteral("tls"), QStringLiteral("off")},
                                        {QStringLiteral("nick"), QString::fromLatin1(nick)},
                                        {QStringLiteral("channels"), QStringLiteral("#quorterm")}});
    }

    // A click on the connect button of the main window's IRC slot `index`; whether it joined #quorterm.
    bool joinsByClick(int index) const
    {
        // The pane must exist already: callers wait for the slots first.
        XdoTool::click(ircPane(app->mainWindow(), index)->connectButton());
        return TestLoop::waitUntil([&] {
            // Looked up again on each round; a session that does not exist yet counts as not
            // joined.
            const std::shared_ptr<IrcSession>& s = ircPane(app->mainWindow(), index)->session();
            return s && s->joined().contains(QStringLiteral("#quorterm"));
        });
    }

    // The first visible panel of type T in the main window, or null. It does not wait, so callers
    // poll it after the click or key that opens the panel.
    template <typename T> T* shown() const
    {
        for (T* panel : app->mainWindow()->findChildren<T*>())
            if (panel->isVisible())
                return panel;
        return nullptr;
    }
};

// Hidden and disabled fields are passed over, since neither could take the typed text. Null if
// none is left, so it can be polled while a form is still opening.
QLineEdit* firstShownField(const QWidget* in)
{
    for (QLineEdit* field : in->findChildren<QLineEdit*>())
        if (field->isVisible() && field->isEnabled())
            return field;
    return nullptr;
}

} // namespace

TEST_F(DrawerKeyboard, OneClickInASlotsTextFieldKeepsTheKeyboard)
{
    // The macro is given the suite and test name once more: rename them here together with the
    // TEST_F line.
    QUORTERM_UNDER_WINDOW_MANAGER(DrawerKeyboard, OneClickInASlotsTextFieldKeepsTheKeyboard)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    // Comes before the Grok slot is set up, since a case below needs its field to become enabled.
    ASSERT_TRUE(giveGrokAKey());
    DrawerModel& drawer = app->drawer();
    DrawerWindowState& state = app->mainWindow()->content()->drawerState();
    // Adds only what is missing, so the test does not depend on how many slots the drawer starts
    // with.
    while (drawer.slotCount() < 3)
        drawer.addSlot();
    drawer.set(0, *allWidgetRules().find(QStringLiteral("irc")));
    drawer.setConfig(0, {{QStringLiteral("server"), QStringLiteral("127.0.0.1")}});
    drawer.set(1, *allWidgetRules().find(QStringLiteral("grok")));
    drawer.set(2, *allWidgetRules().find(QStringLiteral("glitchpet")));
    state.focusTerminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slot(0) && slot(1) && slot(2); }));
    ASSERT_TRUE(settled(slot(2))); // the drawer has slid in

    // How the user gets to the field: first a click on a part of the slot that takes no keyboard of its
    // own (the number badge left of the title), then the steps of the field itself.
    const auto frameOf = [](SlotView* view) {
        // A point 16 pixels left of the title at half its height: a title at (40, 10), 20 high,
        // gives (24, 19).
        const QRect title = view->titleButton()->geometry();
        return QPoint(title.left() - 16, title.center().y());
    };
    // reach performs the user's clicks and returns the field that should now have the keyboard, or
    // null when a step on the way failed; the loop below turns null into a failure under the
    // case's name.
    struct Case {
        const char* name;
        std::function<QLineEdit*()> reach;
    };
    const Case cases[] = {
        {"IRC message field",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(0), frameOf(slot(0)));
             QLineEdit* field = fieldWithPlaceholder(slot(0), QStringLiteral("message "));
             // This single click is what the test is about; nothing sets the focus from code.
             if (field)
                 XdoTool::click(field);
             return field;
         }},
        {"Ask Grok",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(1), frameOf(slot(1)));
             QLineEdit* field = fieldWithPlaceholder(slot(1), QStringLiteral("Ask Grok"));
             // A click on a disabled field would not give it the keyboard. If it never becomes
             // enabled, the field is still returned and the check on the typed text fails.
             if (field && TestLoop::waitUntil([&] { return field->isEnabled(); }))
                 XdoTool::click(field);
             return field;
         }},
        {"glitch pet name",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(2), frameOf(slot(2)));
             QLabel* name = nullptr;
             // The label's text is the pet's name, which the test does not know, so it is found by
             // its tooltip.
             for (QLabel* label : slot(2)->findChildren<QLabel*>())
                 if (label->toolTip() == QStringLiteral("Double-click to rename") && label->isVisible())
                     name = label;
             if (!name)
                 return nullptr;
             // Two clicks start the renaming. The name field that then appears is not clicked: it
             // has to take the keyboard by itself.
             XdoTool::click(name, std::nullopt, 2);
             QLineEdit* field = fieldWithPlaceholder(slot(2), QStringLiteral("NAME"));
             if (field && TestLoop::waitUntil([&] { return field->isVisible(); }))
                 field->selectAll(); // typed text replaces the old name
             return field;
         }},
        {"slot settings form",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(0), frameOf(slot(0)));
             XdoTool::click(slot(0)->gearButton());
             SlotSettingsEditor* editor = nullptr;
             // The assignment inside the condition keeps the panel that ended the wait, so it need
             // not be searched for again.
             if (!TestLoop::waitUntil([&] { return (editor = shown<SlotSettingsEditor>()) != nullptr; }))
                 return nullptr;
             QLineEdit* field = nullptr;
             TestLoop::waitUntil([&] { return (field = firstShownField(editor)) != nullptr; });
             // The click goes to a place on the screen, so a field that is still moving with its
             // panel could be missed.
             if (field && settled(field)) {
                 XdoTool::click(field);
                 TestLoop::waitUntil([&] { return field->hasFocus(); }, 5000);
                 // The form may show a stored value; it is emptied so that the typed text starts
                 // from nothing.
                 field->clear();
             }
             return field;
         }},
        {"picker search",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(1), frameOf(slot(1)));
             // The title opens the picker for this slot, and the search field in it is what gets
             // clicked next.
             XdoTool::click(slot(1)->titleButton());
             WidgetPicker* picker = nullptr;
             if (!TestLoop::waitUntil([&] { return (picker = shown<WidgetPicker>()) != nullptr; }))
                 return nullptr;
             QLineEdit* field = fieldWithPlaceholder(picker, QStringLiteral("Search widgets"));
             if (field && settled(field))
                 XdoTool::click(field);
             return field;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* field = c.reach();
        ASSERT_NE(field, nullptr);
        // Keys sent this way go to whatever holds the keyboard, not to a chosen widget. Text that
        // arrives in the field is therefore the proof that the clicks were enough.
        XdoTool::type(QStringLiteral("hello"));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return field->text().endsWith(QStringLiteral("hello")); }, 10000))
            << "the field holds \"" << field->text().toStdString() << "\"";
        EXPECT_TRUE(field->hasFocus());
        // Some fields sit inside a slot, others may belong to a panel. Walking up the parents
        // finds out which, and so whether a slot should be marked as having the keyboard.
        bool inSlot = false;
        for (QWidget* w = field; w; w = w->parentWidget())
            inSlot = inSlot || qobject_cast<SlotView*>(w);
        EXPECT_EQ(state.keyFocusSlot().has_value(), inSlot) << "a slot's keyboard mark follows its own field";
        // Puts things back for the next case: no leftover text, no open panel, and the keyboard in
        // the terminal, so that each case has to win it anew.
        field->clear();
        state.closePanels();
        state.focusTerminal();
        TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, 5000);
    }
}

TEST_F(DrawerKeyboard, ALedgerJumpGivesTheKeyboardToTheTerminal)
{
    QUORTERM_UNDER_WINDOW_MANAGER(DrawerKeyboard, ALedgerJumpGivesTheKeyboardToTheTerminal)
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "needs zsh";
    // Must be set before the launch, because the main session's shell starts with the application.
    ShellTest::ScopedEnv zsh{"SHELL", "/usr/bin/zsh"};
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    app->drawer().set(0, *allWidgetRules().find(QStringLiteral("ledger")));
    TermSession& session = *app->tabs().mainSession();
    ASSERT_TRUE(AppTest::type(session, "true"));
    ASSERT_TRUE(AppTest::type(session, "false"));
    QAbstractButton* row = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        // Rows are recognised by the end of their tooltip. With several visible the last one found
        // is kept; any of them should hand the keyboard over in the same way.
        for (QAbstractButton* b : main->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->toolTip().endsWith(QStringLiteral("Jump to this command's output")))
                row = b;
        return row != nullptr;
    }));
    XdoTool::click(row);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, 10000))
        << "the keyboard is on " << focusName();
    // What the user types next runs in the shell.
    const qsizetype before = session.ctx().tracker().records().size();
    XdoTool::type(QStringLiteral("echo typed"));
    XdoTool::key(QStringLiteral("Return"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return session.ctx().tracker().records().size() > before; }, 10000));
}

namespace {

// Used for failure messages only: the whole transcript, one row per line.
QString rowsOf(const IrcSession& session)
{
    QStringList out;
    for (const IrcTranscriptRow& row : session.rows())
        out << row.text;
    return out.join(QLatin1Char('\n'));
}

// The widget itself counts too, so a slot view yields itself. Null in gives null out, which covers
// the case that nothing has the focus.
const SlotView* slotViewOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (const auto* view = qobject_cast<const SlotView*>(widget))
            return view;
    return nullptr;
}

// Looks for a part of the row, not the whole, so a row that carries more than the message still
// matches.
bool hasRow(const IrcSession& session, const QString& text)
{
    for (const IrcTranscriptRow& row : session.rows())
        if (row.text.contains(text))
            return true;
    return false;
}

} // namespace

TEST_F(DrawerKeyboard, OneClickMovesTheKeyboardFromSlotToSlot)
{
    QUORTERM_UNDER_WINDOW_MANAGER(DrawerKeyboard, OneClickMovesTheKeyboardFromSlotToSlot)
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "needs zsh";
    ShellTest::ScopedEnv zsh{"SHELL", "/usr/bin/zsh"};
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(giveGrokAKey());
    DrawerModel& drawer = app->drawer();
    DrawerWindowState& state = app->mainWindow()->content()->drawerState();
    while (drawer.slotCount() < 3)
        drawer.addSlot();
    // Both clients join the same channel on the same peer, so what one slot sends appears in the
    // other's transcript. That makes session one the witness for the second slot and session two
    // the witness for the first.
    ircSlot(0, peer, "one");
    ircSlot(1, peer, "two");
    drawer.set(2, *allWidgetRules().find(QStringLiteral("grok")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slot(0) && slot(1) && slot(2); }));
    ASSERT_TRUE(settled(slot(2)));
    const auto pane = [&](int index) { return ircPane(main, index); };
    ASSERT_TRUE(pane(0) && pane(1));
    for (int index : {0, 1})
        ASSERT_TRUE(joinsByClick(index)) << "slot " << index + 1 << " joined no channel";
    // References are taken only after both have joined, as a pane need not have a session before
    // its connect button was clicked.
    IrcSession& one = *pane(0)->session();
    IrcSession& two = *pane(1)->session();
    QLineEdit* field1 = pane(0)->input();
    QLineEdit* field2 = pane(1)->input();
    QLineEdit* ask = fieldWithPlaceholder(slot(2), QStringLiteral("Ask Grok"));
    ASSERT_TRUE(ask && TestLoop::waitUntil([&] { return ask->isEnabled(); }));

    TermSession& session = *app->tabs().mainSession();
    // One real command first shows that the shell records what it runs. The count taken after it
    // is compared at the end, where a line that strayed into the shell would have raised it.
    ASSERT_TRUE(AppTest::type(session, "true"));
    const qsizetype commands = session.ctx().tracker().records().size();
    state.focusTerminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, 5000));

    // From the terminal into the first slot's field, then one click into the second's: what follows,
    // Return included, is the second slot's message.
    XdoTool::click(field1);
    XdoTool::type(QStringLiteral("first"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return field1->text() == QStringLiteral("first"); }, 10000))
        << "the field holds \"" << field1->text().toStdString() << "\"";
    // The first field still holds its unsent text, and the check further down wants it unchanged:
    // neither sent along nor added to.
    XdoTool::click(field2);
    XdoTool::type(QStringLiteral("echo STRAY"));
    XdoTool::key(QStringLiteral("Return"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return hasRow(one, QStringLiteral("echo STRAY")); }, 10000))
        << "the second slot sent nothing; its field holds \"" << field2->text().toStdString() << "\"\n"
        << rowsOf(one).toStdString() << "\n--\n"
        << rowsOf(two).toStdString();
    EXPECT_EQ(field1->text(), QStringLiteral("first"));
    EXPECT_EQ(state.keyFocusSlot(), std::optional<int>(1));

    // And back: one click in the first slot's field, and its own text goes out.
    XdoTool::click(field1);
    // Begins with a space because it continues the text left in the field: first and back make up
    // the message "first back". It also shows that the click did not clear or select the old text.
    XdoTool::type(QStringLiteral(" back"));
    XdoTool::key(QStringLiteral("Return"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return hasRow(two, QStringLiteral("first back")); }, 10000))
        << "the first slot sent nothing; its field holds \"" << field1->text().toStdString() << "\"";
    EXPECT_EQ(state.keyFocusSlot(), std::optional<int>(0));

    // From a field to another slot's button: one click acts, both ways round, and the keyboard stays.
    const struct {
        const char* name;
        QLineEdit* from;
        IrcSession* to;
        QAbstractButton* button;
        int slot;
    } presses[] = {{"Ask Grok to the first DETACH", ask, &one, pane(0)->detachButton(), 0},
                   {"the first field to the second DETACH", field1, &two, pane(1)->detachButton(), 1},
                   {"the second field to the first DETACH", field2, &one, pane(0)->detachButton(), 0}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        reveal(press.from);
        XdoTool::click(press.from);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return press.from->hasFocus(); }, 10000));
        // Only rows after this count are searched below. The first slot's button is pressed twice
        // in this table, and the row from the earlier press would otherwise pass for the later
        // one.
        const qsizetype rows = press.to->rows().size();
        // Field and button are in different slots, so bringing one into view may have moved the
        // other out of it.
        reveal(press.button);
        XdoTool::click(press.button);
        EXPECT_TRUE(TestLoop::waitUntil(
            [&] {
                for (qsizetype i = rows; i < press.to->rows().size(); ++i)
                    if (press.to->rows()[i].text.contains(QStringLiteral("Detached UI")))
                        return true;
                return false;
            },
            10000));
        // A button acts and takes no keyboard: it stays in the field it was in, neither handed to the
        // button's slot nor to the terminal.
        TestLoop::flush();
        EXPECT_TRUE(TestLoop::waitUntil([&] { return press.from->hasFocus(); }, 5000))
            << "the keyboard is in " << (slotViewOf(QApplication::focusWidget()) ? "a slot" : "no slot");
        EXPECT_EQ(state.keyFocusSlot(), std::optional<int>(slotViewOf(press.from)->index()));
        // Guards the table itself: a press within the field's own slot would prove nothing.
        EXPECT_NE(press.slot, slotViewOf(press.from)->index());
    }

    // The shell heard none of it.
    TestLoop::spin(300);
    EXPECT_EQ(session.ctx().tracker().records().size(), commands);
}

// The same route in a second terminal window, and in the main window after it was minimised and shown
// again: one click in another slot's field takes what follows, Return included.
TEST_F(DrawerKeyboard, OneClickMovesTheKeyboardFromSlotToSlotInEveryWindow)
{
    // Given the same names as the TEST_F line and has to change along with it.
    QUORTERM_UNDER_WINDOW_MANAGER(DrawerKeyboard, OneClickMovesTheKeyboardFromSlotToSlotInEveryWindow)
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "needs zsh";
    ShellTest::ScopedEnv zsh{"SHELL", "/usr/bin/zsh"};
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    while (drawer.slotCount() < 2)
        drawer.addSlot();
    ircSlot(0, peer, "one");
    ircSlot(1, peer, "two");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slotIn(main, 0) && slotIn(main, 1); }));
    ASSERT_TRUE(settled(slotIn(main, 1)));
    for (int index : {0, 1})
        ASSERT_TRUE(joinsByClick(index)) << "slot " << index + 1 << " joined no channel";

    // An ASSERT inside returns from this lambda only, not from the test, so after a failure in one
    // window the test still goes on to the next. The word differs from call to call, so a message
    // left in a transcript by an earlier window cannot pass for the new one.
    const auto slotToSlot = [&](QWidget* window, const QString& word) {
        ASSERT_TRUE(TestLoop::waitUntil([&] { return ircPane(window, 0) && ircPane(window, 1); }))
            << "the window shows no IRC slots";
        ASSERT_TRUE(settled(slotIn(window, 1)));
        IrcSessionPane* first = ircPane(window, 0);
        IrcSessionPane* second = ircPane(window, 1);
        // No connect button is clicked here: both slots were joined in the main window, and every
        // window is expected to show them with a session and with enabled fields.
        ASSERT_TRUE(TestLoop::waitUntil([&] { return first->session() && second->session(); }));
        IrcSession& one = *first->session();
        QLineEdit* field1 = first->input();
        QLineEdit* field2 = second->input();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return field1->isEnabled() && field2->isEnabled(); }))
            << "the slots are not connected in this window";
        reveal(field1);
        XdoTool::click(field1);
        XdoTool::type(QStringLiteral("first"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return field1->text() == QStringLiteral("first"); }, 10000))
            << "the field holds \"" << field1->text().toStdString() << "\"";
        reveal(field2);
        XdoTool::click(field2);
        XdoTool::type(QStringLiteral("echo ") + word);
        XdoTool::key(QStringLiteral("Return"));
        // Seen from the other side: the second slot's line has to arrive in the first slot's
        // session, so it really went out through the peer.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return hasRow(one, QStringLiteral("echo ") + word); }, 10000))
            << "the second slot sent nothing; its field holds \"" << field2->text().toStdString() << "\"";
        EXPECT_EQ(field1->text(), QStringLiteral("first"));
        reveal(field1);
        XdoTool::click(field1);
        XdoTool::type(QStringLiteral(" back"));
        XdoTool::key(QStringLiteral("Return"));
        // The emptied field is taken as the sign that the line was sent. If Return had gone
        // elsewhere, the text would still be there.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return field1->text().isEmpty(); }, 10000))
            << "the first slot sent nothing; its field holds \"" << field1->text().toStdString() << "\"";
    };

    // The main window, minimised and shown again through the window manager.
    const WId mainId = main->winId();
    // The tool addresses windows by their native id, so that is what it gets.
    XdoTool::run({QStringLiteral("windowminimize"), QString::number(mainId)});
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->isMinimized(); }));
    XdoTool::run({QStringLiteral("windowactivate"), QString::number(mainId)});
    // Keys go to the active window, so typing has to wait until the activation asked for above has
    // taken effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isMinimized(); }));
    {
        SCOPED_TRACE("the main window shown again");
        slotToSlot(main, QStringLiteral("AGAIN"));
    }

    // A second terminal window, opened with its keys.
    TabWindow* second = openByKeys(QStringLiteral("ctrl+shift+n"));
    // The second window must exist before its slots can be looked up; the lambda itself waits for
    // them to fill.
    ASSERT_NE(second, nullptr);
    {
        SCOPED_TRACE("a second window");
        slotToSlot(second, QStringLiteral("SECOND"));
    }
    // The shells heard none of it.
    TestLoop::spin(300);
    // Looks for the word that both test messages begin with, in the shells of all tabs. Counts
    // would not serve as well here, since the second window's shell started midway.
    for (const std::shared_ptr<TermSession>& s : app->tabs().all())
        for (const CommandRecord& record : s->ctx().tracker().records())
            EXPECT_FALSE(record.command.contains(QStringLiteral("echo"))) << record.command.toStdString();
}

// Five slots in the window's own size: the drawer scrolls. However the keyboard reaches a slot below the fold,
// its field is scrolled into view, so what the user types is seen where it goes.
TEST_F(DrawerKeyboard, TheKeyboardsSlotIsScrolledIntoView)
{
    QUORTERM_UNDER_WINDOW_MANAGER(DrawerKeyboard, TheKeyboardsSlotIsScrolledIntoView)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    DrawerWindowState& state = main->content()->drawerState();
    // Enough slots to overflow the drawer. The field under test is in the fourth, index 3, with
    // another slot below it.
    while (drawer.slotCount() < 5)
        drawer.addSlot();
    drawer.set(0, *allWidgetRules().find(QStringLiteral("stats")));
    drawer.set(1, *allWidgetRules().find(QStringLiteral("matrix")));
    drawer.set(2, *allWidgetRules().find(QStringLiteral("clocks")));
    drawer.set(3, *allWidgetRules().find(QStringLiteral("irc")));
    // No peer runs in this test: the field only has to take the keyboard, not send anything.
    drawer.setConfig(3, {{QStringLiteral("host"), QStringLiteral("127.0.0.1")}});
    drawer.set(4, *allWidgetRules().find(QStringLiteral("clipboard")));
    state.focusTerminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slot(4) && settled(slot(4)); }));
    WidgetDrawer* drawerView = main->findChild<WidgetDrawer*>();
    ASSERT_NE(drawerView, nullptr);
    QScrollArea* scroll = drawerView->slotScroll();
    // Found once and then shared by the lambdas below, which capture it by reference.
    QLineEdit* field = nullptr;
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return (field = fieldWithPlaceholder(slot(3), QStringLiteral("message "))); }));

    // Whether the whole field lies in the drawer's visible part, and the screen shows it there.
    const auto seen = [&] {
        // The field's place is translated into the viewport's coordinates, where scrolling moves
        // it. In a viewport 400 high, a field 30 high at y 380 sticks out at the bottom and does
        // not count as seen.
        const QRect inView(field->mapTo(scroll->viewport(), QPoint()), field->size());
        return scroll->viewport()->rect().contains(inView);
    };
    const auto toTop = [&] {
        // The wheel, as a user scrolls: over the drawer's list, up until the first slot shows.
        XdoTool::run({QStringLiteral("mousemove"), QString::number(scroll->viewport()->mapToGlobal(QPoint(20, 20)).x()),
                      QString::number(scroll->viewport()->mapToGlobal(QPoint(20, 20)).y())});
        // Button 4 is the wheel turned up. At most 30 turns, each with 40 ms to take effect, so a
        // list that does not scroll ends in a failed check and not in an endless loop.
        for (int i = 0; i < 30 && scroll->verticalScrollBar()->value() > 0; ++i) {
            XdoTool::run({QStringLiteral("click"), QStringLiteral("4")});
            TestLoop::spin(40);
        }
        // Being at the top is not enough: the field must also be out of view, or finding it in
        // view later would prove nothing.
        return TestLoop::waitUntil([&] { return scroll->verticalScrollBar()->value() == 0; }) && !seen();
    };
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    // The order matters. The chord in the first case puts the keyboard into the field, and the
    // wheel leaves it there; the second case needs that, because closing the palette can only give
    // back what the field had before.
    const Case cases[] = {
        {"its slot's chord", [] { XdoTool::key(QStringLiteral("ctrl+shift+F4")); }},
        {"the keeper giving it back after a panel",
         [&] {
             // The chord comes from the shortcut table, so the test follows a changed binding. It
             // is lowered because the tool wants key names that way: Ctrl+Shift+P would become
             // ctrl+shift+p.
             XdoTool::key(ShortcutTable::chord(ShortcutTable::commandPalette).toString().toLower());
             CommandPalette* palette = nullptr;
             // Escape may only follow once the palette is up, or it would go to the field and
             // there would be nothing to give back.
             TestLoop::waitUntil([&] { return (palette = shown<CommandPalette>()) != nullptr; });
             XdoTool::key(QStringLiteral("Escape"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(toTop()) << "five slots should not fit: the test needs a drawer that scrolls";
        c.reach();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return field->hasFocus(); })) << "the field should hold the keyboard";
        // Polled separately from the focus, since the scrolling may finish after the keyboard has
        // arrived.
        EXPECT_TRUE(TestLoop::waitUntil(seen)) << "the field is out of the drawer's view";
        XdoTool::type(QStringLiteral("seen"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return field->text().endsWith(QStringLiteral("seen")); }));
        // The geometry can be right while the picture is not, so the share of the field really on
        // the screen is measured too. It need not be complete: anything over four fifths passes.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return shownShare(field) > 0.8; }))
            << "the screen shows " << shownShare(field) << " of the field";
        // Otherwise the text of the first case would satisfy the second one's check before a key
        // was typed.
        field->clear();
    }
}
