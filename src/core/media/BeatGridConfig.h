#pragma once
// The beat grid's rules: reading its two slot settings, the sixteenth-note step timing, the audio pulse,
// and what its header and note say about the shared audio source. Pure; any thread.
#include "core/widgetkit/WidgetTone.h"

#include <QString>
#include <QVector>
#include <array>
#include <optional>
#include <utility>

namespace BeatGridConfig {

inline const QString bpmKey = QStringLiteral("bpm");
inline const QString audioKey = QStringLiteral("audio");
inline constexpr std::array<int, 5> presets{80, 100, 120, 140, 160};
inline constexpr int defaultBPM = 120;
inline constexpr int minimumBPM = 40;
inline constexpr int maximumBPM = 200;
inline constexpr int stepCount = 16;
inline constexpr int columns = 4;
inline constexpr float peakThreshold = 0.12f;
// One tick of the grid, counted as a fixed time whatever the clock says.
inline constexpr double tickSeconds = 1.0 / 30.0;

inline const QString audioAuto = QStringLiteral("auto");
inline const QString audioOff = QStringLiteral("off");

// The tempo of a setting: a decimal comma is accepted, no number gives 120, the rest is clamped.
int bpm(const std::optional<QString>& value);
// The text written back for a tempo.
QString store(int bpm);
// "off", or "auto" for anything else.
QString audioMode(const std::optional<QString>& value);

double secondsPerStep(int bpm);
std::pair<int, double> advance(int step, double elapsed, int bpm);
// 0 at or below the threshold, 1 from 0.55 above it.
double pulse(float peak, float threshold);
float peak(const QVector<float>& levels);

// The playhead and the audio peak, which live as long as the view and survive inactive spells.
struct Playhead {
    int step = 0;
    double elapsed = 0;
    float peak = 0;

    bool operator==(const Playhead&) const = default;
};

// One tick: the step advances by a fixed 1/30 s; with audio on and a source that delivers, the peak is
// the loudest band now, else the old peak fades by 15 %.
Playhead tick(const Playhead& playhead, int bpm, const QString& audioMode, const QString& sourceState,
              const QVector<float>& bands, const QVector<float>& systemBands);

using Tone = WidgetTone; // secondary, ok or alert
struct Status {
    QString label; // prefix and tempo, "AUDIO 120"
    Tone tone = Tone::secondary;
};
Status status(const QString& audioMode, const QString& sourceState, int bpm);
QString note(const QString& audioMode, const QString& sourceState);

// The two cells just behind the playhead (wrapping), never the playhead itself.
bool isTrail(int cell, int step);
// "STEP 01" … "STEP 16".
QString stepCounter(int step);

} // namespace BeatGridConfig
