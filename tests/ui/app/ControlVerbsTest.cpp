// The shell's control verbs end to end: real zsh with the program's integration, typed `quor` commands,
// and what the window does with them.
#include "AppTestSupport.h"
#include "core/app/AppDefaults100.h"
#include "core/shell/SessionContext.h"
#include "core/term/ShellSetup.h"
#include "core/theme/ThemeCatalog.h"
#include "ui/term/TabCenter.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// The models and the window are held by pointer so that TearDown can drop them in a chosen order.
// main refers to a session taken from the models, so it must be declared after them and must not
// be used once they are gone.
struct ControlVerbs : ::testing::Test {
    AppTest::PrivateFolders folders;
    ShellTest::ScopedEnv shell{"SHELL", "/usr/bin/zsh"};
    QTemporaryDir out;
    std::unique_ptr<AppTest::Models> models = std::make_unique<AppTest::Models>();
    std::unique_ptr<MainWindow> window;
    TermSession& main = *models->tabs.mainSession();

    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running. TearDown still runs, with the window
        // pointer empty, which reset() accepts.
        if (!AppTest::hasZsh())
            GTEST_SKIP() << "zsh is not installed";
        window = std::make_unique<MainWindow>(models->context(), models->keeper());
        window->show();
        // The typed verbs depend on the shell integration, so no test body starts before it has
        // reported. The long limit leaves room for a slow start of zsh.
        ASSERT_TRUE(TestLoop::waitUntil([&] { return main.promptHandlerReady(); }, 30000))
            << "the integration never reported its prompt handler:\n"
            << window->terminal()->bufferText().toStdString();
    }
    void TearDown() override
    {
        // The window was built from the models' context and keeper, so it goes first.
        window.reset();
        models.reset();
    }
    std::optional<QString> toast(TermSession& session) { return session.ctx().toast(); }
    QString stateFile(const QString& name) { return QDir(ShellSetup::stateFolder()).filePath(name); }
};

// A file that cannot be opened reads as empty, so a check on its contents fails instead of needing
// an error path of its own.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(ControlVerbs, ThemeChangesTheThemeToastsItsNameAndReloadsReadyPrompts)
{
    // Has to exist before the verb is typed, or the line about the signal could be logged with
    // nobody listening.
    ShellTest::LogCapture log;
    // Once type() returns, the verb counts as carried out: theme, toast and state file are checked
    // at once, and only the signal to zsh is polled for.
    ASSERT_TRUE(AppTest::type(main, "quor theme matrix"));
    EXPECT_EQ(models->themes.themeID(), QStringLiteral("matrix"));
    EXPECT_EQ(toast(main), QStringLiteral("Theme: ") + models->library.catalog().find(QStringLiteral("matrix"))->name);
    EXPECT_TRUE(readAll(stateFile(ShellSetup::promptThemeFileName)).startsWith("matrix"));
    EXPECT_TRUE(TestLoop::waitUntil([&] {
        return !log.starting(QStringLiteral("QuorTerm: SIGUSR1 → zsh ")).isEmpty();
    })) << log.all().join(u'\n').toStdString();
    // The window took the theme's colours.
    EXPECT_EQ(window->content()->palette().color(QPalette::Window),
              models->library.catalog().find(QStringLiteral("matrix"))->bgColor());
}

TEST_F(ControlVerbs, AnUnknownThemeIsReportedAndChangesNothing)
{
    // Without the theme list the shell cannot check the name and leaves it to the terminal.
    ASSERT_TRUE(QFile::remove(stateFile(ShellSetup::themeListFileName)));
    // Remembered rather than assumed, so the test does not depend on which theme is the default.
    const QString before = models->themes.themeID();
    ASSERT_TRUE(AppTest::type(main, "quor theme nope"));
    EXPECT_EQ(toast(main), QStringLiteral("✗ Unknown theme nope"));
    EXPECT_EQ(models->themes.themeID(), before);
}

TEST_F(ControlVerbs, PromptWidgetDrawerHackTabNameAndClear)
{
    // The verb takes the style's name, while the setup reports its id: glitch reads back as b.
    ASSERT_TRUE(AppTest::type(main, "quor prompt glitch"));
    EXPECT_EQ(models->tabs.shellSetup().promptStyle(models->library.catalog()), QStringLiteral("b"));

    DrawerModel& drawer = models->drawer;
    // One slot and a shut drawer to begin with, so that the growth to three slots and the opening
    // below are the verb's doing.
    drawer.setSlotList({WidgetSlot(*allWidgetRules().find(u"stats"))});
    if (drawer.isOpen())
        drawer.toggle();
    ASSERT_TRUE(AppTest::type(main, "quor widget 3 clocks"));
    ASSERT_EQ(drawer.slotCount(), 3); // grown to reach slot 3
    // Slots are typed counting from 1 and stored counting from 0: the typed 3 is index 2.
    EXPECT_EQ(drawer.slotList()[2].kind, *allWidgetRules().find(u"clocks"));
    EXPECT_TRUE(drawer.isOpen());
    EXPECT_TRUE(window->content()->drawerHost()->isVisible());

    // The bare verb toggles, and the widget verb above left the drawer open, so this one shuts it.
    ASSERT_TRUE(AppTest::type(main, "quor drawer"));
    EXPECT_FALSE(drawer.isOpen());
    EXPECT_FALSE(window->content()->drawerHost()->isVisible());

    // Toggles as well: the first call turns the mode on, the second turns it off again.
    ASSERT_TRUE(AppTest::type(main, "quor hack"));
    EXPECT_TRUE(drawer.panicOn());
    ASSERT_TRUE(AppTest::type(main, "quor hack"));
    EXPECT_FALSE(drawer.panicOn());

    // A command of its own, without the quor prefix. The name has a space and is typed without
    // quotes, and both words must arrive, in the session's name and in the window title.
    ASSERT_TRUE(AppTest::type(main, "tabname build box"));
    EXPECT_EQ(main.customName(), QStringLiteral("build box"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("build box"));

    // The shell works out 6*7, so marker-42 can only come from the command's output; the typed
    // line itself holds marker-$((6*7)).
    ASSERT_TRUE(AppTest::type(main, "echo marker-$((6*7))"));
    ASSERT_TRUE(window->terminal()->bufferText().contains("marker-42"));
    ASSERT_TRUE(AppTest::type(main, "quor clear"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !window->terminal()->bufferText().contains("marker-42"); }))
        << window->terminal()->bufferText().toStdString();
}

