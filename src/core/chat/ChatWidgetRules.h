#pragma once
// The settings and checks of the chat, assistant and feed kinds, and where the IRC password is kept.
#include "core/widgetkit/WidgetRules.h"

namespace ChatWidgetRules {

inline const QString ircSaveFailed = QStringLiteral(
    "Could not save the server password to the keyring. It was not stored — try again, or check your keyring.");

WidgetKindRules grok();
WidgetKindRules irc();
WidgetKindRules choombas();
WidgetKindRules wire();

} // namespace ChatWidgetRules
