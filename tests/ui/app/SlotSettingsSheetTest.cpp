// A slot's settings sheet as the user meets it: real keys and clicks under a window manager.
#include "LiveAppFixture.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct SlotSettingsSheet : AppTest::LiveApp {
    SlotSettingsEditor* shownEditor() const
    {
        for (SlotSettingsEditor* editor : app->mainWindow()->findChildren<SlotSettingsEditor*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // Opens slot `index`'s sheet by its gear and waits until its first field has the keyboard.
    QLineEdit* openByGear(int index)
    {
        SlotView* view = slotIn(app->mainWindow(), index);
        if (!view || !settled(view))
            return nullptr;
        reveal(view->gearButton());
        XdoTool::click(view->gearButton());
        SlotSettingsEditor* editor = nullptr;
        if (!TestLoop::waitUntil([&] { return (editor = shownEditor()) != nullptr; }) || !settled(editor))
            return nullptr;
        QLineEdit* field = nullptr;
        TestLoop::waitUntil([&] {
            field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return field && editor->isAncestorOf(field);
        });
        return field;
    }

    // A click on the dimmed window beside the sheet, near the window's left edge.
    void clickBeside() const
    {
        const ContentView* content = app->mainWindow()->content();
        XdoTool::click(content, QPoint(12, content->height() / 2));
    }
};

} // namespace

// A new API key typed into Grok's sheet survives a click that misses the sheet, and Return saves it.
TEST_F(SlotSettingsSheet, TypedSettingsSurviveAClickBesideAndReturnSaves)
{
    QUORTERM_UNDER_WINDOW_MANAGER(SlotSettingsSheet, TypedSettingsSurviveAClickBesideAndReturnSaves)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    drawer.set(0, *allWidgetRules().find(QStringLiteral("grok")));
    main->content()->drawerState().focusTerminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slotIn(main, 0) != nullptr; }));

    QLineEdit* key = openByGear(0);
    ASSERT_NE(key, nullptr) << "the sheet's key field never took the keyboard: " << focusName();
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    XdoTool::type(QStringLiteral("xai-typed-key"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return key->text() == QStringLiteral("xai-typed-key"); }, 10000))
        << key->text().toStdString();

    clickBeside();
    // Return comes after the click: the sheet it reaches is the one the click left.
    XdoTool::key(QStringLiteral("Return"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return keychain.get(GrokChat::keyAccount).has_value(); }, 10000))
        << "the key was dropped; the keyboard is at " << focusName();
    EXPECT_EQ(keychain.get(GrokChat::keyAccount), QStringLiteral("xai-typed-key"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return shownEditor() == nullptr; })) << "a successful save closes it";

    // With nothing typed, a click beside the sheet closes it as before.
    ASSERT_NE(openByGear(0), nullptr);
    clickBeside();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return shownEditor() == nullptr; }));
    EXPECT_EQ(keychain.get(GrokChat::keyAccount), QStringLiteral("xai-typed-key"));
}
