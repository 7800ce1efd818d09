#pragma once
// Sharing the terminal screen with the Grok assistant may send whatever is on screen (passwords, keys,
// device configs) to xAI, so it is only switched on after an explicit confirmation. This is the rule
// every switch for it follows, the alert's texts, and the guard that keeps to one alert at a time.
// Main thread only.
#include <QString>
#include <optional>

namespace GrokScreenConsent {

inline const QString screenContextKey = QStringLiteral("grokScreenContext"); // bool, off when absent

inline const QString title = QStringLiteral("Share your terminal screen with xAI?");
inline const QString warning = QStringLiteral(
    "While screen sharing is on, every Grok Bot question also sends the terminal selection, or the last 60 lines of "
    "the visible screen, to xAI's servers. Your terminal screen may contain device configs, passwords, API keys or "
    "SSH keys. Only turn this on if you're OK with xAI receiving whatever is on screen. You can turn it off any time.");
inline const QString confirmButton = QStringLiteral("Share Screen with xAI");
inline const QString cancelButton = QStringLiteral("Cancel");

// What to do with a requested change of the switch. Turning sharing on is never applied directly.
struct Decision {
    enum class Kind { apply, none, confirm };
    Kind kind = Kind::none;
    bool value = false; // for apply
    bool operator==(const Decision&) const = default;
};
Decision decide(bool current, bool requested);

enum class Choice { cancel, share };
// The alert's buttons in the order they are added: Cancel (0), then share (1). Anything else cancels.
Choice choice(int buttonIndex);

// Keys that close the alert as Cancel whichever button has the focus, so no key ever confirms sharing:
// Return, keypad Enter, Escape, and Ctrl with "." (the characters of the key without modifiers).
// `key` is a Qt::Key value.
bool keyCancels(int key, const std::optional<QString>& characters, bool control);

// One consent alert at a time across the program: begin() is false while one is up.
struct PresentationGuard {
    bool presenting = false;
    bool begin();
    void end() { presenting = false; }
    bool operator==(const PresentationGuard&) const = default;
};
PresentationGuard& alertGuard();

} // namespace GrokScreenConsent
