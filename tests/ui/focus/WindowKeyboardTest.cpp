#include "ui/focus/WindowKeyboard.h"

#include "TestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A window with a stand-in terminal and two fields, its keyboard kept by a keeper; keys go through the
// window as the window system's do, to whatever has the keyboard.
namespace {

struct Keeper : ::testing::Test {
    QWidget window;
    QLineEdit* terminal = new QLineEdit(&window);
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    QWidget* panel = new QWidget(&window);
    QLineEdit* panelField = new QLineEdit(panel);
    WindowKeyboard keyboard;

    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        for (QWidget* w :
             {static_cast<QWidget*>(terminal), static_cast<QWidget*>(first), static_cast<QWidget*>(second), panel})
            column->addWidget(w);
        (new QVBoxLayout(panel))->addWidget(panelField);
        panel->hide();
        keyboard.attach(window, [this] { return terminal; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(TestApp::waitUntil([&] { return window.isActiveWindow(); }));
        keyboard.toTerminal();
        ASSERT_TRUE(TestApp::waitUntil([&] { return terminal->hasFocus(); }));
    }

    // A key as the window system hands it in, to the window's keyboard, with no turn of the loop before.
    void press(char c) { QTest::keyClick(window.windowHandle(), c); }
};

} // namespace

TEST_F(Keeper, AKeyTypedAtOnceAfterAMoveLandsInTheNewPlace)
{
    keyboard.give(*first);
    press('a');
    EXPECT_EQ(first->text(), QStringLiteral("a"));
    EXPECT_TRUE(terminal->text().isEmpty());

    keyboard.toTerminal();
    press('b');
    EXPECT_EQ(terminal->text(), QStringLiteral("b"));
    EXPECT_EQ(first->text(), QStringLiteral("a"));
}

TEST_F(Keeper, APanelClosesBackToThePlaceItWasOpenedFrom)
{
    keyboard.give(*second);
    ASSERT_TRUE(second->hasFocus());
    keyboard.hold(*panel);
    panel->show();
    ASSERT_TRUE(TestApp::waitUntil([&] { return panel->isAncestorOf(QApplication::focusWidget()); }));
    keyboard.give(*panelField);
    press('p');
    EXPECT_EQ(panelField->text(), QStringLiteral("p"));

    panel->hide();
    keyboard.letGo();
    press('s');
    EXPECT_EQ(second->text(), QStringLiteral("s"));
    EXPECT_TRUE(terminal->text().isEmpty());
}

TEST_F(Keeper, KeysTypedInTheTerminalStandingInMakeItThePlace)
{
    keyboard.give(*first);
    ASSERT_TRUE(first->hasFocus());
    // The place hidden: the terminal stands in, and the place stays.
    first->hide();
    ASSERT_TRUE(TestApp::waitUntil([&] { return terminal->hasFocus(); }));
    first->show();
    ASSERT_TRUE(TestApp::waitUntil([&] { return first->hasFocus(); })) << "the place shown again took it back";

    // Hidden again, and the user types in the terminal meanwhile: that is the place now.
    first->hide();
    ASSERT_TRUE(TestApp::waitUntil([&] { return terminal->hasFocus(); }));
    press('t');
    first->show();
    TestApp::waitUntil([] { return false; }, 200);
    press('u');
    EXPECT_EQ(terminal->text(), QStringLiteral("tu"));
    EXPECT_TRUE(first->text().isEmpty());
}
