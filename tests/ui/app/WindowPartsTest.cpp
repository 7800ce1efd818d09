// The pieces every terminal window is built of, as the application puts them together.
#include "AppTestSupport.h"
#include "core/app/UpdaterCenter.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/network/WeatherClient.h"
#include "core/shell/SessionContext.h"
#include "support/LayoutSettle.h"
#include "support/RootPixels.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/chrome/AppFooter.h"
#include "ui/chrome/ResizeEdges.h"
#include "ui/chrome/ShellStatusLine.h"
#include "ui/chrome/StatusBar.h"
#include "ui/chrome/TitleBar.h"
#include "ui/chrome/ToastView.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/DrawerDivider.h"
#include "ui/drawer/FloatingPanel.h"
#include "ui/drawer/PullTab.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/drawer/WidgetPicker.h"
#include "ui/help/AboutPanel.h"
#include "ui/help/HelpWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"
#include "ui/window/MainWindow.h"
#include "ui/window/OverlayLayer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct WindowPartsTest : AppTest::LaunchFixture {
    // Opens the main window's drawer and waits for its divider.
    static DrawerDivider* openDrawer(QuorTermApp& app)
    {
        ContentView* root = app.mainWindow()->content();
        if (!app.drawer().isOpen())
            app.drawer().toggle();
        EXPECT_TRUE(TestLoop::waitUntil([&] { return root->drawerHost()->isVisible(); }));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return root->findChild<DrawerDivider*>() != nullptr; }));
        return root->findChild<DrawerDivider*>();
    }
};

} // namespace

TEST_F(WindowPartsTest, TheMainWindowHasEveryPieceAndOurOwnFrame)
{
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    ContentView* root = window->content();
    EXPECT_NE(root->findChild<TitleBar*>(), nullptr);
    EXPECT_NE(root->findChild<StatusBar*>(), nullptr);
    EXPECT_NE(root->findChild<AppFooter*>(), nullptr);
    // The drawer comes after the window's first frame.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return root->findChild<WidgetDrawer*>() != nullptr; }));
    EXPECT_NE(root->findChild<DrawerDivider*>(), nullptr);
    // The title bar stands in for the system's, so the window has no frame but can still be resized.
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NE(window->findChild<ResizeEdges*>(), nullptr);
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("resizeEdge")).size(), 8);
}

// Nothing the first output needs waits for the drawer's panels: they come after the frame that shows it.
TEST_F(WindowPartsTest, TheDrawerComesAfterTheShellsFirstOutputIsOnScreen)
{
    QuorTermApp::Options o = options();
    o.launch.command = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QStringLiteral("printf 'first-%s' output; exec sleep 600")};
    QuorTermApp app(o);
    app.launch();
    ContentView* root = app.mainWindow()->content();
    TerminalView* view = root->findChild<TerminalView*>();
    ASSERT_NE(view, nullptr);
    std::optional<QString> textAtDrawer;
    bool drawnAtDrawer = false;
    struct Watch : QObject {
        std::function<void()> onChild;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded)
                onChild();
            return false;
        }
    } watch;
    watch.onChild = [&] {
        if (textAtDrawer)
            return;
        textAtDrawer = view->screenText();
        drawnAtDrawer = view->outputDrawn();
    };
    root->drawerHost()->installEventFilter(&watch);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return root->findChild<WidgetDrawer*>() != nullptr; }));
    root->drawerHost()->removeEventFilter(&watch);
    ASSERT_TRUE(textAtDrawer.has_value());
    EXPECT_TRUE(textAtDrawer->contains(QStringLiteral("first-output"))) << textAtDrawer->toStdString();
    EXPECT_TRUE(drawnAtDrawer);
}

TEST_F(WindowPartsTest, TheDrawerColumnIsTheDividerAndTheDrawerAtTheLaidOutWidth)
{
    QuorTermApp app(options());
    app.launch();
    ContentView* root = app.mainWindow()->content();
    DrawerModel& drawer = app.drawer();
    if (!drawer.isOpen())
        drawer.toggle();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return root->drawerHost()->isVisible(); }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return root->findChild<DrawerDivider*>() != nullptr; }));
    const int width = int(root->drawerWidth());
    EXPECT_EQ(root->drawerHost()->width(), width + DrawerDivider::thickness);
    EXPECT_EQ(root->findChild<DrawerDivider*>()->drawerWidth(), root->drawerWidth());

    // The pull tab at the main area's edge closes and opens it again.
    PullTab* tab = root->pullTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isOpen());
    QTest::mouseClick(tab, Qt::LeftButton);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !drawer.isOpen(); }));
    EXPECT_FALSE(root->drawerHost()->isVisible());
    EXPECT_FALSE(tab->isOpen());
    QTest::mouseClick(tab, Qt::LeftButton);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return drawer.isOpen() && root->drawerHost()->isVisible(); }));
}

