#pragma once
// The renderer choices (renderer, effect, parser mode), kept in the settings store, and the live
// state of the GPU renderer as the renderer step last reported it. One shared instance; main thread.
#include "core/term/TermFX.h"
#include "core/term/TermParser.h"
#include "core/term/TermRenderer.h"

#include <QObject>
#include <QString>
#include <optional>

class Defaults;

class RenderSettings : public QObject {
    Q_OBJECT
public:
    static inline const QString rendererKey = QStringLiteral("quorRenderer");
    static inline const QString fxKey = QStringLiteral("quorFX");
    static inline const QString parserKey = QStringLiteral("quorParser");
    static inline const QString glowIntensityKey = QStringLiteral("quorGlowIntensity");
    static inline const QString glowThresholdKey = QStringLiteral("quorGlowThreshold");
    static inline const QString floodFrameCapKey = QStringLiteral("floodFrameCap");

    static constexpr float defaultGlowIntensity = 1.8f;
    static constexpr float defaultGlowThreshold = 0.15f;
    // The bright pass fades ink in between the threshold and this level; a threshold at or above it
    // would turn the fade around (smoothstep is undefined there), so it is kept below.
    static constexpr float brightUpperEdge = 0.95f;
    static constexpr float maxGlowThreshold = 0.94f;
    static constexpr double cappedFloodInterval = 1.0 / 30.0;

    explicit RenderSettings(Defaults& defaults, QObject* parent = nullptr);

    // The choices: each setter stores the raw value when it differs from the one held.
    TermRenderer renderer() const { return m_renderer; }
    void setRenderer(TermRenderer renderer);
    TermFX fx() const { return m_fx; }
    void setFx(TermFX fx);
    TermParser parser() const { return m_parser; }
    void setParser(TermParser parser);
    void toggleFX();

    // Live state, written by the renderer step only, never stored. A failure stays for the run.
    const std::optional<QString>& gpuFailure() const { return m_gpuFailure; }
    void setGpuFailure(const QString& description);
    bool activeGpu() const { return m_activeGpu; }
    bool activeGlow() const { return m_activeGlow; }
    void setActive(bool gpu, bool glow);

    // "No GPU", "Classic", "GPU Glow" or "GPU Clean".
    QString statusLabel() const;

    // Read from the store each time they are needed. The flood frame interval is 1/30 s unless
    // "floodFrameCap" holds the boolean false (then 0, no cap).
    double floodFrameInterval() const { return floodFrameInterval(m_defaults); }
    static double floodFrameInterval(const Defaults& defaults);
    static float glowIntensity(const Defaults& defaults);
    static float glowThreshold(const Defaults& defaults);

signals:
    void changed();

private:
    Defaults& m_defaults;
    TermRenderer m_renderer = TermRenderer::gpu;
    TermFX m_fx = TermFX::glow;
    TermParser m_parser = TermParser::fast;
    std::optional<QString> m_gpuFailure;
    bool m_activeGpu = false;
    bool m_activeGlow = false;
};
