#pragma once
// The modal question before the terminal screen is shared with xAI. Cancel is the default, and Return,
// Enter and Escape all cancel whichever button has the focus, so no key press ever confirms sharing.
struct CyberTheme;
class QWidget;

namespace GrokConsentAlert {

// Shows the alert over the parent's window, in the theme's colours when one is given, and waits; true
// only when the user chose to share. While another consent alert is up it shows nothing and answers false.
bool run(QWidget* parent = nullptr, const CyberTheme* theme = nullptr);

} // namespace GrokConsentAlert
