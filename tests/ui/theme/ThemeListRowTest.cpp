// Theme list rows: their marks by state, clicks, hover and the favourite menu, and a reviewed list.
#include "ui/theme/ThemeListRow.h"

#include "Screenshot.h"
#include "ThemeViewFixture.h"
#include "support/TestLoop.h"
#include "ui/theme/FavoriteContextMenu.h"
#include "ui/theme/FavoriteSlot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QColor kAccent = CyberTheme::color(0x00F0FF);

QPalette darkChrome()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::WindowText, QColor(0xEB, 0xEB, 0xEB));
    return palette;
}

void hover(QWidget& row, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row.mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(&row, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&row, &leave);
    }
}

struct ThemeListRowTest : ThemeViewFixture {
    CyberTheme builtIn(const char* id) const { return *catalog().find(QString::fromLatin1(id)); }

    void editBuiltIn(const QString& id)
    {
        CyberTheme edited = *ThemeCatalog::original(id);
        edited.glow = 0.05;
        ASSERT_TRUE(library->saveOverride(edited));
        library->reload();
    }
};

} // namespace

TEST_F(ThemeListRowTest, MarksFollowTheActiveAndEditingFlags)
{
    const QPalette palette = darkChrome();
    const QColor secondaryHalf = [] {
        QColor c(0xEB, 0xEB, 0xEB);
        c.setAlphaF(0.55f * 0.5f);
        return c;
    }();
    struct Case {
        bool active;
        bool editing;
        bool bold;
        QColor name;
        bool badge;
        bool editingMark;
        QColor outline;
        qreal width;
        int fillAlpha;
    };
    const Case cases[] = {
        {true, false, true, kAccent, true, false, kAccent, 1.5, 31},
        {true, true, true, kAccent, true, false, kAccent, 1.5, 31},
        {false, true, false, QColor(0xEB, 0xEB, 0xEB), false, true, secondaryHalf, 1, 0},
        {false, false, false, QColor(0xEB, 0xEB, 0xEB), false, false, Qt::transparent, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " editing " << c.editing);
        const ThemeListRow::Look look =
            ThemeListRow::look(catalog(), builtIn("matrix"), c.active, c.editing, kAccent, palette);
        EXPECT_EQ(look.boldName, c.bold);
        EXPECT_EQ(look.nameColor, c.name);
        EXPECT_EQ(look.activeBadge, c.badge);
        EXPECT_EQ(look.editing, c.editingMark);
        EXPECT_EQ(look.outline.rgba(), c.outline.rgba());
        EXPECT_EQ(look.outlineWidth, c.width);
        EXPECT_NEAR(look.fill.alpha(), c.fillAlpha, 1);
        EXPECT_FALSE(look.modified);
    }
}

TEST_F(ThemeListRowTest, OnlyAnEditedBuiltInIsMarkedModifiedWhateverItsFlags)
{
    editBuiltIn(QStringLiteral("matrix"));
    putTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    library->reload();
    for (bool active : {false, true})
        for (bool editing : {false, true}) {
            EXPECT_TRUE(
                ThemeListRow::look(catalog(), builtIn("matrix"), active, editing, kAccent, darkChrome()).modified);
            EXPECT_FALSE(
                ThemeListRow::look(catalog(), builtIn("synthwave"), active, editing, kAccent, darkChrome()).modified);
            EXPECT_FALSE(ThemeListRow::look(catalog(), *catalog().find(QStringLiteral("mine")), active, editing,
                                            kAccent, darkChrome())
                             .modified);
        }
}

TEST_F(ThemeListRowTest, ASavedBuiltInKeepsItsNameTheMarksGiveWayFirst)
{
    // After Save a built-in is modified and active; open in the editor but not active it is modified and
    // marked "editing". Narrowing the row, "editing" goes first, then "modified" shrinks to its dot, and
    // only then is the name cut below its first eight letters.
    editBuiltIn(QStringLiteral("matrix"));
    library->reload();
    const CyberTheme matrix = builtIn("matrix");
    const QString dot = ThemeListRow::modifiedMark.left(1);
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "editing");
        const ThemeListRow::Look look = ThemeListRow::look(catalog(), matrix, active, !active, kAccent, darkChrome());
        ASSERT_TRUE(look.modified);
        const ThemeListRow::Shown wide = ThemeListRow::shownFor(matrix, look, 600);
        EXPECT_EQ(wide.name, matrix.name);
        EXPECT_EQ(wide.modifiedMark, ThemeListRow::modifiedMark);
        EXPECT_EQ(wide.editing, !active);
        bool sawDot = false;
        for (qreal room = 600; room > 0; room -= 2) {
            const ThemeListRow::Shown shown = ThemeListRow::shownFor(matrix, look, room);
            if (shown.editing || shown.modifiedMark == ThemeListRow::modifiedMark) {
                ASSERT_TRUE(shown.name == matrix.name || shown.name.startsWith(matrix.name.left(8)))
                    << "a mark kept its width while the name was cut to " << shown.name.toStdString();
            }
            if (shown.editing) {
                ASSERT_EQ(shown.modifiedMark, ThemeListRow::modifiedMark) << room;
            }
            ASSERT_FALSE(shown.modifiedMark.isEmpty()) << room;
            if (shown.name.size() < 2) {
                EXPECT_EQ(shown.modifiedMark, dot) << "the name went before the marks gave way, at " << room;
                break;
            }
            ASSERT_TRUE(shown.name.startsWith(matrix.name.left(1))) << room;
            sawDot = sawDot || shown.modifiedMark == dot;
        }
        EXPECT_TRUE(sawDot) << "the name kept some letters beside the dot";
    }
}

