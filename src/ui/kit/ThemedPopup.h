#pragma once
// Every pop-up of the program in the theme's colours, as the window menus are: a menu gets the menu
// sheet, a dialog or alert the panel colour, the theme's text and outlined accent buttons. Call it again
// when the theme changes.
struct CyberTheme;
class QWidget;

namespace ThemedPopup {

void style(QWidget* popup, const CyberTheme& theme);

} // namespace ThemedPopup
