/*
 * Checks what rules().validate() answers for the settings of a widget, and the helpers num, fmt
 * and readNumber on their own. A configuration maps setting keys to text, and the answer maps a
 * refused key to its message, so an empty answer means the whole configuration is accepted. Table
 * rows go through expectCases, which compares the complete answer: a surplus message fails a row
 * just as a missing one does. Two sweeps run over allWidgetKinds() instead and take their keys and
 * placeholders from the rules themselves. The tests share one constant rule table and no other
 * state, so their order does not matter.
 */
#include "core/widgetkit/WidgetValidation.h"

#include "../drawer/DrawerPrinters.h"
#include "support/AllWidgetKinds.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The table the application builds the drawer with.
const WidgetRules& rules()
{
    // Built on the first call and then shared by the tests of this process. It is constant, so no
    // test can change what a later one sees.
    static const WidgetRules table = allWidgetRules();
    return table;
}

using Messages = WidgetValidation::Messages;

// One row: validate() gets config and kind and must return exactly expected. The number tests at
// the end declare local structs of the same name, which hide this one inside their bodies.
struct Case {
    const char* name;
    WidgetKind kind;
    WidgetConfig config;
    Messages expected;
};

// EXPECT_EQ instead of ASSERT_EQ lets the loop go on after a mismatch, so one run reports all
// failing rows of a table.
void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Mismatches are all reported at the same source line, so the row's name in the trace is
        // what tells them apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules().validate(c.config, c.kind), c.expected);
    }
}

// Numbers the hosts from 1, so hostList(2) is "host1.example, host2.example". The pulse rows use 8
// and 9 to stand on either side of its limit.
QString hostList(int count)
{
    QStringList hosts;
    for (int index = 1; index <= count; ++index)
        hosts << QStringLiteral("host%1.example").arg(index);
    return hosts.join(QStringLiteral(", "));
}

// Decodes the unit before repeating it, so count is in units, not in bytes or UTF-16 code units.
// The unit "👍🏽" takes four code units, so 16 of them make a string of size 64.
QString repeated(const char* unit, int count)
{
    return QString::fromUtf8(unit).repeated(count);
}

// Joins with the separator that the list settings of the fun widgets use: names(3) is
// "DECK1|DECK2|DECK3". Up to names(13) a name has at most 6 characters, well below the 20 a deck
// name may have, so only the count is put to the test.
QString names(int count)
{
    QStringList list;
    for (int index = 1; index <= count; ++index)
        list << QStringLiteral("DECK%1").arg(index);
    return list.join(u'|');
}

// One entry more than the 6 clocks allowed, each with a label and a known zone, so nothing but the
// count is wrong. A row below swaps Asia/Tokyo for Mars/Base and needs that zone to be spelled
// here exactly so.
const char* const kSevenClocks = "A=Europe/Berlin, B=Asia/Tokyo, C=Europe/London, D=America/Denver, E=Europe/Paris, "
                                 "F=Asia/Kolkata, G=Australia/Sydney";

} // namespace