TEST_F(WindowPartsTest, TheDividerKnowsTheWindowWidthAfterEveryResize)
{
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    ContentView* root = window->content();
    DrawerDivider* divider = openDrawer(app);
    ASSERT_NE(divider, nullptr);
    for (const int width : {1000, 1240, 1100}) {
        window->resize(width, 700);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return root->width() == width; })) << width;
        EXPECT_EQ(divider->windowWidth(), root->width()) << width;
    }
}

// A drag of the divider 250 px to the left widens the drawer inside the window: the window keeps its width,
// the terminal its size until the drag ends.
TEST_F(WindowPartsTest, DraggingTheDividerKeepsTheWindowsWidth)
{
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    ContentView* root = window->content();
    ASSERT_NE(openDrawer(app), nullptr);
    window->resize(1320, 800);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return window->width() == 1320 && root->width() == 1320; }));
    const double start = root->drawerWidth();
    const int content = root->width();
    TerminalPane* terminal = root->mainPane()->terminalPane();
    const int terminalWidth = terminal->width();

    root->dividerDragged(start + 250);
    ASSERT_TRUE(TestLoop::waitUntil(
        [&] { return root->drawerHost()->width() == int(start + 250) + DrawerDivider::thickness; }));
    TestLoop::waitUntil([&] { return window->width() != 1320; }, 500); // a window that grows does so at once
    EXPECT_EQ(window->width(), 1320);
    EXPECT_EQ(root->width(), content);
    EXPECT_EQ(terminal->width(), terminalWidth);                          // held for the whole drag
    EXPECT_EQ(root->drawerHost()->geometry().right(), root->width() - 1); // the drawer still ends at the edge

    root->dividerReleased(DrawerWidth::Drag::width(start + 250));
    TestLoop::waitUntil([&] { return terminal->width() < terminalWidth; });
    EXPECT_EQ(window->width(), 1320);
    EXPECT_EQ(terminal->width() + 250, terminalWidth) << "the terminal takes what is left once";
}

TEST_F(WindowPartsTest, ThePickerTakesTheKeyboardWhenItOpens)
{
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    // Shown, not necessarily active: other tests' windows share this display and may hold the activation.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, TestLoop::windowWaitMs));
    ContentView* root = window->content();
    auto* layer = root->findChild<OverlayLayer*>();
    ASSERT_NE(layer, nullptr);
    TerminalView* terminal = window->terminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return window->focusWidget() == terminal; }));

    // From the menu item, as the user opens it.
    QAction* item = nullptr;
    for (QAction* candidate : window->findChildren<QAction*>())
        if (candidate->text() == QStringLiteral("Switch Widget in Focused Slot…"))
            item = candidate;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return layer->isVisible() && layer->panel(); }));
    auto* search = layer->panel()->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    // Once everything the opening queued has run, the window's keyboard is in the search field. (The
    // window's own focus: other tests' windows share this display and may be the active one.)
    EXPECT_TRUE(TestLoop::waitUntil([&] { return window->focusWidget() == search; }, 5000));
    QTest::keyClicks(search, QStringLiteral("rad"));
    EXPECT_EQ(search->text(), QStringLiteral("rad"));
    root->closeOverlays();
}

namespace {

// Keys through the X server, as the keyboard sends them (US layout), to the window with the focus.
void pressKeys(const QStringList& keys)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")};
    QProcess::execute(QStringLiteral("xdotool"), args + keys);
}

} // namespace

