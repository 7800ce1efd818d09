// Where the keyboard goes after a switch of tabs, a new window, a button or the drawer's edge tab: real
// clicks and keys through the X server under a window manager, and the proof is a line the user types
// that runs in the shell of the tab on show.
#include "LiveAppFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/ChipStrip.h"
#include "ui/drawer/OptionChips.h"
#include "ui/drawer/PullTab.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/tabs/TabChip.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

constexpr int lineWaitMs = 20000;

struct KeyboardOwner : AppTest::LiveApp {
    ShellTest::ScopedEnv zsh{"SHELL", "/usr/bin/zsh"};

    void SetUp() override
    {
        if (!AppTest::hasZsh())
            GTEST_SKIP() << "needs zsh";
    }

    // The session the registry has now that it did not have `before`.
    std::shared_ptr<TermSession> newcomer(const QList<std::shared_ptr<TermSession>>& before) const
    {
        for (const std::shared_ptr<TermSession>& session : app->tabs().all())
            if (!before.contains(session))
                return session;
        return nullptr;
    }

    // The window on show with the keyboard, and its session.
    std::shared_ptr<TermSession> shownSession() const
    {
        QWidget* key = QApplication::activeWindow();
        return key ? app->tabs().session(key) : nullptr;
    }

    static bool ranIn(const TermSession& session, const QString& line)
    {
        for (const CommandRecord& record : session.ctx().tracker().records())
            if (record.command == line)
                return true;
        return false;
    }

    // Types `line` and Return as the user does; true when it ran in `session`'s shell.
    static bool typeInto(const TermSession& session, const QString& line)
    {
        XdoTool::type(line);
        XdoTool::key(QStringLiteral("Return"));
        return TestLoop::waitUntil([&] { return ranIn(session, line); }, lineWaitMs);
    }

    static TabChip* chipOf(const QWidget* window, const QUuid& id)
    {
        for (TabChip* chip : window->findChildren<TabChip*>())
            if (chip->isVisible() && chip->item().id == id)
                return chip;
        return nullptr;
    }
};

} // namespace

// Chip clicks, the tab keys after a chip click, a closed tab and a new window opened while a drawer field
// had the keyboard: each time the next line runs in the shell of the tab on show.
TEST_F(KeyboardOwner, EverySwitchGivesTheShownTabsTerminalTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, EverySwitchGivesTheShownTabsTerminalTheKeyboard)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(giveGrokAKey());
    app->drawer().set(0, *allWidgetRules().find(QStringLiteral("grok")));
    TermSession& first = *app->tabs().mainSession();
    ASSERT_TRUE(typeInto(first, QStringLiteral("echo start"))) << "the keyboard is on " << focusName();

    ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2 && shownTabWindows().size() == 1; }));
    const std::shared_ptr<TermSession> second = app->tabs().all().last();
    ASSERT_TRUE(processStarted(*second));

    const auto clickChip = [&](const TermSession& target) {
        QWidget* window = QApplication::activeWindow();
        TabChip* chip = window ? chipOf(window, target.id()) : nullptr;
        ASSERT_NE(chip, nullptr);
        XdoTool::click(chip);
    };
    struct Route {
        const char* name;
        std::function<void()> act;
        const TermSession* shown;
    };
    const Route routes[] = {
        {"chip of the first tab", [&] { clickChip(first); }, &first},
        {"chip of the second tab", [&] { clickChip(*second); }, second.get()},
        {"chip of the first tab again", [&] { clickChip(first); }, &first},
        {"Ctrl+PageDown after a chip click", [] { XdoTool::key(QStringLiteral("ctrl+Next")); }, second.get()},
        {"Ctrl+PageUp", [] { XdoTool::key(QStringLiteral("ctrl+Prior")); }, &first},
        {"a chip click after the keys", [&] { clickChip(*second); }, second.get()},
    };
    int n = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        route.act();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return shownSession().get() == route.shown; }, lineWaitMs));
        const QString line = QStringLiteral("echo switch%1").arg(++n);
        EXPECT_TRUE(typeInto(*route.shown, line)) << "the keyboard is on " << focusName();
    }

    // The second tab closed by its keys: the first takes its place and the keyboard.
    XdoTool::key(QStringLiteral("ctrl+shift+w"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 1 && shownSession().get() == &first; },
                                    lineWaitMs));
    EXPECT_TRUE(typeInto(first, QStringLiteral("echo closed"))) << "the keyboard is on " << focusName();

    // A new window while Grok's question field has the keyboard.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    SlotView* grok = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (grok = slotIn(main, 0)) != nullptr; }));
    ASSERT_TRUE(settled(grok));
    // The field asks a question once the panel has read the key.
    QLineEdit* ask = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil(
        [&] {
            ask = fieldWithPlaceholder(grok, QStringLiteral("Ask Grok"));
            return ask && ask->isEnabled();
        },
        60000))
        << "the Grok panel never took its key";
    XdoTool::click(ask);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return ask->hasFocus(); }, lineWaitMs));
    ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+n")), nullptr);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2 && shownTabWindows().size() == 1; }));
    const std::shared_ptr<TermSession> fresh = app->tabs().all().last();
    ASSERT_TRUE(processStarted(*fresh));
    EXPECT_TRUE(typeInto(*fresh, QStringLiteral("echo fresh"))) << "the keyboard is on " << focusName();
    EXPECT_TRUE(ask->text().isEmpty()) << "the question field got \"" << ask->text().toStdString() << "\"";
}

