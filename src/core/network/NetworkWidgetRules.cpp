/*
 * Describes the settings form of each network widget kind and the check that goes with it. Each
 * public function returns a fresh set of rules: the fields to show, a check that reads them
 * through a WidgetChecker and sets messages by field key, and for the SSH kinds a source of host
 * names. The checks borrow their tests from the ping, certificate and SSH code, so a form accepts
 * what those parts accept. Field keys tie the two halves together: a key renamed in the settings
 * must be renamed in its check too.
 */
#include "core/network/NetworkWidgetRules.h"

#include "core/base/Csv.h"
#include "core/network/CertExpiry.h"
#include "core/network/Ping.h"
#include "core/network/SSHConfig.h"
#include "core/network/SafeHost.h"

namespace {

// Shared by sshstats() and logtail(), so both forms ask for the host in the same words.
const QString kSshHostLabel = QStringLiteral("SSH host (from ~/.ssh/config)");
const QString kSshHostExample = QStringLiteral("homelab");
// The first and last entries of pingIntervalOptions() are the ends of this range; if one changes,
// the other must follow, or the menu would offer a value outside it.
const WidgetValidation::ClosedRange kPingInterval{0.5, 60};

// Uses the same formatter as PingSchedule::store(), so a menu entry has the same text as a stored
// interval.
QStringList pingIntervalOptions()
{
    QStringList options;
    for (double seconds : {0.5, 1.0, 2.0, 3.0, 5.0, 10.0, 30.0, 60.0})
        options << WidgetValidation::fmt(seconds);
    return options;
}

void checkWeather(WidgetChecker& check)
{
    const QString lat = QStringLiteral("lat");
    check.numeric(lat, {-90, 90}, QStringLiteral("Latitude"));
    check.numeric(QStringLiteral("lon"), {-180, 180}, QStringLiteral("Longitude"));
    const bool hasLat = !check.field(lat).isEmpty();
    const bool hasLon = !check.field(QStringLiteral("lon")).isEmpty();
    // The two coordinates only make sense as a pair. The message goes to the latitude whichever
    // one is missing: 39.74 with no longitude and -104.99 with no latitude both mark lat, and
    // leaving both empty is fine.
    if (hasLat != hasLon && !check.has(lat))
        check.set(lat, QStringLiteral("Set both latitude and longitude (or neither for Denver)"));
    check.numeric(QStringLiteral("refresh"), {5, 180}, QStringLiteral("Refresh"));
}

// Shared by the ping and pulse forms, which differ only in the limit on the number of hosts; kind
// decides whether it applies.
void checkHostsAndInterval(WidgetChecker& check, WidgetKind kind)
{
    const QString hosts = QStringLiteral("hosts");
    // The widgets ping only what this accepts; anything else would stay DOWN with no hint.
    const bool allSafe = check.hostList(hosts, Ping::isPingable, QStringLiteral(" is not a valid host name or IP"));
    // Counted only once every host has passed, so a list of nine with one bad name is told about
    // the name and not the number. Eight hosts pass, nine do not.
    if (kind == WidgetKind(u"pulse") && allSafe && csv(check.field(hosts)).size() > 8)
        check.set(hosts, QStringLiteral("Pin at most 8 hosts"));
    check.numeric(QStringLiteral("interval"), kPingInterval, QStringLiteral("Ping interval"),
                  WidgetChecker::Whole::none, true);
}

// The ssh layer's own guard, with the word the panel shows when it refuses a host.
void checkSshHost(WidgetChecker& check)
{
    const QString host = check.field(QStringLiteral("host"));
    // An empty host gets no message here; only text that was typed in is judged.
    if (!host.isEmpty() && !isSafeHost(host))
        check.set(QStringLiteral("host"), QStringLiteral("invalid host"));
}

// Handed over as a function, so building the rules does not itself look up the hosts.
QStringList sshHosts()
{
    return SSH::hosts();
}

} // namespace