// A number can fail in three ways, each with its own message: it does not read as a number, it
// lies outside the range, or the key wants a whole number and the text is not one. For connections
// these are "some", "11" and "2.5".
TEST(WidgetValidation, StatsNumbersAndOptions)
{
    // Wholeness goes by the spelling, not the value: "3.0", "2,0" and "1e1" are worth 3, 2 and 10,
    // all inside 0 to 10, and are still refused, while "+3" passes. Blanks and tabs around a value
    // are dropped, and a comma may stand for the decimal point, so "0,5" is the lower bound 0.5
    // itself. Options must match in case, and the message keeps the order of the setting's own
    // list: "on, off" for network, "off, on" for ssid.
    expectCases({
        {"decimal comma", WidgetKind(u"stats"), {{"refresh", "0,5"}}, {}},
        {"not a number",
         WidgetKind(u"stats"),
         {{"refresh", "fast"}},
         {{"refresh", "Refresh must be a number (e.g. 0.5)"}}},
        {"above the range",
         WidgetKind(u"stats"),
         {{"refresh", "12"}},
         {{"refresh", "Refresh must be between 0.5 and 10 — got 12"}}},
        {"below the range",
         WidgetKind(u"stats"),
         {{"refresh", "0.25"}},
         {{"refresh", "Refresh must be between 0.5 and 10 — got 0.25"}}},
        {"range ends are included", WidgetKind(u"stats"), {{"refresh", "10"}, {"connections", "0"}}, {}},
        {"padded number", WidgetKind(u"stats"), {{"refresh", "\t 2 "}}, {}},
        {"fraction of a whole-number key",
         WidgetKind(u"stats"),
         {{"connections", "2.5"}},
         {{"connections", "Connections must be a whole number"}}},
        {"whole-number key out of range",
         WidgetKind(u"stats"),
         {{"connections", "11"}},
         {{"connections", "Connections must be between 0 and 10 — got 11"}}},
        {"whole-number key not a number",
         WidgetKind(u"stats"),
         {{"connections", "some"}},
         {{"connections", "Connections must be a number (e.g. 0)"}}},
        {"3.0 is in range but not whole",
         WidgetKind(u"stats"),
         {{"connections", "3.0"}},
         {{"connections", "Connections must be a whole number"}}},
        {"2,0 is in range but not whole",
         WidgetKind(u"stats"),
         {{"connections", "2,0"}},
         {{"connections", "Connections must be a whole number"}}},
        {"an exponent is not whole",
         WidgetKind(u"stats"),
         {{"connections", "1e1"}},
         {{"connections", "Connections must be a whole number"}}},
        {"signed whole number", WidgetKind(u"stats"), {{"connections", "+3"}}, {}},
        {"option outside the list",
         WidgetKind(u"stats"),
         {{"selfcpu", "yes"}},
         {{"selfcpu", "Choose one of: on, off"}}},
        {"options are case-sensitive",
         WidgetKind(u"stats"),
         {{"selfcpu", "ON"}},
         {{"selfcpu", "Choose one of: on, off"}}},
        {"options keep their order", WidgetKind(u"stats"), {{"ssid", "maybe"}}, {{"ssid", "Choose one of: off, on"}}},
        {"padded option", WidgetKind(u"stats"), {{"network", " off "}}, {}},
        {"one message per wrong key",
         WidgetKind(u"stats"),
         {{"refresh", "x"}, {"network", "no"}, {"connections", "99"}},
         {{"refresh", "Refresh must be a number (e.g. 0.5)"},
          {"network", "Choose one of: on, off"},
          {"connections", "Connections must be between 0 and 10 — got 99"}}},
        {"keys outside the schema are ignored", WidgetKind(u"stats"), {{"colour", "mauve"}}, {}},
    });
}

// The message quotes what was typed, not a rendering of its value.
TEST(WidgetValidation, HugeAndNonFiniteNumbersGetTheRangeMessage)
{
    // A double ends near 1.8e308, so "1e999" reads as infinity, which is above 10 and gets the
    // range message. The words "inf" and "nan" do not read as numbers at all. The 21 digits given
    // for connections fit no 64-bit integer, so the range has to be judged without converting to
    // one. "1e-999" reads as 0, inside 0 to 10, and then fails for its spelling. Quoting through
    // fmt would show "inf" or "1e+20" here.
    expectCases({
        {"overflow to infinity",
         WidgetKind(u"stats"),
         {{"refresh", "1e999"}},
         {{"refresh", "Refresh must be between 0.5 and 10 — got 1e999"}}},
        {"negative overflow",
         WidgetKind(u"stats"),
         {{"refresh", "-1e999"}},
         {{"refresh", "Refresh must be between 0.5 and 10 — got -1e999"}}},
        {"whole but beyond 64 bits",
         WidgetKind(u"stats"),
         {{"connections", "100000000000000000000"}},
         {{"connections", "Connections must be between 0 and 10 — got 100000000000000000000"}}},
        {"a port far beyond 16 bits",
         WidgetKind(u"irc"),
         {{"port", "99999999999999999999999"}},
         {{"port", "Port must be between 1 and 65535 — got 99999999999999999999999"}}},
        {"inf is not a number",
         WidgetKind(u"stats"),
         {{"refresh", "inf"}},
         {{"refresh", "Refresh must be a number (e.g. 0.5)"}}},
        {"nan is not a number",
         WidgetKind(u"stats"),
         {{"refresh", "nan"}},
         {{"refresh", "Refresh must be a number (e.g. 0.5)"}}},
        {"underflow reads as zero",
         WidgetKind(u"stats"),
         {{"connections", "1e-999"}},
         {{"connections", "Connections must be a whole number"}}},
    });
}