// A slot's pin and a widget's own button act, and the next line still runs in the shell; a click on the
// slot's bare header selects it and gives it the keyboard.
TEST_F(KeyboardOwner, AButtonInASlotActsAndTheKeyboardStays)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, AButtonInASlotActsAndTheKeyboardStays)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    DrawerWindowState& state = app->mainWindow()->content()->drawerState();
    while (drawer.slotCount() < 2)
        drawer.addSlot();
    drawer.set(0, *allWidgetRules().find(QStringLiteral("cipherdrop")));
    drawer.set(1, *allWidgetRules().find(QStringLiteral("nowplaying")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slotIn(main, 0) && slotIn(main, 1); }));
    ASSERT_TRUE(settled(slotIn(main, 1)));
    TermSession& session = *app->tabs().mainSession();
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo ready")));

    // The header's pin of each slot, then every button of each widget as it stands idle.
    QList<QPointer<QAbstractButton>> buttons;
    for (int index : {0, 1})
        buttons << slotIn(main, index)->pinButton();
    for (int index : {0, 1})
        for (QAbstractButton* b : slotIn(main, index)->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->parentWidget() != slotIn(main, index))
                buttons << b;
    ASSERT_GT(buttons.size(), 2) << "the widgets show no buttons";
    int n = 0;
    for (const QPointer<QAbstractButton>& button : buttons) {
        if (!button || !button->isVisible())
            continue;
        const std::string name = (button->toolTip().isEmpty() ? button->text() : button->toolTip()).toStdString() +
                                 " (" + button->metaObject()->className() + ")";
        SCOPED_TRACE(name);
        const bool pinned = drawer.slotList()[0].pinned;
        reveal(button);
        XdoTool::click(button);
        if (button == buttons.first()) {
            EXPECT_TRUE(TestLoop::waitUntil([&] { return drawer.slotList()[0].pinned != pinned; })) << "no pin";
        }
        // A button that opens a menu of choices: the user leaves it with Escape.
        TestLoop::spin(300);
        if (QApplication::activePopupWidget()) {
            XdoTool::key(QStringLiteral("Escape"));
            TestLoop::waitUntil([] { return !QApplication::activePopupWidget(); });
        }
        const QString line = QStringLiteral("echo button%1").arg(++n);
        EXPECT_TRUE(typeInto(session, line)) << "the keyboard is on " << focusName();
        EXPECT_EQ(state.keyFocusSlot(), std::optional<int>());
    }

    // The bare header (left of the title, the number badge) selects the slot, but a frame takes no keys:
    // the keyboard stays in the shell, and a space typed there never reaches the player.
    SlotView* slot = slotIn(main, 1);
    const QRect title = slot->titleButton()->geometry();
    XdoTool::click(slot, QPoint(title.left() - 16, title.center().y()));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return state.focusedSlot() == 1; }));
    EXPECT_TRUE(typeInto(session, QStringLiteral("echo after header"))) << "the keyboard is on " << focusName();
    EXPECT_EQ(state.keyFocusSlot(), std::optional<int>());
}

// The "‹" tab at the window's right edge opens the drawer and leaves the keyboard to the shell: Space
// types a space. Its outermost pixels open it too, and the window keeps its size.
TEST_F(KeyboardOwner, TheEdgeTabOpensTheDrawerAndLeavesTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, TheEdgeTabOpensTheDrawerAndLeavesTheKeyboard)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    TermSession& session = *app->tabs().mainSession();
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo ready")));
    PullTab* tab = main->findChild<PullTab*>();
    ASSERT_NE(tab, nullptr);
    struct Case {
        const char* name;
        std::function<QPoint()> where;
    };
    const Case cases[] = {
        {"its middle", [&] { return tab->rect().center(); }},
        {"its outermost pixel column", [&] { return QPoint(tab->width() - 1, tab->height() / 2); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XdoTool::key(QStringLiteral("ctrl+shift+b"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !drawer.isOpen() && tab->isVisible(); }));
        ASSERT_TRUE(settled(tab));
        const QSize size = main->size();
        XdoTool::click(tab, c.where());
        EXPECT_TRUE(TestLoop::waitUntil([&] { return drawer.isOpen(); })) << "the drawer stayed closed";
        const QString line = QStringLiteral("echo ab cd %1").arg(++n);
        EXPECT_TRUE(typeInto(session, line)) << "the keyboard is on " << focusName();
        EXPECT_TRUE(drawer.isOpen()) << "a typed space toggled the drawer";
        TestLoop::spin(300);
        EXPECT_EQ(main->size(), size);
    }
}