WidgetKindRules NetworkWidgetRules::weather()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "query",
                      .label = "Find location: US ZIP / postal code or city",
                      .placeholder = "80202  or  Tokyo",
                      .isGeo = true},
                    S{.key = "label", .label = "Place name (shown)", .placeholder = "Denver"},
                    S{.key = "lat", .label = "Latitude (-90…90)", .placeholder = "39.74"},
                    S{.key = "lon", .label = "Longitude (-180…180)", .placeholder = "-104.99"},
                    S{.key = "units", .label = "Units", .placeholder = "F", .options = {"F", "C"}},
                    S{.key = "refresh", .label = "Refresh every (minutes, 5–180)", .placeholder = "15"},
                },
            .check = checkWeather};
}

// The check is wrapped in a lambda because the rules call it with the checker alone, while
// checkHostsAndInterval() also needs the kind.
WidgetKindRules NetworkWidgetRules::ping()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "hosts", .label = "Hosts (comma-separated)", .placeholder = "gateway, 1.1.1.1, 8.8.8.8"},
                    S{.key = "interval",
                      .label = "Ping interval (seconds; min 0.5)",
                      .placeholder = "3",
                      .options = pingIntervalOptions()},
                },
            .check = [](WidgetChecker& check) { checkHostsAndInterval(check, WidgetKind(u"ping")); }};
}

// The "max 8" in the hosts label repeats the limit in checkHostsAndInterval(); change both
// together. The kind passed in the lambda is what switches that limit on.
WidgetKindRules NetworkWidgetRules::pulse()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "hosts",
                      .label = "Pinned hosts (comma-separated, max 8)",
                      .placeholder = "gateway, 1.1.1.1, 8.8.8.8"},
                    S{.key = "interval",
                      .label = "Ping interval (seconds; min 0.5)",
                      .placeholder = WidgetValidation::fmt(2),
                      .options = pingIntervalOptions()},
                    S{.key = "alert",
                      .label = "When a host goes down / comes back",
                      .placeholder = "toast",
                      .options = {"toast", "sound", "off"}},
                    S{.key = "promptBars",
                      .label = "Drive the Signal Bars prompt (style H)",
                      .placeholder = "on",
                      .options = WidgetOptions::onOff},
                },
            .check = [](WidgetChecker& check) { checkHostsAndInterval(check, WidgetKind(u"pulse")); }};
}

WidgetKindRules NetworkWidgetRules::cert()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "domains",
                      .label = "Domains (comma-separated)",
                      .placeholder = "github.com, wikipedia.org, example.com"},
                },
            .check = [](WidgetChecker& check) {
                // The widget's own rule: what it cannot check is refused here rather than shown as ERROR
                // for ever; a login has no place in a certificate check, and a port must be one.
                for (const QString& item : csv(check.field(QStringLiteral("domains")))) {
                    if (item.contains(u'@')) {
                        check.set(QStringLiteral("domains"),
                                  WidgetChecker::quoted(item) +
                                      QStringLiteral(" names a user: give the domain alone, like ") +
                                      NetworkWidgetRules::exampleDomain);
                        // The first bad item ends the check, so of two bad domains the second is
                        // reported only after the first is mended.
                        return;
                    }
                    // The port hint is added only when the refused item has a colon; a plain
                    // misspelt name gets the shorter message.
                    if (!CertExpiry::target(item)) {
                        check.set(QStringLiteral("domains"),
                                  WidgetChecker::quoted(item) + QStringLiteral(" is not a domain like ") +
                                      NetworkWidgetRules::exampleDomain +
                                      (item.contains(u':')
                                           ? QStringLiteral(", with a port from 1 to 65535 after \":\" if not 443")
                                           : QString()));
                        return;
                    }
                }
            }};
}

WidgetKindRules NetworkWidgetRules::sshstats()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "host", .label = kSshHostLabel, .placeholder = kSshHostExample, .isHost = true},
                },
            .check = checkSshHost,
            .hosts = sshHosts};
}

// The host field has to keep the key "host", since checkSshHost() finds the value by that key for
// this form and for sshstats().
WidgetKindRules NetworkWidgetRules::logtail()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "host", .label = kSshHostLabel, .placeholder = kSshHostExample, .isHost = true},
                    S{.key = "path", .label = "Remote log file", .placeholder = "/var/log/syslog"},
                },
            .check = checkSshHost,
            .hosts = sshHosts};
}
