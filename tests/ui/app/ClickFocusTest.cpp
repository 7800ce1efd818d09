// Focus by construction: in a terminal window, only what takes typing can take the keyboard by a click.
// Qt gives the keyboard on a click to the clicked widget or its first ancestor that accepts click focus,
// so the walk looks at every widget of the window, shown or not, with every widget kind in the drawer
// and every panel open in turn.
#include "AppTestSupport.h"
#include "core/drawer/DrawerModel.h"
#include "core/shell/PerformanceMods.h"
#include "core/shell/ShellEvent.h"
#include "platform/ScreenLockSignals.h"
#include "ui/app/QuorTermApp.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// The desktop reports its screen locked: with Idle-Zero on, no widget runs, so none of the 33 kinds
// polls or reaches the network while the test looks at them.
class LockedScreen : public ScreenLockSignals {
public:
    bool sessionLocked() const override { return true; }
};

// What a click may give the keyboard to: the terminal and the fields that take typing.
bool takesTyping(const QWidget* w)
{
    if (const auto* field = qobject_cast<const QLineEdit*>(w))
        return !field->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        return box->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const TerminalView*>(w);
}

// "QScrollArea in WidgetPicker": the widget's class and the nearest ancestor of the program's own.
std::string describe(const QWidget* w)
{
    std::string out = w->metaObject()->className();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const std::string name = p->metaObject()->className();
        if (name.rfind('Q', 0) != 0) {
            out += " in " + name;
            break;
        }
    }
    return out;
}

struct ClickFocus : AppTest::LaunchFixture {
    LockedScreen lockSignals;

    // Every widget of `window` that a click can give the keyboard to, though it takes no typing.
    static QList<std::string> offenders(const QWidget* window)
    {
        QList<std::string> out;
        for (const QWidget* w : window->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::ClickFocus) && !takesTyping(w))
                out << describe(w);
        return out;
    }
};

} // namespace

TEST_F(ClickFocus, OnlyWhatTakesTypingTakesTheKeyboardByAClick)
{
    settings.set(PerformanceMods::idleZero().key, true);
    QuorTermApp::Options o = options();
    o.platform.lockSignals = &lockSignals;
    QuorTermApp app(o);
    app.launch();
    emit lockSignals.screenLocked(true);
    MainWindow* main = app.mainWindow();
    ASSERT_NE(main, nullptr);
    ContentView* root = main->content();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !root->widgetsRun(); })) << "the widgets still run";
    DrawerModel& drawer = app.drawer();
    if (!drawer.isOpen())
        drawer.toggle();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return root->findChild<WidgetDrawer*>() != nullptr; }));

    // A second tab, so the strip shows its chips; copies in the clipboard's history; commands in the ledger.
    app.tabs().newTab();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app.tabs().all().size() == 2; }));
    app.tabs().select(app.tabs().mainSession()->id());
    ASSERT_TRUE(AppTest::addToClipboardHistory(app.composition()->clipboard(),
                                               {QStringLiteral("older copy"), QStringLiteral("newer copy")}));
    CommandTracker& tracker = app.tabs().mainSession()->ctx().tracker();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 3; ++i) {
        tracker.handle(ShellEvent::promptStart(), 3 * i, now);
        tracker.handle(ShellEvent::currentCommand(QStringLiteral("make test")), 3 * i, now);
        tracker.handle(ShellEvent::outputStart(), 3 * i + 1, now);
        tracker.handle(ShellEvent::commandEnd(i), 3 * i + 2, now);
    }
    QAction* palette = nullptr;
    for (QMenu* menu : main->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("Command Palette")))
                palette = action;
    ASSERT_NE(palette, nullptr);

    const auto slot = [&](int index) -> SlotView* {
        for (SlotView* view : main->findChildren<SlotView*>())
            if (view->index() == index && view->widget())
                return view;
        return nullptr;
    };
    // The panel on show, once it is up.
    const auto opened = [&](const char* className) {
        return TestLoop::waitUntil([&] {
            for (QWidget* w : main->findChildren<QWidget*>())
                if (w->isVisible() && w->inherits(className))
                    return true;
            return false;
        });
    };
    // A closed panel, a replaced slot are deleted later: gone before the next walk.
    const auto close = [&] {
        root->closeOverlays();
        TestLoop::flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    std::map<std::string, std::string> found; // offender -> where it first showed
    const auto walk = [&](const std::string& where) {
        for (const std::string& offender : offenders(main))
            found.emplace(offender, where);
    };
    const QList<WidgetKind>& kinds = allWidgetKinds();
    ASSERT_FALSE(kinds.isEmpty());
    for (qsizetype first = 0; first < kinds.size(); first += 5) {
        const qsizetype count = std::min<qsizetype>(5, kinds.size() - first);
        while (drawer.slotCount() < count)
            drawer.addSlot();
        for (qsizetype i = 0; i < count; ++i) {
            drawer.set(int(i), kinds[first + i]);
            // Nothing runs, and an IRC panel would only ever reach this machine.
            if (kinds[first + i] == WidgetKind(QStringLiteral("irc")))
                drawer.setConfig(int(i), {{QStringLiteral("server"), QStringLiteral("127.0.0.1")}});
        }
        ASSERT_TRUE(TestLoop::waitUntil([&] {
            for (int i = 0; i < count; ++i)
                if (!slot(i) || slot(i)->widgetKind() != kinds[first + i])
                    return false;
            return true;
        }));
        close();
        walk("the drawer");
        for (int i = 0; i < count; ++i) {
            const std::string kind = kinds[first + i].rawValue().toStdString();
            SCOPED_TRACE(kind);
            slot(i)->gearButton()->click();
            ASSERT_TRUE(opened("SlotSettingsEditor"));
            walk(kind + "'s settings sheet");
            close();
        }
    }
    slot(0)->titleButton()->click();
    ASSERT_TRUE(opened("WidgetPicker"));
    walk("the widget picker");
    close();
    palette->trigger();
    ASSERT_TRUE(opened("CommandPalette"));
    walk("the command palette");
    close();

    std::string all;
    for (const auto& [offender, where] : found)
        all += offender + " (" + where + ")\n";
    EXPECT_TRUE(found.empty()) << found.size() << " kinds of widget take the keyboard by a click and no typing:\n"
                               << all;
}
