// Every control of the drawer reached and used from the keyboard alone, as a user without a mouse does:
// Ctrl+Shift+F<n> into a slot, Tab and Shift+Tab to a control, Space or Return on it, the arrows within a
// chip group; real keys under a window manager, and what each one changed.
#include "LiveAppFixture.h"
#include "core/ambient/IncomingCall.h"
#include "core/chat/IrcSession.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "support/IrcPeer.h"
#include "ui/ambient/IncomingCallWidget.h"
#include "ui/chat/IrcSessionPane.h"
#include "ui/drawer/ChipStrip.h"
#include "ui/drawer/OptionChips.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/kit/OutlineButton.h"
#include "ui/media/NowPlayingWidget.h"
#include "ui/shell/CommandLedgerWidget.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct KeyboardWalk : AppTest::LiveApp {
    SlotView* slot(int index) const { return slotIn(app->mainWindow(), index); }
    DrawerWindowState& state() const { return app->mainWindow()->content()->drawerState(); }

    // Makes slot `index` a `kind` with `config`, with the keyboard back in the terminal.
    bool place(int index, const QString& kind, const WidgetConfig& config = {})
    {
        app->drawer().set(index, *allWidgetRules().find(kind));
        app->drawer().setConfig(index, config);
        state().focusTerminal();
        return TestLoop::waitUntil([&] {
            return slot(index) && slot(index)->widgetKind().id() == kind && slot(index)->widget() &&
                   app->mainWindow()->terminal()->hasFocus();
        });
    }

    // Ctrl+Shift+F<n>: the keyboard goes into slot n.
    bool focusSlot(int index) const
    {
        XdoTool::key(QStringLiteral("ctrl+shift+F%1").arg(index + 1));
        return TestLoop::waitUntil([&] { return slot(index) && slot(index)->holdsKeyboard(); }, 10000);
    }

    // Presses `key` until the keyboard is on `target`, at most `limit` times, as a user who watches the
    // focus ring; whether it got there.
    static bool pressUntil(const QString& key, const std::function<QWidget*()>& target, int limit = 24)
    {
        for (int i = 0; i < limit; ++i) {
            const QWidget* before = QApplication::focusWidget();
            XdoTool::key(key);
            TestLoop::waitUntil([&] { return QApplication::focusWidget() != before; }, 1500);
            TestLoop::spin(50); // the keeper has its turn
            if (QWidget* now = target(); now && QApplication::focusWidget() == now)
                return true;
        }
        return false;
    }

    // Tab forwards, else Shift+Tab backwards (out of a slot's field to its header).
    static bool tabTo(const std::function<QWidget*()>& target)
    {
        return pressUntil(QStringLiteral("Tab"), target) || pressUntil(QStringLiteral("shift+Tab"), target);
    }

    SlotSettingsEditor* sheet() const
    {
        for (auto* panel : app->mainWindow()->findChildren<SlotSettingsEditor*>())
            if (panel->isVisible())
                return panel;
        return nullptr;
    }
};

