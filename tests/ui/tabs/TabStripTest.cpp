/*
 * Drives a tab strip through the registry it watches: tests add, rename, show and close sessions
 * on `center`, or send mouse and key events to the chips, then read the result back from the other
 * side. Several checks come after flush(), since chips are updated with a delay after some
 * registry changes. The fixture puts one window and one session in place, and addTab() grows that
 * group by one window per tab, so windows[0] belongs to the main session and windows[n] to the nth
 * added tab.
 */
#include "ui/tabs/TabStrip.h"

#include "ShellTestSupport.h"
#include "TestApp.h"
#include "core/shell/SessionContext.h"
#include "core/term/TabStripVisibility.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "support/TestLoop.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/tabs/NewTabButton.h"
#include "ui/tabs/TabChip.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/theme/NeonShadow.h"
#include "ui/theme/Screenshot.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using TestLoop::flush;

// A registry with the main session and tabs in windows of their own, and a strip for the main session.
struct Strip : ::testing::Test {
    // Declaration order matters: `center` is built from `settings`, `activation` and `main`, and
    // `settings` needs the directory. Destruction runs backwards, so the strip goes before the
    // windows and the registry it was given.
    ShellTest::FakeActivation activation;
    QTemporaryDir settingsDir;
    Defaults settings{settingsDir.filePath(QStringLiteral("settings.json"))};
    std::shared_ptr<TermSession> main = std::make_shared<TermSession>(true);
    TabCenter center{settings, activation, main};
    std::vector<std::unique_ptr<QWidget>> windows;
    std::unique_ptr<TabStrip> strip;

    void SetUp() override
    {
        // Cleared here and in TearDown(), so a test that sets the key leaves nothing behind for
        // the next one.
        settings.remove(TabStripVisibility::alwaysKey);
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->resize(640, 200);
        windows.back()->show();
        center.setMainWindow(windows.back().get());
        center.adopt(windows.back().get(), main);
        activation.activate(windows.back().get());
        strip = std::make_unique<TabStrip>(center, settings, main, ThemeCatalog::originals().front());
        strip->resize(640, TabStrip::stripHeight);
        strip->show();
        flush();
    }
    void TearDown() override { settings.remove(TabStripVisibility::alwaysKey); }

    // A tab opened over the window opened last (on screen), named `name`.
    std::shared_ptr<TermSession> addTab(const QString& name)
    {
        auto session = std::make_shared<TermSession>(false);
        // Taken before the push_back below, after which back() is the new window. The pointer
        // survives the vector growing, because only the unique_ptrs move and not the widgets.
        QWidget* host = windows.back().get();
        windows.push_back(std::make_unique<QWidget>());
        // The host is set just around the registration and cleared again below, so that it applies
        // to this session alone.
        center.setPendingTabHost(host);
        center.registerSession(session);
        center.adopt(windows.back().get(), session);
        center.rename(session->id(), name);
        center.setPendingTabHost(nullptr);
        flush();
        return session;
    }
    // Gives null when the strip has no chip for the id, which the close test relies on. Callers
    // that are sure of their chip use the result directly.
    TabChip* chipFor(const QUuid& id)
    {
        for (TabChip* chip : strip->chips())
            if (chip->item().id == id)
                return chip;
        return nullptr;
    }
};

} // namespace

TEST_F(Strip, OneTabShowsNoStripUnlessAskedOrRenamed)
{
    EXPECT_TRUE(strip->isHidden());

    // No flush() follows: the strip has to react to the setting at once.
    settings.set(TabStripVisibility::alwaysKey, true);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->chips().size(), 1);
    EXPECT_TRUE(strip->newTabButton()->isVisible());
    settings.set(TabStripVisibility::alwaysKey, false);
    EXPECT_TRUE(strip->isHidden());

    center.beginRename(main->id()); // as from the menu
    EXPECT_FALSE(strip->isHidden()) << "the only tab's rename field needs the strip";
    TabChip* chip = strip->chips().front();
    ASSERT_NE(chip->field(), nullptr);
    QTest::keyClick(chip->field(), Qt::Key_Escape);
    EXPECT_EQ(center.renamingID(), std::nullopt);
    EXPECT_TRUE(strip->isHidden());

    // Return on the untouched text must not count as a renaming, or the strip would stay up for a
    // lone tab.
    center.beginRename(main->id());
    QTest::keyClick(strip->chips().front()->field(), Qt::Key_Return);
    EXPECT_TRUE(strip->isHidden());
}

TEST_F(Strip, ChipsFollowTheGroupInOrder)
{
    // Each tab is hosted by the window opened last: alpha over the main window, beta over alpha's.
    // That gives the order main, alpha, beta.
    const auto a = addTab("alpha");
    const auto b = addTab("beta");
    ASSERT_FALSE(strip->isHidden());
    QStringList titles;
    for (TabChip* chip : strip->chips())
        titles << chip->item().title;
    EXPECT_EQ(titles, (QStringList{main->displayTitle(), "alpha", "beta"})) << "each new tab right after its host";

    // Compared by address after beta closes: the same object must still stand for alpha, not a new
    // chip with the same title.
    TabChip* kept = chipFor(a->id());
    center.close(*b);
    flush();
    EXPECT_EQ(strip->chips().size(), 2);
    EXPECT_EQ(chipFor(a->id()), kept) << "chips live on across changes";
}

