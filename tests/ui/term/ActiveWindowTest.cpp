#include "ui/focus/ActiveWindow.h"

#include "ShellTestSupport.h"
#include "platform/Defaults.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

// The window system's news are handed in by emitting its signal: focus on a shared display cannot be
// counted on, and without a turn of the event loop no real news comes in between.

TEST(ActiveWindow, TheWindowSystemsFocusNewsNamesTheTopLevelWidget)
{
    ActiveWindow system;
    QWidget top;
    top.winId();  // a window of its own without taking the screen
    QWindow bare; // no widget's
    QList<QWidget*> heard;
    QObject::connect(&system, &ActiveWindow::changed, [&](QWidget* window) { heard << window; });

    emit qGuiApp->focusWindowChanged(top.windowHandle());
    emit qGuiApp->focusWindowChanged(&bare);
    emit qGuiApp->focusWindowChanged(nullptr);
    EXPECT_EQ(heard, QList<QWidget*>{&top});
    EXPECT_EQ(system.window(), QApplication::activeWindow());
}

TEST(ActiveWindow, AStandInAnswersAloneAndPassesOnOnlyWhatItAnnounces)
{
    ActiveWindow system;
    ShellTest::FakeActivation fake;
    QWidget top;
    top.winId();
    QWidget other;
    QList<QWidget*> heard;
    QObject::connect(&fake, &ActiveWindow::changed, [&](QWidget* window) { heard << window; });

    EXPECT_FALSE(fake.applicationActive()) << "starts in the background";
    EXPECT_EQ(fake.window(), nullptr);
    emit qGuiApp->focusWindowChanged(top.windowHandle());
    EXPECT_TRUE(heard.isEmpty()) << "the window system's news are not its";

    fake.activate(&top);
    EXPECT_EQ(heard, QList<QWidget*>{&top});
    EXPECT_TRUE(fake.applicationActive());
    EXPECT_TRUE(fake.isKey(&top));
    EXPECT_FALSE(fake.isKey(&other));
    EXPECT_FALSE(fake.isKey(nullptr));
    EXPECT_EQ(system.window(), QApplication::activeWindow()) << "another one still asks the window system";

    fake.background();
    EXPECT_FALSE(fake.applicationActive());
    EXPECT_EQ(fake.window(), nullptr);
    EXPECT_FALSE(fake.isKey(&top));
}

TEST(ActiveWindow, TheRegistryHearsOfEachWindowTheWindowSystemFocuses)
{
    ShellTest::ScopedEnv shell("SHELL", "/bin/sh");
    QTemporaryDir dir;
    Defaults settings(dir.filePath(QStringLiteral("settings.json")));
    // The window system's focus news, with the application in the background, where the registry's current
    // session is the one it last heard of.
    ActiveWindow system({.applicationActive = [] { return false; }, .window = {}});
    TabCenter center{settings, system};
    struct Tab {
        std::shared_ptr<TermSession> session = std::make_shared<TermSession>(false);
        QWidget window;
    } tabs[2];
    for (Tab& tab : tabs) {
        tab.window.resize(320, 200);
        tab.session->setView(new TerminalView(&tab.window));
        center.registerSession(tab.session);
        center.adopt(&tab.window, tab.session);
        tab.window.show();
    }
    for (const Tab* focused : {&tabs[0], &tabs[1], &tabs[0]}) {
        emit qGuiApp->focusWindowChanged(focused->window.windowHandle());
        EXPECT_EQ(center.current(), focused->session);
    }
    for (Tab& tab : tabs)
        center.close(*tab.session);
}
