/*
 * Drives a real command palette over live drawer, theme and tab models and checks it from the
 * keyboard and the mouse. Keys go to the query field; the palette turns the query into rows and a
 * selected index, which the tests read back through the list. Running a row changes a model, such
 * as the drawer's shuffle flag, and then calls the close callback, which here only counts. The
 * fixture builds the models first and the palette in SetUp, since the palette takes them in its
 * constructor. The window stays up after a close, so one test can run several commands in turn.
 */
#include "ui/commands/CommandPalette.h"

#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "support/TestLoop.h"
#include "support/TestSessionLog.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The pointer is never read: its initialiser registers the environment before main runs the tests,
// and GoogleTest owns and deletes it.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct PaletteView : ::testing::Test {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ThemeCatalog catalog;
    ThemeStore themes{defaults, catalog};
    DrawerModel drawer{defaults, allWidgetRules()};
    DrawerWindowState drawerState{drawer};
    ActiveWindow activeWindow;
    TabCenter tabs{defaults, activeWindow};
    TestSessionLog log{defaults};
    int closed = 0;
    // The keeper of the palette's own window: the palette is shown alone.
    WindowKeyboard keyboard;
    // Declared last so that it is destroyed first, while the models and the keyboard keeper it was
    // given still exist.
    std::unique_ptr<CommandPalette> palette;

    void SetUp() override
    {
        // Slots are numbered from 1 in the rows, so the list's first entry is slot 1 and the radar
        // sits in slot 2.
        drawer.setSlotList({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"radar"))});
        palette = std::make_unique<CommandPalette>(
            themes, drawerState, tabs, log.log, [this] { ++closed; }, keyboard);
        keyboard.attach(*palette, {});
        palette->show();
        palette->field()->setFocus();
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < palette->list()->count(); ++i)
            out << palette->list()->item(i)->text();
        return out;
    }
    void type(const QString& text) { QTest::keyClicks(palette->field(), text); }
    void key(Qt::Key k) { QTest::keyClick(palette->field(), k); }
};

} // namespace

TEST_F(PaletteView, TypedQueriesFilterTheRowsAndSelectTheFirst)
{
    EXPECT_EQ(palette->field()->placeholderText(), CommandPalette::placeholder);
    EXPECT_EQ(palette->size(), QSize(560, 420));
    EXPECT_EQ(rows().front(), "Set slot 1 to Sys Stats");
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(palette->selected(), 2);

    type("slot 2 radar");
    EXPECT_EQ(palette->selected(), 0) << "typing selects the first result again";
    ASSERT_FALSE(rows().isEmpty());
    EXPECT_EQ(rows().front(), "Set slot 2 to Radar Sweep");
    for (const QString& row : rows())
        EXPECT_TRUE(row.toLower().contains("radar") && row.contains("2")) << row.toStdString();
    EXPECT_EQ(palette->list()->currentRow(), 0);

    // Capitals still find the row: matching ignores case.
    palette->setQuery("SHUFFLE");
    EXPECT_EQ(rows(), QStringList{"Shuffle: turn on"});
}

TEST_F(PaletteView, NoMatchLeavesNothingToRunAndUpComesBack)
{
    EXPECT_TRUE(palette->noMatchText().isEmpty());
    type("zzz nothing");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(palette->noMatchText(), QStringLiteral("No command matches “zzz nothing”"));
    // With no rows the last index is 0 - 1 = -1, and Down lands there; Return must then neither
    // run nor close. Up has to bring the selection back to 0, or the next results would start with
    // nothing chosen.
    key(Qt::Key_Down);
    EXPECT_EQ(palette->selected(), -1);
    key(Qt::Key_Return);
    EXPECT_EQ(closed, 0) << "the palette stays open";
    key(Qt::Key_Up);
    EXPECT_EQ(palette->selected(), 0);
    palette->setQuery(QStringLiteral("radar"));
    EXPECT_TRUE(palette->noMatchText().isEmpty());
    EXPECT_FALSE(rows().isEmpty());
    key(Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
}

TEST_F(PaletteView, ReturnAndClickRunTheChosenRowThenClose)
{
    type("shuffle");
    key(Qt::Key_Return);
    EXPECT_TRUE(drawer.shuffle());
    EXPECT_EQ(closed, 1);

    palette->setQuery("shuffle");
    EXPECT_EQ(rows(), QStringList{"Shuffle: turn off"}) << "the list is rebuilt from the live models";
    QListWidget* list = palette->list();
    // Item views take mouse events on their viewport, and visualItemRect is in the viewport's
    // coordinates, so the click must go there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(drawer.shuffle());
    EXPECT_EQ(closed, 2);

    palette->setQuery("toggle drawer");
    const bool open = drawer.isOpen();
    key(Qt::Key_Return);
    EXPECT_NE(drawer.isOpen(), open);
}

TEST_F(PaletteView, ItsFixedSizeGivesWayOnlyToASmallerArea)
{
    const struct {
        QSize area, palette;
    } cases[] = {
        {{1280, 800}, {560, 420}},
        {{560, 420}, {560, 420}},
        {{500, 800}, {500, 420}},
        {{900, 380}, {560, 380}},
    };
    // Each side is the smaller of the fixed size and the area: 900 by 380 gives 560 by 380. One
    // palette runs through the cases, so the last also shows the width growing back from 500 to
    // 560.
    for (const auto& c : cases) {
        palette->fitTo(c.area);
        EXPECT_EQ(palette->size(), c.palette) << c.area.width() << "x" << c.area.height();
    }
}