// Every button of the window, found by walking its widgets: the tab chips, each slot's header buttons,
// each widget's buttons as they stand idle (the clipboard's entries, the ledger's rows, "Hide text" and
// "Clear"), the library's chips, the edge tab, the status and title bars' buttons, except those that
// close, minimise or quit. Each is clicked as a person clicks and must act (its clicked signal, or for
// a tab chip its tab on show); a panel or menu it opened is closed with Escape; then a typed line must
// run in the shell of the tab on show.
TEST_F(KeyboardOwner, EveryButtonOfTheWindowLeavesTheKeyboardWithTheShownTab)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, EveryButtonOfTheWindowLeavesTheKeyboardWithTheShownTab)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    // Two copies in the clipboard's history, so it shows entries to put back.
    ASSERT_TRUE(AppTest::addToClipboardHistory(
        app->composition()->clipboard(), {QStringLiteral("swept older copy"), QStringLiteral("swept newer copy")}));
    DrawerModel& drawer = app->drawer();
    DrawerWindowState& state = app->mainWindow()->content()->drawerState();
    // Kinds with buttons that need no network, so nothing leaves this machine.
    const char* kinds[] = {"clipboard", "ledger", "nowplaying", "call", "cipherdrop"};
    while (drawer.slotCount() < int(std::size(kinds)))
        drawer.addSlot();
    for (int i = 0; i < int(std::size(kinds)); ++i)
        drawer.set(i, *allWidgetRules().find(QString::fromLatin1(kinds[i])));
    TermSession& mainSession = *app->tabs().mainSession();
    // A second tab, so the strip shows its chips.
    ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2 && shownTabWindows().size() == 1; }));
    const QUuid secondID = app->tabs().all().last()->id();
    app->tabs().select(mainSession.id());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slotIn(main, int(std::size(kinds)) - 1) != nullptr; }));
    ASSERT_TRUE(settled(slotIn(main, int(std::size(kinds)) - 1)));
    ASSERT_TRUE(typeInto(mainSession, QStringLiteral("echo ready")));
    ASSERT_TRUE(typeInto(mainSession, QStringLiteral("echo steady")));
    // The clipboard's entries and the ledger's rows are on show.
    const auto shownRows = [&](const QString& tip) {
        int n = 0;
        for (QAbstractButton* b : main->findChildren<QAbstractButton*>())
            n += b->isVisible() && b->toolTip().endsWith(tip);
        return n;
    };
    ASSERT_TRUE(TestLoop::waitUntil([&] { return shownRows(QStringLiteral("Click to copy again")) >= 2; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return shownRows(QStringLiteral("Jump to this command's output")) >= 1; }));

    const auto excluded = [](const QWidget* w) {
        const QString tip = w->toolTip();
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const QString text = button ? button->text() : QString();
        for (const QString& word :
             {QStringLiteral("Close"), QStringLiteral("Minimise"), QStringLiteral("Quit"), QStringLiteral("Remove")})
            if (tip.startsWith(word) || text.startsWith(word))
                return true;
        return false;
    };
    // Kept as (parent, class, name): the chip strip's many chips of one kind count once.
    std::set<std::tuple<const QObject*, QString, QString>> seen;
    QList<QPointer<QWidget>> targets;
    int libraryChips = 0;
    for (QWidget* w : main->findChildren<QWidget*>()) {
        const bool clickable = qobject_cast<QAbstractButton*>(w) || qobject_cast<TabChip*>(w);
        if (!clickable || !w->isVisible() || !w->isEnabled() || excluded(w))
            continue;
        if (!seen.insert({w->parent(), QString::fromLatin1(w->metaObject()->className()), w->objectName()}).second)
            continue;
        // Three of the library's 33 chips stand for them all.
        if (qobject_cast<WidgetChip*>(w) && ++libraryChips > 3)
            continue;
        targets << w;
    }
    ASSERT_GT(targets.size(), 25);
    ASSERT_GE(libraryChips, 3);
    // The slots' buttons first: a later button (hack mode) may rebuild the slots.
    std::stable_partition(targets.begin(), targets.end(), [](const QPointer<QWidget>& w) {
        for (const QWidget* p = w; p; p = p->parentWidget())
            if (qobject_cast<const SlotView*>(p))
                return true;
        return false;
    });

    const auto reset = [&] {
        if (drawer.panicOn())
            drawer.togglePanic();
        if (drawer.shuffle())
            drawer.setShuffle(false);
        state.setArmed(std::nullopt);
        state.closePanels();
        if (!drawer.isOpen())
            drawer.toggle();
        for (const std::shared_ptr<TermSession>& s : app->tabs().all())
            if (!s->isMain() && s->id() != secondID)
                app->tabs().closeTab(s->id());
        if (main->isMinimized())
            main->showNormal();
        if (shownSession().get() != &mainSession) {
            app->tabs().select(mainSession.id());
            (void)QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs);
        }
    };
    // A menu button opens its menu in a loop of its own: Escape closes whatever menu or dialog comes up,
    // from inside that loop.
    // A menu that drops down on the press (the renderer's) acts by coming up.
    QTimer escaper;
    escaper.setInterval(500);
    bool popped = false;
    QObject::connect(&escaper, &QTimer::timeout, [&popped] {
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) {
            popped = true;
            XdoTool::key(QStringLiteral("Escape"));
        }
    });
    escaper.start();
    int n = 0;
    std::vector<std::string> failed;
    for (const QPointer<QWidget>& target : targets) {
        if (!target || !target->isVisible())
            continue;
        const auto* button = qobject_cast<const QAbstractButton*>(target.data());
        const std::string name =
            std::string(target->metaObject()->className()) + " \"" +
            (target->toolTip().isEmpty() && button ? button->text() : target->toolTip()).left(40).toStdString() +
            "\" under " + target->parent()->metaObject()->className();
        SCOPED_TRACE(name);
        reveal(target);
        // Acted: a button's clicked signal, a tab chip's tab on show.
        int clicks = 0;
        QObject heard;
        if (button)
            QObject::connect(button, &QAbstractButton::clicked, &heard, [&] { ++clicks; });
        const auto* chip = qobject_cast<const TabChip*>(target.data());
        const QUuid chipTab = chip ? chip->item().id : QUuid();
        popped = false;
        XdoTool::click(target);
        const bool acted = TestLoop::waitUntil(
            [&] {
                return button ? clicks > 0 || popped || QApplication::activePopupWidget()
                              : app->tabs().currentID() == chipTab;
            },
            5000);
        if (!acted)
            failed.push_back(name + ": the click did nothing");
        TestLoop::spin(400); // what the click opens comes up
        const bool opened = QApplication::activePopupWidget() || QApplication::activeModalWidget() ||
                            state.pickerSlot() || state.settingsSlot() || state.paletteOpen() || !shownSession();
        if (opened) {
            XdoTool::key(QStringLiteral("Escape"));
            TestLoop::waitUntil([&] {
                return !QApplication::activePopupWidget() && !state.pickerSlot() && !state.settingsSlot() &&
                       !state.paletteOpen();
            });
        }
        std::shared_ptr<TermSession> shown;
        TestLoop::waitUntil([&] { return (shown = shownSession()) != nullptr; }, lineWaitMs);
        if (!shown) {
            failed.push_back(name + ": no terminal window has the keyboard");
        } else {
            const QString line = QStringLiteral("echo swept%1").arg(++n);
            if (!typeInto(*shown, line))
                failed.push_back(name + ": the line did not run; the keyboard is on " + focusName());
        }
        reset();
    }
    std::string all;
    for (const std::string& f : failed)
        all += f + "\n";
    EXPECT_TRUE(failed.empty()) << failed.size() << " failures over " << targets.size() << " buttons:\n" << all;
}

