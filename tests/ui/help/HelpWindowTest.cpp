/*
 * Drives a HelpWindow through its two inputs, the shared HelpNav and the ThemeStore, and reads the
 * outcome back from its widgets. A selection made in the navigation has to reach the sidebar and
 * the page, and a row chosen in the sidebar has to reach the navigation. Settings live in a
 * temporary folder made for each test, so a theme chosen in one does not carry into the next.
 * Tests that depend on layout or delayed deletion let events run before they look.
 */
#include "ui/help/HelpWindow.h"

#include "core/app/HelpBook.h"
#include "core/app/HelpNav.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "support/TestLoop.h"
#include "ui/theme/Screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The call has to happen before the test runner starts, so it initialises a variable that nothing
// reads. GoogleTest owns the environment from then on.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct HelpWindowFixture : ::testing::Test {
    // Declared first because the settings path comes from it. Members are destroyed in reverse, so
    // the folder outlasts the objects built on it.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ThemeCatalog catalog;
    ThemeStore themes{defaults, catalog};
    HelpNav nav;

    // Searches again on each call, so no test holds a label that a change of section or theme
    // might have replaced.
    static QLabel* titleOf(const HelpWindow& w)
    {
        return w.detail()->widget()->findChild<QLabel*>(QStringLiteral("helpTitle"));
    }
    // Compares the label's source text exactly, so for formatted prose the caller passes the
    // output of HelpWindow::md. Returns null when no label matches.
    static QLabel* labelWithText(const QWidget* root, const QString& text)
    {
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->text() == text)
                return l;
        return nullptr;
    }
    // Returns a list rather than one id, so a test can tell an empty or double selection from the
    // single row it expects.
    static QStringList selectedIDs(const HelpWindow& w)
    {
        QStringList ids;
        for (QListWidgetItem* item : w.sidebar()->selectedItems())
            ids << item->data(Qt::UserRole).toString();
        return ids;
    }
};

} // namespace