// Entries are separated by commas; each is LABEL=zone or a zone alone, and a label may hold a
// blank, as NIGHT CITY does. The count takes precedence over the zones: seven clocks with
// Mars/Base among them report the count. Within the limit, the first unknown zone is the one
// quoted.
TEST(WidgetValidation, ClockZones)
{
    // ", ," has no entry and "A= , B=\t," has labels without zones, so no clock is left and the
    // message shows the expected form. A value that is blank altogether is a different case: it
    // counts as not set and is accepted, as AllBlankValuesAreValidForEveryKind checks.
    expectCases({
        {"the default clocks",
         WidgetKind(u"clocks"),
         {{"zones", "DENVER=America/Denver, TOKYO=Asia/Tokyo, LONDON=Europe/London, NIGHT CITY=America/Los_Angeles"}},
         {}},
        {"bare zones", WidgetKind(u"clocks"), {{"zones", "Europe/Berlin,Asia/Tokyo"}}, {}},
        {"aliases and Etc zones of the system's database",
         WidgetKind(u"clocks"),
         {{"zones", "Etc/GMT+12, GMT, Etc/UTC, US/Eastern, Europe/Kiev, Asia/Calcutta"}},
         {}},
        {"a path out of the database",
         WidgetKind(u"clocks"),
         {{"zones", "X=../../../etc/localtime"}},
         {{"zones",
           "Unknown time zone \"../../../etc/localtime\" — use an IANA name like Europe/Berlin or Asia/Tokyo"}}},
        {"seven clocks", WidgetKind(u"clocks"), {{"zones", kSevenClocks}}, {{"zones", "At most 6 clocks (got 7)"}}},
        {"seven clocks with a bad zone report the count",
         WidgetKind(u"clocks"),
         {{"zones", QString::fromUtf8(kSevenClocks).replace("Asia/Tokyo", "Mars/Base")}},
         {{"zones", "At most 6 clocks (got 7)"}}},
        {"first unknown zone",
         WidgetKind(u"clocks"),
         {{"zones", "TOKYO=Asia/Tokyo, MARS=Mars/Base, X=Nowhere/City"}},
         {{"zones", "Unknown time zone \"Mars/Base\" — use an IANA name like Europe/Berlin or Asia/Tokyo"}}},
        {"zone names are case-sensitive",
         WidgetKind(u"clocks"),
         {{"zones", "asia/tokyo"}},
         {{"zones", "Unknown time zone \"asia/tokyo\" — use an IANA name like Europe/Berlin or Asia/Tokyo"}}},
        {"no entry at all",
         WidgetKind(u"clocks"),
         {{"zones", ", ,"}},
         {{"zones", "Use LABEL=Area/City, e.g. DENVER=America/Denver"}}},
        {"only blank zones",
         WidgetKind(u"clocks"),
         {{"zones", "A= , B=\t,"}},
         {{"zones", "Use LABEL=Area/City, e.g. DENVER=America/Denver"}}},
        {"format option", WidgetKind(u"clocks"), {{"format", "24H"}}, {{"format", "Choose one of: app, 12h, 24h"}}},
    });
}

// Besides its own range, each coordinate needs the other one. The pair message sits under lat even
// when lon is the one filled in, and a lat made of blanks counts as missing. The key's own error
// wins over the pair message: lat "100" without a lon reports the range.
TEST(WidgetValidation, WeatherCoordinates)
{
    // With lat "40" and lon "-200" both are filled in, so the pair rule stays silent and only lon
    // gets a message. Ranges belong to the kind, not to the key name: refresh runs from 5 to 180
    // here and from 0.5 to 10 for stats.
    expectCases({
        {"only latitude",
         WidgetKind(u"weather"),
         {{"lat", "40"}},
         {{"lat", "Set both latitude and longitude (or neither for Denver)"}}},
        {"only longitude",
         WidgetKind(u"weather"),
         {{"lon", "-105"}, {"lat", "  "}},
         {{"lat", "Set both latitude and longitude (or neither for Denver)"}}},
        {"latitude range message stays",
         WidgetKind(u"weather"),
         {{"lat", "100"}},
         {{"lat", "Latitude must be between -90 and 90 — got 100"}}},
        {"latitude not a number",
         WidgetKind(u"weather"),
         {{"lat", "north"}, {"lon", "1"}},
         {{"lat", "Latitude must be a number (e.g. -90.0)"}}},
        {"bad longitude with latitude set",
         WidgetKind(u"weather"),
         {{"lat", "40"}, {"lon", "-200"}},
         {{"lon", "Longitude must be between -180 and 180 — got -200"}}},
        {"both with decimal commas", WidgetKind(u"weather"), {{"lat", "39,74"}, {"lon", "-104,99"}}, {}},
        {"refresh minutes",
         WidgetKind(u"weather"),
         {{"refresh", "1"}},
         {{"refresh", "Refresh must be between 5 and 180 — got 1"}}},
        {"units", WidgetKind(u"weather"), {{"units", "K"}}, {{"units", "Choose one of: F, C"}}},
        {"the place query is free text", WidgetKind(u"weather"), {{"query", "São Paulo; DROP"}}, {}},
    });
}