QAbstractButton* buttonWithText(const QWidget* in, const QString& text)
{
    if (!in)
        return nullptr;
    for (QAbstractButton* button : in->findChildren<QAbstractButton*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

// Every kind with a choice among chips: its settings sheet is opened from the slot's gear, a chip is
// chosen with the arrows and Space, and Save stores it, without the mouse.
TEST_F(KeyboardWalk, EverySettingsSheetIsUsedFromTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardWalk, EverySettingsSheetIsUsedFromTheKeyboard)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    struct Case {
        QString kind;
        QString key;
        QString from;
        QString to;
    };
    QList<Case> cases;
    for (const WidgetKind& kind : app->drawer().rules().kinds())
        for (const WidgetSetting& setting : app->drawer().rules().settings(kind))
            if (setting.options.size() >= 2) {
                cases.append({kind.id(), setting.key, setting.options[0], setting.options[1]});
                break;
            }
    ASSERT_GE(cases.size(), 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + " " + c.key.toStdString());
        ASSERT_TRUE(place(0, c.kind, {{c.key, c.from}}));
        ASSERT_TRUE(settled(slot(0)));
        ASSERT_TRUE(focusSlot(0)) << focusName();
        ASSERT_TRUE(tabTo([&] { return slot(0)->gearButton(); })) << "the gear was never reached; at " << focusName();
        XdoTool::key(QStringLiteral("space"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return sheet() && sheet()->chips(c.key); }, 10000));
        ASSERT_TRUE(settled(sheet()));
        const auto chip = [&](const QString& option) -> QWidget* {
            return sheet() && sheet()->chips(c.key) ? sheet()->chips(c.key)->chip(option) : nullptr;
        };
        ASSERT_TRUE(pressUntil(QStringLiteral("Tab"), [&] { return chip(c.from); }))
            << "the chips were never reached; at " << focusName();
        ASSERT_TRUE(pressUntil(
            QStringLiteral("Right"), [&] { return chip(c.to); }, 1))
            << "Right left the chip group; at " << focusName();
        XdoTool::key(QStringLiteral("space"));
        ASSERT_TRUE(pressUntil(QStringLiteral("Tab"), [&] { return sheet() ? sheet()->saveButton() : nullptr; }))
            << "Save was never reached; at " << focusName();
        XdoTool::key(QStringLiteral("Return"));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return !sheet(); }, 10000)) << "the sheet stayed open";
        EXPECT_EQ(app->drawer().slotList()[0].config.value(c.key).toStdString(), c.to.toStdString());
        if (sheet())
            XdoTool::key(QStringLiteral("Escape"));
    }
}

