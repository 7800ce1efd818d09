/*
 * Pins down the settings form of each widget kind in the application's table: keys, labels,
 * placeholders, options, flags and keyring accounts. A handwritten list of rows is compared with
 * the table kind by kind and in order. Further tests check which kinds have a form at all, that
 * keys do not clash within a kind, and what holds for placeholders whose text is left open. The
 * last test covers value(), which reads one setting from a config and falls back to a default.
 */
#include "../drawer/DrawerPrinters.h"
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetKind.h"
#include "support/AllWidgetKinds.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The table the application builds the drawer with.
const WidgetRules& rules()
{
    // Made on first use and kept for the rest of the run, so a reference to a kind's settings, as
    // the first test takes, does not hang on a temporary table.
    static const WidgetRules table = allWidgetRules();
    return table;
}

// Separate bits, read with `&`, for isHost, isFile and isGeo. There is none for isFolder, which
// the test expects to be false for each setting.
enum Flag : unsigned { none = 0, host = 1, file = 2, geo = 4 };

// One expected setting. Rows of the same kind must stand in the order of its form, since they are
// matched by position. The fields are filled in order as well, so a row that names a
// keychainAccount has to spell out its flags first, even when they are `none`.
struct Row {
    WidgetKind kind;
    const char* key;
    const char* label;
    // Null leaves the text open: the test then asks only for a placeholder that is not blank.
    const char* placeholder;
    QStringList options;
    unsigned flags = none;
    // Null expects the setting to hold no account at all, which is not the same as an empty name.
    const char* keychainAccount = nullptr;
};

// Options are compared in order, so this list and offOn are not interchangeable. In the rows below
// the placeholder is the first option: "on" with onOff, "off" with offOn. These lists must stay
// above kRows, because objects at namespace scope are initialized from top to bottom and the rows
// copy them.
const QStringList onOff{"on", "off"};
const QStringList offOn{"off", "on"};
// Shared by ping and pulse. It starts at the minimum of 0.5 that both labels state and contains
// both placeholders, 3 and 2.
const QStringList pingPresets{"0.5", "1", "2", "3", "5", "10", "30", "60"};

