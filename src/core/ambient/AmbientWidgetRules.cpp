/*
 * Builds the settings table of each widget kind below and pairs most of the fields with a check. A
 * kind's function returns its fields with labels, placeholders and option lists, and a check that
 * reads the typed values through WidgetChecker and reports each problem under the key of the field
 * at fault. The busy styles and the rotate intervals are taken from BusyStyle and
 * CipherDropConfig, so those lists follow their source. The limits and keys stated in labels are
 * repeated by hand in the checks, so the two must change together.
 */
#include "core/ambient/AmbientWidgetRules.h"

#include "core/ambient/BusyStyle.h"
#include "core/ambient/CipherDropConfig.h"
#include "core/ambient/WorldClockZones.h"
#include "core/base/Graphemes.h"
#include "core/network/SafeHost.h"

namespace {

using WidgetOptions::speedRange;

// Shared by the busy setting, its option labels and the panic looks. All three must use one key,
// or a look would set a field that the style setting does not own.
const QString kStyleKey = QStringLiteral("style");

QStringList cipherDropIntervalOptions()
{
    // Each preset goes through the same store() call as the default interval's placeholder in
    // cipherdrop(), so options and placeholder are spelled alike.
    QStringList options;
    for (double seconds : CipherDropConfig::presets)
        options << CipherDropConfig::store(seconds);
    return options;
}

QStringList busyStyleOptions()
{
    QStringList options;
    for (BusyStyle style : BusyStyle::allCases())
        options << style.rawValue();
    return options;
}

QList<WidgetConfig> hackModeLooks()
{
    // Each look sets the style alone and leaves every other setting, such as the speed, out of its
    // config.
    QList<WidgetConfig> looks;
    for (BusyStyle style : BusyStyle::hackModes())
        looks << WidgetConfig{{kStyleKey, style.rawValue()}};
    return looks;
}

// Reports one problem at most: too many clocks first, then text that gave no clock, then the first
// unknown zone. A blank field passes without being parsed.
void checkClocks(WidgetChecker& check)
{
    const QString text = check.field(QStringLiteral("zones"));
    if (text.isEmpty())
        return;
    const QList<WorldClock> clocks = WorldClockZones::parseZones(text);
    // Counts what the parser returned, so six clocks pass and a list of seven gives "At most 6
    // clocks (got 7)".
    if (clocks.size() > 6) {
        check.set(QStringLiteral("zones"), QStringLiteral("At most 6 clocks (got %1)").arg(clocks.size()));
        return;
    }
    // The text is not empty here, so an empty list means that nothing in it could be read as a
    // clock.
    if (clocks.isEmpty()) {
        check.set(QStringLiteral("zones"), QStringLiteral("Use LABEL=Area/City, e.g. DENVER=America/Denver"));
        return;
    }
    for (const WorldClock& clock : clocks) {
        // Returning at the first unknown zone makes the message name the earliest one in the list.
        // Later ones show up once it is corrected.
        if (!WorldClockZones::isKnownZone(clock.zone)) {
            check.set(QStringLiteral("zones"),
                      QStringLiteral("Unknown time zone ") + WidgetChecker::quoted(clock.zone) +
                          QStringLiteral(" — use an IANA name like Europe/Berlin or Asia/Tokyo"));
            return;
        }
    }
}

// The characters are required only when the set is "custom", but their length is limited whichever
// set is chosen.
void checkMatrix(WidgetChecker& check)
{
    check.numeric(QStringLiteral("speed"), speedRange, QStringLiteral("Speed"));
    const QString chars = check.field(QStringLiteral("chars"));
    // This word must stay equal to the "custom" entry in the options of matrix(), or an empty
    // custom set would pass.
    if (check.field(QStringLiteral("charset")) == u"custom" && chars.isEmpty())
        check.set(QStringLiteral("chars"), QStringLiteral("Enter some characters for the custom set"));
    // Exactly 200 characters pass and 201 are refused, counted in graphemes rather than UTF-16
    // units.
    if (Graphemes::count(chars) > 200)
        check.set(QStringLiteral("chars"), QStringLiteral("Keep custom characters under 200"));
}

void checkGlobe(WidgetChecker& check)
{
    check.numeric(QStringLiteral("speed"), speedRange, QStringLiteral("Speed"));
    const QString target = check.field(QStringLiteral("traceroute"));
    // A blank target is a valid choice that stands for the demo arcs, so it has to be let through
    // before the host test.
    if (!target.isEmpty() && !isSafeHost(target))
        check.set(QStringLiteral("traceroute"), QStringLiteral("Not a valid host name or IP"));
}

} // namespace

// Only the zones are checked. The format is offered as a fixed list, and checkClocks does not look
// at it.
WidgetKindRules AmbientWidgetRules::clocks()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "zones",
                      .label = "Clocks: LABEL=Time/Zone, comma-separated (max 6)",
                      .placeholder = WorldClockZones::defaultZones},
                    S{.key = "format",
                      .label = "Time format (app = Widgets ▸ Use 24-Hour Clock)",
                      .placeholder = "app",
                      .options = {"app", "12h", "24h"}},
                },
            .check = checkClocks};
}

WidgetKindRules AmbientWidgetRules::matrix()
{
    using S = WidgetSetting;
    using WidgetOptions::speedExample;
    return {
        .settings =
            {
                S{.key = "speed", .label = "Speed (0.25–4×)", .placeholder = speedExample},
                S{.key = "charset",
                  .label = "Characters",
                  .placeholder = "katakana",
                  .options = {"katakana", "binary", "hex", "latin", "custom"}},
                S{.key = "chars", .label = "Custom characters (when Characters = custom)", .placeholder = "QUORTERM01"},
                S{.key = "color",
                  .label = "Color",
                  .placeholder = "accent",
                  .options = {"accent", "accent2", "success", "text", "failure"}},
            },
        .check = checkMatrix};
}

