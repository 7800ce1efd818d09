// A folder's name as the window shows it: real zsh with the program's integration reports the folder it
// moved to, and the tab chip, the title bar, the main pane's header, the footer and the window title show
// the name in the order it was written, whatever direction overrides and controls it holds.
#include "AppTestSupport.h"
#include "core/shell/SessionContext.h"
#include "ui/chrome/AppFooter.h"
#include "ui/chrome/TitleBar.h"
#include "ui/term/TabCenter.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

bool hasHiddenControls(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (c == 0x202E || c == 0x202D || c == 0x2066 || c == 0x2067 || c == 0x200F || c < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

TEST(FolderNameShown, DirectionOverridesInAFolderNameNeverReachTheChrome)
{
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "zsh is not installed";
    AppTest::PrivateFolders folders;
    ShellTest::ScopedEnv shell{"SHELL", "/usr/bin/zsh"};
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // Reads "report-fdp.exe" where it is shown raw; written "report-" U+202E "exe.pdf".
    const QString name = QStringLiteral("report-\u202Eexe.pdf\u2066x\u2069 end");
    ASSERT_TRUE(QDir(parent.path()).mkdir(name));
    const QString folder = QFileInfo(QDir(parent.path()).filePath(name)).canonicalFilePath();

    auto models = std::make_unique<AppTest::Models>();
    TermSession& main = *models->tabs.mainSession();
    auto window = std::make_unique<MainWindow>(models->context(), models->keeper());
    window->show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main.promptHandlerReady(); }, 30000));
    ASSERT_TRUE(AppTest::type(main, "cd " + parent.path().toUtf8() + " && cd report-*"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main.ctx().cwd() == folder; })) << main.ctx().cwd().toStdString();
    TestLoop::flush();

    const ContentView* content = window->content();
    // The chrome bars as the application builds them for its windows.
    const TitleBar titleBar(models->themes, main.ctx());
    const AppFooter footer(models->themes, main.ctx(), QFont());
    QString footerText;
    for (const ChromeSegment& piece : footer.pieces())
        footerText += piece.text;
    QStringList chips;
    for (const TabCenter::StripItem& item : models->tabs.stripItems(main))
        chips << item.title << item.tooltip;
    struct Shown {
        const char* where;
        QString text;
    };
    const Shown shown[] = {
        {"window title", window->windowTitle()},       {"title bar", titleBar.subtitle()},
        {"header", content->mainPane()->cwdText()},    {"footer", footerText},
        {"footer tooltip", footer.directoryToolTip()}, {"tab chip", chips.join(u'|')},
    };
    for (const Shown& s : shown) {
        EXPECT_FALSE(hasHiddenControls(s.text)) << s.where << ": " << s.text.toStdString();
        EXPECT_TRUE(s.text.contains(QStringLiteral("report-exe.pdf")) || s.where == std::string_view("window title"))
            << s.where << ": " << s.text.toStdString();
    }
    window.reset();
    models.reset();
}