TEST_F(Strip, RenamingInPlaceCutsTheDraftAndCommitsOnReturn)
{
    const auto a = addTab("alpha");
    TabChip* chip = chipFor(a->id());
    ASSERT_NE(chip, nullptr);
    QTest::mouseDClick(chip, Qt::LeftButton);
    EXPECT_EQ(center.renamingID(), a->id());
    ASSERT_NE(chip->field(), nullptr);
    EXPECT_EQ(chip->field()->text(), "alpha");

    chip->field()->clear();
    // 45 letters typed, 40 kept: the field stops at its limit while typing.
    QTest::keyClicks(chip->field(), QString(45, u'n'));
    EXPECT_EQ(chip->field()->text(), QString(40, u'n'));

    // The name is tidied on commit: blanks at the ends go and the run of space, tab, space inside
    // becomes one space, giving "web server".
    chip->field()->setText(QStringLiteral("  web \t server "));
    QTest::keyClick(chip->field(), Qt::Key_Return);
    EXPECT_EQ(a->customName(), QStringLiteral("web server"));
    EXPECT_EQ(center.renamingID(), std::nullopt);
    EXPECT_EQ(chip->field(), nullptr);

    // The earlier field is gone after the commit, so chip->field() is asked for again instead of
    // being kept in a variable.
    center.beginRename(a->id());
    chip->field()->setText(QStringLiteral("discarded"));
    QTest::keyClick(chip->field(), Qt::Key_Escape);
    EXPECT_EQ(a->customName(), QStringLiteral("web server")) << "Escape keeps the previous name";
}

TEST_F(Strip, AClickShowsTheTabButNotWhileItsChipIsEditing)
{
    const auto a = addTab("alpha");
    const auto b = addTab("beta");
    // Selects beta first, so that a wrong switch to alpha would show in selectedIn().
    center.show(*b);
    flush();
    center.beginRename(a->id());
    // Without a point, QTest would click the middle of the chip; this one lands near its top left
    // corner.
    QTest::mouseClick(chipFor(a->id()), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(center.selectedIn(center.groupID(*a)), b->id()) << "the chip being edited does not switch";

    center.setRenamingID(std::nullopt);
    QTest::mouseClick(chipFor(a->id()), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(center.selectedIn(center.groupID(*a)), a->id());
    // windows[1] is alpha's and windows[2] beta's. Alpha's shows at once, while beta's leaves only
    // after alpha's has become the active one, hence the wait below.
    EXPECT_TRUE(windows[1]->isVisible());
    activation.activate(windows[1].get()); // the one it showed has the keyboard: the other leaves
    EXPECT_TRUE(TestApp::waitUntil([&] { return !windows[2]->isVisible(); }));
    flush();
    // This strip was made for the main session, so its active chip stays main's even while alpha
    // is the selected tab.
    EXPECT_TRUE(chipFor(a->id())->item().active == false) << "the strip's own tab is the active chip";
    EXPECT_TRUE(chipFor(main->id())->item().active);
}

TEST_F(Strip, TooltipAndContextMenu)
{
    const auto a = addTab("alpha");
    a->ctx().setCwd(QStringLiteral("/tmp"));
    flush();
    TabChip* renamed = chipFor(a->id());
    // A tab with a name of its own shows name and directory; one without shows the directory
    // alone.
    EXPECT_EQ(renamed->toolTip(), "alpha — " + a->ctx().displayCwd());
    TabChip* plain = chipFor(main->id());
    EXPECT_EQ(plain->toolTip(), main->ctx().displayCwd());
    EXPECT_EQ(plain->accessibleName(), main->displayTitle() + ", current tab");
    EXPECT_EQ(renamed->closeButton()->accessibleName(), "Close tab alpha");
    EXPECT_EQ(strip->newTabButton()->toolTip(), "New Tab (Ctrl+Shift+T)");

    // makeContextMenu() hands over a menu the caller has to delete, hence the unique_ptr.
    const std::unique_ptr<QMenu> plainMenu(plain->makeContextMenu());
    const QList<QAction*> items = plainMenu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "Rename Tab…");
    EXPECT_EQ(items[1]->text(), "Reset Tab Name");
    // Nothing to reset while the main session has no custom name; alpha's menu has the entry
    // enabled.
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), "Close Tab");

    const std::unique_ptr<QMenu> menu(renamed->makeContextMenu());
    ASSERT_TRUE(menu->actions()[1]->isEnabled());
    menu->actions()[0]->trigger();
    EXPECT_EQ(center.renamingID(), a->id());
    EXPECT_EQ(center.selectedIn(center.groupID(*a)), a->id());
    menu->actions()[1]->trigger();
    EXPECT_EQ(a->customName(), std::nullopt);
    menu->actions()[3]->trigger();
    // The registry has let go of the session, but `a` still holds it, so asking for its id stays
    // valid.
    EXPECT_EQ(center.session(a->id()), nullptr);
}

