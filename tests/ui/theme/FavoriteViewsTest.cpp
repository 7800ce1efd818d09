// The favourite star, the right-click menu, the group caption and the current-item menu entry.
#include "ThemeViewFixture.h"
#include "core/theme/FavoriteMark.h"
#include "support/TestLoop.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/theme/FavoriteContextMenu.h"
#include "ui/theme/FavoriteCurrentMenuItem.h"
#include "ui/theme/FavoriteSlot.h"
#include "ui/theme/FavoritesGroupHeader.h"
#include "ui/theme/ThemeEditorList.h"
#include "ui/theme/ThemeListRow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <memory>

namespace {

using Kind = Favorites::Kind;

// Covers the favourite mark from how it looks to how it is toggled. Two tests put plain colours
// and glow values into a pure look function; most of the others build real widgets over the
// fixture's favourites store, stored settings and theme catalogue. Control usually runs from a
// simulated click, right-click or hover, through the widget, to the store, and then back to the
// widget's star, tooltip or title, which is read again. The store is shared within a test, so a
// favourite that was added stays until it is toggled off. The caption test measures rendered
// pixels instead.
CyberTheme themeWith(std::uint32_t primary, std::uint32_t secondary, std::uint32_t fg, double glow)
{
    CyberTheme theme;
    theme.primary = primary;
    theme.secondary = secondary;
    theme.fg = fg;
    theme.glow = glow;
    return theme;
}

// Opens the target's context menu as a right-click would and answers the menu that popped up.
QMenu* rightClick(QWidget& target)
{
    // The same point goes into the event in local and global coordinates, so it is consistent
    // whichever of the two a handler uses to place its menu.
    const QPoint at(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target.mapToGlobal(at));
    // sendEvent is synchronous: a handler that ran the menu with exec() would not return here
    // until the menu closed, so this helper needs menus that pop up without blocking.
    QApplication::sendEvent(&target, &event);
    QMenu* menu = nullptr;
    // The result of the wait is dropped on purpose-free grounds of simplicity: the last poll has
    // already set menu, which is null when no QMenu is the active popup. Callers therefore assert
    // on the pointer before using it.
    TestLoop::waitUntil(
        [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        5000);
    return menu;
}

} // namespace

TEST(FavoriteSlotLook, FavouritesGlowHoveredRowsOfferAFaintStarOthersShowNothing)
{
    // Accent 0x00F0FF reads on the dark chrome, so it is the mark's colour.
    const CyberTheme neon = themeWith(0x00F0FF, 0xFF2BD6, 0xE8EEF7, 0.6);
    const QColor accent = CyberTheme::color(0x00F0FF);
    struct Case {
        bool favorite;
        bool hovering;
        bool shown;
        double opacity;
        double glowAlpha;
    };
    // A favourite's glow alpha is 0.4 plus 0.6 times the theme's glow. With the glow of 0.6 used
    // here that is 0.4 + 0.36 = 0.76, and hovering does not change it.
    const Case cases[] = {
        {false, false, false, 0, 0},
        {false, true, true, 0.35, 0},
        {true, false, true, 1.0, 0.4 + 0.6 * 0.6},
        {true, true, true, 1.0, 0.4 + 0.6 * 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "favorite " << c.favorite << " hovering " << c.hovering);
        const FavoriteSlot::Look look = FavoriteSlot::look(c.favorite, c.hovering, neon, 0x282828);
        EXPECT_EQ(look.shown, c.shown);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity);
        // For a hidden star just the shown flag and the opacity are pinned down; its colours may
        // be anything.
        if (!c.shown)
            continue;
        EXPECT_EQ(look.color, accent);
        // QColor keeps alpha as a 16-bit integer, so 0.76 comes back slightly rounded and needs a
        // tolerance.
        EXPECT_NEAR(look.glowColor.alphaF(), c.glowAlpha, 1e-3);
        EXPECT_EQ(look.glowRadius, c.favorite ? 5.0 : 0.0);
        if (c.favorite) {
            // rgb() leaves alpha out, so this compares the hue alone although the glow is
            // translucent and the accent opaque.
            EXPECT_EQ(look.glowColor.rgb(), accent.rgb());
        }
    }
}

TEST(FavoriteSlotLook, GlowStrengthIsClampedAndTheColourFallsBackToTheMostReadable)
{
    // Maps a theme's glow setting to the alpha of a favourite's halo; secondary and foreground
    // play no part because the accent is readable on 0x282828.
    const auto glowAlpha = [](double glow) {
        return FavoriteSlot::look(true, false, themeWith(0x00F0FF, 0, 0, glow), 0x282828).glowColor.alphaF();
    };
    EXPECT_NEAR(glowAlpha(0), 0.4, 1e-3);
    EXPECT_NEAR(glowAlpha(1), 1.0, 1e-3);
    // A glow of 3 would give 0.4 + 1.8 = 2.2 without clamping; it counts as 1. NaN, in the next
    // line, counts as 0 and leaves the base of 0.4.
    EXPECT_NEAR(glowAlpha(3), 1.0, 1e-3);
    EXPECT_NEAR(glowAlpha(std::nan("")), 0.4, 1e-3);
    // All three dark on a dark background: white has the most contrast.
    const FavoriteSlot::Look look =
        FavoriteSlot::look(true, false, themeWith(0x101010, 0x202020, 0x303030, 0), 0x282828);
    EXPECT_EQ(look.color, QColor(Qt::white));
}