// One trailing "s" is taken off an interval before it is read: "5s" becomes 5, "5ss" leaves "5s"
// and "s" leaves nothing, and neither of these two is a number. The interval is then held against
// 0.5 to 60 and not against a list of choices, which is why "4" passes and "90" gets a range
// message.
TEST(WidgetValidation, PingAndPulseHostsAndIntervals)
{
    // Hosts may be separated by commas or blanks, so "-x " followed by hostList(9) makes ten
    // entries; the refused first one is reported, not the count. The limit of 8 holds for pulse,
    // while ping takes nine. The colons of an IPv6 address must not be taken for a port: "::1"
    // passes where "host:0" fails.
    expectCases({
        {"interval off the presets but in range", WidgetKind(u"ping"), {{"interval", "4"}}, {}},
        {"interval with a unit", WidgetKind(u"ping"), {{"interval", "5s"}}, {}},
        {"interval too short",
         WidgetKind(u"ping"),
         {{"interval", "0.1"}},
         {{"interval", "Ping interval must be between 0.5 and 60 — got 0.1"}}},
        {"only one unit letter comes off",
         WidgetKind(u"ping"),
         {{"interval", "5ss"}},
         {{"interval", "Ping interval must be a number (e.g. 0.5)"}}},
        {"unit letter alone",
         WidgetKind(u"ping"),
         {{"interval", "s"}},
         {{"interval", "Ping interval must be a number (e.g. 0.5)"}}},
        {"first unsafe host",
         WidgetKind(u"ping"),
         {{"hosts", "1.1.1.1, bad/host, -x"}},
         {{"hosts", "\"bad/host\" is not a valid host name or IP"}}},
        {"an option-like host",
         WidgetKind(u"ping"),
         {{"hosts", "-oProxyCommand=x"}},
         {{"hosts", "\"-oProxyCommand=x\" is not a valid host name or IP"}}},
        {"ping has no host limit", WidgetKind(u"ping"), {{"hosts", hostList(9)}}, {}},
        {"nine pinned hosts", WidgetKind(u"pulse"), {{"hosts", hostList(9)}}, {{"hosts", "Pin at most 8 hosts"}}},
        {"eight pinned hosts", WidgetKind(u"pulse"), {{"hosts", hostList(8)}}, {}},
        {"host message wins over the count",
         WidgetKind(u"pulse"),
         {{"hosts", "-x " + hostList(9)}},
         {{"hosts", "\"-x\" is not a valid host name or IP"}}},
        {"pulse interval out of range replaces the option message",
         WidgetKind(u"pulse"),
         {{"interval", "90"}},
         {{"interval", "Ping interval must be between 0.5 and 60 — got 90"}}},
        {"pulse alert", WidgetKind(u"pulse"), {{"alert", "loud"}}, {{"alert", "Choose one of: toast, sound, off"}}},
        // Ping has no port and no login: such a host would stay DOWN for ever.
        {"a port of zero",
         WidgetKind(u"pulse"),
         {{"hosts", "gateway, host:0"}},
         {{"hosts", "\"host:0\" is not a valid host name or IP"}}},
        {"a port past 16 bits",
         WidgetKind(u"ping"),
         {{"hosts", "127.0.0.1:70000"}},
         {{"hosts", "\"127.0.0.1:70000\" is not a valid host name or IP"}}},
        {"a login",
         WidgetKind(u"ping"),
         {{"hosts", "me@nas.lan"}},
         {{"hosts", "\"me@nas.lan\" is not a valid host name or IP"}}},
        {"IPv6 addresses", WidgetKind(u"ping"), {{"hosts", "::1, fe80::1, 2001:db8::8:800:200c:417a"}}, {}},
    });
}

// The ssh panels refuse a host the ssh layer would refuse, with the word the panel shows for it.
TEST(WidgetValidation, SshHosts)
{
    // Both kinds must give the same answers, so the same rows run for each. A login is accepted
    // here, unlike for ping, since ssh takes user@host. A value with a leading dash would be read
    // by ssh as an option, and ProxyCommand is one that runs a command. The last row leaves the
    // key out, which is as valid as a blank value.
    for (const WidgetKind& kind : {WidgetKind(u"sshstats"), WidgetKind(u"logtail")})
        expectCases({
            {"an option", kind, {{"host", "-oProxyCommand=touch /tmp/x"}}, {{"host", "invalid host"}}},
            {"a command after it", kind, {{"host", "trial host;id"}}, {{"host", "invalid host"}}},
            {"an alias", kind, {{"host", "homelab"}}, {}},
            {"a login and an address", kind, {{"host", "me@10.0.0.2"}}, {}},
            {"none: the session's host", kind, {}, {}},
        });
}