TEST_F(WindowPartsTest, ThePickerTakesTheTypedSearchFromTheRealKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowPartsTest, ThePickerTakesTheTypedSearchFromTheRealKeyboard)
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, TestLoop::windowWaitMs));
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return window->terminal()->hasFocus() && window->terminal()->childPid() > 0; }));
    auto* layer = window->content()->findChild<OverlayLayer*>();
    pressKeys({QStringLiteral("ctrl+shift+e")});
    ASSERT_TRUE(TestLoop::waitUntil([&] { return layer->isVisible() && layer->panel(); }));
    auto* search = layer->panel()->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    pressKeys({QStringLiteral("r"), QStringLiteral("a"), QStringLiteral("d")});
    EXPECT_TRUE(TestLoop::waitUntil([&] { return search->text() == QStringLiteral("rad"); }, 5000))
        << search->text().toStdString();

    // A menu that closes after the picker opened hands the keyboard back to the terminal under the
    // dimmer; the picker keeps it.
    window->terminal()->setFocus(Qt::PopupFocusReason);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return QApplication::focusWidget() == search; }, 5000));
    pressKeys({QStringLiteral("a"), QStringLiteral("r")});
    EXPECT_TRUE(TestLoop::waitUntil([&] { return search->text() == QStringLiteral("radar"); }, 5000))
        << search->text().toStdString();
    window->content()->closeOverlays();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return window->terminal()->hasFocus(); }, 5000)) << "closing gives it back";
}

TEST_F(WindowPartsTest, TheMovedChordsReachTheirCommands)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowPartsTest, TheMovedChordsReachTheirCommands)
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, TestLoop::windowWaitMs));
    TerminalView* terminal = window->terminal();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return terminal->hasFocus() && terminal->childPid() > 0; }));
    const double size = app.themes().fontSize();
    // The text size and help chords left the symbol keys, whose bytes are the shell's.
    pressKeys({QStringLiteral("ctrl+shift+F12")});
    EXPECT_TRUE(TestLoop::waitUntil([&] { return app.themes().fontSize() == size + 1; }, 5000))
        << app.themes().fontSize();
    pressKeys({QStringLiteral("ctrl+shift+F11")});
    EXPECT_TRUE(TestLoop::waitUntil([&] { return app.themes().fontSize() == size; }, 5000)) << app.themes().fontSize();
    pressKeys({QStringLiteral("ctrl+shift+i")});
    EXPECT_TRUE(TestLoop::waitUntil([&] { return app.helpWindow() && app.helpWindow()->isVisible(); }, 5000));
    if (app.helpWindow())
        app.helpWindow()->close();
    // Nothing reached the shell: its line is still empty.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, TestLoop::windowWaitMs));
    terminal->sendInput("echo line=[");
    pressKeys({QStringLiteral("ctrl+shift+F12"), QStringLiteral("ctrl+shift+i")});
    TestLoop::spin(300);
    if (app.helpWindow())
        app.helpWindow()->close();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, TestLoop::windowWaitMs));
    terminal->sendInput("]\r");
    EXPECT_TRUE(TestLoop::waitUntil([&] { return terminal->bufferText().contains(QStringLiteral("line=[]")); }, 10000))
        << terminal->bufferText().toStdString();
}

TEST_F(WindowPartsTest, EveryMenuOfTheWindowTakesTheTheme)
{
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, TestLoop::windowWaitMs));
    // A dark theme: a menu in the desktop's light look stands out at once.
    for (const char* id : {"neon-tokyo", "blade-runner"}) {
        app.themes().setThemeID(QString::fromLatin1(id));
        TestLoop::flush();
        const QColor panel = app.themes().theme().panelColor();
        const QList<QMenu*> menus = window->findChildren<QMenu*>();
        ASSERT_GE(menus.size(), 10);
        for (QMenu* menu : menus) {
            menu->ensurePolished();
            menu->adjustSize();
            const QImage shot = menu->grab().toImage();
            ASSERT_FALSE(shot.isNull());
            // Away from the items' text: the row below the last item, inside the border.
            const QColor at = shot.pixelColor(shot.width() / 2, shot.height() - 3);
            const int distance = std::abs(at.red() - panel.red()) + std::abs(at.green() - panel.green()) +
                                 std::abs(at.blue() - panel.blue());
            EXPECT_LT(distance, 40) << id << ": " << menu->title().toStdString() << " " << at.name().toStdString();
        }
    }
}

