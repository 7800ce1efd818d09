// The widgets' own menus and the program's alerts take the theme, as the window menus do.
#include "ui/kit/ThemedPopup.h"

#include "DrawerUiSupport.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/kit/OutlineButton.h"
#include "ui/network/PingGridWidget.h"
#include "ui/theme/ChromeStyle.h"

#include <QMenu>
#include <QMessageBox>

namespace {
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
    const QImage picture = box.grab().toImage();
    EXPECT_LT(picture.pixelColor(4, 4).lightness(), 60) << "a dark alert, not the light default";
}