// Domains are separated by commas or blanks, and the message quotes the entry at fault, like
// "b/c.com" between "a.com" and "d". A malformed name, a user part and a bad port each have their
// own wording, so a change to one must not swallow another.
TEST(WidgetValidation, CertDomains)
{
    // The port must be one number from 1 to 65535: 8443 passes, 99999 is too large, and "1:2" is
    // not a single number, which gives the same message.
    expectCases({
        {"good domains", WidgetKind(u"cert"), {{"domains", "github.com, wikipedia.org"}}, {}},
        // The widget checks a name without a dot as well as any other.
        {"no dot", WidgetKind(u"cert"), {{"domains", "github.com localhost"}}, {}},
        {"unsafe",
         WidgetKind(u"cert"),
         {{"domains", "a.com,b/c.com,d"}},
         {{"domains", "\"b/c.com\" is not a domain like example.com"}}},
        // The widget checks "domain:port" on that port; a login or a port that is none it cannot check.
        {"with a port", WidgetKind(u"cert"), {{"domains", "example.com:8443, github.com"}}, {}},
        {"with a user",
         WidgetKind(u"cert"),
         {{"domains", "github.com user@example.com"}},
         {{"domains", "\"user@example.com\" names a user: give the domain alone, like example.com"}}},
        {"with a port that is none",
         WidgetKind(u"cert"),
         {{"domains", "example.com:99999"}},
         {{"domains", "\"example.com:99999\" is not a domain like example.com, with a port from 1 to 65535 after \":\" "
                      "if not 443"}}},
        {"with two ports",
         WidgetKind(u"cert"),
         {{"domains", "example.com:1:2"}},
         {{"domains", "\"example.com:1:2\" is not a domain like example.com, with a port from 1 to 65535 after \":\" "
                      "if not 443"}}},
    });
}

// Channels are split at commas, blanks, tabs and newlines, and empty pieces are dropped before
// counting. "#a,,#b, #c  #d,#e," therefore holds 5 channels and passes, while "#a #b,#c\t#d\n#e
// #f" holds 6.
TEST(WidgetValidation, IrcHostPortAndChannels)
{
    // The host is a single name here, so a blank inside it makes it invalid instead of splitting
    // it in two. Port 0 is a whole number but lies below the lower bound of 1, while "6697.0" is
    // in range and fails for its spelling.
    expectCases({
        {"port with a fraction", WidgetKind(u"irc"), {{"port", "6697.0"}}, {{"port", "Port must be a whole number"}}},
        {"port zero", WidgetKind(u"irc"), {{"port", "0"}}, {{"port", "Port must be between 1 and 65535 — got 0"}}},
        {"port above 16 bits",
         WidgetKind(u"irc"),
         {{"port", "70000"}},
         {{"port", "Port must be between 1 and 65535 — got 70000"}}},
        {"port with a plus", WidgetKind(u"irc"), {{"port", "+6697"}}, {}},
        {"host with a blank", WidgetKind(u"irc"), {{"host", "irc example.net"}}, {{"host", "Not a valid host name"}}},
        {"six channels",
         WidgetKind(u"irc"),
         {{"channels", "#a #b,#c\t#d\n#e #f"}},
         {{"channels", "At most 5 channels"}}},
        {"five channels with empty pieces", WidgetKind(u"irc"), {{"channels", "#a,,#b, #c  #d,#e,"}}, {}},
        {"tls option", WidgetKind(u"irc"), {{"tls", "yes"}}, {{"tls", "Choose one of: on, off"}}},
        {"the password field is not examined", WidgetKind(u"irc"), {{"password", "anything at all"}}, {}},
    });
}

