// The widgets' own menus and the program's alerts take the theme, as the window menus do.
#include "ui/kit/ThemedPopup.h"

#include "DrawerUiSupport.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/help/AboutPanel.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/network/PingGridWidget.h"
#include "ui/term/CloseConfirmation.h"
#include "ui/theme/QtThemeDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace {
// GoogleTest sets up registered environments before the first test, so the widgets below find
// their QApplication in place.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

TEST(ThemedPopup, WidgetMenusWearTheWindowMenusSheet)
{
    const CyberTheme theme = DrawerUi::theme();
    PingGridWidget ping(theme);
    ping.setContext(DrawerUi::context(false));
    CipherDropWidget cipher(theme);
    cipher.setContext(DrawerUi::context(false));
    const QString sheet = ChromeStyle::menuSheet(theme);
    // ping hands out the menu itself, cipher a button that carries one, hence the null check
    // before the second comparison.
    EXPECT_EQ(ping.intervalMenu()->styleSheet(), sheet);
    ASSERT_TRUE(cipher.intervalMenu()->menu());
    EXPECT_EQ(cipher.intervalMenu()->menu()->styleSheet(), sheet);
}

TEST(ThemedPopup, AlertsTakeThePanelColourAndTheThemesText)
{
    const CyberTheme theme = DrawerUi::theme();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Restart Shell?"), QStringLiteral("Restart?"));
    ThemedPopup::style(&box, theme);
    EXPECT_EQ(box.palette().color(QPalette::Window), theme.panelColor());
    EXPECT_FALSE(box.styleSheet().isEmpty());
    // grab() renders the box without showing it. The pixel near the corner lies away from icon and
    // text, so it tests the painted background and not just the palette.
    const QImage picture = box.grab().toImage();
    EXPECT_LT(picture.pixelColor(4, 4).lightness(), 60) << "a dark alert, not the light default";
}

namespace {

// The colour a modal dialog wears while it is up; closing it lets the call that opened it return.
QColor windowColourOfModal(const std::function<void()>& open)
{
    // Stays an invalid colour if no modal dialog comes up, and the caller's comparison then fails.
    QColor seen;
    // Queued before open(), because open() blocks in the dialog's own event loop; the zero timer
    // fires inside that loop and closes the dialog.
    QTimer::singleShot(0, [&seen] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            seen = dialog->palette().color(QPalette::Window);
            dialog->close();
        }
    });
    open();
    return seen;
}

} // namespace

TEST(ThemedPopup, TheProgramsDialogsTakeTheTheme)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    const ThemeCatalog catalog;
    // The store is built on defaults and catalog, and dialogs on the store, so they are declared
    // in that order and destroyed in reverse.
    ThemeStore themes(defaults, catalog);
    const CyberTheme theme = themes.theme();
    // Without this difference an unstyled dialog would pass the comparisons below.
    ASSERT_NE(QMessageBox().palette().color(QPalette::Window), theme.panelColor()) << "the light default differs";
    QtThemeDialogs dialogs(nullptr, &themes);
    struct Case {
        const char* popup;
        std::function<QColor()> windowColour;
    };
    const Case cases[] = {
        {"close confirmation",
         [&] {
             return CloseConfirmation::dialog(nullptr, 1, CloseConfirmation::Noun::Window,
                                              {{QStringLiteral("vim"), QStringLiteral("the main window")}}, &theme)
                 ->palette()
                 .color(QPalette::Window);
         }},
        {"about box",
         [&] {
             // show() returns while the box is up, so its colour is read directly; ask and askText
             // block and need the modal helper.
             QMessageBox* box = AboutPanel::show(nullptr, &theme);
             const QColor colour = box->palette().color(QPalette::Window);
             box->close();
             return colour;
         }},
        {"theme alert",
         [&] {
             return windowColourOfModal([&] {
                 dialogs.ask(
                     {.message = QStringLiteral("Delete?"), .informative = {}, .buttons = {QStringLiteral("Delete")}});
             });
         }},
        {"theme name prompt",
         [&] {
             return windowColourOfModal([&] {
                 dialogs.askText(
                     {.message = QStringLiteral("Name"), .text = {}, .acceptButton = QStringLiteral("Save")});
             });
         }},
    };
    // EXPECT keeps the loop going, so one unthemed dialog does not hide the results of those after
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(c.windowColour(), theme.panelColor()) << c.popup;
}
