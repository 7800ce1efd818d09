/*
 * Turns the beat grid's text settings and the state of the shared audio source into a moving
 * playhead, a fading peak and the wording around them. The path through it is tick: it adds a
 * fixed slice of time, lets advance turn that into whole steps, then takes a new peak or fades the
 * old one. No state is kept here, so the caller must hold the returned Playhead and pass it back
 * on the next tick.
 */
#include "core/media/BeatGridConfig.h"

#include "core/base/OutsideText.h"
#include "core/media/AudioViz.h"
#include "core/widgetkit/WidgetConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace BeatGridConfig {

// A missing value is read as empty text and so gives the default. "128,9" becomes 128.9 and then
// 128; "39.9" truncates to 39 and is raised to 40.
int bpm(const std::optional<QString>& value)
{
    QString text = trimmedBlanks(value.value_or(QString()));
    text.replace(u',', u'.');
    bool ok = false;
    double number = text.toDouble(&ok);
    // An overflowing number reads as an infinity and is clamped like any other; not-a-number is no tempo.
    if ((!ok && !std::isinf(number)) || std::isnan(number))
        return defaultBPM;
    // Truncating and clamping stay in double, because casting an infinity or a huge number to int
    // is undefined.
    number = std::trunc(number);
    if (number < minimumBPM)
        return minimumBPM;
    if (number > maximumBPM)
        return maximumBPM;
    return int(number);
}

// Going through bpm means the stored text reads back as the same tempo: 500 is written as "200".
QString store(int tempo)
{
    return QString::number(bpm(QString::number(tempo)));
}

QString audioMode(const std::optional<QString>& value)
{
    return trimmedBlanks(value.value_or(QString())).toLower() == audioOff ? audioOff : audioAuto;
}

// Four steps make a beat, so 120 BPM gives 60 / 120 / 4 = 0.125 s. Tempos below 1 count as 1,
// which avoids a division by zero.
double secondsPerStep(int tempo)
{
    return 60.0 / double(std::max(tempo, 1)) / 4.0;
}

std::pair<int, double> advance(int step, double elapsed, int tempo)
{
    const double s = secondsPerStep(tempo);
    if (s > 0 && elapsed >= s) {
        // Several steps may be due at once, and the remainder is kept so no time is lost. At 120
        // BPM, step 15 with 0.30 s elapsed moves 2 steps to step 1 and keeps 0.05 s.
        const auto n = static_cast<long long>(elapsed / s);
        return {int((step + n) % stepCount), elapsed - double(n) * s};
    }
    return {step % stepCount, elapsed};
}

// With a threshold of 0.12, a peak of 0.395 lies 0.275 above it and gives 0.5.
double pulse(float peak, float threshold)
{
    const float above = std::max(peak - threshold, 0.0f);
    return std::min(double(above) / 0.55, 1.0);
}

float peak(const QVector<float>& levels)
{
    if (levels.isEmpty())
        return 0;
    return *std::max_element(levels.begin(), levels.end());
}

Playhead tick(const Playhead& playhead, int tempo, const QString& mode, const QString& sourceState,
              const QVector<float>& bands, const QVector<float>& systemBands)
{
    Playhead next = playhead;
    next.elapsed += tickSeconds;
    // At 120 BPM the step first moves on the fourth tick, when 4/30 s passes 0.125 s.
    std::tie(next.step, next.elapsed) = advance(next.step, next.elapsed, tempo);
    const bool delivers =
        sourceState == AudioViz::system || sourceState == AudioViz::systemSilent || sourceState == AudioViz::mic;
    // Empty bands from a delivering source set the peak to 0 at once, without a fade.
    if (mode == audioAuto && delivers)
        next.peak = peak(sourceState == AudioViz::mic ? bands : systemBands);
    else
        next.peak = next.peak * 0.85f;
    return next;
}

Status status(const QString& mode, const QString& state, int tempo)
{
    const auto make = [tempo](const char* prefix, Tone tone) {
        return Status{QString::fromUtf8(prefix) + QString::number(tempo), tone};
    };
    // Tested first, so with audio off the source's state has no influence on the label or tone.
    if (mode == audioOff)
        return make("METRONOME ", Tone::secondary);
    if (state == AudioViz::system)
        return make("AUDIO ", Tone::ok);
    if (state == AudioViz::systemSilent)
        return make("SILENT ", Tone::secondary);
    if (state == AudioViz::systemDenied)
        return make("NO AUDIO ", Tone::alert);
    if (state == AudioViz::systemStarting)
        return make("ARMING ", Tone::secondary);
    if (state.startsWith(QStringLiteral("System audio unavailable")))
        return make("METRONOME ", Tone::alert);
    return make("METRONOME ", Tone::secondary);
}

QString note(const QString& mode, const QString& state)
{
    if (mode == audioOff)
        return QStringLiteral("silent visual metronome · shared EQ unused");
    if (state == AudioViz::systemDenied)
        return QStringLiteral("system audio silent while others play — metronome only");
    if (state == AudioViz::systemUnsupported)
        return QStringLiteral("system audio tap unsupported here — metronome only");
    if (state.startsWith(QStringLiteral("System audio unavailable"))) {
        // Said here: the drawer may hold no Now Playing panel to tell it.
        const QString why = OutsideText::clean(state.mid(AudioViz::systemUnavailable.size())).trimmed();
        return QStringLiteral("EQ tap failed — metronome only") +
               (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')');
    }
    if (state == AudioViz::system || state == AudioViz::systemSilent)
        return QStringLiteral("shared EQ tap · peak pulses the playhead");
    if (state == AudioViz::systemStarting)
        return QStringLiteral("sharing EQ tap…");
    return QStringLiteral("metronome · enable AUDIO AUTO for peak pulse");
}

// Adding stepCount keeps the difference from going negative across the wrap, given both values in
// 0…15. With step 0, cell 15 gives 1 and cell 14 gives 2, while cell 1 gives 15 and is no trail.
bool isTrail(int cell, int step)
{
    return cell != step && (step - cell + stepCount) % stepCount <= 2;
}

QString stepCounter(int step)
{
    return QStringLiteral("STEP %1").arg(step + 1, 2, 10, QLatin1Char('0'));
}

} // namespace BeatGridConfig