// The buttons inside widgets: each reached by Tab from its focused slot and pressed by Space or Return.
TEST_F(KeyboardWalk, EveryWidgetButtonIsUsedFromTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardWalk, EveryWidgetButtonIsUsedFromTheKeyboard)
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    while (drawer.slotCount() < 2)
        drawer.addSlot();
    const auto irc = [&](const char* nick) {
        return WidgetConfig{{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                            {QStringLiteral("port"), QString::number(peer.port())},
                            {QStringLiteral("tls"), QStringLiteral("off")},
                            {QStringLiteral("nick"), QString::fromLatin1(nick)},
                            {QStringLiteral("channels"), QStringLiteral("#quorterm")}};
    };
    const auto pane = [&](int index) { return slot(index) ? slot(index)->findChild<IrcSessionPane*>() : nullptr; };
    const auto joined = [&](int index) {
        const std::shared_ptr<IrcSession> s = pane(index) ? pane(index)->session() : nullptr;
        return s && s->joined().contains(QStringLiteral("#quorterm"));
    };
    const auto heard = [&](int index, const QString& text) {
        const std::shared_ptr<IrcSession> s = pane(index) ? pane(index)->session() : nullptr;
        if (s)
            for (const IrcTranscriptRow& row : s->rows())
                if (row.text.contains(text))
                    return true;
        return false;
    };
    const auto call = [&] { return slot(0) ? qobject_cast<IncomingCallWidget*>(slot(0)->widget()) : nullptr; };
    const auto ledger = [&] { return slot(0) ? qobject_cast<CommandLedgerWidget*>(slot(0)->widget()) : nullptr; };
    // An ended call goes back to tracing on any tick, which may come in the same turn of the loop as the key:
    // its state is read as the press acts, after the widget's own handler.
    QString callStateOnPress;
    const auto traced = [&] {
        if (!place(0, QStringLiteral("call")))
            return false;
        call()->reset(IncomingCall::tracing);
        callStateOnPress.clear();
        for (OutlineButton* button : {call()->answerButton(), call()->declineButton()})
            QObject::connect(button, &QAbstractButton::clicked, call(),
                             [&] { callStateOnPress = call()->call().state; });
        return true;
    };

    struct Case {
        const char* name;
        int slot;
        std::function<bool()> setup;
        std::function<QWidget*()> target;
        const char* key;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"a clipboard history row, by Return", 0,
         [&] {
             return AppTest::addToClipboardHistory(app->composition()->clipboard(),
                                                   {QStringLiteral("walk-older"), QStringLiteral("walk-newer")}) &&
                    place(0, QStringLiteral("clipboard"));
         },
         [&] { return buttonWithText(slot(0), QStringLiteral("walk-older")); }, "Return",
         [] { return QGuiApplication::clipboard()->text() == QStringLiteral("walk-older"); }},
        {"the call's Answer, by Space", 0, traced,
         [&]() -> QWidget* { return call() ? call()->answerButton() : nullptr; }, "space",
         [&] { return callStateOnPress == IncomingCall::answered; }},
        {"the call's Decline, by Return", 0, traced,
         [&]() -> QWidget* { return call() ? call()->declineButton() : nullptr; }, "Return",
         [&] { return callStateOnPress == IncomingCall::declined; }},
        {"the ledger's Hide text, by Space", 0, [&] { return place(0, QStringLiteral("ledger")); },
         [&]() -> QWidget* { return ledger() ? ledger()->hideButton() : nullptr; }, "space",
         [&] { return ledger() && ledger()->hideButton()->text() == QStringLiteral("Show text"); }},
        {"the listening IRC slot's CONNECT, by Space", 1, [&] { return place(1, QStringLiteral("irc"), irc("two")); },
         [&]() -> QWidget* { return pane(1) ? pane(1)->connectButton() : nullptr; }, "space",
         [&] { return joined(1); }},
        {"the first IRC slot's CONNECT, by Return", 0, [&] { return place(0, QStringLiteral("irc"), irc("one")); },
         [&]() -> QWidget* { return pane(0) ? pane(0)->connectButton() : nullptr; }, "Return",
         [&] { return joined(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.setup());
        ASSERT_TRUE(settled(slot(c.slot)));
        ASSERT_TRUE(focusSlot(c.slot)) << focusName();
        ASSERT_TRUE(tabTo(c.target)) << "never reached; at " << focusName();
        XdoTool::key(QString::fromLatin1(c.key));
        EXPECT_TRUE(TestLoop::waitUntil(c.done, 15000)) << "pressed, but nothing happened; at " << focusName();
    }

    // Focused again from one of its controls (CONNECT, just pressed), a slot with a field hands the keyboard
    // to it: the next letters are typed there and press nothing.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return pane(0) && pane(0)->connectButton()->hasFocus(); })) << focusName();
    XdoTool::key(QStringLiteral("ctrl+shift+F1"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return pane(0)->input()->hasFocus(); }, 5000)) << focusName();

    // A slot with a field hands the keyboard to it: the message goes to the channel, the shell sees none.
    ASSERT_TRUE(joined(0) && joined(1));
    state().focusTerminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }));
    ASSERT_TRUE(focusSlot(0));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return pane(0)->input()->hasFocus(); }, 5000)) << focusName();
    XdoTool::type(QStringLiteral("typed without a mouse"));
    XdoTool::key(QStringLiteral("Return"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return heard(1, QStringLiteral("typed without a mouse")); }, 15000))
        << "the other slot heard nothing; the field holds \"" << pane(0)->input()->text().toStdString() << "\"";
    // Escape leaves to the terminal.
    XdoTool::key(QStringLiteral("Escape"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, 5000)) << focusName();
}

// A click never gives a control the keyboard; Tab does, and the keeper leaves it there.
TEST_F(KeyboardWalk, AClickLeavesTheKeyboardWhereTabPutsIt)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardWalk, AClickLeavesTheKeyboardWhereTabPutsIt)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(place(0, QStringLiteral("ledger")));
    ASSERT_TRUE(settled(slot(0)));
    CommandLedgerWidget* widget = qobject_cast<CommandLedgerWidget*>(slot(0)->widget());
    ASSERT_NE(widget, nullptr);
    XdoTool::click(widget->hideButton());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->hideButton()->text() == QStringLiteral("Show text"); }));
    TestLoop::spin(300);
    EXPECT_TRUE(main->terminal()->hasFocus()) << focusName();

    ASSERT_TRUE(focusSlot(0));
    ASSERT_TRUE(tabTo([&] { return widget->hideButton(); })) << focusName();
    TestLoop::spin(500); // whatever the keeper does, it has done
    EXPECT_TRUE(widget->hideButton()->hasFocus()) << focusName();
}