// A click on the library's title, its hint or the blank strip around them takes nothing: the next line
// runs in the shell, and the window still knows its keyboard belongs to the terminal.
TEST_F(KeyboardOwner, TheLibrarysLabelAndBlankStripLeaveTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, TheLibrarysLabelAndBlankStripLeaveTheKeyboard)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    TermSession& session = *app->tabs().mainSession();
    ChipStrip* strip = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (strip = main->findChild<ChipStrip*>()) && strip->isVisible(); }));
    ASSERT_TRUE(settled(strip));
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo ready")));
    QLabel* title = nullptr;
    for (QLabel* label : strip->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("WIDGET LIBRARY"))
            title = label;
    ASSERT_NE(title, nullptr);
    struct Case {
        const char* name;
        const QWidget* widget;
        std::function<QPoint()> at;
    };
    const Case cases[] = {
        {"the WIDGET LIBRARY label", title, [&] { return title->rect().center(); }},
        {"the strip's blank top edge", strip, [&] { return QPoint(strip->width() / 2, 3); }},
        {"the blank between title and hint", strip,
         [&] { return QPoint(title->geometry().right() + 12, title->geometry().center().y()); }},
        {"the hint", strip, [&] { return QPoint(strip->width() - 40, title->geometry().center().y()); }},
        {"the chip row's blank below the chips", strip->chipRow(),
         [&] { return QPoint(strip->chipRow()->width() / 2, strip->chipRow()->height() - 1); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XdoTool::click(c.widget, c.at());
        EXPECT_TRUE(typeInto(session, QStringLiteral("echo strip%1").arg(++n))) << "the keyboard is on " << focusName();
        EXPECT_EQ(main->content()->keyboard().home(), main->terminal());
    }
}

// A menu of the bar closed by Escape, by a click elsewhere or by choosing an item gives the keyboard back
// to the terminal: the next line runs in the shell, and no letter drives the menu bar.
TEST_F(KeyboardOwner, AMenuClosedAnyWayGivesTheKeyboardBack)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, AMenuClosedAnyWayGivesTheKeyboardBack)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    TermSession& session = *app->tabs().mainSession();
    QMenuBar* bar = main->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(settled(bar));
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo ready")));
    const auto title = [&](const QString& name) -> QAction* {
        for (QAction* action : bar->actions())
            if (action->text().remove(QLatin1Char('&')) == name)
                return action;
        return nullptr;
    };
    const auto open = [&](QAction* menu) {
        XdoTool::click(bar, bar->actionGeometry(menu).center());
        return TestLoop::waitUntil([&] { return QApplication::activePopupWidget() != nullptr; }, 5000);
    };
    int n = 0;
    const auto lineRuns = [&] { return typeInto(session, QStringLiteral("echo menu%1").arg(++n)); };

    for (QAction* menu : bar->actions()) {
        const std::string name = menu->text().remove(QLatin1Char('&')).toStdString();
        SCOPED_TRACE(name + " then Escape");
        ASSERT_TRUE(open(menu)) << "the menu did not open";
        XdoTool::key(QStringLiteral("Escape"));
        ASSERT_TRUE(TestLoop::waitUntil([] { return !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(lineRuns()) << "the keyboard is on " << focusName();
        if (QApplication::activePopupWidget()) { // a letter opened a menu: leave it for the next case
            XdoTool::key(QStringLiteral("Escape"));
            XdoTool::key(QStringLiteral("Escape"));
        }
    }
    {
        SCOPED_TRACE("File, then a click on the terminal");
        ASSERT_TRUE(open(title(QStringLiteral("File"))));
        XdoTool::click(main->terminal());
        ASSERT_TRUE(TestLoop::waitUntil([] { return !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(lineRuns()) << "the keyboard is on " << focusName();
    }
    {
        SCOPED_TRACE("Text, then Bigger Text");
        const double size = app->themes().fontSize();
        QAction* text = title(QStringLiteral("Text"));
        ASSERT_TRUE(open(text));
        QMenu* menu = text->menu();
        QAction* bigger = nullptr;
        for (QAction* item : menu->actions())
            if (item->text().contains(QStringLiteral("Bigger")))
                bigger = item;
        ASSERT_NE(bigger, nullptr);
        ASSERT_TRUE(settled(menu));
        XdoTool::click(menu, menu->actionGeometry(bigger).center());
        EXPECT_TRUE(TestLoop::waitUntil([&] { return app->themes().fontSize() > size; })) << "the item did nothing";
        EXPECT_TRUE(lineRuns()) << "the keyboard is on " << focusName();
    }
}

// The sheet of a slot's ⚙ opens typing into its first field; each of its option and on/off chips acts on
// a person's click, and the keyboard stays in the sheet (in the field typed into before); Escape closes
// it and the next line runs in the shell.
TEST_F(KeyboardOwner, TheSettingsSheetsChipsActAndTheKeyboardStaysInTheSheet)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, TheSettingsSheetsChipsActAndTheKeyboardStaysInTheSheet)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    TermSession& session = *app->tabs().mainSession();
    while (drawer.slotCount() < 2)
        drawer.addSlot();
    struct Case {
        const char* kind;
        const char* firstField; // none: the sheet has no text field
    };
    const Case cases[] = {{"matrix", "speed"}, {"stats", nullptr}};
    for (int i = 0; i < int(std::size(cases)); ++i)
        drawer.set(i, *allWidgetRules().find(QString::fromLatin1(cases[i].kind)));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slotIn(main, 0) && slotIn(main, 1); }));
    ASSERT_TRUE(settled(slotIn(main, 1)));
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo ready")));

    int n = 0;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        XdoTool::click(slotIn(main, i)->gearButton());
        SlotSettingsEditor* sheet = nullptr;
        ASSERT_TRUE(TestLoop::waitUntil([&] {
            sheet = main->findChild<SlotSettingsEditor*>();
            return sheet && sheet->isVisible();
        }));
        ASSERT_TRUE(settled(sheet));
        QLineEdit* field = c.firstField ? sheet->input(QString::fromLatin1(c.firstField)) : nullptr;
        QString typed;
        if (field) {
            // Straight into the first field, with no click in it.
            XdoTool::type(QStringLiteral("2"));
            typed = QStringLiteral("2");
            EXPECT_TRUE(TestLoop::waitUntil([&] { return field->text() == typed; }, 10000))
                << "the field holds \"" << field->text().toStdString() << "\"; the keyboard is on " << focusName();
        }
        int chips = 0;
        for (OptionChips* row : sheet->findChildren<OptionChips*>()) {
            for (QAbstractButton* chip : row->findChildren<QAbstractButton*>()) {
                SCOPED_TRACE(chip->text().toStdString());
                ++chips;
                reveal(chip);
                int clicks = 0;
                QObject heard;
                QObject::connect(chip, &QAbstractButton::clicked, &heard, [&] { ++clicks; });
                XdoTool::click(chip);
                EXPECT_TRUE(TestLoop::waitUntil([&] { return clicks > 0; }, 5000)) << "the chip did nothing";
                if (field) {
                    XdoTool::type(QStringLiteral("x"));
                    typed += QStringLiteral("x");
                    EXPECT_TRUE(TestLoop::waitUntil([&] { return field->text() == typed; }, 10000))
                        << "the field holds \"" << field->text().toStdString() << "\"; the keyboard is on "
                        << focusName();
                } else {
                    EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) ||
                                QApplication::focusWidget() == sheet)
                        << "the keyboard is on " << focusName();
                }
            }
        }
        EXPECT_GE(chips, 4);
        XdoTool::key(QStringLiteral("Escape"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->findChild<SlotSettingsEditor*>(); }));
        EXPECT_TRUE(typeInto(session, QStringLiteral("echo sheet%1").arg(++n))) << "the keyboard is on " << focusName();
    }
}

