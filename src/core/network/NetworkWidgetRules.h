#pragma once
// The settings and checks of the network and remote monitor kinds.
#include "core/widgetkit/WidgetRules.h"

namespace NetworkWidgetRules {

// The example at the end of the certificate-domain message.
inline const QString exampleDomain = QStringLiteral("example.com");

WidgetKindRules weather();
WidgetKindRules ping();
WidgetKindRules pulse();
WidgetKindRules cert();
WidgetKindRules sshstats();
WidgetKindRules logtail();

} // namespace NetworkWidgetRules
