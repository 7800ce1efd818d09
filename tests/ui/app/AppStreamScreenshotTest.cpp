// The picture the AppStream data shows in software centres: the main window as it first opens, with a zsh
// prompt and one command. QUORTERM_BLESS=1 rewrites packaging/screenshots/main-window.png (look at it
// before committing); otherwise the picture is taken and saved in the build folder, and the committed one
// must still have the size the metainfo states.
#include "AppTestSupport.h"
#include "core/drawer/WidgetSlot.h"
#include "ui/term/TabCenter.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct AppStreamScreenshotTest : AppTest::LaunchFixture {};

const QString committed = QStringLiteral(QUORTERM_SOURCE_DIR "/packaging/screenshots/main-window.png");
constexpr QSize shotSize(1320, 820); // as the metainfo says

} // namespace

TEST_F(AppStreamScreenshotTest, TheMainWindowAsTheSoftwareCentreShowsIt)
{
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "zsh is not installed";
    ShellTest::ScopedEnv zsh("SHELL", "/usr/bin/zsh");
    ShellTest::ScopedEnv host("HOST", "quorterm");
    QuorTermApp app(options());
    // The drawer shows the command ledger, which fills from the command below.
    app.drawer().setSlotList({WidgetSlot(WidgetKind(u"ledger"), true)});
    app.launch();
    MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    window->resize(shotSize);
    const std::shared_ptr<TermSession>& main = app.tabs().mainSession();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->view() && main->ctx().shellPID() > 0; }));
    ASSERT_TRUE(AppTest::type(*main, "print -P '%F{cyan}QuorTerm%f — a shell in neon'"));
    ASSERT_TRUE(AppTest::type(*main, "uname -o"));
    TestLoop::spin(500);

    const QImage shot = window->grab().toImage().scaled(shotSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(shot.size(), shotSize);
    // A real picture: many colours, not a blank or half-drawn window.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    shot.save(QStringLiteral(QUORTERM_BINARY_DIR "/main-window.png"));

    if (qEnvironmentVariableIntValue("QUORTERM_BLESS") == 1) {
        QDir().mkpath(QFileInfo(committed).absolutePath());
        ASSERT_TRUE(shot.save(committed));
        GTEST_SKIP() << "wrote " << committed.toStdString() << " (look at it before committing)";
    }
    const QImage published(committed);
    ASSERT_FALSE(published.isNull()) << "no screenshot; run with QUORTERM_BLESS=1";
    EXPECT_EQ(published.size(), shotSize);
}