// The custom characters depend on another key: with charset "custom" they must not be blank, and
// the message goes to chars, the field to fill in. The length limit applies regardless, so 201
// characters are refused with "katakana" selected too.
TEST(WidgetValidation, EyeCandySettings)
{
    // The limit is inclusive: 200 characters are the longest text accepted. For contacts, "2.5"
    // lies inside 1 to 20 and fails for its fraction, while "0" is whole and fails for the range.
    // Speed "0.25" in the last row is the lower bound itself.
    expectCases({
        {"custom set without characters",
         WidgetKind(u"matrix"),
         {{"charset", "custom"}, {"chars", " "}},
         {{"chars", "Enter some characters for the custom set"}}},
        {"200 custom characters", WidgetKind(u"matrix"), {{"chars", repeated("x", 200)}}, {}},
        {"201 custom characters whatever the set",
         WidgetKind(u"matrix"),
         {{"charset", "katakana"}, {"chars", repeated("ア", 201)}},
         {{"chars", "Keep custom characters under 200"}}},
        {"matrix speed",
         WidgetKind(u"matrix"),
         {{"speed", "5"}},
         {{"speed", "Speed must be between 0.25 and 4 — got 5"}}},
        {"matrix colour",
         WidgetKind(u"matrix"),
         {{"color", "red"}},
         {{"color", "Choose one of: accent, accent2, success, text, failure"}}},
        {"fractional contacts",
         WidgetKind(u"radar"),
         {{"contacts", "2.5"}},
         {{"contacts", "Contacts must be a whole number"}}},
        {"no contacts",
         WidgetKind(u"radar"),
         {{"contacts", "0"}},
         {{"contacts", "Contacts must be between 1 and 20 — got 0"}}},
        {"slow sweep",
         WidgetKind(u"radar"),
         {{"speed", "0.1"}},
         {{"speed", "Speed must be between 0.25 and 4 — got 0.1"}}},
        {"traceroute target",
         WidgetKind(u"globe"),
         {{"traceroute", "1.1.1.1; rm"}},
         {{"traceroute", "Not a valid host name or IP"}}},
        {"traceroute host", WidgetKind(u"globe"), {{"traceroute", "one.one.one.one"}, {"speed", "0.25"}}, {}},
    });
}

// Lists are separated by "|", but the kinds differ in trimming. A glitch message counts its
// blanks: 2 blanks and 59 letters make 61, one past the limit of 60. Lines of cipherdrop and deck
// names of choombas are trimmed first, so 3 blanks, 48 letters and 2 blanks count as 48 and pass.
// These limits are inclusive as well.
TEST(WidgetValidation, FunSettings)
{
    // The message lists the styles in a fixed order, so this text has to change along with any
    // style that is added, removed or moved.
    const QString busyStyles =
        "Choose one of: random, cracker, sniff, uplink, decrypt, compile, portscan, firewall, "
        "exfil, hacker, install, logtail, dmesg, dbmigrate, traceroute, k8s, aitrain, rsync, gitclone";
    // The seed covers the unsigned 64-bit numbers: 18446744073709551615, which is 2^64 - 1,
    // passes, while one more and "-1" get the whole-number message. A pet name is counted in
    // visible characters, so 16 thumbs with a skin tone pass although they are 64 UTF-16 code
    // units. With 13 decks and one more of 21 letters, the overlong name is reported and not the
    // count.
    expectCases({
        {"busy speed", WidgetKind(u"busy"), {{"speed", "x"}}, {{"speed", "Speed must be a number (e.g. 0.25)"}}},
        {"busy style case", WidgetKind(u"busy"), {{"style", "Cracker"}}, {{"style", busyStyles}}},
        {"60-character message", WidgetKind(u"glitch"), {{"messages", "HI|" + repeated("m", 60)}}, {}},
        {"61-character message",
         WidgetKind(u"glitch"),
         {{"messages", "HI||" + repeated("m", 61) + "|" + repeated("n", 70)}},
         {{"messages", "Keep each message under 60 characters"}}},
        {"messages are not trimmed",
         WidgetKind(u"glitch"),
         {{"messages", "A|  " + repeated("m", 59) + "|B"}},
         {{"messages", "Keep each message under 60 characters"}}},
        {"glitch frequency",
         WidgetKind(u"glitch"),
         {{"frequency", "max"}},
         {{"frequency", "Choose one of: low, normal, high, chaos"}}},
        {"16-character pet name", WidgetKind(u"glitchpet"), {{"name", repeated("R", 16)}}, {}},
        {"17-character pet name",
         WidgetKind(u"glitchpet"),
         {{"name", repeated("R", 17)}},
         {{"name", "Keep the pet name under 16 characters"}}},
        {"characters are what the user sees", WidgetKind(u"glitchpet"), {{"name", repeated("👍🏽", 16)}}, {}},
        {"interval off the presets", WidgetKind(u"cipherdrop"), {{"interval", "7"}}, {}},
        {"interval with a unit", WidgetKind(u"cipherdrop"), {{"interval", "7s"}}, {}},
        {"interval too short",
         WidgetKind(u"cipherdrop"),
         {{"interval", "3"}},
         {{"interval", "Rotate interval must be between 5 and 120 — got 3"}}},
        {"48-character line after trimming",
         WidgetKind(u"cipherdrop"),
         {{"lines", "A|   " + repeated("L", 48) + "  |B"}},
         {}},
        {"49-character line",
         WidgetKind(u"cipherdrop"),
         {{"lines", "A|" + repeated("L", 49)}},
         {{"lines", "Keep each line under 48 characters"}}},
        {"tempo off the presets", WidgetKind(u"beatgrid"), {{"bpm", "97"}}, {}},
        {"fractional tempo", WidgetKind(u"beatgrid"), {{"bpm", "97.5"}}, {{"bpm", "BPM must be a whole number"}}},
        {"fast tempo",
         WidgetKind(u"beatgrid"),
         {{"bpm", "300"}},
         {{"bpm", "BPM must be between 40 and 200 — got 300"}}},
        {"beat grid audio", WidgetKind(u"beatgrid"), {{"audio", "on"}}, {{"audio", "Choose one of: auto, off"}}},
        {"twelve decks", WidgetKind(u"choombas"), {{"names", names(12)}}, {}},
        {"thirteen decks", WidgetKind(u"choombas"), {{"names", names(13)}}, {{"names", "At most 12 demo decks"}}},
        {"blank decks do not count", WidgetKind(u"choombas"), {{"names", names(12) + "| |\t|"}}, {}},
        {"long deck name wins over the count",
         WidgetKind(u"choombas"),
         {{"names", names(13) + "|" + repeated("D", 21)}},
         {{"names", "Keep each deck name under 20 characters"}}},
        {"deck names are trimmed", WidgetKind(u"choombas"), {{"names", "  " + repeated("D", 20) + "  "}}, {}},
        {"negative seed", WidgetKind(u"choombas"), {{"seed", "-1"}}, {{"seed", "Seed must be a whole number"}}},
        {"largest seed", WidgetKind(u"choombas"), {{"seed", "18446744073709551615"}}, {}},
        {"seed beyond 64 bits",
         WidgetKind(u"choombas"),
         {{"seed", "18446744073709551616"}},
         {{"seed", "Seed must be a whole number"}}},
        {"seed with a plus", WidgetKind(u"choombas"), {{"seed", "+42"}}, {}},
        {"wire leaves its feed list to the panel", WidgetKind(u"wire"), {{"feeds", "ftp://x y"}}, {}},
        {"wire in range", WidgetKind(u"wire"), {{"interval", "240"}, {"speed", "0,25"}}, {}},
        {"wire words for numbers",
         WidgetKind(u"wire"),
         {{"interval", "abc"}, {"speed", "fast"}},
         {{"interval", "Fetch interval must be a number (e.g. 15)"}, {"speed", "Speed must be a number (e.g. 0.25)"}}},
        {"wire minutes are whole, as its example",
         WidgetKind(u"wire"),
         {{"interval", "15.0"}},
         {{"interval", "Fetch interval must be a whole number"}}},
        {"wire out of range",
         WidgetKind(u"wire"),
         {{"interval", "1"}, {"speed", "99"}},
         {{"interval", "Fetch interval must be between 15 and 240 — got 1"},
          {"speed", "Speed must be between 0.25 and 4 — got 99"}}},
        {"wire interval in whole minutes",
         WidgetKind(u"wire"),
         {{"interval", "20.5"}},
         {{"interval", "Fetch interval must be a whole number"}}},
        {"wire mode", WidgetKind(u"wire"), {{"mode", "rss"}}, {{"mode", "Choose one of: lore, feeds"}}},
    });
}

