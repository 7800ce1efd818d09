/*
 * Colours a pop-up from the theme in one of two ways. A menu is passed on to the chrome's own menu
 * styling; any other widget gets both a palette and the style sheet built here. Nothing is
 * remembered between calls, so a theme change takes effect only when the pop-up is styled again.
 */
#include "ui/kit/ThemedPopup.h"

#include "core/theme/CyberTheme.h"
#include "ui/kit/ChromeStyle.h"

#include <QMenu>
#include <QPalette>

namespace {

QString dialogSheet(const CyberTheme& theme)
{
    using ChromeStyle::css;
    const QString accent = css(theme.primaryColor());
    const QString text = css(CyberTheme::color(theme.fg, 0.9));
    // Pressed comes last because a pressed button is usually hovered too, and of equally specific
    // rules the later one wins. The tint deepens from 0.12 through 0.22 to 0.35.
    return QStringLiteral("QDialog { background: %1; }"
                          "QLabel { color: %2; background: transparent; }"
                          "QPushButton { color: %3; background: transparent; border: 1px solid %3;"
                          " border-radius: 4px; padding: 4px 14px; min-width: 64px; }"
                          "QPushButton:default { background: %4; }"
                          "QPushButton:hover, QPushButton:focus { background: %5; }"
                          "QPushButton:pressed { background: %6; }")
        .arg(css(theme.panelColor()), text, accent, css(CyberTheme::color(theme.primary, 0.12)),
             css(CyberTheme::color(theme.primary, 0.22)), css(CyberTheme::color(theme.primary, 0.35)));
}

} // namespace

void ThemedPopup::style(QWidget* popup, const CyberTheme& theme)
{
    // A null pop-up is ignored.
    if (!popup)
        return;
    if (auto* menu = qobject_cast<QMenu*>(popup)) {
        ChromeStyle::styleMenu(menu, theme);
        return;
    }
    // The palette too: the message box's icon and text take their colours from it.
    QPalette palette = popup->palette();
    palette.setColor(QPalette::Window, theme.panelColor());
    palette.setColor(QPalette::WindowText, CyberTheme::color(theme.fg, 0.9));
    palette.setColor(QPalette::Text, CyberTheme::color(theme.fg, 0.9));
    palette.setColor(QPalette::ButtonText, theme.primaryColor());
    popup->setPalette(palette);
    popup->setStyleSheet(dialogSheet(theme));
}
