/*
 * Builds the rules of two widget kinds: a list of settings with their labels, placeholders and
 * options, and a check callback that tests the numeric one through the WidgetChecker it is given.
 * Each call builds a new value, and the callbacks capture nothing, so they may outlive the call.
 */
#include "core/media/MediaWidgetRules.h"

namespace {

QStringList beatGridTempoOptions()
{
    // The presets are whole tempos within 40…200, which the beat grid's tempo rule leaves as they are.
    QStringList options;
    // The same five numbers stand in BeatGridConfig::presets; nothing ties the lists together, so
    // change both.
    for (int bpm : {80, 100, 120, 140, 160})
        options << QString::number(bpm);
    return options;
}

} // namespace

WidgetKindRules MediaWidgetRules::nowplaying()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "prefer",
                      .label = "Player — auto (whichever is running, else the music player) · music · spotify",
                      .placeholder = "auto",
                      .options = {"auto", "music", "spotify"}},
                    S{.key = "idle", .label = "Seconds idle before equalizer mode (3–600)", .placeholder = "8"},
                },
            .check = [](WidgetChecker& check) {
                // The label of this setting spells out the same range, so the two must change
                // together.
                check.numeric(QStringLiteral("idle"), {3, 600}, QStringLiteral("Idle seconds"));
            }};
}

WidgetKindRules MediaWidgetRules::beatgrid()
{
    using S = WidgetSetting;
    return {.settings =
                {
                    S{.key = "bpm", .label = "BPM", .placeholder = "120", .options = beatGridTempoOptions()},
                    S{.key = "audio",
                      .label = "Audio pulse — auto (shared EQ tap) · off (metronome only)",
                      .placeholder = "auto",
                      .options = {"auto", "off"}},
                },
            .check = [](WidgetChecker& check) {
                // These bounds equal minimumBPM and maximumBPM, to which BeatGridConfig::bpm
                // clamps.
                check.numeric(QStringLiteral("bpm"), {40, 200}, QStringLiteral("BPM"), WidgetChecker::Whole::int64);
            }};
}
