#pragma once
// The fixture of the tests that drive the whole program as a user does: started in folders and a keyring
// of its own, under a window manager (each test's body begins with QUORTERM_UNDER_WINDOW_MANAGER), with
// real keys and clicks through the X server (XdoTool.h), and what those tests look for in its windows.
#include "AppTestSupport.h"
#include "XdoTool.h"
#include "core/base/Keychain.h"
#include "core/shell/FakeKeychainStore.h"
#include "support/RootPixels.h"
#include "support/TestLoop.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/chat/GrokBotWidget.h"
#include "ui/drawer/SlotView.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QScrollArea>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

namespace AppTest {

struct LiveApp : LaunchFixture {
    // The program's keyring: the test's own, in memory. The desktop's is one for every test of a run: a
    // key one test stores, another's tear-down takes away, and under load a lookup can come back empty; a
    // panel that read no key stays shut for the rest of the test. Where the keyboard goes does not depend
    // on the keyring, which has tests of its own against the real one.
    std::shared_ptr<FakeKeychainStore> keyring = std::make_shared<FakeKeychainStore>();
    Keychain keychain{{.legacy = [store = keyring](const QString&) { return store; }, .modern = {}}};
    std::unique_ptr<QuorTermApp> app;

    // Starts the program with `o` on the test's keyring; its main window once the window manager has made
    // it active and the main session's process runs, else null.
    MainWindow* launch(QuorTermApp::Options o)
    {
        o.platform.secretStore = [store = keyring](const QString&) { return store; };
        app = std::make_unique<QuorTermApp>(std::move(o));
        app->launch();
        MainWindow* main = app->mainWindow();
        if (!QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs))
            return nullptr;
        return processStarted(*app->tabs().mainSession()) ? main : nullptr;
    }

    // The same with the drawer open, where the keyboard tests click.
    MainWindow* launchWithDrawer()
    {
        MainWindow* main = launch(options());
        if (main && !app->drawer().isOpen())
            app->drawer().toggle();
        return main;
    }

    // A key for the Grok panel, so its question field opens; nothing is ever sent.
    bool giveGrokAKey() const { return keychain.set(GrokBotWidget::keyAccount, QStringLiteral("xai-test-key")); }

    // Presses `chord` (a new window or tab) and returns the window it opens once the window manager has
    // made it active, else null. A window is shown before the manager maps and focuses it: a key sent in
    // between, or another window activated, loses the keyboard to it a moment later.
    static TabWindow* openByKeys(const QString& chord)
    {
        const QList<TabWindow*> before = shownTabWindows();
        XdoTool::key(chord);
        TabWindow* opened = nullptr;
        const bool shown = TestLoop::waitUntil([&] {
            for (TabWindow* window : shownTabWindows())
                if (!before.contains(window))
                    opened = window;
            return opened != nullptr;
        });
        return shown && QTest::qWaitForWindowActive(opened, TestLoop::windowWaitMs) ? opened : nullptr;
    }

    // Waits until the session's terminal has started its process.
    static bool processStarted(const TermSession& session)
    {
        return TestLoop::waitUntil([&] { return session.view() && session.view()->childPid() > 0; });
    }

    // The tab windows on screen.
    static QList<TabWindow*> shownTabWindows()
    {
        QList<TabWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* tab = qobject_cast<TabWindow*>(w); tab && tab->isVisible())
                out << tab;
        return out;
    }

    static SlotView* slotIn(const QWidget* window, int index)
    {
        for (SlotView* view : window->findChildren<SlotView*>())
            if (view->index() == index && view->isVisible())
                return view;
        return nullptr;
    }

    static QLineEdit* fieldWithPlaceholder(const QWidget* in, const QString& start)
    {
        for (QLineEdit* field : in->findChildren<QLineEdit*>())
            if (field->placeholderText().startsWith(start))
                return field;
        return nullptr;
    }

    // Waits until a widget that slides or fades in stands still on screen, so a click lands where it is drawn.
    static bool settled(const QWidget* widget)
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

    // The drawer scrolls when its slots need more height than the window has: a user scrolls a widget into
    // view before clicking it, and so does the test.
    static void reveal(QWidget* widget)
    {
        for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(widget, 0, 0);
                break;
            }
        TestLoop::flush();
    }

    // The mean brightness (0 to 1) of `area` as the screen shows it: the X server's pixels read from the root
    // window, so a window that is not mapped, or mapped but never drawn on the screen, or covered by another,
    // counts as what the screen shows there, whatever its own image holds.
    static double screenMean(const QRect& area) { return RootPixels::mean(area); }

    // The share (0 to 1) of `widget`'s own lit pixels (text, lines, controls: what tells one window from
    // another, where dark grounds look alike) that the screen shows where the widget is: low while another
    // window covers it or it is not drawn on the screen. Things that move (a clock, a blinking cursor) take
    // a little off it.
    static double shownShare(QWidget* widget)
    {
        // Taken from the window, so a child shows on the grounds its parents paint under it, as on screen.
        QWidget* window = widget->window();
        const QImage own = window->grab(QRect(widget->mapTo(window, QPoint()), widget->size()))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
        const QImage screen = RootPixels::grab(QRect(widget->mapToGlobal(QPoint()), own.size()));
        if (own.isNull() || screen.size() != own.size())
            return 0;
        constexpr int tolerance = 40;
        constexpr int litGray = 64;
        qsizetype lit = 0;
        qsizetype same = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb a = own.pixel(x, y), b = screen.pixel(x, y);
                if (qGray(a) < litGray)
                    continue;
                ++lit;
                same += std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
                        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
            }
        return lit == 0 ? 0 : double(same) / double(lit);
    }

    // Where the keyboard is, for a failure's message.
    static std::string focusName()
    {
        const QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return "nothing";
        return std::string(focus->metaObject()->className()) + " \"" + focus->objectName().toStdString() + "\" in " +
               focus->window()->objectName().toStdString();
    }
};

} // namespace AppTest
