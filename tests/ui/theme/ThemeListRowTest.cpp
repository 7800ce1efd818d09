// Theme list rows: their marks by state, clicks, hover and the favourite menu, and a reviewed list.
#include "ui/theme/ThemeListRow.h"

#include "Screenshot.h"
#include "ThemeViewFixture.h"
#include "support/DrawnText.h"
#include "support/TestLoop.h"
#include "ui/theme/FavoriteContextMenu.h"
#include "ui/theme/FavoriteSlot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QLayout>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The rows get their accent as an argument, so a fixed one keeps the expected colours independent
// of the current theme.
const QColor kAccent = CyberTheme::color(0x00F0FF);

// Fixed colours in place of the platform's palette, so that expected values and pictures agree
// between machines. The 0xEB text colour comes back in the tests below.
QPalette darkChrome()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::WindowText, QColor(0xEB, 0xEB, 0xEB));
    return palette;
}

// Sends the event straight to the row, so the real mouse cursor plays no part. `sendEvent` returns
// after the row has handled it, and the new state can be checked on the next line.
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
    // The id must be in the catalog, as the result of `find` is dereferenced. After `editBuiltIn`
    // this returns the edited version.
    CyberTheme builtIn(const char* id) const { return *catalog().find(QString::fromLatin1(id)); }

    void editBuiltIn(const QString& id)
    {
        // Starts from the original, so the glow is the one thing set anew. The reload makes the
        // catalog pick up the saved override; any theme fetched earlier is still the old one.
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
        // The outline is half as strong as secondary text at 55 percent: 0.55 times 0.5 is 0.275,
        // an alpha of about 70 out of 255.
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
    // Active wins over editing: the first two cases differ in the editing flag and expect the same
    // look, without an editing mark. A fill alpha of 31 is about 12 percent of 255.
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
        // Compared as 8-bit values, since `QColor` keeps 16 bits per channel and would tell apart
        // colours that look the same.
        EXPECT_EQ(look.outline.rgba(), c.outline.rgba());
        EXPECT_EQ(look.outlineWidth, c.width);
        // One step of tolerance allows for rounding the fraction to 8 bits.
        EXPECT_NEAR(look.fill.alpha(), c.fillAlpha, 1);
        EXPECT_FALSE(look.modified);
    }
}

TEST_F(ThemeListRowTest, OnlyAnEditedBuiltInIsMarkedModifiedWhateverItsFlags)
{
    editBuiltIn(QStringLiteral("matrix"));
    putTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    library->reload();
    // All four combinations of the flags, each with an edited built-in, an untouched one and a
    // user theme. Just the first may be marked.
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

// A saved built-in is modified and active; open in the editor but not active it is modified and marked
// "editing". Narrowing the row, "editing" goes first, then "● modified" (whole, never its dot alone); only
// then is the name cut, with "…". The active badge stays whole at every width.
TEST_F(ThemeListRowTest, ASavedBuiltInKeepsItsNameTheMarksGiveWayFirst)
{
    editBuiltIn(QStringLiteral("amber-phosphor"));
    // Fetched after the edit, so the row is built with the saved version.
    const CyberTheme amber = builtIn("amber-phosphor");
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "editing");
        // Exactly one of active and editing is set in each round, which brings out the badge in
        // the first and the editing mark in the second.
        ThemeListRow row(amber, active, !active, kAccent, {}, *favs, catalog());
        row.setPalette(darkChrome());
        row.show();
        // At its preferred width the row has room for the full name and its marks, so the
        // narrowing starts here.
        const int whole = row.sizeHint().width();
        struct Drawn {
            QString name;
            bool modified = false;
            bool editing = false;
            bool badge = false;
            // Collects text that is neither a whole mark nor the name. A mark cut short equals
            // none of the constants and ends up here, which is how the loop below notices it.
            QStringList other;
        };
        const auto drawnAt = [&](int width) {
            row.resize(width, row.sizeHint().height());
            // A resize alone may leave the new layout to a later event; activating it places the
            // children before the text is recorded.
            row.layout()->activate();
            Drawn out;
            for (const DrawnText& t : TextRecorder::of(row)) {
                if (t.text == ThemeListRow::modifiedMark)
                    out.modified = true;
                else if (t.text == ThemeListRow::editingMark)
                    out.editing = true;
                else if (t.text == ThemeListRow::activeBadge)
                    out.badge = true;
                else if (t.text.startsWith(amber.name.left(1)) || t.text == QStringLiteral("…"))
                    out.name = t.text;
                else
                    out.other << t.text;
            }
            return out;
        };
        const Drawn wide = drawnAt(whole);
        EXPECT_EQ(wide.name, amber.name);
        EXPECT_TRUE(wide.modified);
        EXPECT_EQ(wide.editing, !active);
        EXPECT_EQ(wide.badge, active);
        // Without these two flags the loop could pass without reaching the interesting widths.
        // They record that the name stood whole without marks at some width, and was cut at
        // another.
        bool sawNameAlone = false;
        bool sawCut = false;
        for (int width = whole; width >= 120; width -= 3) {
            SCOPED_TRACE(width);
            const Drawn shown = drawnAt(width);
            ASSERT_TRUE(shown.other.isEmpty()) << "a mark cut to " << shown.other.join(u'|').toStdString();
            EXPECT_EQ(shown.badge, active);
            // If "modified" gave way first, some width would show "editing" without it.
            if (shown.editing) {
                EXPECT_TRUE(shown.modified) << "\"modified\" went before \"editing\"";
            }
            // As long as any mark is drawn the name must be whole, so a cut name implies that both
            // marks are gone.
            if (shown.modified || shown.editing) {
                ASSERT_EQ(shown.name, amber.name) << "a mark kept its place while the name was cut";
            }
            // Narrower still, the name is gone and only the swatches and the badge are left.
            if (shown.name.isEmpty())
                break;
            if (shown.name != amber.name) {
                EXPECT_TRUE(shown.name.endsWith(u'…')) << shown.name.toStdString();
                sawCut = true;
            }
            sawNameAlone = sawNameAlone || (shown.name == amber.name && !shown.modified && !shown.editing);
        }
        EXPECT_TRUE(sawNameAlone) << "the marks never gave way to the whole name";
        EXPECT_TRUE(sawCut) << "the row never got narrow enough to cut the name";
    }
}