TEST_F(ThemeListRowTest, ClickingAnywhereOnTheLabelMakesTheRowsThemeCurrent)
{
    themes->setThemeID(QStringLiteral("neon-tokyo"));
    QWidget list;
    auto* column = new QVBoxLayout(&list);
    QList<ThemeListRow*> rows;
    for (const char* id : {"neon-tokyo", "matrix", "synthwave"}) {
        const CyberTheme th = builtIn(id);
        auto* row = new ThemeListRow(
            th, th.id == themes->themeID(), false, kAccent, [this, id = th.id] { themes->setThemeID(id); }, *favs,
            catalog(), &list);
        column->addWidget(row);
        rows << row;
    }
    list.resize(360, 120);
    list.show();

    QTest::mouseClick(rows[2]->rowButton(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(themes->themeID(), QStringLiteral("synthwave"));
    // The empty stretch at the far right answers too.
    QAbstractButton* button = rows[1]->rowButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
    EXPECT_EQ(themes->themeID(), QStringLiteral("matrix"));
    // Assistive tools see the active row as checked, and a click does not toggle that.
    EXPECT_TRUE(rows[0]->rowButton()->isChecked());
    QTest::mouseClick(rows[0]->rowButton(), Qt::LeftButton);
    EXPECT_TRUE(rows[0]->rowButton()->isChecked());
    EXPECT_FALSE(rows[1]->rowButton()->isChecked());
}

TEST_F(ThemeListRowTest, HoverShowsTheStarAndTheContextMenuMarksTheFavourite)
{
    ThemeListRow row(builtIn("toxic"), false, false, kAccent, {}, *favs, catalog());
    row.resize(320, row.sizeHint().height());
    row.show();
    EXPECT_FALSE(row.favoriteSlot()->currentLook().shown);
    hover(row, true);
    EXPECT_TRUE(row.isHovered());
    EXPECT_TRUE(row.favoriteSlot()->currentLook().shown);
    EXPECT_DOUBLE_EQ(row.favoriteSlot()->currentLook().opacity, 0.35);
    hover(row, false);
    EXPECT_FALSE(row.favoriteSlot()->currentLook().shown);

    // A right-click on the label reaches the row's favourite menu.
    const QPoint at(30, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, row.rowButton()->mapToGlobal(at));
    QApplication::sendEvent(row.rowButton(), &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Add to Favorites"));
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_TRUE(favs->isFavorite(QStringLiteral("toxic"), Favorites::Kind::theme));
    EXPECT_TRUE(row.favoriteSlot()->currentLook().shown);
    EXPECT_DOUBLE_EQ(row.favoriteSlot()->currentLook().opacity, 1.0);
}

TEST_F(ThemeListRowTest, AListRendersAsReviewed)
{
    editBuiltIn(QStringLiteral("matrix"));
    putTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Night Shift Mine"));
    library->reload();
    favs->set(QStringLiteral("neon-tokyo"), Favorites::Kind::theme, true);
    defaults->set(QStringLiteral("theme"), QStringLiteral("neon-tokyo"));

    struct Item {
        QString id;
        bool active;
        bool editing;
    };
    const Item items[] = {
        {QStringLiteral("neon-tokyo"), true, true}, // favourite, current and open in the editor
        {QStringLiteral("matrix"), false, true},    // edited built-in, open in the editor
        {QStringLiteral("amber-phosphor"), false, false}, {QStringLiteral("synthwave"), false, false}, // hovered
        {QStringLiteral("mine"), false, false},                                                        // a user theme
    };
    QWidget list;
    list.setPalette(darkChrome());
    list.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&list);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    ThemeListRow* hovered = nullptr;
    for (const Item& item : items) {
        auto* row =
            new ThemeListRow(*catalog().find(item.id), item.active, item.editing, kAccent, {}, *favs, catalog(), &list);
        column->addWidget(row);
        if (item.id == QStringLiteral("synthwave"))
            hovered = row;
    }
    list.setFixedWidth(380);
    list.resize(380, list.sizeHint().height());
    list.show();
    hover(*hovered, true);
    Screenshot::expectMatches(list.grab().toImage(), QStringLiteral("theme-list"));
}