// Escape on an armed library chip disarms it, and nothing reaches the shell: the next line runs as typed.
TEST_F(KeyboardOwner, EscapeDisarmsALibraryChipAndReachesNoShell)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, EscapeDisarmsALibraryChipAndReachesNoShell)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerWindowState& drawer = main->content()->drawerState();
    TermSession& session = *app->tabs().mainSession();
    ChipStrip* strip = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (strip = main->findChild<ChipStrip*>()) && strip->isVisible(); }));
    ASSERT_TRUE(settled(strip));
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo ready")));
    for (const char* kind : {"hex", "radar"}) {
        SCOPED_TRACE(kind);
        WidgetChip* chip = strip->chip(WidgetKind(QString::fromLatin1(kind)));
        ASSERT_NE(chip, nullptr);
        reveal(chip);
        XdoTool::click(chip);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return drawer.armed() == chip->kind(); })) << "the chip did not arm";
        EXPECT_EQ(strip->hint(), ChipStrip::armedHint);
        XdoTool::key(QStringLiteral("Escape"));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return !drawer.armed(); })) << "Escape left it armed";
        EXPECT_EQ(strip->hint(), ChipStrip::idleHint);
        const QString line = QStringLiteral("echo disarmed %1").arg(QString::fromLatin1(kind));
        EXPECT_TRUE(typeInto(session, line)) << "the keyboard is on " << focusName();
    }
}