TEST_F(HelpWindowFixture, ListsTheSectionsAndOpensAtWhatsNew)
{
    HelpWindow w(themes, nav);
    EXPECT_EQ(w.windowTitle(), "QuorTerm Help");
    EXPECT_EQ(w.objectName(), "help");
    EXPECT_EQ(w.size(), QSize(980, 680));
    EXPECT_EQ(w.minimumSize(), QSize(760, 520));
    // A wrong count has to stop the test here: item() returns null for a row that does not exist,
    // and the loop dereferences it.
    ASSERT_EQ(w.sidebar()->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(w.sidebar()->item(i)->text(), HelpBook::sections()[size_t(i)].title);
    EXPECT_EQ(w.shownSectionID(), HelpBook::whatsNewID);
    EXPECT_EQ(selectedIDs(w), QStringList{HelpBook::whatsNewID});
    ASSERT_NE(titleOf(w), nullptr);
    EXPECT_EQ(titleOf(w)->text(), "What's New");
}

TEST_F(HelpWindowFixture, SidebarAndNavigationFollowEachOther)
{
    HelpWindow w(themes, nav);
    nav.setSelected(QStringLiteral("shell"));
    EXPECT_EQ(w.shownSectionID(), "shell");
    EXPECT_EQ(selectedIDs(w), QStringList{"shell"});
    EXPECT_EQ(titleOf(w)->text(), "Shell Commands");

    // Row 2 is the third section, so a section added ahead of Tabs changes this number.
    w.sidebar()->setCurrentRow(2); // as a click does
    EXPECT_EQ(nav.selected(), HelpBook::tabsID);
    EXPECT_EQ(titleOf(w)->text(), "Tabs");
}

TEST_F(HelpWindowFixture, AnUnknownSectionShowsTheFirstWithNoRowSelected)
{
    HelpWindow w(themes, nav);
    // The first id differs from the real one, shell, only in its capital, so ids must match case
    // for case. The second is no selection at all.
    for (const std::optional<QString>& id : {std::optional<QString>("Shell"), std::optional<QString>()}) {
        // Leaves the first section before each try, so that showing it afterwards is a real
        // change.
        nav.setSelected(QStringLiteral("tabs"));
        nav.setSelected(id);
        EXPECT_EQ(w.shownSectionID(), HelpBook::whatsNewID);
        EXPECT_EQ(titleOf(w)->text(), "What's New");
        EXPECT_TRUE(selectedIDs(w).isEmpty());
        EXPECT_EQ(nav.selected(), id) << "showing the first section does not choose it";
    }
}

TEST_F(HelpWindowFixture, AnotherSectionStartsAtItsTop)
{
    HelpWindow w(themes, nav);
    w.show();
    nav.setSelected(QStringLiteral("widgets"));
    QScrollBar* bar = w.detail()->verticalScrollBar();
    // The scroll range is known only after layout, which needs the event loop to run.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return bar->maximum() > 0; }, 5000)) << "the long section should scroll";
    // Goes to the very end first; otherwise the zero checked below could be the position the bar
    // started with.
    bar->setValue(bar->maximum());
    nav.setSelected(QStringLiteral("performance"));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(titleOf(w)->text(), "Performance Mods");
}

TEST_F(HelpWindowFixture, BlocksKeepKeysWholeAndTextSelectable)
{
    HelpWindow w(themes, nav);
    nav.setSelected(HelpBook::shortcutsID);
    QWidget* page = w.detail()->widget();
    QLabel* chip = labelWithText(page, QStringLiteral("Ctrl+Shift+D or Ctrl+Shift+B"));
    ASSERT_NE(chip, nullptr) << "a chip holds its keys as written";
    EXPECT_EQ(chip->textFormat(), Qt::PlainText);
    EXPECT_NE(labelWithText(page, QStringLiteral("Tabs and windows")), nullptr);
    EXPECT_NE(labelWithText(page, HelpWindow::md(QStringLiteral("Show / hide the widget drawer"))), nullptr);
    for (QLabel* l : page->findChildren<QLabel*>())
        EXPECT_TRUE(l->textInteractionFlags() & Qt::TextSelectableByMouse) << l->text().toStdString();

    const CyberTheme theme = themes.theme();
    // The block comes back without a parent, so the test owns it. Its first bullet opens bold and
    // never closes it, while the second is well formed.
    std::unique_ptr<QWidget> bullets(
        HelpWindow::block(HelpSection::Bullets{{QStringLiteral("**open"), QStringLiteral("*fine*")}}, theme));
    EXPECT_NE(labelWithText(bullets.get(), HelpWindow::md(QStringLiteral("**open"))), nullptr);
    EXPECT_NE(labelWithText(bullets.get(), QStringLiteral("▸")), nullptr);
    QLabel* unread = labelWithText(bullets.get(), HelpWindow::md(QStringLiteral("**open")));
    ASSERT_NE(unread, nullptr);
    // The label's text is markup, so it is rendered here to compare what the reader sees: both
    // asterisks must survive.
    QTextDocument doc;
    doc.setHtml(unread->text());
    EXPECT_EQ(doc.toPlainText(), "**open") << "shown exactly as written";
}

TEST_F(HelpWindowFixture, FollowsTheTheme)
{
    HelpWindow w(themes, nav);
    const QList<CyberTheme> all = ThemeCatalog::originals();
    ASSERT_GE(all.size(), 2);
    // With two themes at least one pass has to move the open window away from the theme it started
    // with.
    for (const CyberTheme& theme : {all[0], all[1]}) {
        themes.setThemeID(theme.id);
        EXPECT_TRUE(titleOf(w)->styleSheet().contains(QStringLiteral("rgba(%1, %2, %3,")
                                                          .arg(theme.primaryColor().red())
                                                          .arg(theme.primaryColor().green())
                                                          .arg(theme.primaryColor().blue())))
            << theme.id.toStdString();
        EXPECT_EQ(w.palette().color(QPalette::Window), theme.bgColor());
    }
}

TEST_F(HelpWindowFixture, TheOwnerKeepsOneWindow)
{
    // Held on the heap, apart from the fixture's own store, so the test can destroy it while the
    // window still exists.
    auto store = std::make_unique<ThemeStore>(defaults, catalog);
    QPointer<HelpWindow> kept;
    HelpWindow* first = HelpWindow::openOrRaise(kept, *store, nav);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Closing must only hide the window, since the next call has to return the same pointer and
    // show it again.
    first->close();
    EXPECT_EQ(HelpWindow::openOrRaise(kept, *store, nav), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(kept, first);
    nav.setSelected(HelpBook::shortcutsID); // it follows the navigation it was given
    EXPECT_EQ(first->shownSectionID(), HelpBook::shortcutsID);
    store.reset(); // the window goes with its theme store
    // A deferred deletion waits for the event loop, so it is delivered by hand before the guarded
    // pointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kept, nullptr);
}

TEST_F(HelpWindowFixture, LooksRight)
{
    // Names the theme outright, so the reference images do not depend on which one is the default.
    themes.setThemeID(ThemeCatalog::originals().front().id);
    HelpWindow w(themes, nav);
    w.show();
    // Chips, headings and prose; then bullets with bold, italics and code.
    for (const QString& id : {HelpBook::shortcutsID, HelpBook::tabsID}) {
        SCOPED_TRACE(id.toStdString());
        nav.setSelected(id);
        // Lets pending layout and painting finish before the window is grabbed.
        QApplication::processEvents();
        Screenshot::expectMatches(w.grab().toImage(), QStringLiteral("help-") + id, QStringLiteral("ui-app"));
    }
}