// (The ssh panels' host has its rule: WidgetValidation.SshHosts.)
TEST(WidgetValidation, KindsWithoutRulesAcceptAnything)
{
    // The host has the form that sshstats and logtail refuse, so a rule extended by mistake to one
    // of the kinds below would show up as a message.
    const WidgetConfig junk{{"host", "-oProxyCommand=x"}, {"path", "; rm -rf /"}, {"project", "\n"}, {"model", "?"}};
    for (WidgetKind kind :
         {WidgetKind(u"ports"), WidgetKind(u"git"), WidgetKind(u"procs"), WidgetKind(u"docker"),
          WidgetKind(u"clipboard"), WidgetKind(u"netmap"), WidgetKind(u"thermal"), WidgetKind(u"grok"),
          WidgetKind(u"hex"), WidgetKind(u"audio"), WidgetKind(u"call"), WidgetKind(u"cam")}) {
        EXPECT_EQ(rules().validate(junk, kind), Messages{}) << WidgetKind(kind).rawValue().toStdString();
    }
    // This kind does check an option, so it is tested apart from the list above. The parentheses
    // around Messages keep its commas inside one macro argument, because the preprocessor does not
    // treat braces as grouping.
    EXPECT_EQ(rules().validate({{"hidetext", "yes"}}, WidgetKind(u"ledger")),
              (Messages{{"hidetext", "Choose one of: off, on"}}));
}