TEST_F(Strip, CloseCrossAndNewTabButtonCallTheRegistry)
{
    const auto a = addTab("alpha");
    int opened = 0;
    // The button only asks for a tab through this signal. The test counts the requests and opens
    // nothing.
    const auto counting = QObject::connect(&center, &TabCenter::tabRequested, [&] { ++opened; });
    QTest::mouseClick(strip->newTabButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // The lambda refers to the local `opened`, while `center` outlives this function.
    QObject::disconnect(counting);
    QTest::mouseClick(chipFor(a->id())->closeButton(), Qt::LeftButton);
    EXPECT_EQ(center.session(a->id()), nullptr);
    flush();
    EXPECT_EQ(chipFor(a->id()), nullptr);
}

TEST_F(Strip, ChipShapeFollowsItsState)
{
    // 38 wide letters are within the 40 a name may have but too many for a chip's greatest width,
    // so the title has to be shortened.
    const auto a = addTab(QString(38, u'w'));
    TabChip* active = chipFor(main->id());
    TabChip* other = chipFor(a->id());
    EXPECT_DOUBLE_EQ(active->borderWidth(), 1.5);
    EXPECT_DOUBLE_EQ(other->borderWidth(), 1.0);
    EXPECT_EQ(active->borderColor(), CyberTheme::color(strip->stripPalette().activeBorder));
    EXPECT_EQ(other->labelColor(), CyberTheme::color(strip->stripPalette().inactiveLabel));
    EXPECT_LE(other->width(), TabChip::maxWidth);
    EXPECT_GE(active->width(), TabChip::minWidth);
    EXPECT_EQ(other->height(), TabChip::chipHeight);
    const QString shown = other->shownTitle();
    EXPECT_LT(shown.size(), 38);
    // U+2026 is the ellipsis; finding it anywhere but at the end shows that the tail of the title
    // is kept.
    EXPECT_TRUE(shown.contains(QChar(0x2026)) && !shown.endsWith(QChar(0x2026))) << "cut in the middle";
}

// The current chip's glow is blurred once and kept while the chip stays where it is.
TEST_F(Strip, TheCurrentChipsGlowIsBlurredOnce)
{
    const auto a = addTab("alpha");
    center.rename(main->id(), QStringLiteral("main"));
    flush();
    const QImage first = strip->grab().toImage();
    center.rename(a->id(), QStringLiteral("alpha beta")); // another chip, after the current one
    flush();
    // Grabbing paints the strip in its changed state, which would blur the glow again if it were
    // not kept.
    strip->grab();
    center.rename(a->id(), QStringLiteral("alpha"));
    flush();
    EXPECT_EQ(strip->grab().toImage(), first);
    // Three grabs so far and one blur; the new theme below adds exactly one more.
    EXPECT_EQ(strip->chipGlow().made(), 1);

    strip->setTheme(ThemeCatalog::originals().back());
    flush();
    strip->grab();
    EXPECT_EQ(strip->chipGlow().made(), 2);
    center.rename(main->id(), std::nullopt);
}

TEST(SymbolIcon, TheStripsSymbolsAreReadable)
{
    for (const char* name : {"xmark", "plus"}) {
        SCOPED_TRACE(name);
        const QImage icon = SymbolIcon::image(QString::fromLatin1(name), 16, Qt::red);
        ASSERT_FALSE(icon.isNull()) << "the SVG image plugin is missing";
        // Both shapes cross in the middle of the 16 px picture, so (8, 8) is inked, while (0, 15)
        // is the empty bottom left corner.
        EXPECT_EQ(icon.pixelColor(8, 8).red(), 255);
        EXPECT_EQ(icon.pixelColor(0, 15).alpha(), 0) << "transparent around the shape";
    }
    EXPECT_TRUE(SymbolIcon::image(QStringLiteral("no-such-symbol"), 16, Qt::red).isNull());
}

TEST_F(Strip, ThreeTabsScreenshot)
{
    const auto a = addTab("api server");
    const auto b = addTab("logs");
    // A fixed name keeps the main session's own title out of the picture.
    center.rename(main->id(), QStringLiteral("main"));
    flush();
    strip->resize(640, TabStrip::stripHeight);
    flush();
    ASSERT_EQ(strip->chips().size(), 3);
    const QImage shot = strip->grab().toImage();
    Screenshot::expectMatches(shot, QStringLiteral("tab-strip-three"), QStringLiteral("ui-term"));
    center.rename(main->id(), std::nullopt);
}

TEST_F(Strip, AStripNotYetPlacedNeverShowsItselfAsAWindow)
{
    // With a second tab the strip has a reason to show, yet without a parent it would become a
    // window of its own.
    addTab("alpha");
    TabStrip loose(center, settings, main, ThemeCatalog::originals().front());
    EXPECT_FALSE(loose.isVisible());

    QWidget host; // placed in a window before that window shows: it shows with it
    // Never told to show: Qt shows a child along with its parent unless it was hidden explicitly.
    // The host deletes it.
    auto* placed = new TabStrip(center, settings, main, ThemeCatalog::originals().front(), &host);
    host.show();
    EXPECT_TRUE(placed->isVisible());
}
