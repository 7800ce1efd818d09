#include "ui/tabs/TabWindow.h"

#include "ShellTestSupport.h"
#include "TestApp.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "ui/kit/HiddenWindowStore.h"
#include "ui/tabs/TabChip.h"
#include "ui/tabs/TabStrip.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalParts.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A registry with a stand-in main window on screen, as the application has at start-up.
struct TabWindows : ::testing::Test {
    ShellTest::ScopedEnv shell{"SHELL", "/bin/sh"};
    // A closed tab window goes a moment after the test: what its content follows stays for the run.
    static inline ShellTest::FakeActivation* const fakeActivation = new ShellTest::FakeActivation;
    ShellTest::FakeActivation& activation = *fakeActivation;
    static inline QTemporaryDir settingsDir;
    static inline Defaults* const settings = new Defaults(settingsDir.filePath(QStringLiteral("settings.json")));
    static inline TabCenter* const registry = new TabCenter(*settings, *fakeActivation);
    TabCenter& center = *registry;
    QWidget mainWindow;
    static inline const ThemeCatalog* const catalog = new ThemeCatalog;
    static inline ThemeStore* const themes = new ThemeStore(*settings, *catalog);
    static inline TerminalParts parts{*catalog};
    TabWindow::ContentFactory content = [this](std::shared_ptr<TermSession> session) {
        return TabWindow::defaultContent(std::move(session), center, *themes, *settings, parts);
    };
    QMetaObject::Connection opening;

    void SetUp() override
    {
        mainWindow.setGeometry(40, 50, 1000, 640);
        mainWindow.show();
        center.setMainWindow(&mainWindow);
        center.adopt(&mainWindow, center.mainSession());
        activation.activate(&mainWindow);
        // What the application does with the registry's requests.
        opening = QObject::connect(&center, &TabCenter::tabRequested, [this] { TabWindow::open(center, content); });
    }
    void TearDown() override { QObject::disconnect(opening); }

    // The tab window a newTab() or newWindow() just opened.
    TabWindow* opened(const std::function<void()>& open)
    {
        QSet<TabWindow*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TabWindow*>(w))
                before.insert(t);
        open();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TabWindow*>(w); t && !before.contains(t)) {
                activation.activate(t);
                return t;
            }
        return nullptr;
    }
    bool shellRuns(TabWindow* w)
    {
        return TestApp::waitUntil([w] { return w->session()->view() && w->session()->view()->childPid() > 0; });
    }
};

} // namespace

TEST_F(TabWindows, OpenRenameMoveSelectAndClose)
{
    // A new tab lies exactly over the window it was opened from, which leaves the screen.
    TabWindow* first = opened([&] { center.newTab(); });
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->geometry(), mainWindow.geometry());
    EXPECT_TRUE(TestApp::waitUntil([&] { return !mainWindow.isVisible(); })) << "once the tab has the keyboard";
    EXPECT_EQ(first->objectName(), "quorterm-tab");
    ASSERT_TRUE(shellRuns(first));
    auto* strip = first->findChild<TabStrip*>();
    ASSERT_NE(strip, nullptr);
    TestApp::waitUntil([&] { return strip->chips().size() == 2; });
    ASSERT_EQ(strip->chips().size(), 2);

    // Renaming in the strip titles the window.
    TabChip* chip = strip->chips().back();
    ASSERT_EQ(chip->item().id, first->session()->id());
    QTest::mouseDClick(chip, Qt::LeftButton);
    ASSERT_NE(chip->field(), nullptr);
    chip->field()->setText(QStringLiteral("build"));
    QTest::keyClick(chip->field(), Qt::Key_Return);
    EXPECT_EQ(first->windowTitle(), "build");

    TabWindow* second = opened([&] { center.newTab(); });
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->geometry(), first->geometry());
    EXPECT_TRUE(TestApp::waitUntil([&] { return !first->isVisible(); }));
    const QUuid group = center.groupID(*center.mainSession());
    EXPECT_EQ(center.members(group).size(), 3);

    // Digits select within the group; the main window comes back at the shared frame.
    center.selectTabNumber(1);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(mainWindow.geometry(), second->geometry());
    activation.activate(&mainWindow);
    EXPECT_TRUE(TestApp::waitUntil([&] { return !second->isVisible(); }));
    center.selectTabNumber(9);
    activation.activate(second);
    EXPECT_TRUE(second->isVisible());

    // Moved out: the neighbour takes its place, the moved window sits 30 px right and down.
    const QRect frame = second->geometry();
    center.moveTabToNewWindow();
    EXPECT_EQ(center.members(group).size(), 2);
    EXPECT_TRUE(first->isVisible()) << "the tab before the last one takes its place";
    EXPECT_EQ(first->geometry(), frame);
    EXPECT_EQ(second->geometry(), frame.translated(30, 30));

    // Closing the window shows its neighbour at its frame and ends its shell.
    activation.activate(first);
    const qint64 pid = first->session()->view()->childPid();
    const QPointer<TabWindow> closing = first;
    first->close();
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(mainWindow.geometry(), frame);
    EXPECT_EQ(center.members(group).size(), 1);
    EXPECT_TRUE(TestApp::waitUntil([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }));
    EXPECT_TRUE(TestApp::waitUntil([&] { return closing.isNull(); })) << "the window goes after its shell";

    // The main window hides and keeps its session.
    center.closeTab(center.mainSession()->id());
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(center.session(center.mainSession()->id()), center.mainSession());

    // A chip's close closes the other window too.
    activation.activate(second);
    center.closeTab(second->session()->id());
    EXPECT_EQ(center.all().size(), 1);
}