// The whole form of every kind, in order. Placeholders the implementation chooses (cert domains, ssh
// hosts, the IRC host, the feed URL, the key hint) are checked by their rule, not their text.
const Row kRows[] = {
    {WidgetKind(u"stats"), "refresh", "Refresh every (seconds, 0.5–10)", "1", {}},
    {WidgetKind(u"stats"), "selfcpu", "QuorTerm CPU line (this app only)", "on", onOff},
    {WidgetKind(u"stats"), "network", "Network section", "on", onOff},
    {WidgetKind(u"stats"), "connections", "Active connections shown (0–10)", "3", {}},
    {WidgetKind(u"stats"), "ssid", "Show Wi-Fi name", "off", offOn},
    {WidgetKind(u"clocks"),
     "zones",
     "Clocks: LABEL=Time/Zone, comma-separated (max 6)",
     "DENVER=America/Denver, TOKYO=Asia/Tokyo, LONDON=Europe/London, NIGHT CITY=America/Los_Angeles",
     {}},
    {WidgetKind(u"clocks"), "format", "Time format (app = Widgets ▸ Use 24-Hour Clock)", "app", {"app", "12h", "24h"}},
    {WidgetKind(u"nowplaying"),
     "prefer",
     "Player — auto (whichever is running, else the music player) · music · spotify",
     "auto",
     {"auto", "music", "spotify"}},
    {WidgetKind(u"nowplaying"), "idle", "Seconds idle before equalizer mode (3–600)", "8", {}},
    {WidgetKind(u"weather"), "query", "Find location: US ZIP / postal code or city", "80202  or  Tokyo", {}, geo},
    {WidgetKind(u"weather"), "label", "Place name (shown)", "Denver", {}},
    {WidgetKind(u"weather"), "lat", "Latitude (-90…90)", "39.74", {}},
    {WidgetKind(u"weather"), "lon", "Longitude (-180…180)", "-104.99", {}},
    {WidgetKind(u"weather"), "units", "Units", "F", {"F", "C"}},
    {WidgetKind(u"weather"), "refresh", "Refresh every (minutes, 5–180)", "15", {}},
    {WidgetKind(u"ping"), "hosts", "Hosts (comma-separated)", "gateway, 1.1.1.1, 8.8.8.8", {}},
    {WidgetKind(u"ping"), "interval", "Ping interval (seconds; min 0.5)", "3", pingPresets},
    {WidgetKind(u"pulse"), "hosts", "Pinned hosts (comma-separated, max 8)", "gateway, 1.1.1.1, 8.8.8.8", {}},
    {WidgetKind(u"pulse"), "interval", "Ping interval (seconds; min 0.5)", "2", pingPresets},
    {WidgetKind(u"pulse"), "alert", "When a host goes down / comes back", "toast", {"toast", "sound", "off"}},
    {WidgetKind(u"pulse"), "promptBars", "Drive the Signal Bars prompt (style H)", "on", onOff},
    {WidgetKind(u"cert"), "domains", "Domains (comma-separated)", nullptr, {}},
    {WidgetKind(u"netmap"),
     "project",
     "Topolyx project (blank = newest, 'arp' = local ARP)",
     "~/Downloads/Home.topolyx",
     {},
     file},
    {WidgetKind(u"sshstats"), "host", "SSH host (from ~/.ssh/config)", nullptr, {}, host},
    {WidgetKind(u"logtail"), "host", "SSH host (from ~/.ssh/config)", nullptr, {}, host},
    {WidgetKind(u"logtail"), "path", "Remote log file", "/var/log/syslog", {}},
    {WidgetKind(u"ledger"), "hidetext", "Hide command text (show only exit status and time)", "off", offOn},
    {WidgetKind(u"grok"), "apiKey", "xAI API key (stored in keyring only)", nullptr, {}, none, "xai-api-key"},
    {WidgetKind(u"grok"), "model", "Model", "grok-4", {}},
    {WidgetKind(u"irc"), "host", "IRC host", nullptr, {}},
    {WidgetKind(u"irc"), "port", "Port (blank = 6697 TLS / 6667 plain)", "6697", {}},
    {WidgetKind(u"irc"), "nick", "Nick", "quorterm", {}},
    {WidgetKind(u"irc"), "channels", "Channels (comma-separated, max 5)", "#quorterm", {}},
    {WidgetKind(u"irc"), "tls", "TLS (on by default — off is plaintext)", "on", onOff},
    {WidgetKind(u"irc"), "allowPlainPass", "Allow password over plaintext (off by default)", "off", offOn},
    {WidgetKind(u"irc"),
     "password",
     "Server / NickServ password (keyring per host)",
     "optional",
     {},
     none,
     "irc-server-pass"},
    {WidgetKind(u"matrix"), "speed", "Speed (0.25–4×)", "1", {}},
    {WidgetKind(u"matrix"), "charset", "Characters", "katakana", {"katakana", "binary", "hex", "latin", "custom"}},
    {WidgetKind(u"matrix"), "chars", "Custom characters (when Characters = custom)", "QUORTERM01", {}},
    {WidgetKind(u"matrix"), "color", "Color", "accent", {"accent", "accent2", "success", "text", "failure"}},
    {WidgetKind(u"radar"), "speed", "Sweep speed (0.25–4×)", "1", {}},
    {WidgetKind(u"radar"), "contacts", "Contacts (1–20)", "7", {}},
    {WidgetKind(u"globe"), "traceroute", "Real traceroute target (blank = demo arcs)", "1.1.1.1", {}},
    {WidgetKind(u"globe"), "speed", "Spin speed (0.25–4×)", "1", {}},
    {WidgetKind(u"busy"), "speed", "Speed (0.25–4×)", "1", {}},
    {WidgetKind(u"busy"),
     "style",
     "Style (Random = new look each show)",
     "random",
     {"random", "cracker", "sniff", "uplink", "decrypt", "compile", "portscan", "firewall", "exfil", "hacker",
      "install", "logtail", "dmesg", "dbmigrate", "traceroute", "k8s", "aitrain", "rsync", "gitclone"}},
    {WidgetKind(u"glitch"), "frequency", "Glitch frequency", "normal", {"low", "normal", "high", "chaos"}},
    {WidgetKind(u"glitch"), "messages", "Messages, separated by |", "WAKE UP, SAMURAI.|I SEE YOU.", {}},
    {WidgetKind(u"glitchpet"), "name", "Pet name (max 16)", "RABBIT", {}},
    {WidgetKind(u"cipherdrop"), "interval", "Rotate every (seconds)", "12", {"8", "12", "20", "30", "45"}},
    {WidgetKind(u"cipherdrop"),
     "lines",
     "Custom lines, separated by | (blank = built-in pack)",
     "ENCRYPT THE BORING STUFF TOO.|STAY CURIOUS. STAY ENCRYPTED.",
     {}},
    {WidgetKind(u"beatgrid"), "bpm", "BPM", "120", {"80", "100", "120", "140", "160"}},
    {WidgetKind(u"beatgrid"),
     "audio",
     "Audio pulse — auto (shared EQ tap) · off (metronome only)",
     "auto",
     {"auto", "off"}},
    {WidgetKind(u"choombas"),
     "names",
     "Demo decks, separated by | (blank = built-in fiction list)",
     "NEON.KITSUNE|DECKZERO|CHOOM.EXE",
     {}},
    {WidgetKind(u"choombas"), "seed", "RNG seed (blank = default)", "42", {}},
    {WidgetKind(u"wire"),
     "mode",
     "Mode — lore (offline, generated) · feeds (your RSS/Atom)",
     "lore",
     {"lore", "feeds"}},
    {WidgetKind(u"wire"), "feeds", "Feeds: https:// RSS or Atom URLs, comma-separated (max 8)", nullptr, {}},
    {WidgetKind(u"wire"), "interval", "Fetch every (minutes, 15–240)", "30", {}},
    {WidgetKind(u"wire"), "speed", "Ticker speed (0.25–4×)", "1", {}},
};

} // namespace

