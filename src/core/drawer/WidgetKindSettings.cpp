// The settings form of every widget kind. A placeholder is also the widget's default, so each one here
// must agree with what the widget itself falls back to; where a widget owns that default, it is taken
// from the widget's own constants.
#include "core/ambient/BusyStyle.h"
#include "core/ambient/CipherDropConfig.h"
#include "core/ambient/WorldClockZones.h"
#include "core/chat/IrcConfig.h"
#include "core/drawer/WidgetKind.h"
#include "core/drawer/WidgetValidation.h"

#include <QStringList>
#include <array>

namespace {

// The table in settings() copies these strings when it is first built, so settings() must not be
// called from another file's static initialiser, which may run before they exist.
const QString kSshHostLabel = QStringLiteral("SSH host (from ~/.ssh/config)");
const QString kSshHostExample = QStringLiteral("homelab");
// Shared by the speed fields of matrix, radar, globe, busy and wire; a change here shifts the
// default of all five.
const QString kSpeedExample = QStringLiteral("1");

// Options are text, and the form's selectedOption() compares them as text, so "3" and "3.0" would
// be different choices. Writing each one with fmt() keeps the spelling uniform. The first entry,
// 0.5, is the minimum that the interval labels promise.
QStringList pingIntervalOptions()
{
    QStringList options;
    for (double seconds : {0.5, 1.0, 2.0, 3.0, 5.0, 10.0, 30.0, 60.0})
        options << WidgetValidation::fmt(seconds);
    return options;
}

QStringList cipherDropIntervalOptions()
{
    QStringList options;
    // Both the presets and their spelling come from CipherDropConfig. The placeholder below goes
    // through the same store(), so that the default can match one of these entries character for
    // character.
    for (double seconds : CipherDropConfig::presets)
        options << CipherDropConfig::store(seconds);
    return options;
}

QStringList beatGridTempoOptions()
{
    // The presets are whole tempos within 40…200, which the beat grid's tempo rule leaves as they are.
    QStringList options;
    // 120 has to stay in this list, because the bpm field names "120" as its default.
    for (int bpm : {80, 100, 120, 140, 160})
        options << QString::number(bpm);
    return options;
}

QStringList busyStyleOptions()
{
    QStringList options;
    // Taken from allCases(), so a style added there is offered here without a change.
    for (BusyStyle style : BusyStyle::allCases())
        options << style.rawValue();
    return options;
}

// The same two values with the default first: fields using kOnOff have the placeholder "on", those
// using kOffOn "off". Keep the pairing when adding a switch.
const QStringList kOnOff{QStringLiteral("on"), QStringLiteral("off")};
const QStringList kOffOn{QStringLiteral("off"), QStringLiteral("on")};

// Builds the fields of one kind in the order in which the form goes through them, for instance for
// its error lines. Each key is the name its entry has in the slot's config, so renaming one cuts
// off what users have saved. Where a field has options, its placeholder must be one of them, since
// selectedOption() falls back to it. The designated initialisers must follow the declaration order
// of WidgetSetting's members.
QList<WidgetSetting> settingsOf(WidgetKind::Case kind)
{
    using S = WidgetSetting;
    // There is no default branch, so a compiler that checks enum switches can point out a kind
    // that was added without a case.
    switch (kind) {
    case WidgetKind::stats:
        // The limits in labels are plain text and enforce nothing; checking happens when the form
        // saves, so a range changed here must be changed in the validation rules too. The wording
        // counts as well: errorLines() shortens a message only if the label contains the name the
        // message starts with.
        return {
            S{.key = "refresh", .label = "Refresh every (seconds, 0.5–10)", .placeholder = "1"},
            S{.key = "selfcpu", .label = "QuorTerm CPU line (this app only)", .placeholder = "on", .options = kOnOff},
            S{.key = "network", .label = "Network section", .placeholder = "on", .options = kOnOff},
            S{.key = "connections", .label = "Active connections shown (0–10)", .placeholder = "3"},
            S{.key = "ssid",
              .label = "Show Wi-Fi name (asks for Location permission)",
              .placeholder = "off",
              .options = kOffOn},
        };
    case WidgetKind::clocks:
        return {
            S{.key = "zones",
              .label = "Clocks: LABEL=Time/Zone, comma-separated (max 6)",
              .placeholder = WorldClockZones::defaultZones},
            S{.key = "format",
              .label = "Time format (app = Widgets ▸ Use 24-Hour Clock)",
              .placeholder = "app",
              .options = {"app", "12h", "24h"}},
        };
    case WidgetKind::nowplaying:
        return {
            S{.key = "prefer",
              .label = "Player — auto (whichever is running, else Music) · music · spotify",
              .placeholder = "auto",
              .options = {"auto", "music", "spotify"}},
            S{.key = "idle", .label = "Seconds idle before equalizer mode (3–600)", .placeholder = "8"},
        };
    case WidgetKind::weather:
        // A place look-up fills label, lat and lon through the form's latKey, lonKey and labelKey,
        // so these three keys must stay equal to those constants. Their placeholders describe one
        // place, Denver at 39.74, -104.99, and can only change together. The query's placeholder
        // shows two sample inputs, not a default.
        return {
            S{.key = "query",
              .label = "Find location: US ZIP / postal code or city",
              .placeholder = "80202  or  Tokyo",
              .isGeo = true},
            S{.key = "label", .label = "Place name (shown)", .placeholder = "Denver"},
            S{.key = "lat", .label = "Latitude (-90…90)", .placeholder = "39.74"},
            S{.key = "lon", .label = "Longitude (-180…180)", .placeholder = "-104.99"},
            S{.key = "units", .label = "Units", .placeholder = "F", .options = {"F", "C"}},
            S{.key = "refresh", .label = "Refresh every (minutes, 5–180)", .placeholder = "15"},
        };
    case WidgetKind::ping:
        // The interval's "3" is a literal, so it must read exactly as fmt(3.0) writes it in the
        // options; otherwise the form would fall back to a choice that is not in the list.
        return {
            S{.key = "hosts", .label = "Hosts (comma-separated)", .placeholder = "gateway, 1.1.1.1, 8.8.8.8"},
            S{.key = "interval",
              .label = "Ping interval (seconds; min 0.5)",
              .placeholder = "3",
              .options = pingIntervalOptions()},
        };
    case WidgetKind::pulse:
        // The same interval choices as for ping, but with 2 seconds as the default, written by
        // fmt() so that it matches its option.
        return {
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
              .options = kOnOff},
        };
    case WidgetKind::cert:
        return {
            S{.key = "domains",
              .label = "Domains (comma-separated)",
              .placeholder = "github.com, wikipedia.org, example.com"},
        };
    case WidgetKind::netmap:
        return {
            S{.key = "project",
              .label = "Topolyx project (blank = newest, 'arp' = local ARP)",
              .placeholder = "~/Downloads/Home.topolyx",
              .isFile = true},
        };
    case WidgetKind::sshstats:
        // isHost makes hasHostField() true for this kind. logtail uses the same label and example
        // for its host.
        return {
            S{.key = "host", .label = kSshHostLabel, .placeholder = kSshHostExample, .isHost = true},
        };
    case WidgetKind::logtail:
        return {
            S{.key = "host", .label = kSshHostLabel, .placeholder = kSshHostExample, .isHost = true},
            S{.key = "path", .label = "Remote log file", .placeholder = "/var/log/syslog"},
        };
    case WidgetKind::ledger:
        return {
            S{.key = "hidetext",
              .label = "Hide command text (show only exit status and time)",
              .placeholder = "off",
              .options = kOffOn},
        };
    case WidgetKind::grok:
        // keychainAccount is what makes this a secret: the form opens with it blank, save() writes
        // a typed key to the keyring, and the entry is removed from the config before that is
        // stored. The placeholder only hints at the form of a key.
        return {
            S{.key = "apiKey",
              .label = "xAI API key (stored in Keychain only)",
              .placeholder = "xai-…",
              .keychainAccount = QStringLiteral("xai-api-key")},
            S{.key = "model", .label = "Model", .placeholder = "grok-4"},
        };
    case WidgetKind::irc:
        // The password's keychainAccount marks the field as secret. It is also the account used if
        // the kind's rules have no entry for passwordKey; with one, the account is computed from
        // the values as typed. The port's placeholder is the TLS port because tls defaults to
        // "on"; if one default changes, the other has to follow.
        return {
            S{.key = IrcConfig::hostKey, .label = "IRC host", .placeholder = IrcConfig::defaultHost},
            S{.key = IrcConfig::portKey,
              .label = "Port (blank = 6697 TLS / 6667 plain)",
              .placeholder = QString::number(IrcConfig::defaultPortTLS)},
            S{.key = IrcConfig::nickKey, .label = "Nick", .placeholder = IrcConfig::defaultNick},
            S{.key = IrcConfig::channelsKey,
              .label = "Channels (comma-separated, max 5)",
              .placeholder = IrcConfig::defaultChannels},
            S{.key = IrcConfig::tlsKey,
              .label = "TLS (on by default — off is plaintext)",
              .placeholder = "on",
              .options = kOnOff},
            S{.key = IrcConfig::allowPlainPassKey,
              .label = "Allow password over plaintext (off by default)",
              .placeholder = "off",
              .options = kOffOn},
            S{.key = IrcConfig::passwordKey,
              .label = "Server / NickServ password (Keychain per host)",
              .placeholder = "optional",
              .keychainAccount = IrcConfig::legacyKeychainAccount},
        };
    case WidgetKind::matrix:
        // chars is a field of its own and keeps its entry whichever charset is picked; by its
        // label it matters only for "custom".
        return {
            S{.key = "speed", .label = "Speed (0.25–4×)", .placeholder = kSpeedExample},
            S{.key = "charset",
              .label = "Characters",
              .placeholder = "katakana",
              .options = {"katakana", "binary", "hex", "latin", "custom"}},
            S{.key = "chars", .label = "Custom characters (when Characters = custom)", .placeholder = "QUORTERM01"},
            S{.key = "color",
              .label = "Color",
              .placeholder = "accent",
              .options = {"accent", "accent2", "success", "text", "failure"}},
        };
    case WidgetKind::radar:
        return {
            S{.key = "speed", .label = "Sweep speed (0.25–4×)", .placeholder = kSpeedExample},
            S{.key = "contacts", .label = "Contacts (1–20)", .placeholder = "7"},
        };
    case WidgetKind::globe:
        return {
            S{.key = "traceroute", .label = "Real traceroute target (blank = demo arcs)", .placeholder = "1.1.1.1"},
            S{.key = "speed", .label = "Spin speed (0.25–4×)", .placeholder = kSpeedExample},
        };
    case WidgetKind::busy:
        // Placeholder and options both come from rawValue(), so the default stays a valid choice
        // even if the style's stored name changes.
        return {
            S{.key = "speed", .label = "Speed (0.25–4×)", .placeholder = kSpeedExample},
            S{.key = "style",
              .label = "Style (Random = new look each show)",
              .placeholder = BusyStyle(BusyStyle::random).rawValue(),
              .options = busyStyleOptions()},
        };
    case WidgetKind::glitch:
        return {
            S{.key = "frequency",
              .label = "Glitch frequency",
              .placeholder = "normal",
              .options = {"low", "normal", "high", "chaos"}},
            S{.key = "messages", .label = "Messages, separated by |", .placeholder = "WAKE UP, SAMURAI.|I SEE YOU."},
        };
    case WidgetKind::glitchpet:
        return {
            S{.key = "name", .label = "Pet name (max 16)", .placeholder = "RABBIT"},
        };
    case WidgetKind::cipherdrop:
        return {
            S{.key = CipherDropConfig::intervalKey,
              .label = "Rotate every (seconds)",
              .placeholder = CipherDropConfig::store(CipherDropConfig::defaultInterval),
              .options = cipherDropIntervalOptions()},
            S{.key = CipherDropConfig::linesKey,
              .label = "Custom lines, separated by | (blank = built-in pack)",
              .placeholder = "ENCRYPT THE BORING STUFF TOO.|STAY CURIOUS. STAY ENCRYPTED."},
        };
    case WidgetKind::beatgrid:
        return {
            S{.key = "bpm", .label = "BPM", .placeholder = "120", .options = beatGridTempoOptions()},
            S{.key = "audio",
              .label = "Audio pulse — auto (shared EQ tap) · off (metronome only)",
              .placeholder = "auto",
              .options = {"auto", "off"}},
        };
    case WidgetKind::choombas:
        return {
            S{.key = "names",
              .label = "Demo decks, separated by | (blank = built-in fiction list)",
              .placeholder = "NEON.KITSUNE|DECKZERO|CHOOM.EXE"},
            S{.key = "seed", .label = "RNG seed (blank = default)", .placeholder = "42"},
        };
    case WidgetKind::wire:
        return {
            S{.key = "mode",
              .label = "Mode — lore (offline, generated) · feeds (your RSS/Atom)",
              .placeholder = "lore",
              .options = {"lore", "feeds"}},
            S{.key = "feeds",
              .label = "Feeds: https:// RSS or Atom URLs, comma-separated (max 8)",
              .placeholder = "https://example.com/feed.xml"},
            S{.key = "interval", .label = "Fetch every (minutes, 15–240)", .placeholder = "30"},
            S{.key = "speed", .label = "Ticker speed (0.25–4×)", .placeholder = kSpeedExample},
        };
    // Kinds without settings are listed by name, so that an empty form is a stated choice and not
    // a forgotten case.
    case WidgetKind::ports:
    case WidgetKind::git:
    case WidgetKind::procs:
    case WidgetKind::docker:
    case WidgetKind::clipboard:
    case WidgetKind::thermal:
    case WidgetKind::hex:
    case WidgetKind::audio:
    case WidgetKind::call:
    case WidgetKind::cam:
        return {};
    }
    // Reached only by a value that is no enumerator, such as a number cast to Case.
    return {};
}

} // namespace

const QList<WidgetSetting>& WidgetKind::settings() const
{
    // All 33 lists are built together on the first call and kept until the program ends, so
    // callers may hold on to the reference and a repeated call costs one index. Defaults taken
    // from other classes are read at that moment and not again.
    static const std::array<QList<WidgetSetting>, caseCount> table = [] {
        std::array<QList<WidgetSetting>, caseCount> all;
        for (std::size_t index = 0; index < all.size(); ++index)
            all[index] = settingsOf(static_cast<Case>(index));
        return all;
    }();
    const auto index = static_cast<std::size_t>(m_case);
    // A case cast from 33 or more gets entry 0, the stats fields, instead of a read past the
    // table.
    return table[index < table.size() ? index : 0];
}