TEST_F(WindowPartsTest, ThePickerOpensOverTheWindowAndItsChoiceGoesToTheSlot)
{
    QuorTermApp app(options());
    app.launch();
    ContentView* root = app.mainWindow()->content();
    auto* layer = root->findChild<OverlayLayer*>();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return root->isVisible(); }));
    EXPECT_FALSE(layer->isVisible()) << "an empty layer must not take the terminal's clicks";

    DrawerModel& drawer = app.drawer();
    DrawerWindowState& state = app.mainWindow()->content()->drawerState();
    state.openPicker(0);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return layer->isVisible() && layer->panel(); }));
    auto* picker = qobject_cast<WidgetPicker*>(layer->panel());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->slot(), 0);
    auto* search = picker->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("radar"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !layer->isVisible(); }));
    EXPECT_EQ(drawer.slotList().at(0).kind, WidgetKind(WidgetKind(u"radar")));
    EXPECT_EQ(state.pickerSlot(), std::nullopt);

    // A slot's settings come up the same way; Esc closes them and changes nothing.
    state.openSettings(0);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return layer->isVisible() && layer->panel(); }));
    EXPECT_NE(qobject_cast<SlotSettingsEditor*>(layer->panel()), nullptr);
    root->closeOverlays();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !layer->isVisible(); }));
    EXPECT_EQ(state.settingsSlot(), std::nullopt);
    EXPECT_EQ(drawer.slotList().at(0).kind, WidgetKind(WidgetKind(u"radar")));
}

// Each overlay panel is whole and centred in the window, at the smallest size the window allows and at
// larger ones, and again once the window is resized under it: slot settings with few and with many fields
// (Save and Cancel reachable by scrolling the form, also after messages made it taller), the widget picker
// and the command palette.
TEST_F(WindowPartsTest, EveryOverlayPanelLiesWhollyInsideTheWindow)
{
    settings.set(WeatherClient::hostKey, QStringLiteral("http://127.0.0.1:9")); // no forecast from outside
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, TestLoop::windowWaitMs));
    ContentView* root = window->content();
    auto* layer = root->findChild<OverlayLayer*>();
    ASSERT_NE(layer, nullptr);
    DrawerModel& drawer = app.drawer();
    DrawerWindowState& state = app.mainWindow()->content()->drawerState();
    drawer.setSlotList({WidgetSlot(WidgetKind(u"irc")), WidgetSlot(WidgetKind(u"grok")),
                        WidgetSlot(WidgetKind(u"weather")), WidgetSlot(WidgetKind(u"stats"))});

    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QList<QSize> sizes{smallest, smallest + QSize(160, 120), QSize(1280, 800), QSize(1700, 1100)};

    struct Panel {
        std::string name;
        std::function<void()> open;
        QString badKey = {}; // a settings field and a value that Save refuses, none for no such field
        QString badValue = {};
    };
    const QList<Panel> panels{
        {"IRC settings", [&] { state.openSettings(0); }, QStringLiteral("port"), QStringLiteral("99999")},
        {"Grok settings", [&] { state.openSettings(1); }},
        {"weather settings", [&] { state.openSettings(2); }, QStringLiteral("lat"), QStringLiteral("100")},
        {"stats settings", [&] { state.openSettings(3); }, QStringLiteral("refresh"), QStringLiteral("12")},
        {"widget picker", [&] { state.openPicker(0); }},
        {"command palette", [&] { state.openPalette(); }},
    };

    const auto resize = [&](const QSize& size) {
        window->resize(size);
        return TestLoop::waitUntil([&] { return root->size() == size && layer->size() == size; });
    };
    const auto expectInside = [&](const std::string& what) {
        QWidget* panel = layer->panel();
        ASSERT_NE(panel, nullptr) << what;
        TestLoop::flush();
        const QRect area(root->mapTo(window, QPoint()), root->size());
        EXPECT_TRUE(window->rect().contains(area)) << what << ": the view " << ::testing::PrintToString(area);
        EXPECT_EQ(layer->geometry(), root->rect()) << what;
        // The panel's frame, its glow aside, lies in the window, centred.
        const int glow = qobject_cast<FloatingPanel*>(panel) ? FloatingPanel::glowRadius : 0;
        const QRect frame = panel->geometry().adjusted(glow, glow, -glow, -glow);
        EXPECT_TRUE(layer->rect().contains(frame))
            << what << ": " << ::testing::PrintToString(frame) << " in " << ::testing::PrintToString(layer->rect());
        // Centred between the title bar and the status bar, which stay the window's.
        EXPECT_LE((frame.center() - layer->panelArea().center()).manhattanLength(), 2)
            << what << ": " << ::testing::PrintToString(frame) << " in "
            << ::testing::PrintToString(layer->panelArea());
        auto* editor = qobject_cast<SlotSettingsEditor*>(panel);
        if (!editor)
            return;
        auto* scroll = editor->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        scroll->ensureWidgetVisible(editor->saveButton());
        TestLoop::flush();
        const QRect shown(scroll->viewport()->mapTo(window, QPoint()), scroll->viewport()->size());
        EXPECT_TRUE(window->rect().contains(shown)) << what << ": the form " << ::testing::PrintToString(shown);
        for (QAbstractButton* button : {editor->cancelButton(), editor->saveButton()}) {
            const QRect at(button->mapTo(window, QPoint()), button->size());
            EXPECT_TRUE(shown.contains(at))
                << what << ": " << button->text().toStdString() << " at " << ::testing::PrintToString(at)
                << ", the form shows " << ::testing::PrintToString(shown);
        }
    };

    for (const Panel& panel : panels)
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QSize size = sizes[i], next = sizes[(i + 1) % sizes.size()];
            const std::string at =
                panel.name + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
            ASSERT_TRUE(resize(size)) << at;
            panel.open();
            ASSERT_TRUE(TestLoop::waitUntil([&] { return layer->isVisible() && layer->panel(); })) << at;
            expectInside(at);
            if (!panel.badKey.isEmpty()) {
                auto* editor = qobject_cast<SlotSettingsEditor*>(layer->panel());
                ASSERT_NE(editor, nullptr) << at;
                ASSERT_NE(editor->input(panel.badKey), nullptr) << at;
                editor->input(panel.badKey)->clear();
                QTest::keyClicks(editor->input(panel.badKey), panel.badValue);
                QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
                ASSERT_TRUE(editor->errorsLabel()->isVisible()) << at;
                expectInside(at + ", with its messages");
            }
            ASSERT_TRUE(resize(next)) << at;
            expectInside(at + ", resized to " + std::to_string(next.width()) + "x" + std::to_string(next.height()));
            root->closeOverlays();
            ASSERT_TRUE(TestLoop::waitUntil([&] { return !layer->isVisible(); })) << at;
        }
}

