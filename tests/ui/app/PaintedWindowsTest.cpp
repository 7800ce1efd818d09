// Windows, menus and dialogs are drawn on the screen, not only in the program's own image: each is judged
// from the root window once it is shown, on the routes where a black box was once seen (the main window
// brought back from a tab group, the title bar's menus opened by a click, a new window, the dialogs).
#include "LiveAppFixture.h"
#include "core/term/RenderSettings.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/term/TerminalView.h"
#include "ui/window/MainPane.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The dark themes' chrome is dim but never black: a window the screen does not show is.
constexpr double litMean = 0.01;

struct PaintedWindows : AppTest::LiveApp {
    // Waits until `window` is shown and exposed and the screen over its area is lit.
    static bool paintedOnScreen(const QWidget* window)
    {
        return TestLoop::waitUntil([&] {
            const QWindow* handle = window->windowHandle();
            return window->isVisible() && handle && handle->isExposed() && screenMean(window->geometry()) > litMean;
        });
    }

    static QAction* menuTitle(const QMenuBar& bar, const QString& text)
    {
        for (QAction* action : bar.actions())
            if (action->text().remove(QLatin1Char('&')) == text)
                return action;
        return nullptr;
    }

    static QMenu* openPopup()
    {
        QMenu* menu = nullptr;
        TestLoop::waitUntil([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        });
        return menu;
    }

    static QWidget* shownTopLevel(const std::function<bool(QWidget*)>& match)
    {
        QWidget* found = nullptr;
        TestLoop::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && match(w))
                    found = w;
            return found != nullptr;
        });
        return found;
    }
};

} // namespace

TEST_F(PaintedWindows, TheMainWindowMenusAndDialogsAreDrawnOnScreen)
{
    QUORTERM_UNDER_WINDOW_MANAGER(PaintedWindows, TheMainWindowMenusAndDialogsAreDrawnOnScreen)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(paintedOnScreen(main)) << "mean " << screenMean(main->geometry());

    // The main window hidden in a tab group, then brought back by its chord.
    TabWindow* second = openByKeys(QStringLiteral("ctrl+shift+t"));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isVisible(); }));
    XdoTool::key(QStringLiteral("ctrl+shift+m"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    EXPECT_TRUE(paintedOnScreen(main)) << "main window brought back, mean " << screenMean(main->geometry());

    // The title bar's menus, each opened by a click on its title.
    auto* bar = main->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (const QString& title : {QStringLiteral("File"), QStringLiteral("Widgets"), QStringLiteral("Help")}) {
        SCOPED_TRACE(title.toStdString());
        QAction* action = menuTitle(*bar, title);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(settled(bar));
        XdoTool::click(bar, bar->actionGeometry(action).center());
        QMenu* menu = openPopup();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(paintedOnScreen(menu)) << "mean " << screenMean(menu->geometry());
        if (title != QStringLiteral("Help")) {
            XdoTool::key(QStringLiteral("Escape"));
            ASSERT_TRUE(TestLoop::waitUntil([] { return !QApplication::activePopupWidget(); }));
        }
    }

    // A dialog opened from that menu: the last item of Help.
    auto* help = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(help, nullptr);
    ASSERT_FALSE(help->actions().isEmpty());
    QAction* about = help->actions().constLast();
    ASSERT_EQ(about->text(), QStringLiteral("About QuorTerm"));
    XdoTool::click(help, help->actionGeometry(about).center());
    QWidget* box = shownTopLevel([](QWidget* w) {
        return qobject_cast<QMessageBox*>(w) && w->windowTitle() == QStringLiteral("About QuorTerm");
    });
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(paintedOnScreen(box)) << "About, mean " << screenMean(box->geometry());
    box->close();

    // The settings window, by its chord from the main window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    XdoTool::key(QStringLiteral("ctrl+shift+s"));
    QWidget* settings = shownTopLevel([](QWidget* w) { return qobject_cast<SettingsWindow*>(w) != nullptr; });
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(paintedOnScreen(settings)) << "Settings, mean " << screenMean(settings->geometry());
    settings->close();

    // A new window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    TabWindow* window = openByKeys(QStringLiteral("ctrl+shift+n"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(paintedOnScreen(window)) << "new window, mean " << screenMean(window->geometry());
}

namespace {

struct RendererCase {
    const char* name;
    TermRenderer renderer;
    TermFX fx;
};

} // namespace

// The shell's exit banner and its Restart Shell button lie over the terminal: the screen shows them with
// either renderer, the GPU surface included.
TEST_F(PaintedWindows, TheExitBannerIsOnScreenOnTheGpuRendererAndTheClassicOne)
{
    QUORTERM_UNDER_WINDOW_MANAGER(PaintedWindows, TheExitBannerIsOnScreenOnTheGpuRendererAndTheClassicOne)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TerminalView* view = main->terminal();
    ASSERT_NE(view, nullptr);
    ShellExitedBanner* banner = main->mainPane()->banner();
    ASSERT_NE(banner, nullptr);
    auto* button = banner->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);

    for (const RendererCase& c : {RendererCase{"classic", TermRenderer::classic, TermFX::clean},
                                  RendererCase{"GPU glow", TermRenderer::gpu, TermFX::glow},
                                  RendererCase{"GPU clean", TermRenderer::gpu, TermFX::clean}}) {
        SCOPED_TRACE(c.name);
        app->render().setFx(c.fx);
        app->render().setRenderer(c.renderer);
        const bool gpu = c.renderer == TermRenderer::gpu;
        if (!TestLoop::waitUntil([&] { return view->gpuRenderer() == gpu; })) {
            ASSERT_TRUE(gpu) << "the classic renderer did not come back";
            continue; // no OpenGL 3.3 on this display: nothing of the GPU renderer to judge
        }
        const qint64 shell = view->childPid();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
        XdoTool::type(QStringLiteral("exit 3"));
        XdoTool::key(QStringLiteral("Return"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return banner->isVisible(); })) << "the keyboard is on " << focusName();
        EXPECT_EQ(banner->text(), QStringLiteral("[Process exited (3)]"));

        // The button is filled with the theme's bright accent; the terminal under it is dark.
        const auto buttonArea = [&] { return QRect(button->mapToGlobal(QPoint()), button->size()); };
        EXPECT_TRUE(TestLoop::waitUntil([&] { return screenMean(buttonArea()) > 0.3; }))
            << "Restart Shell on screen, mean " << screenMean(buttonArea());

        // Return starts a new shell and takes the banner away.
        XdoTool::key(QStringLiteral("Return"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !banner->isVisible() && view->childPid() > 0; }));
        ASSERT_NE(view->childPid(), shell);
    }
}
