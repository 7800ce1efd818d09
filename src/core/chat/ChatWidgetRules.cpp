/*
 * Describes the settings of four widget kinds and, for three of them, a check that reads the typed
 * fields from a WidgetChecker and puts messages on them by field name. The checks name their
 * fields with literal strings, which have to match the keys in the setting lists. The IRC kind
 * also carries a set of password callbacks, filed under the same key as its password setting. Each
 * callback gets the widget's values when it is called, so nothing about the server is remembered
 * here.
 */
#include "core/chat/ChatWidgetRules.h"

#include "core/ambient/BusyStyle.h"
#include "core/chat/IrcConfig.h"
#include "core/network/SafeHost.h"

#include <QRegularExpression>

namespace {

// The fields are judged independently, and a blank host or a blank channel list passes.
void checkIrc(WidgetChecker& check)
{
    const QString host = check.field(QStringLiteral("host"));
    if (!host.isEmpty() && !isSafeHost(host))
        check.set(QStringLiteral("host"), QStringLiteral("Not a valid host name"));
    // Port 0 is excluded by the range; 65535 is the largest value a 16-bit port can hold.
    check.numeric(QStringLiteral("port"), {1, 65535}, QStringLiteral("Port"), WidgetChecker::Whole::uint16);
    // White space counts as a separator next to the comma, Unicode blanks included. "#a, #b" has
    // an empty piece between the comma and the blank; skipping empty parts makes it two channels,
    // not three.
    static const QRegularExpression separators(QStringLiteral("[,\\s]"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    if (check.field(QStringLiteral("channels")).split(separators, Qt::SkipEmptyParts).size() > 5)
        check.set(QStringLiteral("channels"), QStringLiteral("At most 5 channels"));
}

void checkChoombas(WidgetChecker& check)
{
    const QStringList names = WidgetChecker::trimmedPieces(check.field(QStringLiteral("names")));
    // The count is compared only when pieceLengths() returns true, so the two messages do not
    // compete for the one field. The numbers 20 and 12 repeat ChoombasConfig::maxNameLength and
    // maxBuddies and have to change with them: decks() cuts long names and stops at the limit
    // without a word, so this is where the user learns of it.
    if (check.pieceLengths(QStringLiteral("names"), names, 20,
                           QStringLiteral("Keep each deck name under 20 characters")) &&
        names.size() > 12)
        check.set(QStringLiteral("names"), QStringLiteral("At most 12 demo decks"));
    const QString seed = check.field(QStringLiteral("seed"));
    // ChoombasConfig::seed() falls back to the default seed without telling when it cannot read
    // the text, hence the message here. A blank field is a valid choice and means that default.
    if (!seed.isEmpty() && !BusyStyle::parseSeed(seed))
        check.set(QStringLiteral("seed"), QStringLiteral("Seed must be a whole number"));
}

// The widget would quietly fall back to its defaults on anything else. The feed list is not examined:
// the panel itself names the entries it skipped.
void checkWire(WidgetChecker& check)
{
    // Whole minutes only, so the example is one.
    check.wholeNumeric(QStringLiteral("interval"), {15, 240}, QStringLiteral("Fetch interval"),
                       WidgetChecker::Whole::int64);
    // The range comes from WidgetOptions, as does the example shown in the field, while the
    // numbers in the setting's label are written out by hand.
    check.numeric(QStringLiteral("speed"), WidgetOptions::speedRange, QStringLiteral("Speed"));
}

// The password is kept per server, port and nick, so its entry follows what is typed in those fields.
WidgetSecretRules ircPassword()
{
    // Every callback that needs the server goes through IrcConfig::resolve() first, so looking up,
    // saving and removing all work from the same resolved host, port and nick. A callback that
    // used the raw fields could address a different entry when one of them is blank.
    return {
        .account = [](const WidgetConfig& values) { return IrcConfig::resolve(values).keychainAccount(); },
        .stored =
            [](const Keychain& keychain, const WidgetConfig& values) {
                return IrcConfig::hasPassword(keychain, IrcConfig::resolve(values));
            },
        .save =
            [](const Keychain& keychain, const QString& secret, const WidgetConfig& values) {
                return IrcConfig::savePassword(keychain, secret, IrcConfig::resolve(values));
            },
        .remove =
            [](const Keychain& keychain, const WidgetConfig& values) {
                IrcConfig::clearPassword(keychain, IrcConfig::resolve(values));
                // Takes no widget values, unlike the call before it: this entry is not tied to a
                // server, so removing the password for any server drops it too.
                IrcConfig::dropLegacyGlobalPassword(keychain);
            },
        .savedWhere =
            [](const WidgetConfig& values) { return QStringLiteral(" for ") + IrcConfig::resolve(values).host; },
        .saveFailed = ChatWidgetRules::ircSaveFailed,
    };
}

} // namespace

WidgetKindRules ChatWidgetRules::grok()
{
    using S = WidgetSetting;
    // The account name has to equal GrokChat::keyAccount. GrokChat::model() reads the "model" key,
    // and the placeholder repeats the default it uses for a blank field.
    return {.settings = {
                S{.key = "apiKey",
                  .label = "xAI API key (stored in keyring only)",
                  .placeholder = "xai-…",
                  .keychainAccount = QStringLiteral("xai-api-key")},
                S{.key = "model", .label = "Model", .placeholder = "grok-4"},
            }};
}

WidgetKindRules ChatWidgetRules::irc()
{
    using S = WidgetSetting;
    using WidgetOptions::offOn;
    using WidgetOptions::onOff;
    // The two switches have opposite defaults, so each pairs its own option list with a matching
    // placeholder: onOff for TLS, offOn for sending the password in plaintext. The password
    // setting names the legacy account, while the callbacks under the same key work with the
    // account of the resolved server. Changing passwordKey in one place only would part the field
    // from its callbacks.
    return {.settings =
                {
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
                      .options = onOff},
                    S{.key = IrcConfig::allowPlainPassKey,
                      .label = "Allow password over plaintext (off by default)",
                      .placeholder = "off",
                      .options = offOn},
                    S{.key = IrcConfig::passwordKey,
                      .label = "Server / NickServ password (keyring per host)",
                      .placeholder = "optional",
                      .keychainAccount = IrcConfig::legacyKeychainAccount},
                },
            .check = checkIrc,
            .secrets = {{IrcConfig::passwordKey, ircPassword()}}};
}

WidgetKindRules ChatWidgetRules::choombas()
{
    using S = WidgetSetting;
    // The keys equal ChoombasConfig::namesKey and seedKey, through which the widget reads them.
    // Names are separated by "|", so a name may itself contain blanks, commas or dots.
    return {.settings =
                {
                    S{.key = "names",
                      .label = "Demo decks, separated by | (blank = built-in fiction list)",
                      .placeholder = "NEON.KITSUNE|DECKZERO|CHOOM.EXE"},
                    S{.key = "seed", .label = "RNG seed (blank = default)", .placeholder = "42"},
                },
            .check = checkChoombas};
}

WidgetKindRules ChatWidgetRules::wire()
{
    using S = WidgetSetting;
    // The labels spell out limits that are enforced elsewhere: 15 to 240 minutes in checkWire(),
    // the speed in WidgetOptions::speedRange. A change to either range needs the label edited as
    // well.
    return {.settings =
                {
                    S{.key = "mode",
                      .label = "Mode — lore (offline, generated) · feeds (your RSS/Atom)",
                      .placeholder = "lore",
                      .options = {"lore", "feeds"}},
                    S{.key = "feeds",
                      .label = "Feeds: https:// RSS or Atom URLs, comma-separated (max 8)",
                      .placeholder = "https://example.com/feed.xml"},
                    S{.key = "interval", .label = "Fetch every (minutes, 15–240)", .placeholder = "30"},
                    S{.key = "speed", .label = "Ticker speed (0.25–4×)", .placeholder = WidgetOptions::speedExample},
                },
            .check = checkWire};
}