TEST(WidgetSettingsSchema, EveryKindHasExactlyItsFieldsInOrder)
{
    // Goes by the table and not by kRows, so an added kind that has settings but no rows here
    // fails at the size check, with 0 rows expected.
    for (WidgetKind kind : allWidgetKinds()) {
        SCOPED_TRACE(kind.rawValue().toStdString());
        // Pointers are enough, since kRows lives as long as the program.
        QList<const Row*> rows;
        for (const Row& row : kRows)
            if (row.kind == kind)
                rows << &row;
        const QList<WidgetSetting>& settings = rules().settings(kind);
        // One counter indexes both lists below, so they must be equally long. A different count
        // ends the test at the first kind concerned.
        ASSERT_EQ(settings.size(), rows.size());
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const Row& row = *rows[index];
            const WidgetSetting& setting = settings[index];
            // Stacks on the trace of the kind, so a failure names both the kind and the key.
            SCOPED_TRACE(row.key);
            EXPECT_EQ(setting.key, QString::fromUtf8(row.key));
            EXPECT_EQ(setting.id(), setting.key);
            EXPECT_EQ(setting.label, QString::fromUtf8(row.label));
            if (row.placeholder) {
                EXPECT_EQ(setting.placeholder, QString::fromUtf8(row.placeholder));
            } else {
                EXPECT_FALSE(setting.placeholder.trimmed().isEmpty());
            }
            EXPECT_EQ(setting.options, row.options);
            // The comparison works both ways: a setting marked in the table but not in its row
            // fails just like the reverse.
            EXPECT_EQ(setting.isHost, (row.flags & host) != 0);
            EXPECT_EQ(setting.isFile, (row.flags & file) != 0);
            EXPECT_EQ(setting.isGeo, (row.flags & geo) != 0);
            EXPECT_FALSE(setting.isFolder);
            if (row.keychainAccount) {
                EXPECT_EQ(setting.keychainAccount, QString::fromUtf8(row.keychainAccount));
            } else {
                EXPECT_EQ(setting.keychainAccount, std::nullopt);
            }
        }
    }
}

TEST(WidgetSettingsSchema, KindsWithoutSettingsAndWithThem)
{
    // This local list hides the Flag enumerator of the same name inside the test. Its kinds have
    // no rows in kRows, while each kind in `some` has at least one, so a kind that gains its first
    // setting has to move from one list to the other.
    const QStringList none{"ports", "git", "procs", "docker", "clipboard", "thermal", "hex", "audio", "call", "cam"};
    const QStringList some{"stats",    "clocks",  "nowplaying", "weather",    "ping",     "pulse",    "cert",  "netmap",
                           "sshstats", "logtail", "ledger",     "grok",       "irc",      "matrix",   "radar", "globe",
                           "busy",     "glitch",  "glitchpet",  "cipherdrop", "beatgrid", "choombas", "wire"};
    for (const QString& id : none) {
        ASSERT_TRUE(allWidgetKinds().contains(WidgetKind(id))) << id.toStdString();
        EXPECT_TRUE(rules().settings(WidgetKind(id)).isEmpty()) << id.toStdString();
    }
    for (const QString& id : some) {
        // Settings of a kind outside the table read as those of stats, which are not empty, so
        // without this line a kind gone from the table would still pass. The first test would not
        // notice it either, as it visits only kinds the table holds.
        ASSERT_TRUE(allWidgetKinds().contains(WidgetKind(id))) << id.toStdString();
        EXPECT_FALSE(rules().settings(WidgetKind(id)).isEmpty()) << id.toStdString();
    }
}

