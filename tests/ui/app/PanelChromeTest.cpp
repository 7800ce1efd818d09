// An open panel (a slot's settings sheet, the palette, the widget picker) and what was typed in it outlast
// a press on the window's own chrome: the title bar activates and moves the window, the status bar and the
// edges are the window's too, and a library chip pressed under the panel changes no slot behind its back.
// Real presses and drags under a window manager.
#include "LiveAppFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "ui/chrome/StatusBar.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/ChipStrip.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetPicker.h"
#include "ui/kit/OutlineButton.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct PanelChrome : AppTest::LiveApp {
    template <typename T> static T* shownIn(const QWidget* window)
    {
        for (T* panel : window->findChildren<T*>())
            if (panel->isVisible())
                return panel;
        return nullptr;
    }

    // A person's drag with the left button from `from` by `by`, in small steps, while the program's loop runs.
    static void drag(QPoint from, QPoint by)
    {
        QStringList args{QStringLiteral("mousemove"), QStringLiteral("--sync"),    QString::number(from.x()),
                         QString::number(from.y()),   QStringLiteral("mousedown"), QStringLiteral("1"),
                         QStringLiteral("sleep"),     QStringLiteral("0.2")};
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + by * i / steps;
            args << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
                 << QStringLiteral("sleep") << QStringLiteral("0.05");
        }
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        if (xdotool.waitForStarted())
            TestLoop::waitUntil([&] { return xdotool.state() == QProcess::NotRunning; });
    }

    static bool activate(const QWidget* window)
    {
        XdoTool::run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
        return QTest::qWaitForWindowActive(const_cast<QWidget*>(window), TestLoop::windowWaitMs);
    }
};

} // namespace

// Each panel with half a word typed in it; then a press on the chrome; the panel is still open and the
// rest of the word lands in its field.
TEST_F(PanelChrome, APressOnTheWindowsChromeKeepsTheOpenPanelAndItsText)
{
    QUORTERM_UNDER_WINDOW_MANAGER(PanelChrome, APressOnTheWindowsChromeKeepsTheOpenPanelAndItsText)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ContentView* content = main->content();
    DrawerWindowState& state = content->drawerState();
    app->drawer().set(0, *allWidgetRules().find(QStringLiteral("clocks")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slotIn(main, 0) && slotIn(main, 0)->gearButton()->isVisible(); }));
    ASSERT_TRUE(settled(slotIn(main, 0)));
    QWidget* titleBar = content->titleBar();
    auto* statusBar = qobject_cast<StatusBar*>(content->statusBar());
    ASSERT_NE(titleBar, nullptr);
    ASSERT_NE(statusBar, nullptr);
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(300, 200);
    other.move(40, 40);

    struct Panel {
        const char* name;
        std::function<void()> open;
        std::function<QLineEdit*()> field;
        const char* typed;
    };
    const Panel panels[] = {
        {"a slot's settings sheet", [&] { XdoTool::click(slotIn(main, 0)->gearButton()); },
         [&]() -> QLineEdit* {
             auto* sheet = shownIn<SlotSettingsEditor>(main);
             return sheet ? qobject_cast<QLineEdit*>(sheet->focusProxy()) : nullptr;
         },
         "ab"},
        {"the palette", [&] { XdoTool::key(ShortcutTable::chord(ShortcutTable::commandPalette).toString().toLower()); },
         [&]() -> QLineEdit* {
             auto* palette = shownIn<CommandPalette>(main);
             return palette ? palette->field() : nullptr;
         },
         "sett"},
        {"the widget picker", [&] { XdoTool::click(slotIn(main, 0)->switchButton()); },
         [&]() -> QLineEdit* {
             auto* picker = shownIn<WidgetPicker>(main);
             return picker ? picker->searchField() : nullptr;
         },
         "clo"},
    };
    const QPoint titleSpot(titleBar->width() / 2, titleBar->height() / 2);
    QPoint shift(50, 40);
    struct Press {
        const char* name;
        std::function<void()> press;
        // The window moves by `shift`, back and forth, so it stays on the screen.
        bool moves = false;
    };
    const Press presses[] = {
        {"another window clicked, then the title bar",
         [&] {
             other.show();
             ASSERT_TRUE(activate(&other));
             XdoTool::click(titleBar, titleSpot);
             ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
             other.hide();
         },
         false},
        {"a click on the title bar", [&] { XdoTool::click(titleBar, titleSpot); }, false},
        {"a click on the status bar",
         [&] {
             ASSERT_TRUE(settled(statusBar->shellState()));
             XdoTool::click(statusBar->shellState());
         },
         false},
        {"the title bar dragged", [&] { drag(titleBar->mapToGlobal(titleSpot), shift); }, true},
    };
    int n = 0;
    for (const Panel& panel : panels) {
        for (const Press& press : presses) {
            SCOPED_TRACE(std::string(panel.name) + ", " + press.name);
            if (!main->isActiveWindow()) {
                ASSERT_TRUE(activate(main));
            }
            if (!panel.field()) {
                panel.open();
                ASSERT_TRUE(TestLoop::waitUntil([&] { return panel.field() && panel.field()->hasFocus(); }))
                    << "the panel did not open; the keyboard is on " << focusName();
                ASSERT_TRUE(settled(panel.field()));
            }
            QPointer<QLineEdit> field = panel.field();
            field->clear();
            const QString typed = QString::fromLatin1(panel.typed) + QString::number(++n);
            XdoTool::type(typed);
            ASSERT_TRUE(TestLoop::waitUntil([&] { return field && field->text() == typed; }));
            const QPoint corner = main->geometry().topLeft();
            press.press();
            if (HasFatalFailure())
                return;
            // A person's pause: two clicks on the title bar are no double click (which maximises).
            TestLoop::spin(QApplication::doubleClickInterval() + 200);
            if (press.moves) {
                // Within what the window manager's edge resistance may take off.
                EXPECT_TRUE(TestLoop::waitUntil([&] {
                    return (main->geometry().topLeft() - corner - shift).manhattanLength() <= 12;
                })) << "the window is at "
                    << main->geometry().topLeft().x() << "," << main->geometry().topLeft().y() << ", it was at "
                    << corner.x() << "," << corner.y();
                // Back the next time: moved on each time, the window would take the status bar off the screen.
                shift = -shift;
            }
            ASSERT_TRUE(field && field->isVisible()) << "the panel closed";
            EXPECT_EQ(field->text(), typed);
            XdoTool::type(QStringLiteral("z"));
            EXPECT_TRUE(TestLoop::waitUntil([&] { return field && field->text() == typed + u'z'; }, 5000))
                << "the field holds \"" << (field ? field->text().toStdString() : "(gone)") << "\"; the keyboard is on "
                << focusName();
        }
        content->closeOverlays();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !panel.field(); }));
        ASSERT_FALSE(state.paletteOpen());
    }
}