// Blank means not set, which is accepted even where a lone separator or unit letter would not be.
// All settings of a kind are blank at once, so rules that span two keys are covered too: lat and
// lon are then both missing, which is allowed.
TEST(WidgetValidation, AllBlankValuesAreValidForEveryKind)
{
    for (WidgetKind kind : allWidgetKinds()) {
        WidgetConfig blank;
        // Picks one of two forms of blank by the length of the key: "refresh" with 7 letters gets
        // blanks and a tab, "interval" with 8 gets an empty string. The choice is the same on
        // every run, so a failure can be repeated.
        for (const WidgetSetting& setting : rules().settings(kind))
            blank.insert(setting.key, setting.key.size() % 2 ? QStringLiteral(" \t ") : QString());
        EXPECT_EQ(rules().validate(blank, kind), Messages{}) << kind.rawValue().toStdString();
    }
}

// An example offered to the user must itself pass the rules. The placeholders of a kind go in
// together, so rules spanning two settings are tried as well, and a new setting with an unusable
// placeholder fails here without a new row.
TEST(WidgetValidation, EveryPlaceholderIsValid)
{
    for (WidgetKind kind : allWidgetKinds()) {
        WidgetConfig defaults;
        // Settings with a keychainAccount and the key query are left out, so this test says
        // nothing about their placeholders.
        for (const WidgetSetting& setting : rules().settings(kind))
            if (!setting.keychainAccount && setting.key != u"query")
                defaults.insert(setting.key, setting.placeholder);
        EXPECT_EQ(rules().validate(defaults, kind), Messages{}) << kind.rawValue().toStdString();
    }
}

// The text "x" is no number, so the upper bound, here just the lower one plus 1, plays no part in
// the result.
TEST(WidgetValidationNumbers, NumberMessagesShowTheLowerBoundWithAFraction)
{
    struct Case {
        double lower;
        const char* example;
    };
    // A whole bound gets ".0" appended, so 3 shows as "3.0", while 0.25 stays as it is. The
    // whole-number key connections has another form, "(e.g. 0)".
    const Case cases[] = {{0.5, "0.5"}, {0, "0.0"}, {3, "3.0"}, {-90, "-90.0"}, {1, "1.0"}, {0.25, "0.25"}};
    for (const Case& c : cases)
        EXPECT_EQ(WidgetValidation::num(QStringLiteral("x"), {c.lower, c.lower + 1}, QStringLiteral("Value")),
                  QStringLiteral("Value must be a number (e.g. %1)").arg(QString::fromUtf8(c.example)));
}

TEST(WidgetValidationNumbers, FmtWritesWholeValuesWithoutAFraction)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Negative zero must lose its sign. 9007199254740992 is 2^53 and is written out digit by
    // digit, while 1e20, just as whole, takes the exponent form, so the switch lies somewhere
    // between them. Infinity and NaN must not reach a conversion to an integer type, which is
    // undefined for them in C++.
    const Case cases[] = {
        {10, "10"},
        {-90, "-90"},
        {65535, "65535"},
        {0.5, "0.5"},
        {0.25, "0.25"},
        {0.1, "0.1"},
        {-0.0, "0"},
        {12.75, "12.75"},
        {9007199254740992.0, "9007199254740992"},
        {1e20, "1e+20"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidgetValidation::fmt(c.value), QString::fromUtf8(c.expected)) << c.expected;
}

// Takes an optional sign, digits with an optional point, and an optional exponent, with nothing
// around them. Trimming and the decimal comma, both accepted by validate(), are not done here: "
// 5" and "1,5" give no value.
TEST(WidgetValidationNumbers, ReadNumberTakesPlainDecimalsOnly)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        // Empty means the text is not a number. Overflow is not that case: it gives an infinity
        // with the sign of the text, and underflow gives 0, so a range check can still judge both.
        std::optional<double> expected;
    };
    // A digit is needed on at least one side of the point, so "5." and ".5" pass and "." does not.
    // An exponent needs digits before and after the "e". The last row is a digit of another
    // script, which QChar::isDigit would accept.
    const Case cases[] = {
        {"5", 5},       {"5.", 5},        {".5", 0.5},   {"+1", 1},      {"-2e3", -2000}, {"1E2", 100}, {"1e+2", 100},
        {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0}, {"", {}},       {".", {}},       {"+", {}},    {"e5", {}},
        {"1e", {}},     {"1e+", {}},      {"0x10", {}},  {"inf", {}},    {"nan", {}},     {" 5", {}},   {"5 ", {}},
        {"1,5", {}},    {"1_000", {}},    {"--1", {}},   {"\u0663", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = WidgetValidation::readNumber(QString::fromUtf8(c.text));
        // A mismatch ends the test here, so past this line either both sides hold a value or
        // neither does, and reading *c.expected below is valid whenever read has a value.
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            EXPECT_EQ(*read, *c.expected);
        }
    }
}