TEST_F(ThemeViewFixture, FavoriteSlotKeepsItsSizeAndTogglesOnlyWhenItShowsAStar)
{
    FavoriteSlot slot(QStringLiteral("matrix"), Kind::theme, 0x282828, *favs, catalog());
    slot.show();
    // The size is compared before and after the star appears, because a slot that grew or shrank
    // would shift the rest of its row.
    EXPECT_EQ(slot.size(), QSize(16, 16));
    EXPECT_FALSE(slot.currentLook().shown);
    QTest::mouseClick(&slot, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(favs->isFavorite(QStringLiteral("matrix"), Kind::theme)); // nothing to click

    // Hovering brings up the faint star, and with it the slot starts to accept clicks; the same
    // click a few lines above had no effect.
    slot.setHovering(true);
    EXPECT_EQ(slot.toolTip(), QStringLiteral("Add to Favorites"));
    QTest::mouseClick(&slot, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(favs->isFavorite(QStringLiteral("matrix"), Kind::theme));
    EXPECT_EQ(slot.toolTip(), QStringLiteral("Remove from Favorites"));
    EXPECT_EQ(slot.accessibleName(), QStringLiteral("Remove from Favorites"));

    // A favourite keeps its glowing star without the pointer.
    slot.setHovering(false);
    EXPECT_TRUE(slot.currentLook().shown);
    // This pointer is used again after the favourite is removed, so the slot has to switch one
    // effect on and off. Installing a new effect would make Qt delete this one and leave the
    // pointer dangling.
    auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(slot.graphicsEffect());
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->isEnabled());
    EXPECT_EQ(glow->blurRadius(), FavoriteMark::glowRadius);
    EXPECT_EQ(glow->offset(), QPointF(0, 0));
    EXPECT_EQ(slot.size(), QSize(16, 16));

    QTest::mouseClick(&slot, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(favs->isFavorite(QStringLiteral("matrix"), Kind::theme));
    EXPECT_FALSE(slot.currentLook().shown);
    EXPECT_FALSE(glow->isEnabled());
}

TEST_F(ThemeViewFixture, FavoriteSlotTakesItsColourFromTheCurrentTheme)
{
    favs->set(QStringLiteral("b"), Kind::prompt, true);
    FavoriteSlot slot(QStringLiteral("b"), Kind::prompt, 0x282828, *favs, catalog());
    // No theme stored: Neon Tokyo's accent.
    EXPECT_EQ(slot.currentLook().color, CyberTheme::color(0x00F0FF));
    // The look is read right after the setting changes, with no turn of the event loop in between,
    // so a slot must not answer with a colour from before the change.
    defaults->set(QStringLiteral("theme"), QStringLiteral("amber-phosphor"));
    EXPECT_EQ(slot.currentLook().color, CyberTheme::color(0xFFCC33));
    // The prompt list and the theme list are independent.
    EXPECT_FALSE(favs->isFavorite(QStringLiteral("b"), Kind::theme));
}

TEST_F(ThemeViewFixture, FavoriteSlotDrawsNothingWhenEmptyAndTheGlyphOtherwise)
{
    QWidget host;
    host.setFixedSize(16, 16);
    auto* slot = new FavoriteSlot(QStringLiteral("matrix"), Kind::theme, 0x282828, *favs, catalog(), &host);
    // Counts the lit pixels the slot paints on black. DrawChildren without DrawWindowBackground
    // keeps the widget's own background out of the picture, which could otherwise pass for ink.
    const auto ink = [&] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        slot->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        int lit = 0;
        // The limit of 40 has to stay below the faint star: accent 0x00F0FF has a grey value of
        // 159, and at opacity 0.35 over black about 55 remains.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                lit += qGray(image.pixel(x, y)) > 40;
        return lit;
    };
    EXPECT_EQ(ink(), 0);
    slot->setHovering(true);
    EXPECT_GT(ink(), 4);
}

TEST_F(ThemeViewFixture, FavoriteContextMenuAddsAndThenRemovesTheFavourite)
{
    QWidget row;
    row.resize(200, 24);
    new FavoriteContextMenu(&row, QStringLiteral("synthwave"), Kind::theme, *favs);
    row.show();

    QMenu* menu = rightClick(row);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Add to Favorites"));
    menu->actions()[0]->trigger();
    // Triggering an action from code does not close the popup. Left open, the first menu could be
    // found again by the next rightClick.
    menu->close();
    EXPECT_TRUE(favs->isFavorite(QStringLiteral("synthwave"), Kind::theme));

    menu = rightClick(row);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Remove from Favorites"));
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_FALSE(favs->isFavorite(QStringLiteral("synthwave"), Kind::theme));
    // One step for adding and one for removing: each toggle counts as a single change of the
    // store.
    EXPECT_EQ(favs->revision(), 2);
}

TEST_F(ThemeViewFixture, FavoriteCurrentMenuItemNamesAndTogglesWhatIsCurrent)
{
    struct Case {
        Kind kind;
        const char* key;
        std::optional<QString> stored;
        const char* id;
        const char* noun;
    };
    // Stored values are reduced to an id before use: nothing stored gives the default, "mine"
    // becomes "keep" and "Neural-Link" becomes "a". Favourites are kept under that id, not under
    // the stored spelling.
    const Case cases[] = {
        {Kind::theme, "theme", std::nullopt, "neon-tokyo", "Current Theme"},
        {Kind::theme, "theme", QStringLiteral("toxic"), "toxic", "Current Theme"},
        {Kind::prompt, "promptStyle", std::nullopt, "auto", "Current Prompt Style"},
        {Kind::prompt, "promptStyle", QStringLiteral("mine"), "keep", "Current Prompt Style"},
        {Kind::prompt, "promptStyle", QStringLiteral("Neural-Link"), "a", "Current Prompt Style"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The settings outlive an iteration, so a case without a stored value writes an invalid
        // QVariant to clear what an earlier case may have left.
        defaults->set(QString::fromLatin1(c.key), c.stored ? QVariant(*c.stored) : QVariant());
        const FavoriteCurrentMenuItem item(c.kind, *favs, catalog());
        const QString id = QString::fromLatin1(c.id);
        const QString noun = QString::fromLatin1(c.noun);
        EXPECT_EQ(item.currentID(), id);
        EXPECT_EQ(item.entry().title, QStringLiteral("\u2726 Add ") + noun + QStringLiteral(" to Favorites"));
        EXPECT_EQ(item.entry().actionID, FavoriteCurrentMenuItem::actionID(c.kind));
        item.trigger();
        EXPECT_TRUE(favs->isFavorite(id, c.kind));
        EXPECT_EQ(item.title(), QStringLiteral("\u2726 Remove ") + noun + QStringLiteral(" from Favorites"));
        // The second trigger undoes the first, which also returns the store to its starting state
        // for the next case.
        item.trigger();
        EXPECT_FALSE(favs->isFavorite(id, c.kind));
    }
}

TEST(FavoritesGroupHeader, IsASmallSemiboldCaptionIndentedPastTheStar)
{
    FavoritesGroupHeader header(QStringLiteral("FAVORITES"));
    EXPECT_EQ(header.title(), QStringLiteral("FAVORITES"));
    EXPECT_EQ(header.font().pixelSize(), 9);
    EXPECT_EQ(header.font().weight(), QFont::DemiBold);
    QPalette palette = header.palette();
    // White text on a black image makes brightness a direct measure of ink, both for the position
    // and for the dimming checked below.
    palette.setColor(QPalette::WindowText, Qt::white);
    header.setPalette(palette);
    // No layout sizes this header, so it takes its hint before the image is created from its size.
    header.resize(header.sizeHint());
    QImage image(header.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    header.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Both minimums start at the far edge. A caption that painted nothing would leave left at the
    // full image width and fail the upper bound of 30.
    int left = image.width();
    int top = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 30) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_GE(left, 26);
    EXPECT_LT(left, 30);
    EXPECT_GE(top, 4);
    // Secondary text: dimmer than the palette's text colour.
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
    // Undimmed white text would come close to 255, so a peak under 200 shows that the caption
    // lowers the palette colour itself.
    EXPECT_LT(brightest, 200);
}

TEST_F(ThemeViewFixture, ThemeListRowMenusWearTheEditorWindowsTheme)
{
    ThemeEditorList list([](const QString&) {}, *favs, catalog());
    const CyberTheme chrome = *catalog().find(QStringLiteral("toxic"));
    // The edited theme differs from the chrome on purpose: a menu styled after the theme being
    // edited, or after its own row's theme, would not match the sheet expected below.
    list.rebuild({.activeID = QStringLiteral("toxic"), .editingID = QStringLiteral("synthwave"), .chrome = chrome});
    // Without rows the loop would check nothing and the test would pass empty.
    ASSERT_FALSE(list.rows().isEmpty());
    for (ThemeListRow* row : list.rows()) {
        // The menu is made without a parent, so the unique_ptr is what deletes it.
        std::unique_ptr<QMenu> menu(row->contextMenu()->makeMenu(nullptr));
        ASSERT_EQ(menu->styleSheet(), ChromeStyle::menuSheet(chrome)) << row->theme().id.toStdString();
    }
}
