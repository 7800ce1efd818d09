#pragma once
// The glitch face's state: a seven-row ASCII face that now and then fades, breaks into noise and
// jitters, and a speech bubble whose quip changes every few seconds with a short decoding effect. One
// step() is one tick of 0.12 s; the widget only draws what the last tick left.
#include "core/ambient/GlitchMessages.h"
#include "core/widgetkit/WidgetConfig.h"

#include <QRandomGenerator>
#include <QStringList>
#include <array>
#include <optional>

class GlitchFace {
public:
    static constexpr double tickInterval = 0.12;
    static constexpr int firstSwap = 25;
    static constexpr int decodeTicks = 3;
    static constexpr double maxJitter = 5; // points either way

    // Seven rows of exactly 16 characters.
    static const std::array<QString, 7>& art();
    // The 14 characters a glitching character may turn into.
    static const QString& noise();

    // "low" 0.4, "high" 2.2, "chaos" 4.5; anything else (case counts) 1.0.
    static double frequencyFactor(const QString& setting);
    // The slot's "frequency" factor ("normal" when blank).
    static double freq(const WidgetConfig& config);
    // The slot's "messages" split at "|", each piece trimmed of spaces and tabs, blanks dropped; the
    // built-in pool when none is left.
    static QStringList quotes(const WidgetConfig& config);

    explicit GlitchFace(QRandomGenerator* random = QRandomGenerator::global());

    bool visible = true;
    double glitch = 0; // chance that a face character shows as noise; above 0 the face is glitching
    QString bubble;
    int tick = 0;
    std::optional<GlitchMessages::Bag> bag;
    int nextSwap = firstSwap;
    int decode = 0;

    // What the last tick drew: the face rows with their noise, its sideways shift, the bubble's text.
    std::array<QString, 7> faceRows;
    double jitter = 0;
    QString bubbleText;

    // The quips in use; a list that differs from the last one replaces the bag at once (the bubble
    // keeps its text until the next change).
    void useQuotes(const QStringList& quotes);
    const QStringList& currentQuotes() const { return m_quotes; }

    // One tick at frequency factor `freq`.
    void step(double freq);

    // `text` with every character but a space replaced, with chance `p`, by a random noise character.
    // `p` absent means the current glitch; `p` at or below 0 leaves the text as it is.
    QString render(const QString& text, std::optional<double> p = std::nullopt);

private:
    bool chance(double p);
    void redraw();

    QRandomGenerator* m_random;
    QStringList m_quotes;
};
