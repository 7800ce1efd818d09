#pragma once
// The state of one busy-mode panel and its two moves: boot (a fresh feed for a style and seed) and step
// (one more line, the bars advanced, maybe a new status). Everything random comes from the one
// generator in here, so a style, seed and speed always boot to the same screen. The panel draws what
// this holds; colours are named by their theme role so the rules stay free of any theme.
#include "core/ambient/BusyRNG.h"
#include "core/ambient/BusyStyle.h"
#include "core/ambient/PackageQueue.h"
#include "core/ambient/SlowProgress.h"
#include "core/widgetkit/WidgetConfig.h"

#include <QString>
#include <QStringList>

struct BusyFeed {
    using Time = SlowProgress::Time;

    enum class Role { fg, primary, secondary, ok, alert, warning, muted };
    struct Tint {
        Role role = Role::fg;
        double opacity = 1;
        bool operator==(const Tint&) const = default;
    };

    static constexpr int maxLines = 40;
    static constexpr double barLo = 60;
    static constexpr double barHi = 300;
    // Steps further apart than this advance the bars by this much only.
    static constexpr double maxStep = 2;
    // The loop never sleeps less than this between two looks at the clock.
    static constexpr double shortestSleep = 0.02;
    // A step this late or less is counted from when it was due; a later one (the loop was paused or the
    // machine stalled) from when it came, so the feed never races to catch up.
    static constexpr double maxCatchUp = 0.25;

    QStringList lines; // oldest first
    double progress = 0;
    QString status = QStringLiteral("BOOT");
    BusyStyle style = BusyStyle::hacker;
    BusyRNG rng;
    qint64 tick = 0; // steps since the last boot
    Time nextAt;
    SlowProgress bar;
    PackageQueue pkgs;
    Time barAt;

    explicit BusyFeed(Time now);

    // Resets everything for `style` and `seed` at `speed` (the set speed, not the slot's pace).
    void boot(BusyStyle bootStyle, std::uint64_t seed, double speed, Time now);
    // One look of the loop at `now`: a step when the next one is due, or due within the shortest sleep
    // (a timer may fire a little early), the step after counted from when this one was due. So a timer
    // that fires early or late costs the feed no pace. Returns whether it stepped.
    bool wake(Time now, BusyStyle chosen, double pace);
    // How long the loop sleeps after a look at `now`.
    double sleepFor(Time now) const;
    // One tick: a new line, the bar or the package queue advanced by the time since the last one, and
    // the time of the next tick from `pace`.
    void step(Time now, BusyStyle chosen, double pace);
    // The next line in `lineStyle`'s form, drawn from this feed's generator at its tick.
    QString line(BusyStyle lineStyle);

    // The install style's footer: "batch 1 · 0/3 · 0 installed".
    QString installSummary() const;

    // The "speed" setting: "," read as ".", 1 when it is no number, kept within 0.25…4.
    static double readSpeed(const WidgetConfig& config);
    // The slot's own tempo, 0.8 to 1.25 times `speed`, fixed by its seed.
    static double pace(std::uint64_t seed, double speed);
    // What makes the panel boot again when it changes: the style, seed and speed settings as written
    // and the slot index.
    static QString settingsKey(const WidgetConfig& config, int slotIndex);

    static QString header(BusyStyle headerStyle);
    // The header up to its first " // ".
    static QString footerWord(BusyStyle footerStyle);
    static QString completionStatus(qint64 tick);
    static Tint lineColor(BusyStyle lineStyle, const QString& text, bool isLast);
    static Role barTint(BusyStyle barStyle);
};
