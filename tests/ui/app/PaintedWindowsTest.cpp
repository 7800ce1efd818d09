// Windows, menus and dialogs are drawn on the screen, not only in the program's own image: each is judged
// from the root window once it is shown, on the routes where a black box was once seen (the main window
// brought back from a tab group, the title bar's menus opened by a click, a new window, the dialogs).
#include "LiveAppFixture.h"
#include "core/term/RenderSettings.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/term/CloseConfirmation.h"
#include "ui/term/TerminalView.h"
#include "ui/theme/Scanlines.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The dark themes' chrome is dim but never black: a window the screen does not show is.
constexpr double litMean = 0.01;

struct PaintedWindows : AppTest::LiveApp {
    // Waits until `window` is shown and exposed and the screen over its area is lit and shows what the
    // window draws.
    static bool paintedOnScreen(QWidget* window)
    {
        return TestLoop::waitUntil([&] {
            const QWindow* handle = window->windowHandle();
            return window->isVisible() && handle && handle->isExposed() && screenMean(window->geometry()) > litMean &&
                   shownShare(window) > 0.8;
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
    for (const QString& title :
         {QStringLiteral("File"), QStringLiteral("Widgets"), QStringLiteral("Window"), QStringLiteral("Help")}) {
        SCOPED_TRACE(title.toStdString());
        QAction* action = menuTitle(*bar, title);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(settled(bar));
        XdoTool::click(bar, bar->actionGeometry(action).center());
        QMenu* menu = openPopup();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(paintedOnScreen(menu)) << "mean " << screenMean(menu->geometry()) << ", share " << shownShare(menu);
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

// Puts the application on the case's renderer; whether the view took it (the GPU renderer needs OpenGL 3.3,
// which a display may lack).
bool rendersWith(QuorTermApp& app, const TerminalView& view, const RendererCase& c)
{
    app.render().setFx(c.fx);
    app.render().setRenderer(c.renderer);
    const bool gpu = c.renderer == TermRenderer::gpu;
    return TestLoop::waitUntil([&] { return view.gpuRenderer() == gpu; });
}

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
        if (!rendersWith(*app, *view, c)) {
            ASSERT_EQ(c.renderer, TermRenderer::gpu) << "the classic renderer did not come back";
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

// A theme's scanlines lie over the whole window, the terminal included: over the GPU surface, a native
// window no widget can be drawn over, as over the classic renderer's text.
TEST_F(PaintedWindows, TheScanlinesLieOverTheTerminalOnTheGpuRendererAndTheClassicOne)
{
    QUORTERM_UNDER_WINDOW_MANAGER(PaintedWindows, TheScanlinesLieOverTheTerminalOnTheGpuRendererAndTheClassicOne)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    app->themes().setThemeID(QStringLiteral("static"));
    ASSERT_GT(app->themes().theme().scanlines, Scanlines::threshold);
    TerminalView* view = main->terminal();
    ASSERT_NE(view, nullptr);
    const Scanlines* layer = main->content()->scanlines();
    ASSERT_NE(layer, nullptr);

    // The mean brightness of the screen's rows over the terminal's first rows, those under a line of the
    // layer and the others apart.
    struct Rows {
        double lined = 0;
        double between = 0;
    };
    const auto screenRows = [&] {
        const QRect area(view->mapToGlobal(QPoint()), QSize(view->width() / 2, 4 * view->cellHeight()));
        const QImage shown = RootPixels::grab(area);
        const int layerTop = layer->mapToGlobal(QPoint()).y();
        Rows rows;
        int lined = 0;
        int between = 0;
        for (int y = 0; y < shown.height(); ++y) {
            const double mean = RootPixels::mean(shown.copy(0, y, shown.width(), 1));
            if ((area.top() + y - layerTop) % Scanlines::pitch == 0) {
                rows.lined += mean;
                ++lined;
            } else {
                rows.between += mean;
                ++between;
            }
        }
        if (lined > 0 && between > 0) {
            rows.lined /= lined;
            rows.between /= between;
        }
        return rows;
    };

    for (const RendererCase& c : {RendererCase{"classic", TermRenderer::classic, TermFX::clean},
                                  RendererCase{"GPU clean", TermRenderer::gpu, TermFX::clean}}) {
        SCOPED_TRACE(c.name);
        if (!rendersWith(*app, *view, c)) {
            ASSERT_EQ(c.renderer, TermRenderer::gpu) << "the classic renderer did not come back";
            continue; // no OpenGL 3.3 on this display
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return layer->isVisible(); })) << "the window counts as idle";
        // A renderer just switched on may not have drawn yet: the screen is judged once it drew a
        // cleared screen and then the bright rows, each in a frame of its own.
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(view, &TerminalView::frameRendered, [&frames] { ++frames; });
        view->feed("\x1b[H\x1b[2J");
        EXPECT_TRUE(TestLoop::waitUntil([&] { return frames > 0 && screenRows().between < 0.2; }))
            << "the cleared screen, mean " << screenRows().between;
        frames = 0;
        // Bright rows to see the lines on: reverse video across the screen.
        view->feed(QByteArray("\x1b[7m") + QByteArray(8 * 200, ' ') + "\x1b[0m");
        ASSERT_TRUE(TestLoop::waitUntil([&] { return frames > 0; }));
        QObject::disconnect(counting);
        Rows rows;
        const bool lined = TestLoop::waitUntil([&] {
            rows = screenRows();
            return rows.between > 0.3 && rows.lined < 0.95 * rows.between;
        });
        EXPECT_TRUE(lined) << "rows under a line " << rows.lined << ", between " << rows.between;
    }
}

// The main window hidden out of a tab group and shown again, five times over, with the tabs switched
// each time: the screen shows the window the program shows, never another one over it, and the window of
// a group that is on screen is the only one of the group mapped.
TEST_F(PaintedWindows, TheMainWindowHiddenAndShownInAGroupIsWhatTheScreenShows)
{
    QUORTERM_UNDER_WINDOW_MANAGER(PaintedWindows, TheMainWindowHiddenAndShownInAGroupIsWhatTheScreenShows)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    // The main window's terminal bright across its first rows, so that its picture is told from a tab's,
    // whose dark rows would stand where these are if its window lay over the main one.
    ASSERT_NE(main->terminal(), nullptr);
    main->terminal()->feed(QByteArray("\x1b[H\x1b[2J\x1b[7m") + QByteArray(8 * 200, ' ') + "\x1b[0m");
    TabCenter& tabs = app->tabs();
    const auto onScreen = [](QWidget* window) {
        return TestLoop::waitUntil([&] { return window->isVisible() && shownShare(window) > 0.8; });
    };
    // The members of `window`'s group that are mapped.
    const auto mappedInGroup = [&](QWidget* window) {
        int mapped = 0;
        for (const std::shared_ptr<TermSession>& member : tabs.members(tabs.groupID(*tabs.session(window))))
            if (QWidget* w = tabs.window(*member); w && w->isVisible())
                ++mapped;
        return mapped;
    };

    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        TabWindow* tab = openByKeys(QStringLiteral("ctrl+shift+t"));
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(onScreen(tab)) << "new tab, share " << shownShare(tab);

        XdoTool::key(QStringLiteral("ctrl+Prior"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs)) << "back to the main tab";
        EXPECT_TRUE(onScreen(main)) << "main tab, share " << shownShare(main);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return mappedInGroup(main) == 1; }));

        XdoTool::key(QStringLiteral("ctrl+shift+w"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowActive(tab, TestLoop::windowWaitMs));
        EXPECT_TRUE(onScreen(tab)) << "the tab in the main window's place, share " << shownShare(tab);

        XdoTool::key(QStringLiteral("ctrl+shift+m"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs)) << "main window shown again";
        EXPECT_TRUE(onScreen(main)) << "main window shown again, share " << shownShare(main) << ", mean "
                                    << screenMean(main->geometry());
        EXPECT_EQ(mappedInGroup(main), 1);
    }
}

// The question before a tab with a running program closes, on its first show.
TEST_F(PaintedWindows, TheCloseQuestionIsDrawnOnScreenTheFirstTime)
{
    QUORTERM_UNDER_WINDOW_MANAGER(PaintedWindows, TheCloseQuestionIsDrawnOnScreenTheFirstTime)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TabWindow* tab = openByKeys(QStringLiteral("ctrl+shift+t"));
    ASSERT_NE(tab, nullptr);
    const std::shared_ptr<TermSession> session = app->tabs().session(tab);
    ASSERT_TRUE(session && processStarted(*session));
    XdoTool::type(QStringLiteral("sleep 300"));
    XdoTool::key(QStringLiteral("Return"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return session->foregroundProgram().has_value(); }));

    // The question waits in a loop of its own: it is judged, and answered, from a timer that runs there.
    const auto shownQuestion = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String(CloseConfirmation::dialogName))
                return qobject_cast<QMessageBox*>(w);
        return static_cast<QMessageBox*>(nullptr);
    };
    bool judged = false;
    bool painted = false;
    QString text;
    double mean = 0;
    double share = 0;
    QElapsedTimer since;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* question = judged ? nullptr : shownQuestion();
        if (!question)
            return;
        if (!since.isValid())
            since.start();
        const QWindow* handle = question->windowHandle();
        mean = screenMean(question->geometry());
        share = shownShare(question);
        painted = handle && handle->isExposed() && mean > litMean && share > 0.8;
        if (!painted && since.elapsed() < TestLoop::windowWaitMs)
            return;
        judged = true;
        text = question->text();
        QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    });
    poll.start();
    XdoTool::key(QStringLiteral("ctrl+shift+w"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return judged; }));
    EXPECT_EQ(text, QStringLiteral("Close 1 tab?"));
    EXPECT_TRUE(painted) << "mean " << mean << ", share " << share;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !shownQuestion(); }));
    EXPECT_TRUE(tab->isVisible());
}
