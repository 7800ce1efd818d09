/*
 * Describes the settings of two widget kinds as plain data: key, label, placeholder and, where the
 * choice is closed, the options. Only the stats kind also supplies a check, which covers its two
 * numeric fields.
 */
#include "core/system/SystemWidgetRules.h"

WidgetKindRules SystemWidgetRules::stats()
{
    using S = WidgetSetting;
    using WidgetOptions::offOn;
    using WidgetOptions::onOff;
    // The first three keys repeat refreshKey, selfCPUKey and networkKey of SystemStatsText, so a
    // key renamed here alone would no longer reach the code that reads it.
    return {.settings =
                {
                    S{.key = "refresh", .label = "Refresh every (seconds, 0.5–10)", .placeholder = "1"},
                    S{.key = "selfcpu",
                      .label = "QuorTerm CPU line (this app only)",
                      .placeholder = "on",
                      .options = onOff},
                    S{.key = "network", .label = "Network section", .placeholder = "on", .options = onOff},
                    S{.key = "connections", .label = "Active connections shown (0–10)", .placeholder = "3"},
                    S{.key = "ssid", .label = "Show Wi-Fi name", .placeholder = "off", .options = offOn},
                },
            .check = [](WidgetChecker& check) {
                // These are the bounds SystemStatsText::interval clamps to; keep the two in step.
                check.numeric(QStringLiteral("refresh"), {0.5, 10}, QStringLiteral("Refresh"));
                check.numeric(QStringLiteral("connections"), {0, 10}, QStringLiteral("Connections"),
                              WidgetChecker::Whole::int64);
            }};
}

WidgetKindRules SystemWidgetRules::netmap()
{
    using S = WidgetSetting;
    return {.settings = {
                S{.key = "project",
                  .label = "Topolyx project (blank = newest, 'arp' = local ARP)",
                  .placeholder = "~/Downloads/Home.topolyx",
                  .isFile = true},
            }};
}