// The GPU surface is a window of its own, which the window system stacks above every widget: a panel or a
// toast over the terminal must still be what the screen shows there.
TEST_F(WindowPartsTest, PanelsAndToastsOverTheTerminalShowOverItsGpuSurface)
{
    QuorTermApp app(options());
    app.launch();
    ContentView* root = app.mainWindow()->content();
    auto* layer = root->findChild<OverlayLayer*>();
    ASSERT_NE(layer, nullptr);
    TerminalView* view = app.tabs().mainSession()->view();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view && view->isVisible() && view->childPid() > 0; }));
    if (!view->gpuRenderer())
        GTEST_SKIP() << "no OpenGL surface here";
    EXPECT_FALSE(view->covered());

    // The share of the panel's pixels that the screen shows as the panel draws them.
    const auto shownShare = [](QWidget* panel) {
        const QImage own = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = panel->mapToGlobal(QPoint());
        const QImage screen = RootPixels::grab(QRect(at, panel->size()));
        if (screen.size() != own.size())
            return 0.0;
        qsizetype same = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb a = own.pixel(x, y), b = screen.pixel(x, y);
                same +=
                    std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 24;
            }
        return double(same) / double(own.width() * own.height());
    };

    app.mainWindow()->content()->drawerState().openSettings(0);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return layer->isVisible() && layer->panel(); }));
    QWidget* panel = layer->panel();
    const QRect over(panel->mapTo(root, QPoint()), panel->size());
    ASSERT_TRUE(over.intersects(QRect(view->mapTo(root, QPoint()), view->size())))
        << "the panel must lie over the terminal for this test to say anything";
    EXPECT_TRUE(view->covered());
    double share = 0;
    EXPECT_TRUE(TestLoop::waitUntil([&] { return (share = shownShare(panel)) > 0.95; })) << share;
    root->closeOverlays();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !layer->isVisible(); }));
    EXPECT_FALSE(view->covered()) << "the GPU surface draws again once the panel is gone";

    // A toast covers the terminal where it lies over it, and only while it is up.
    auto* toast = root->findChild<ToastView*>();
    ASSERT_NE(toast, nullptr);
    app.tabs().mainSession()->ctx().showToast(QStringLiteral("copied"), 0.6);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return toast->isVisible(); }));
    TestLoop::flush();
    const QRect text(view->mapTo(root, QPoint()), QSize(view->width() - view->scrollBar()->width(), view->height()));
    EXPECT_EQ(view->covered(), toast->geometry().intersects(text));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !toast->isVisible(); }, 10000));
    EXPECT_FALSE(view->covered());
}