TEST(WidgetSettingsSchema, KeysAreUniqueWithinAKind)
{
    for (WidgetKind kind : allWidgetKinds()) {
        // A config is read by key alone, so two settings with the same key in one form would share
        // one value. The set drops repeats and then comes out smaller than the list.
        QSet<QString> keys;
        for (const WidgetSetting& setting : rules().settings(kind))
            keys.insert(setting.key);
        EXPECT_EQ(keys.size(), rules().settings(kind).size()) << kind.rawValue().toStdString();
    }
}

TEST(WidgetSettingsSchema, ImplementerPlaceholdersFollowTheirRules)
{
    // Looks a setting up by its key. An unknown key gives an empty string, which fails the prefix
    // checks below.
    const auto placeholder = [](WidgetKind kind, const char* key) {
        for (const WidgetSetting& setting : rules().settings(kind))
            if (setting.key == QLatin1String(key))
                return setting.placeholder;
        return QString();
    };
    // The row for this key leaves the placeholder open, so only its shape is fixed: "xai-" in
    // front and an ellipsis at the end.
    EXPECT_TRUE(placeholder(WidgetKind(u"grok"), "apiKey").startsWith(QStringLiteral("xai-")));
    EXPECT_TRUE(placeholder(WidgetKind(u"grok"), "apiKey").endsWith(QStringLiteral("…")));
    const QString feed = placeholder(WidgetKind(u"wire"), "feeds");
    EXPECT_TRUE(feed.startsWith(QStringLiteral("https://")) && feed.endsWith(QStringLiteral("/feed.xml")))
        << feed.toStdString();
    // Both forms ask for an SSH host under the same label, so they must give the same hint,
    // whatever its text is.
    EXPECT_EQ(placeholder(WidgetKind(u"sshstats"), "host"), placeholder(WidgetKind(u"logtail"), "host"));
    // A secret is typed, never picked from chips.
    for (WidgetKind kind : allWidgetKinds()) {
        for (const WidgetSetting& setting : rules().settings(kind)) {
            // The account name is what marks a setting as secret here. The loop visits the whole
            // table, so an added kind has to keep the rule too.
            if (setting.keychainAccount) {
                EXPECT_TRUE(setting.options.isEmpty());
            }
        }
    }
}

TEST(WidgetConfigValue, TrimsBlanksAndFallsBackToTheDefaultAsGiven)
{
    // `fallback` is the default handed to value(), and `name` serves only to label a failure.
    struct Case {
        const char* name;
        WidgetConfig config;
        const char* key;
        const char* fallback;
        const char* expected;
    };
    // value() trims first and then looks whether anything is left: " 2 " gives "2", while "  "
    // becomes empty and gives the fallback "1". The fallback itself is returned untouched, so " d
    // " keeps its blanks. Tabs and no-break spaces count as blanks, but a line break does not, so
    // "\n" comes back as a value. QString::trimmed() would strip that break and return the
    // default.
    const Case cases[] = {
        {"blank value", {{"refresh", "  "}}, "refresh", "1", "1"},
        {"padded value", {{"refresh", " 2 "}}, "refresh", "1", "2"},
        {"tabs are blanks", {{"refresh", "\t3\t"}}, "refresh", "1", "3"},
        {"no-break space is a blank", {{"refresh", "\u00A04\u00A0"}}, "refresh", "1", "4"},
        {"missing key keeps the default untrimmed", {}, "refresh", " d ", " d "},
        {"empty value", {{"refresh", ""}}, "refresh", "1", "1"},
        {"a line break is not blank", {{"refresh", "\n"}}, "refresh", "1", "\n"},
        {"inner blanks stay", {{"label", "  New  York "}}, "label", "x", "New  York"},
        {"other keys are not consulted", {{"other", "5"}}, "refresh", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(value(c.config, QString::fromUtf8(c.key), QString::fromUtf8(c.fallback)),
                  QString::fromUtf8(c.expected));
    }
}