// A double-click on a tab's chip opens its name for editing with the old name selected: what the user
// types replaces it.
TEST_F(KeyboardOwner, DoubleClickingATabChipSelectsItsOldName)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, DoubleClickingATabChipSelectsItsOldName)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    TermSession& mainSession = *app->tabs().mainSession();
    ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2 && shownTabWindows().size() == 1; }));
    app->tabs().select(mainSession.id());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    TabChip* chip = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (chip = chipOf(main, mainSession.id())) != nullptr; }));
    ASSERT_TRUE(settled(chip));
    const QString old = chip->item().title;
    XdoTool::click(chip, QPoint(TabChip::padLeft + 4, chip->height() / 2), 2);
    QLineEdit* field = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        field = chip ? chip->findChild<QLineEdit*>() : nullptr;
        return field && field->hasFocus();
    })) << "the keyboard is on "
        << focusName();
    EXPECT_EQ(field->text(), old);
    EXPECT_EQ(field->selectedText(), old);
    XdoTool::type(QStringLiteral("build"));
    XdoTool::key(QStringLiteral("Return"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return mainSession.displayTitle() == QStringLiteral("build"); }))
        << "the tab is named \"" << mainSession.displayTitle().toStdString() << "\"";
}

// The banner's "Restart Shell" restarts the shell on a person's click, and the next line runs in it.
TEST_F(KeyboardOwner, RestartShellActsAndTheNextLineRuns)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, RestartShellActsAndTheNextLineRuns)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    TermSession& session = *app->tabs().mainSession();
    MainPane& pane = *main->mainPane();
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo ready")));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        XdoTool::type(QStringLiteral("exit"));
        XdoTool::key(QStringLiteral("Return"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !pane.alive() && pane.banner()->isVisible(); }, lineWaitMs));
        auto* restart = pane.banner()->findChild<QAbstractButton*>();
        ASSERT_NE(restart, nullptr);
        ASSERT_TRUE(settled(restart));
        XdoTool::click(restart);
        EXPECT_TRUE(TestLoop::waitUntil(
            [&] { return pane.alive() && session.view() && session.view()->childPid() > 0; }, lineWaitMs))
            << "the shell was not restarted";
        EXPECT_TRUE(typeInto(session, QStringLiteral("echo again%1").arg(round)))
            << "the keyboard is on " << focusName();
    }
}

// Alt belongs to the program in the terminal: Alt alone and Alt+letter never reach the menu bar.
TEST_F(KeyboardOwner, AltAloneAndEveryAltLetterReachTheProgramNotTheMenuBar)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, AltAloneAndEveryAltLetterReachTheProgramNotTheMenuBar)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->findChild<QMenuBar*>(), nullptr) << "the menus this is about";
    TermSession& session = *app->tabs().mainSession();
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo start")));

    // Alt pressed and released alone: the next line still goes to the shell, and Return opens no tab.
    const qsizetype tabs = app->tabs().all().size();
    XdoTool::key(QStringLiteral("alt"));
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo after-alt")));
    EXPECT_EQ(app->tabs().all().size(), tabs);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Every Alt+letter reaches a raw reader as ESC and the letter (Alt+F and Alt+H name menus).
    const QString reader =
        QStringLiteral("stty raw -echo; printf 'R%sY' EAD; head -c 52 | od -An -tx1 -v | tr -d ' \\n' | sed "
                       "'s/^/ALT[/;s/$/]/'; stty sane; echo");
    XdoTool::type(reader);
    XdoTool::key(QStringLiteral("Return"));
    TerminalView& view = *session.view();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view.bufferText().contains(QStringLiteral("READY")); }, lineWaitMs));
    std::string expected;
    for (char c = 'a'; c <= 'z'; ++c) {
        XdoTool::key(QStringLiteral("alt+") + QChar(c));
        expected += "1b" + QByteArray(1, c).toHex().toStdString();
    }
    const QString wanted = QStringLiteral("ALT[") + QString::fromStdString(expected) + u']';
    EXPECT_TRUE(TestLoop::waitUntil([&] { return view.bufferText().remove(u'\n').contains(wanted); }, lineWaitMs))
        << view.bufferText().toStdString();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
    EXPECT_EQ(app->tabs().all().size(), tabs);
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo end")));
}

namespace {

// The chord of a menu command as xdotool names it ("ctrl+shift+p").
QString chordOf(const QString& command)
{
    return ShortcutTable::chord(command).toString().toLower();
}

ContentView* rootOf(const QWidget* window)
{
    return window ? window->findChild<ContentView*>() : nullptr;
}

} // namespace