// The widget library is one stop of the drawer's Tab ring: reached by Tab from a slot, the arrows go along
// its chips, Space arms one, Tab leaves for the slots, and Space on a slot's placement puts the kind there.
TEST_F(KeyboardWalk, TheLibraryIsUsedFromTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardWalk, TheLibraryIsUsedFromTheKeyboard)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(place(0, QStringLiteral("ledger")));
    ASSERT_TRUE(settled(slot(0)));
    ChipStrip* strip = main->findChild<ChipStrip*>();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(focusSlot(0));
    const auto onChip = []() -> QWidget* { return qobject_cast<WidgetChip*>(QApplication::focusWidget()); };
    ASSERT_TRUE(pressUntil(QStringLiteral("Tab"), onChip, 40))
        << "40 Tabs never reached the library; at " << focusName();
    const qsizetype entered = strip->chips().indexOf(qobject_cast<WidgetChip*>(QApplication::focusWidget()));
    ASSERT_GE(entered, 0);
    // Three chips along, one the slot does not show.
    qsizetype at = entered;
    for (int i = 0; i < 3 || strip->chips()[at]->payload() == QStringLiteral("ledger"); ++i) {
        ASSERT_TRUE(pressUntil(
            QStringLiteral("Right"), [&]() -> QWidget* { return strip->chips().value(at + 1); }, 1))
            << "Right did not go along the library; at " << focusName();
        ++at;
    }
    WidgetChip* chosen = strip->chips()[at];
    EXPECT_GT(chosen->visibleRegion().boundingRect().width(), 0) << "the chip with the keyboard is out of view";
    XdoTool::key(QStringLiteral("space"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return state().armed() == chosen->kind(); })) << "Space armed nothing";
    // One Tab leaves the library for the first slot; on to its placement, and Space places.
    ASSERT_TRUE(pressUntil(
        QStringLiteral("Tab"), [&]() -> QWidget* { return slot(0); }, 1))
        << "Tab stayed in the library; at " << focusName();
    ASSERT_TRUE(pressUntil(QStringLiteral("Tab"), [&]() -> QWidget* { return slot(0)->overlay(); }))
        << "the placement was never reached; at " << focusName();
    XdoTool::key(QStringLiteral("space"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return app->drawer().slotList()[0].kind == chosen->kind(); }))
        << "the slot holds " << app->drawer().slotList()[0].kind.rawValue().toStdString();
    // Shift+Tab from the first slot goes back to the library, to the chip last used.
    ASSERT_TRUE(focusSlot(0));
    EXPECT_TRUE(pressUntil(
        QStringLiteral("shift+Tab"), [&]() -> QWidget* { return chosen; }, 1))
        << "at " << focusName();
}

