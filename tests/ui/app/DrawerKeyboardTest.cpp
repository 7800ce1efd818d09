// Where the keyboard goes after clicks in the drawer, with real clicks and keys under a window manager.
#include "AppTestSupport.h"
#include "XdoTool.h"
#include "core/base/AppIdentity.h"
#include "core/base/Keychain.h"
#include "core/drawer/DrawerModel.h"
#include "support/WindowManagerRun.h"
#include "ui/app/MainWindow.h"
#include "ui/app/QuorTermApp.h"
#include "ui/chat/GrokBotWidget.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetPicker.h"
#include "ui/shell/CommandLedgerWidget.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct DrawerKeyboard : AppTest::LaunchFixture {
    std::unique_ptr<QuorTermApp> app;

    // The keyring the application uses: the platform's, under this copy's service.
    static Keychain appKeychain() { return Keychain(Keychain::platformStores(), AppIdentity::keychainService()); }

    void TearDown() override
    {
        if (WindowManagerRun::inChild())
            appKeychain().set(GrokBotWidget::keyAccount, std::nullopt);
    }

    MainWindow* launch()
    {
        app = std::make_unique<QuorTermApp>(options());
        app->launch();
        MainWindow* main = app->mainWindow();
        if (!QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs))
            return nullptr;
        if (!app->drawer().isOpen())
            app->drawer().toggle();
        return main;
    }

    SlotView* slot(int index) const
    {
        for (SlotView* view : app->mainWindow()->findChildren<SlotView*>())
            if (view->index() == index && view->isVisible())
                return view;
        return nullptr;
    }

    template <typename T> T* shown() const
    {
        for (T* panel : app->mainWindow()->findChildren<T*>())
            if (panel->isVisible())
                return panel;
        return nullptr;
    }
};

QLineEdit* fieldWithPlaceholder(const QWidget* in, const QString& start)
{
    for (QLineEdit* field : in->findChildren<QLineEdit*>())
        if (field->placeholderText().startsWith(start))
            return field;
    return nullptr;
}

// Waits until a panel that slides or fades in stands still, so a click lands where it is drawn.
bool settled(const QWidget* widget)
{
    QPoint last(-100000, -100000);
    return TestLoop::waitUntil([&] {
        const QPoint now = widget->mapToGlobal(QPoint());
        const bool still = now == last;
        last = now;
        TestLoop::spin(100); // the poll interval
        return still;
    });
}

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
    QUORTERM_UNDER_WINDOW_MANAGER(DrawerKeyboard, OneClickInASlotsTextFieldKeepsTheKeyboard)
    MainWindow* main = launch();
    ASSERT_NE(main, nullptr);
    // A key in the test's own keyring, so the question field is open; nothing is ever sent.
    ASSERT_TRUE(appKeychain().set(GrokBotWidget::keyAccount, QStringLiteral("xai-test-key")));
    DrawerModel& drawer = app->drawer();
    while (drawer.slotCount() < 3)
        drawer.addSlot();
    drawer.set(0, *allWidgetRules().find(QStringLiteral("irc")));
    drawer.setConfig(0, {{QStringLiteral("server"), QStringLiteral("127.0.0.1")}});
    drawer.set(1, *allWidgetRules().find(QStringLiteral("grok")));
    drawer.set(2, *allWidgetRules().find(QStringLiteral("glitchpet")));
    drawer.focusTerminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slot(0) && slot(1) && slot(2); }));
    ASSERT_TRUE(settled(slot(2))); // the drawer has slid in

    // How the user gets to the field: first a click on a part of the slot that takes no keyboard of its
    // own (the number badge left of the title), then the steps of the field itself.
    const auto frameOf = [](SlotView* view) {
        const QRect title = view->titleButton()->geometry();
        return QPoint(title.left() - 16, title.center().y());
    };
    struct Case {
        const char* name;
        std::function<QLineEdit*()> reach;
    };
    const Case cases[] = {
        {"IRC message field",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(0), frameOf(slot(0)));
             QLineEdit* field = fieldWithPlaceholder(slot(0), QStringLiteral("message "));
             if (field)
                 XdoTool::click(field);
             return field;
         }},
        {"Ask Grok",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(1), frameOf(slot(1)));
             QLineEdit* field = fieldWithPlaceholder(slot(1), QStringLiteral("Ask Grok"));
             if (field && TestLoop::waitUntil([&] { return field->isEnabled(); }))
                 XdoTool::click(field);
             return field;
         }},
        {"glitch pet name",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(2), frameOf(slot(2)));
             QLabel* name = nullptr;
             for (QLabel* label : slot(2)->findChildren<QLabel*>())
                 if (label->toolTip() == QStringLiteral("Double-click to rename") && label->isVisible())
                     name = label;
             if (!name)
                 return nullptr;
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
             if (!TestLoop::waitUntil([&] { return (editor = shown<SlotSettingsEditor>()) != nullptr; }))
                 return nullptr;
             QLineEdit* field = nullptr;
             TestLoop::waitUntil([&] { return (field = firstShownField(editor)) != nullptr; });
             if (field && settled(field)) {
                 XdoTool::click(field);
                 TestLoop::waitUntil([&] { return field->hasFocus(); }, 5000);
                 field->clear();
             }
             return field;
         }},
        {"picker search",
         [&]() -> QLineEdit* {
             XdoTool::click(slot(1), frameOf(slot(1)));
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
        XdoTool::type(QStringLiteral("hello"));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return field->text().endsWith(QStringLiteral("hello")); }, 10000))
            << "the field holds \"" << field->text().toStdString() << "\"";
        EXPECT_TRUE(field->hasFocus());
        bool inSlot = false;
        for (QWidget* w = field; w; w = w->parentWidget())
            inSlot = inSlot || qobject_cast<SlotView*>(w);
        EXPECT_EQ(drawer.keyFocusSlot().has_value(), inSlot) << "a slot's keyboard mark follows its own field";
        field->clear();
        drawer.closePanels();
        drawer.focusTerminal();
        TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, 5000);
    }
}

TEST_F(DrawerKeyboard, ALedgerJumpGivesTheKeyboardToTheTerminal)
{
    QUORTERM_UNDER_WINDOW_MANAGER(DrawerKeyboard, ALedgerJumpGivesTheKeyboardToTheTerminal)
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "needs zsh";
    ShellTest::ScopedEnv zsh{"SHELL", "/usr/bin/zsh"};
    MainWindow* main = launch();
    ASSERT_NE(main, nullptr);
    app->drawer().set(0, *allWidgetRules().find(QStringLiteral("ledger")));
    TermSession& session = *app->tabs().mainSession();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return session.view() && session.view()->childPid() > 0; }));
    ASSERT_TRUE(AppTest::type(session, "true"));
    ASSERT_TRUE(AppTest::type(session, "false"));
    QAbstractButton* row = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        for (QAbstractButton* b : main->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->toolTip().endsWith(QStringLiteral("Jump to this command's output")))
                row = b;
        return row != nullptr;
    }));
    XdoTool::click(row);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, 10000))
        << "the keyboard is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    // What the user types next runs in the shell.
    const qsizetype before = session.ctx().tracker().records().size();
    XdoTool::type(QStringLiteral("echo typed"));
    XdoTool::key(QStringLiteral("Return"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return session.ctx().tracker().records().size() > before; }, 10000));
}