// What the user was doing in one window (the palette with a half-typed query, a slot holding the
// keyboard) stays in that window: a new window or tab opened from there takes the next line in its own
// shell, and the first window still has its palette and query when the user comes back.
TEST_F(KeyboardOwner, APanelOrAKeyboardSlotStaysInTheWindowItWasOpenedIn)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, APanelOrAKeyboardSlotStaysInTheWindowItWasOpenedIn)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    TermSession& first = *app->tabs().mainSession();
    DrawerWindowState& mainState = main->content()->drawerState();
    ASSERT_TRUE(typeInto(first, QStringLiteral("echo start"))) << "the keyboard is on " << focusName();

    const auto paletteIn = [](const QWidget* window) -> CommandPalette* {
        for (CommandPalette* palette : window->findChildren<CommandPalette*>())
            if (palette->isVisible())
                return palette;
        return nullptr;
    };
    struct Route {
        const char* name;
        bool palette; // else a slot's keyboard
        const char* chord;
    };
    const Route routes[] = {
        {"the palette, then a new window", true, "ctrl+shift+n"},
        {"the palette, then a new tab", true, "ctrl+shift+t"},
        {"a slot's keyboard, then a new window", false, "ctrl+shift+n"},
        {"a slot's keyboard, then a new tab", false, "ctrl+shift+t"},
    };
    int n = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        if (!main->isActiveWindow()) {
            XdoTool::key(chordOf(ShortcutTable::mainWindow));
            ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
        }
        if (route.palette) {
            XdoTool::key(chordOf(ShortcutTable::commandPalette));
            CommandPalette* palette = nullptr;
            ASSERT_TRUE(TestLoop::waitUntil([&] { return (palette = paletteIn(main)) && palette->field()->hasFocus(); },
                                            lineWaitMs));
            XdoTool::type(QStringLiteral("them"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return palette->query() == QStringLiteral("them"); }, lineWaitMs));
        } else {
            SlotView* slot = nullptr;
            ASSERT_TRUE(TestLoop::waitUntil([&] { return (slot = slotIn(main, 0)) != nullptr; }));
            ASSERT_TRUE(settled(slot));
            // Its Focus Slot chord: the slot takes the keyboard.
            XdoTool::key(QStringLiteral("ctrl+shift+F1"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return mainState.keyFocusSlot() == std::optional<int>(0); }));
        }

        const QList<std::shared_ptr<TermSession>> before = app->tabs().all();
        XdoTool::key(QString::fromLatin1(route.chord));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == before.size() + 1; }, lineWaitMs));
        const std::shared_ptr<TermSession> fresh = newcomer(before);
        ASSERT_NE(fresh, nullptr);
        QWidget* window = nullptr;
        ASSERT_TRUE(TestLoop::waitUntil(
            [&] {
                window = app->tabs().window(*fresh);
                return window && window->isActiveWindow() && fresh->view() && fresh->view()->childPid() > 0 &&
                       window->findChild<WidgetDrawer*>();
            },
            lineWaitMs));
        const QString line = QStringLiteral("echo fresh%1").arg(++n);
        EXPECT_TRUE(typeInto(*fresh, line)) << "the keyboard is on " << focusName();
        EXPECT_EQ(paletteIn(window), nullptr) << "the palette moved into the new window";
        ContentView* freshRoot = rootOf(window);
        ASSERT_NE(freshRoot, nullptr);
        EXPECT_FALSE(freshRoot->drawerState().paletteOpen());
        EXPECT_EQ(freshRoot->drawerState().keyFocusSlot(), std::nullopt);

        // Back in the first window: its palette is still there with the query; the main window's chord gives
        // the keyboard to its terminal, which a slot holding it gives up.
        XdoTool::key(chordOf(ShortcutTable::mainWindow));
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
        if (route.palette) {
            EXPECT_TRUE(mainState.paletteOpen());
            CommandPalette* palette = nullptr;
            ASSERT_TRUE(TestLoop::waitUntil([&] { return (palette = paletteIn(main)) != nullptr; }));
            EXPECT_EQ(palette->query(), QStringLiteral("them"));
            XdoTool::key(QStringLiteral("Escape"));
        }
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !mainState.paletteOpen() && !mainState.keyFocusSlot(); }));
        EXPECT_TRUE(typeInto(first, QStringLiteral("echo back%1").arg(n))) << "the keyboard is on " << focusName();
    }
}