// A toast is said once, by the floating toast, and lies above the status bar, whose clock and buttons stay
// in view; the screen-sharing notice of the AI panel is such a toast.
TEST_F(WindowPartsTest, AToastIsSaidOnceAboveTheStatusBar)
{
    QuorTermApp app(options());
    app.launch();
    MainWindow* window = app.mainWindow();
    ContentView* root = window->content();
    window->resize(1066, 700);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return root->width() == 1066 && root->isVisible(); }));
    auto* toast = root->findChild<ToastView*>();
    auto* status = root->findChild<StatusBar*>();
    auto* footer = root->findChild<AppFooter*>();
    ASSERT_TRUE(toast && status && footer);
    const QString notice =
        QStringLiteral("\u25CF SCREEN SHARED \u2014 terminal context sent to xAI with this question");
    app.tabs().mainSession()->ctx().showToast(notice, 60);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return toast->isVisible(); }));
    TestLoop::settle(*root);

    const auto says = [&](const QList<ChromeSegment>& pieces) {
        for (const ChromeSegment& piece : pieces)
            if (piece.text.contains(QStringLiteral("SCREEN SHARED")))
                return true;
        return false;
    };
    EXPECT_EQ(toast->text(), notice);
    EXPECT_FALSE(says(status->statusLine()->pieces()));
    EXPECT_FALSE(says(footer->pieces()));
    const int barTop = status->mapTo(root, QPoint(0, 0)).y();
    EXPECT_LE(toast->restingBox().bottom(), barTop - 1) << "the toast lies over the status bar";
    app.tabs().mainSession()->ctx().clearToast();
}

TEST_F(WindowPartsTest, EveryWindowHasTheMenusInItsTitleBarAndThePaletteOverIt)
{
    QuorTermApp app(options());
    app.launch();
    ContentView* root = app.mainWindow()->content();
    auto* bar = qobject_cast<TitleBar*>(root->titleBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->menuBar(), nullptr);
    EXPECT_EQ(bar->menuBar()->parentWidget(), bar);
    QStringList titles;
    for (QAction* menu : bar->menuBar()->actions())
        titles << menu->text().remove(u'&');
    EXPECT_EQ(titles, (QStringList{"File", "Widgets", "Theme", "Shell", "Text", "Window", "Help"}));
    EXPECT_EQ(app.mainWindow()->findChildren<QMenuBar*>().size(), 1) << "one bar, in the title bar only";

    // "Settings…" opens the application's settings window.
    QAction* settings = nullptr;
    for (QAction* action : bar->menuBar()->findChildren<QAction*>())
        if (action->text().startsWith(QStringLiteral("Settings")))
            settings = action;
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    ASSERT_NE(app.settingsWindow(), nullptr);
    EXPECT_TRUE(app.settingsWindow()->isVisible());
    app.settingsWindow()->close();

    // The palette comes up in the overlay layer and goes with Escape. (Once the shell runs: a starting
    // shell gives its terminal the keyboard.)
    ASSERT_TRUE(TestLoop::waitUntil([&] { return root->session()->ctx().shellPID() > 0; }));
    auto* layer = root->findChild<OverlayLayer*>();
    ASSERT_NE(layer, nullptr);
    app.mainWindow()->content()->drawerState().openPalette();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return layer->isVisible() && layer->panel(); }));
    auto* palette = qobject_cast<CommandPalette*>(layer->panel());
    ASSERT_NE(palette, nullptr);
    // A tab's title or folder changing meanwhile leaves the keyboard in the field.
    QTest::keyClicks(palette->field(), QStringLiteral("sh"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return palette->window()->focusWidget() == palette->field(); }));
    app.tabs().bump();
    TestLoop::spin(50);
    EXPECT_EQ(layer->panel(), palette);
    EXPECT_EQ(palette->window()->focusWidget(), palette->field());
    EXPECT_EQ(palette->query(), QStringLiteral("sh"));
    QTest::keyClick(palette->field(), Qt::Key_Escape);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !layer->isVisible(); }));
    EXPECT_FALSE(app.mainWindow()->content()->drawerState().paletteOpen());
}