TEST_F(ControlVerbs, AWidgetForTheFifthSlotOfAFullDrawerChangesThatSlotOnly)
{
    DrawerModel& drawer = models->drawer;
    QList<WidgetSlot> five;
    // All slots start alike, so a change in the wrong place would show: the typed 5 must alter
    // index 4, leave index 3 as it was and add no sixth slot.
    for (int i = 0; i < 5; ++i)
        five << WidgetSlot(*allWidgetRules().find(u"stats"));
    drawer.setSlotList(five);
    ASSERT_TRUE(AppTest::type(main, "quor widget 5 radar"));
    ASSERT_EQ(drawer.slotCount(), 5);
    EXPECT_EQ(drawer.slotList()[4].kind, *allWidgetRules().find(u"radar"));
    EXPECT_EQ(drawer.slotList()[3].kind, *allWidgetRules().find(u"stats"));
}

TEST_F(ControlVerbs, SnapWritesAPictureOfTheWindow)
{
    // The folder shots does not exist in the fresh temporary folder, so the snap has to create it.
    const QString path = out.filePath(QStringLiteral("shots/s.png"));
    ASSERT_TRUE(AppTest::type(main, "quor snap " + path.toUtf8()));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(path); }));
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    // The picture is in device pixels: a window of 800 by 600 at a ratio of 2 gives 1600 by 1200.
    EXPECT_EQ(picture.size(), window->size() * window->devicePixelRatio());
    EXPECT_EQ(toast(main), QStringLiteral("Snapshot saved: ") + path);
}

TEST_F(ControlVerbs, ASnapThatCannotBeWrittenIsReported)
{
    // A file where the folder would have to be.
    QFile blocker(out.filePath(QStringLiteral("file")));
    // Opening for writing is what creates the file; it can stay empty.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = out.filePath(QStringLiteral("file/s.png"));
    ASSERT_TRUE(AppTest::type(main, "quor snap " + path.toUtf8()));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return toast(main) == QStringLiteral("Snapshot failed: ") + path; }))
        << toast(main).value_or(QString()).toStdString();
}

TEST_F(ControlVerbs, ASnapOntoASymbolicLinkIsRefusedAndItsTargetKept)
{
    const QString target = out.filePath(QStringLiteral("precious.txt"));
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep");
    precious.close();
    const QString path = out.filePath(QStringLiteral("link.png"));
    // QFile::link() takes the target first and the new name second: link.png points at
    // precious.txt.
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(AppTest::type(main, "quor snap " + path.toUtf8()));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return toast(main) == QStringLiteral("Snapshot failed: ") + path; }))
        << toast(main).value_or(QString()).toStdString();
    // The toast alone would not prove the refusal. The target must still hold its text, and the
    // path must still be a link, not a picture put in its place.
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "keep");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST_F(ControlVerbs, ATabsVerbsActInItsOwnWindowOnly)
{
    auto tab = std::make_shared<TermSession>(false);
    // A second window on the same models but with a session of its own, so anything that reaches
    // the main session from here has gone astray.
    auto tabRoot = std::make_unique<ContentView>(tab, models->context(), models->keeper());
    tabRoot->resize(1000, 640);
    tabRoot->show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return tab->promptHandlerReady(); }, 30000));

    ASSERT_TRUE(AppTest::type(*tab, "tabname side"));
    EXPECT_EQ(tab->customName(), QStringLiteral("side"));
    EXPECT_FALSE(main.customName());

    ASSERT_TRUE(AppTest::type(*tab, "quor theme matrix"));
    // Both windows share the models and with them the theme, but the toast belongs to the session
    // in which the verb was typed.
    EXPECT_TRUE(toast(*tab).has_value());
    EXPECT_FALSE(toast(main).has_value());

    // The picture is of the tab's window, whatever other window is open and wider.
    const QString path = out.filePath(QStringLiteral("tab.png"));
    ASSERT_TRUE(AppTest::type(*tab, "quor snap " + path.toUtf8()));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(path); }));
    EXPECT_EQ(QImage(path).size(), tabRoot->size() * tabRoot->devicePixelRatio());
    EXPECT_FALSE(toast(main).has_value());
    tabRoot.reset();
}

TEST_F(ControlVerbs, AVerbWhoseSessionIsGoneOrUnknownIsDropped)
{
    DrawerModel& drawer = models->drawer;
    const bool open = drawer.isOpen();
    // Both verbs below would leave a trace if they were acted on: the first would flip the drawer,
    // the second would raise a toast about an unknown theme.
    SessionContext unknown; // a tab no window shows
    emit unknown.quorControl(QuorCommand::drawer());
    emit unknown.quorControl(QuorCommand::theme(QStringLiteral("nope")));
    EXPECT_EQ(drawer.isOpen(), open);
    EXPECT_FALSE(toast(main).has_value());

    // The counter-check: the same signal from the main session does flip the drawer, so the
    // silence above is down to the sender.
    emit main.ctx().quorControl(QuorCommand::drawer());
    EXPECT_EQ(drawer.isOpen(), !open);
}