// A tab closed in the background, by the cross on its chip or by Close Tab in the chip's menu, leaves the
// keyboard with the terminal of the tab on show, in a tab window and in the main window.
TEST_F(KeyboardOwner, ClosingABackgroundTabLeavesTheKeyboardWithTheShownTab)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, ClosingABackgroundTabLeavesTheKeyboardWithTheShownTab)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    TermSession& first = *app->tabs().mainSession();
    ASSERT_TRUE(typeInto(first, QStringLiteral("echo start"))) << "the keyboard is on " << focusName();

    const auto newTab = [&]() -> std::shared_ptr<TermSession> {
        const QList<std::shared_ptr<TermSession>> before = app->tabs().all();
        XdoTool::key(QStringLiteral("ctrl+shift+t"));
        if (!TestLoop::waitUntil([&] { return app->tabs().all().size() == before.size() + 1; }, lineWaitMs))
            return nullptr;
        const std::shared_ptr<TermSession> tab = newcomer(before);
        if (!TestLoop::waitUntil([&] { return shownSession() == tab && tab->view() && tab->view()->childPid() > 0; },
                                 lineWaitMs))
            return nullptr;
        return tab;
    };
    const auto byCross = [](TabChip* chip) { XdoTool::click(chip->closeButton()); };
    // The menu runs a loop of its own until it closes: its item is clicked from a timer in that loop.
    const auto byMenu = [](TabChip* chip) {
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&poll] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Close Tab")) {
                    poll.stop();
                    const QPoint at = menu->mapToGlobal(menu->actionGeometry(action).center());
                    QProcess::startDetached(QStringLiteral("xdotool"), XdoTool::clickArgs(at));
                }
        });
        poll.start();
        XdoTool::click(chip, std::nullopt, 1, 3); // the right button
        EXPECT_TRUE(
            TestLoop::waitUntil([&] { return !poll.isActive() && !QApplication::activePopupWidget(); }, lineWaitMs))
            << "the menu never showed Close Tab";
    };
    struct Route {
        const char* name;
        std::function<void(TabChip*)> close;
        bool fromMain;
    };
    const Route routes[] = {
        {"Close Tab in the menu, in the main window", byMenu, true},
        {"the cross, in the main window", byCross, true},
        {"the cross, in a tab window", byCross, false},
        {"Close Tab in the menu, in a tab window", byMenu, false},
    };
    int n = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const std::shared_ptr<TermSession> background = newTab();
        ASSERT_NE(background, nullptr);
        std::shared_ptr<TermSession> shown = newTab();
        ASSERT_NE(shown, nullptr);
        if (route.fromMain) {
            XdoTool::key(chordOf(ShortcutTable::mainWindow));
            ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
            shown = app->tabs().mainSession();
        }
        QWidget* window = QApplication::activeWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(settled(window));
        TabChip* chip = chipOf(window, background->id());
        ASSERT_NE(chip, nullptr);
        route.close(chip);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !app->tabs().session(background->id()); }, lineWaitMs));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return shownSession() == shown; }, lineWaitMs));
        EXPECT_TRUE(typeInto(*shown, QStringLiteral("echo closed%1").arg(++n))) << "the keyboard is on " << focusName();
    }
}

// The main window closed while a tab of its group or another window is open (it hides), then shown again
// with its chord: it comes back active where it was, with its pixels on screen, and takes the next line.
TEST_F(KeyboardOwner, AMainWindowShownAgainPaintsWhereItWas)
{
    QUORTERM_UNDER_WINDOW_MANAGER(KeyboardOwner, AMainWindowShownAgainPaintsWhereItWas)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    TermSession& first = *app->tabs().mainSession();
    ASSERT_TRUE(typeInto(first, QStringLiteral("echo start"))) << "the keyboard is on " << focusName();

    // Most of the window's pixels on screen are not black: the dark themes' ground is not black.
    const auto painted = [main] {
        const QImage image = RootPixels::grab(main->geometry());
        if (image.isNull())
            return false;
        qsizetype lit = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                lit += (image.pixel(x, y) & 0xffffff) != 0 ? 1 : 0;
        return lit * 16 * 2 > qsizetype(image.width()) * image.height();
    };
    // A window smaller than the screen, moved by the user: the manager has somewhere else to put it.
    main->resize(1000, 640);
    ASSERT_TRUE(settled(main));
    WindowManagerRun::moveByManager(main->winId(), QPoint(120, 90));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return WindowManagerRun::screenPosition(main->winId()) == QPoint(120, 90); },
                                    lineWaitMs));
    struct Route {
        const char* opens; // the other window: a tab of the main window's group, or a window of its own
        const char* close;
    };
    const Route routes[] = {
        {"ctrl+shift+n", "alt+F4"},
        {"ctrl+shift+n", "ctrl+shift+w"},
        {"ctrl+shift+t", "ctrl+shift+w"},
        {"ctrl+shift+t", "alt+F4"},
    };
    int n = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(std::string(route.opens) + " then " + route.close);
        XdoTool::key(QString::fromLatin1(route.opens));
        ASSERT_TRUE(TestLoop::waitUntil(
            [&] {
                const std::shared_ptr<TermSession> shown = shownSession();
                return shown && !shown->isMain() && shown->view() && shown->view()->childPid() > 0;
            },
            lineWaitMs));
        // Back to the main window: its group's previous tab, or the window manager's activation.
        if (QByteArray(route.opens) == "ctrl+shift+t")
            XdoTool::key(QStringLiteral("ctrl+Prior"));
        else
            XdoTool::run({QStringLiteral("windowactivate"), QString::number(main->winId())});
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
        ASSERT_TRUE(settled(main));
        const std::optional<QPoint> was = WindowManagerRun::screenPosition(main->winId());
        ASSERT_TRUE(was.has_value());

        XdoTool::key(QString::fromLatin1(route.close));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isVisible(); }, lineWaitMs));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return shownSession() && !shownSession()->isMain(); }, lineWaitMs));
        XdoTool::key(chordOf(ShortcutTable::mainWindow));
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
        ASSERT_TRUE(settled(main));
        EXPECT_TRUE(TestLoop::waitUntil(painted, lineWaitMs)) << "the main window is black";
        EXPECT_EQ(WindowManagerRun::screenPosition(main->winId()), was);
        EXPECT_TRUE(typeInto(first, QStringLiteral("echo again%1").arg(++n))) << "the keyboard is on " << focusName();
    }
}