// A library chip pressed and dragged onto the slot whose settings are open: the sheet and its text stay,
// the slot keeps its kind, and a word over the library says why.
TEST_F(PanelChrome, AChipPressedUnderAnOpenSheetKeepsTheSheet)
{
    QUORTERM_UNDER_WINDOW_MANAGER(PanelChrome, AChipPressedUnderAnOpenSheetKeepsTheSheet)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    DrawerModel& drawer = app->drawer();
    drawer.set(0, *allWidgetRules().find(QStringLiteral("clocks")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slotIn(main, 0) && slotIn(main, 0)->gearButton()->isVisible(); }));
    SlotView* slot = slotIn(main, 0);
    ASSERT_TRUE(settled(slot));
    ChipStrip* strip = main->findChild<ChipStrip*>();
    ASSERT_NE(strip, nullptr);
    WidgetChip* chip = nullptr;
    for (WidgetChip* c : strip->chips())
        if (!chip && c->isVisible() && c->payload() != QStringLiteral("clocks") &&
            c->visibleRegion().boundingRect().width() >= c->width() / 2)
            chip = c;
    ASSERT_NE(chip, nullptr) << "no chip in view in the library";
    const QPoint from = chip->mapToGlobal(chip->visibleRegion().boundingRect().center());
    const QPoint to = slot->mapToGlobal(slot->rect().center());

    XdoTool::click(slot->gearButton());
    SlotSettingsEditor* sheet = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (sheet = shownIn<SlotSettingsEditor>(main)) != nullptr; }));
    QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(sheet->focusProxy());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return field->hasFocus(); })) << focusName();
    XdoTool::type(QStringLiteral("ab"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return field->text() == QStringLiteral("ab"); }));

    for (const bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "dragged onto its slot" : "clicked");
        if (dragged)
            drag(from, to - from);
        else
            XdoTool::click(main, main->mapFromGlobal(from));
        TestLoop::spin(500);
        ASSERT_TRUE(field && field->isVisible()) << "the sheet closed";
        EXPECT_EQ(field->text(), QStringLiteral("ab"));
        EXPECT_EQ(drawer.slotList()[0].kind.rawValue(), QStringLiteral("clocks"));
        EXPECT_FALSE(main->content()->drawerState().armed().has_value());
        const auto* notice = main->findChild<QLabel*>(QStringLiteral("libraryNotice"));
        EXPECT_TRUE(notice && notice->isVisible() && !notice->text().isEmpty()) << "no word says why";
    }
    XdoTool::type(QStringLiteral("c"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return field && field->text() == QStringLiteral("abc"); }, 5000))
        << focusName();
}