TEST_F(WindowPartsTest, AboutAndSettingsAreOneWindowEach)
{
    QuorTermApp app(options());
    app.launch();
    EXPECT_TRUE(AboutPanel::credits().startsWith(QStringLiteral("A fun cyberpunk terminal")));
    EXPECT_TRUE(AboutPanel::credits().endsWith(UpdaterCenter::updateNote()));
    AboutPanel::show(app.mainWindow());
    AboutPanel::show(app.mainWindow());
    const auto boxes = [] {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            count += window->isVisible() && window->windowTitle() == QStringLiteral("About QuorTerm");
        return count;
    };
    EXPECT_EQ(boxes(), 1);

    app.showSettings();
    SettingsWindow* settings = app.settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    app.showSettings();
    EXPECT_EQ(app.settingsWindow(), settings);
}

TEST_F(WindowPartsTest, ThePaletteOpensOverItsOwnWindowOnlyAndClosesThroughTheDrawer)
{
    QuorTermApp app(options());
    app.launch();
    DrawerModel& drawer = app.drawer();
    app.tabs().newTab();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app.tabs().all().size() == 2; }));
    const std::shared_ptr<TermSession> tab = app.tabs().all().last();
    auto* tabRoot = qobject_cast<ContentView*>(qobject_cast<TabWindow*>(app.tabs().window(*tab))->content());
    ASSERT_NE(tabRoot, nullptr);
    // The new tab's window activates on its own time; the current session follows it.
    TestLoop::waitUntil([&] { return QApplication::activeWindow() == app.tabs().window(*tab); }, 5000);
    TestLoop::flush();
    // The window the palette was opened in has it; the other has none.
    const bool tabIsCurrent = app.tabs().currentID() == tab->id();
    ContentView* current = tabIsCurrent ? tabRoot : app.mainWindow()->content();
    ContentView* other = tabIsCurrent ? app.mainWindow()->content() : tabRoot;
    auto* layer = current->findChild<OverlayLayer*>();
    ASSERT_NE(layer, nullptr);
    DrawerWindowState& state = current->drawerState();

    state.setPickerSlot(0);
    state.openPalette();
    EXPECT_EQ(state.pickerSlot(), std::nullopt);
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return layer->isVisible() && qobject_cast<CommandPalette*>(layer->panel()); }));
    auto* shown = qobject_cast<CommandPalette*>(layer->panel());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(other->findChild<CommandPalette*>(), nullptr) << "one window only";
    EXPECT_FALSE(other->drawerState().paletteOpen());
    const QRect area = layer->panelArea();
    EXPECT_EQ(shown->geometry().topLeft(),
              area.topLeft() + QPoint((area.width() - CommandPalette::paletteWidth) / 2,
                                      (area.height() - CommandPalette::paletteHeight) / 2));

    // A chosen row runs, then the palette goes and the drawer's panels are closed.
    state.setSettingsSlot(1);
    state.setPaletteOpen(true);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return qobject_cast<CommandPalette*>(layer->panel()); }));
    shown = qobject_cast<CommandPalette*>(layer->panel());
    shown->setQuery("shuffle");
    QTest::keyClick(shown->field(), Qt::Key_Return);
    EXPECT_TRUE(drawer.shuffle());
    EXPECT_FALSE(state.paletteOpen());
    EXPECT_EQ(state.settingsSlot(), std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(current->findChild<CommandPalette*>(), nullptr);

    // Escape closes too; a new palette starts empty.
    state.openPalette();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return qobject_cast<CommandPalette*>(layer->panel()); }));
    shown = qobject_cast<CommandPalette*>(layer->panel());
    EXPECT_TRUE(shown->query().isEmpty());
    QTest::keyClick(shown->field(), Qt::Key_Escape);
    EXPECT_FALSE(state.paletteOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(current->findChild<CommandPalette*>(), nullptr);
    app.tabs().closeTab(tab->id());
}