// Both fields are numbers, and each is checked on its own, so one bad value does not hide a
// problem with the other.
WidgetKindRules AmbientWidgetRules::radar()
{
    using S = WidgetSetting;
    using WidgetOptions::speedExample;
    return {
        .settings =
            {
                S{.key = "speed", .label = "Sweep speed (0.25–4×)", .placeholder = speedExample},
                S{.key = "contacts", .label = "Contacts (1–20)", .placeholder = "7"},
            },
        .check = [](WidgetChecker& check) {
            check.numeric(QStringLiteral("speed"), speedRange, QStringLiteral("Speed"));
            // Unlike the speed, the contacts are checked as a whole number, since they are a
            // count.
            check.numeric(QStringLiteral("contacts"), {1, 20}, QStringLiteral("Contacts"), WidgetChecker::Whole::int64);
        }};
}

WidgetKindRules AmbientWidgetRules::globe()
{
    using S = WidgetSetting;
    using WidgetOptions::speedExample;
    return {
        .settings =
            {
                S{.key = "traceroute", .label = "Real traceroute target (blank = demo arcs)", .placeholder = "1.1.1.1"},
                S{.key = "speed", .label = "Spin speed (0.25–4×)", .placeholder = speedExample},
            },
        .check = checkGlobe};
}

// Besides fields and a check, this kind supplies option labels, a slot title worked out from the
// config, and the looks for panic mode.
WidgetKindRules AmbientWidgetRules::busy()
{
    using S = WidgetSetting;
    using WidgetOptions::speedExample;
    return {
        .settings =
            {
                S{.key = "speed", .label = "Speed (0.25–4×)", .placeholder = speedExample},
                S{.key = kStyleKey,
                  .label = "Style (Random = new look each show)",
                  .placeholder = BusyStyle(BusyStyle::random).rawValue(),
                  .options = busyStyleOptions()},
            },
        .check =
            [](WidgetChecker& check) { check.numeric(QStringLiteral("speed"), speedRange, QStringLiteral("Speed")); },
        .optionLabel =
            [](const QString& key, const QString& option) {
                // Stored style values are turned into titles for display. Options of other keys,
                // and a style value that BusyStyle does not know, are shown as they are.
                if (key == kStyleKey)
                    if (const std::optional<BusyStyle> style = BusyStyle::fromRawValue(option))
                        return style->title();
                return option;
            },
        // Busy slots are named by the style they show, not by the kind.
        .slotTitle = [](const WidgetConfig& config,
                        int slotIndex) { return BusyStyle::resolve(config, slotIndex).style.title().toUpper(); },
        .panicLooks = hackModeLooks()};
}

WidgetKindRules AmbientWidgetRules::glitch()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "frequency",
                      .label = "Glitch frequency",
                      .placeholder = "normal",
                      .options = {"low", "normal", "high", "chaos"}},
                    S{.key = "messages",
                      .label = "Messages, separated by |",
                      .placeholder = "WAKE UP, SAMURAI.|I SEE YOU."},
                },
            .check = [](WidgetChecker& check) {
                // The limit of 60 applies to each piece between bars and not to the whole field,
                // so two messages of 40 characters are fine together.
                check.pieceLengths(QStringLiteral("messages"),
                                   WidgetChecker::barSeparated(check.field(QStringLiteral("messages"))), 60,
                                   QStringLiteral("Keep each message under 60 characters"));
            }};
}

WidgetKindRules AmbientWidgetRules::glitchpet()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "name", .label = "Pet name (max 16)", .placeholder = "RABBIT"},
                },
            .check = [](WidgetChecker& check) {
                // A name of 16 characters passes and one of 17 is refused. A blank name counts as
                // 0 and passes too.
                if (Graphemes::count(check.field(QStringLiteral("name"))) > 16)
                    check.set(QStringLiteral("name"), QStringLiteral("Keep the pet name under 16 characters"));
            }};
}

WidgetKindRules AmbientWidgetRules::cipherdrop()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = CipherDropConfig::intervalKey,
                      .label = "Rotate every (seconds)",
                      .placeholder = CipherDropConfig::store(CipherDropConfig::defaultInterval),
                      .options = cipherDropIntervalOptions()},
                    S{.key = CipherDropConfig::linesKey,
                      .label = "Custom lines, separated by | (blank = built-in pack)",
                      .placeholder = "ENCRYPT THE BORING STUFF TOO.|STAY CURIOUS. STAY ENCRYPTED."},
                },
            .check = [](WidgetChecker& check) {
                // The check spells its keys out, while the settings above take theirs from
                // CipherDropConfig. Both must name the same fields, or the checks would look at
                // values the user did not type there.
                check.numeric(QStringLiteral("interval"), {5, 120}, QStringLiteral("Rotate interval"),
                              WidgetChecker::Whole::none, true);
                // As with the glitch messages, each piece is measured by itself, here with a limit
                // of 48 and after splitting by trimmedPieces.
                check.pieceLengths(QStringLiteral("lines"),
                                   WidgetChecker::trimmedPieces(check.field(QStringLiteral("lines"))), 48,
                                   QStringLiteral("Keep each line under 48 characters"));
            }};
}