TEST_F(TabWindows, ANewWindowFoundsItsOwnGroup)
{
    TabWindow* w = opened([&] { center.newWindow(); });
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(center.groupID(*w->session()), w->session()->id());
    EXPECT_GE(w->height(), TabWindow::minHeight);
    w->close();
}

TEST_F(TabWindows, TheApplicationCanFillTheWindow)
{
    std::shared_ptr<TermSession> given;
    content = [&](std::shared_ptr<TermSession> session) -> QWidget* {
        given = session;
        return new QLabel(QStringLiteral("root view"));
    };
    TabWindow* w = opened([&] { center.newWindow(); });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(given, w->session());
    ASSERT_NE(qobject_cast<QLabel*>(w->content()), nullptr);
    EXPECT_EQ(w->content()->window(), w);
    w->close();
}

// A chord typed while its window is not the active one (hidden for the tab just asked for, or not yet
// activated by the window system) arrives as a plain key press: it still runs, and the shell gets none of it.
TEST_F(TabWindows, ATabChordOnAWindowThatIsNotActiveStillRunsAndSkipsTheShell)
{
    TabWindow* w = opened([&] { center.newWindow(); });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(shellRuns(w));
    TerminalView* view = w->session()->view();
    w->hide(); // as the window a new tab takes the place of is, while the chord is on its way

    int opened = 0;
    QObject::disconnect(opening);
    const auto counting = QObject::connect(&center, &TabCenter::tabRequested, [&] { ++opened; });
    int typed = 0;
    view->setWillSendUserInput([&] { ++typed; });
    QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(opened, 1) << "Ctrl+Shift+T opens a tab";
    EXPECT_EQ(typed, 0) << "the chord went to the shell";
    QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(typed, 1) << "Ctrl+T stays the shell's";
    QObject::disconnect(counting);
    w->close();
}

TEST_F(TabWindows, TheTerminalLetsTheTableChordsThroughAndKeepsTheShellsOwn)
{
    TabWindow* w = opened([&] { center.newWindow(); });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(shellRuns(w));
    TerminalView* view = w->session()->view();
    QApplication::setActiveWindow(w);
    view->setFocus();

    int opened = 0;
    QObject::disconnect(opening);
    const auto counting = QObject::connect(&center, &TabCenter::tabRequested, [&] { ++opened; });
    int stolen = 0;
    auto* rogue = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_C), w);
    QObject::connect(rogue, &QShortcut::activated, [&] { ++stolen; });

    QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(opened, 1) << "Ctrl+Shift+T reaches the New Tab shortcut";
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(stolen, 0) << "Ctrl+C stays the shell's";
    QObject::disconnect(counting);
    w->close();
}

namespace {

// The share of pixels in which the window on screen differs from what its widgets paint.
double offScreenShare(QWidget* window)
{
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != painted.size() || shown.isNull())
        return 1;
    qsizetype differ = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            differ += a[x] != b[x];
    }
    return double(differ) / (double(shown.width()) * shown.height());
}

} // namespace

TEST_F(TabWindows, AHiddenTabKeepsNoPixelsAndIsWholeWhenShownAgain)
{
    TabWindow* first = opened([&] { center.newTab(); });
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(shellRuns(first));
    TerminalView* view = first->session()->view();
    view->sendInput("echo hidden-tab-marker\n");
    ASSERT_TRUE(TestApp::waitUntil([&] {
        return view->screenText().count(QStringLiteral("hidden-tab-marker")) == 2 && !view->framePending() &&
               view->cachedGlyphs() > 0;
    }));
    // Only a cursor cell or so may differ between the screen and the widgets' own painting.
    ASSERT_TRUE(TestApp::waitUntil([&] { return offScreenShare(first) < 0.01; }));
    EXPECT_TRUE(HiddenWindowStore::holdsPixels(first));

    TabWindow* second = opened([&] { center.newTab(); });
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(TestApp::waitUntil([&] { return !first->isVisible(); }));
    EXPECT_FALSE(HiddenWindowStore::holdsPixels(first)) << "the hidden window's backing store is given back";
    EXPECT_EQ(view->cachedGlyphs(), 0) << "and its view's glyph pictures";
    EXPECT_TRUE(TestApp::waitUntil([&] { return HiddenWindowStore::holdsPixels(second); }));

    // Shown again, what reaches the screen is the whole window, text and all.
    center.selectTabNumber(2);
    activation.activate(first);
    ASSERT_TRUE(first->isVisible());
    EXPECT_TRUE(TestApp::waitUntil([&] { return HiddenWindowStore::holdsPixels(first) && view->cachedGlyphs() > 0; }));
    EXPECT_TRUE(TestApp::waitUntil([&] { return offScreenShare(first) < 0.01; }))
        << "share of pixels that differ: " << offScreenShare(first);
    second->close();
    first->close();
}