// With a kind armed, Tab walks every slot's placement, a slot with a field of its own (IRC, aimed at this
// machine) too: the field under the placement neither takes the keyboard nor keeps Tab.
TEST_F(KeyboardWalk, EverySlotsPlacementIsReachedByTab)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardWalk, EverySlotsPlacementIsReachedByTab)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(place(1, QStringLiteral("ledger")));
    ASSERT_TRUE(place(0, QStringLiteral("irc"), {{QStringLiteral("host"), QStringLiteral("127.0.0.1")}}));
    ASSERT_TRUE(settled(slot(app->drawer().slotCount() - 1)));
    ChipStrip* strip = main->findChild<ChipStrip*>();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(focusSlot(1));
    const auto onChip = []() -> QWidget* { return qobject_cast<WidgetChip*>(QApplication::focusWidget()); };
    ASSERT_TRUE(pressUntil(QStringLiteral("Tab"), onChip, 40)) << "never reached the library; at " << focusName();
    XdoTool::key(QStringLiteral("space"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return state().armed().has_value(); })) << "Space armed nothing";
    for (int index = 0; index < app->drawer().slotCount(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(pressUntil(
            QStringLiteral("Tab"), [&]() -> QWidget* { return slot(index)->overlay(); }, 40))
            << "40 Tabs never reached the placement; at " << focusName();
    }
    // Space on the last one places the kind there.
    const int last = app->drawer().slotCount() - 1;
    const WidgetKind kind = *state().armed();
    XdoTool::key(QStringLiteral("space"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return app->drawer().slotList()[last].kind == kind; }));
}

// Now playing's Previous, Play, Next and Open Player, each reached by Tab from its focused slot after the
// panel went over to its equaliser, and pressed by Space.
TEST_F(KeyboardWalk, NowPlayingsControlsAreUsedFromTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardWalk, NowPlayingsControlsAreUsedFromTheKeyboard)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(place(0, QStringLiteral("nowplaying"), {{QStringLiteral("idle"), QStringLiteral("3")}}));
    const auto panel = [&] { return slot(0) ? qobject_cast<NowPlayingWidget*>(slot(0)->widget()) : nullptr; };
    ASSERT_NE(panel(), nullptr);
    // A user who comes back after a while finds the equaliser.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return panel()->showEQ(); }, 30000));
    for (const char* label : {"Previous", "Play", "Next", "Open Player"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(focusSlot(0)) << focusName();
        const auto button = [&]() -> QWidget* { return buttonWithText(slot(0), QString::fromLatin1(label)); };
        ASSERT_TRUE(tabTo(button)) << "never reached; at " << focusName();
        QSignalSpy pressed(qobject_cast<QAbstractButton*>(button()), &QAbstractButton::clicked);
        XdoTool::key(QStringLiteral("space"));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return pressed.count() == 1; }, 5000))
            << "Space did not press it; at " << focusName();
    }
}

// A slot's context menu opens from the keyboard as in any desktop program (the Menu key, Shift+F10), and
// its items are chosen with the arrows and Return.
TEST_F(KeyboardWalk, TheSlotMenuOpensFromTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardWalk, TheSlotMenuOpensFromTheKeyboard)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(place(0, QStringLiteral("ledger")));
    ASSERT_TRUE(settled(slot(0)));
    const auto menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    for (const char* chord : {"Menu", "shift+F10"}) {
        SCOPED_TRACE(chord);
        ASSERT_TRUE(focusSlot(0)) << focusName();
        const bool pinned = app->drawer().slotList()[0].pinned;
        // The menu runs a loop of its own: what the user does in it is driven from a timer, a step once the
        // one before has shown.
        int stage = 0;
        QString chosen;
        QProcess keys;
        QTimer step;
        step.setInterval(50);
        QObject::connect(&step, &QTimer::timeout, [&] {
            if (keys.state() != QProcess::NotRunning || !menu())
                return;
            if (stage == 0) {
                // From the bottom: Remove Slot, then the pin's item.
                keys.start(QStringLiteral("xdotool"),
                           {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                            QStringLiteral("Up"), QStringLiteral("Up")});
                ++stage;
            } else if (stage == 1) {
                chosen = menu()->activeAction() ? menu()->activeAction()->text() : QString();
                keys.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
                ++stage;
            }
        });
        step.start();
        XdoTool::key(QString::fromLatin1(chord));
        EXPECT_TRUE(TestLoop::waitUntil(
            [&] { return stage == 2 && !menu() && app->drawer().slotList()[0].pinned != pinned; }, 10000))
            << "stage " << stage << "; the keyboard is on " << focusName();
        step.stop();
        keys.waitForFinished();
        EXPECT_EQ(chosen, pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
        if (menu())
            menu()->close();
    }
}