TEST_F(ThemeListRowTest, ClickingAnywhereOnTheLabelMakesTheRowsThemeCurrent)
{
    // Set before the rows are built, because each row receives its active flag once, in the
    // constructor.
    themes->setThemeID(QStringLiteral("neon-tokyo"));
    QWidget list;
    auto* column = new QVBoxLayout(&list);
    QList<ThemeListRow*> rows;
    for (const char* id : {"neon-tokyo", "matrix", "synthwave"}) {
        const CyberTheme th = builtIn(id);
        // The callback keeps its own copy of the id, since `th` ends with this pass of the loop
        // and the click comes later. The rows belong to `list`, which deletes them.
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
    // Three pixels from the right edge, past the end of the text, so the whole width of the button
    // has to react.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
    EXPECT_EQ(themes->themeID(), QStringLiteral("matrix"));
    // Assistive tools see the active row as checked, and a click does not toggle that.
    EXPECT_TRUE(rows[0]->rowButton()->isChecked());
    // This row was built as active and is not rebuilt here, so it stays checked although another
    // theme is current by now. An ordinary checkable button would switch itself off on this click.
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
    // A star offered on hover is faint at 0.35; the one of a real favourite is drawn at 1.0, as
    // checked at the end.
    EXPECT_DOUBLE_EQ(row.favoriteSlot()->currentLook().opacity, 0.35);
    hover(row, false);
    EXPECT_FALSE(row.favoriteSlot()->currentLook().shown);

    // A right-click on the label reaches the row's favourite menu.
    const QPoint at(30, 5);
    // Sent to the button that covers the label, not to the row, so the test fails if the button
    // keeps the event to itself.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, row.rowButton()->mapToGlobal(at));
    QApplication::sendEvent(row.rowButton(), &event);
    QMenu* menu = nullptr;
    // The condition also stores the popup in `menu`, so once the wait succeeds the pointer is set.
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Add to Favorites"));
    menu->actions()[0]->trigger();
    // Triggering the action directly does not close the popup the way a click would, so it is
    // closed by hand.
    menu->close();
    EXPECT_TRUE(favs->isFavorite(QStringLiteral("toxic"), Favorites::Kind::theme));
    // The pointer has left the row, so the star now shows because the theme is a favourite.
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

    // The flags go to the row as given; the row does not work them out from the current theme.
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
        // `list` is the parent and deletes the rows, so `hovered` is usable as long as `list`
        // lives.
        auto* row =
            new ThemeListRow(*catalog().find(item.id), item.active, item.editing, kAccent, {}, *favs, catalog(), &list);
        column->addWidget(row);
        if (item.id == QStringLiteral("synthwave"))
            hovered = row;
    }
    list.setFixedWidth(380);
    // The width is fixed first, and the height then follows from the rows, so the picture has the
    // same width on each run.
    list.resize(380, list.sizeHint().height());
    list.show();
    // Comes after `show`, right before the picture, so that the hovered look is what gets drawn.
    hover(*hovered, true);
    Screenshot::expectMatches(list.grab().toImage(), QStringLiteral("theme-list"));
}
