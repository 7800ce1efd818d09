/*
 * Keeps the terminal's drawing choices in memory, loaded once from the store, and announces
 * changes through one signal. The user's choices are written back when set; the GPU failure and
 * the active state describe the running renderer and are not stored. statusLabel combines both
 * kinds into one text. The flood and glow figures bypass the object's members and are read from
 * the store at every call.
 */
#include "core/term/RenderSettings.h"

#include "platform/Defaults.h"

#include <QVariant>
#include <cmath>

namespace {

QString storedText(const Defaults& defaults, const QString& key)
{
    // A value of another type is not converted; it yields empty text.
    const QVariant v = defaults.object(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// A positive number from the store, else the fallback. Text that spells a number counts, as the
// settings tools of desktops write numbers as text.
float positiveNumber(const Defaults& defaults, const QString& key, float fallback)
{
    const QVariant v = defaults.object(key);
    bool ok = false;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        d = v.toBool() ? 1.0 : 0.0;
        ok = true;
        break;
    case QMetaType::QString:
        // Text such as "nan" or "inf" can parse successfully, which is why the result is also
        // tested for being finite below.
        d = v.toString().trimmed().toDouble(&ok);
        break;
    default:
        d = v.toDouble(&ok);
        break;
    }
    if (!ok || !std::isfinite(d) || d <= 0)
        return fallback;
    return float(d);
}

} // namespace

RenderSettings::RenderSettings(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    // Only the exact raw value selects the other case; anything else is the default.
    m_renderer = TermRenderers::fromRaw(storedText(defaults, rendererKey)) == TermRenderer::classic
                     ? TermRenderer::classic
                     : TermRenderer::gpu;
    m_fx = TermFXs::fromRaw(storedText(defaults, fxKey)) == TermFX::clean ? TermFX::clean : TermFX::glow;
    m_parser = TermParsers::fromRaw(storedText(defaults, parserKey)) == TermParser::classic ? TermParser::classic
                                                                                            : TermParser::fast;
}

void RenderSettings::setRenderer(TermRenderer renderer)
{
    // Setting the current value neither writes nor signals, so a listener that sets it again
    // cannot cause a loop.
    if (renderer == m_renderer)
        return;
    m_renderer = renderer;
    // Stored before the signal, so a listener reading the store already finds the new value.
    m_defaults.set(rendererKey, TermRenderers::rawValue(renderer));
    emit changed();
}

void RenderSettings::setFx(TermFX fx)
{
    if (fx == m_fx)
        return;
    m_fx = fx;
    m_defaults.set(fxKey, TermFXs::rawValue(fx));
    emit changed();
}

void RenderSettings::setParser(TermParser parser)
{
    if (parser == m_parser)
        return;
    m_parser = parser;
    m_defaults.set(parserKey, TermParsers::rawValue(parser));
    emit changed();
}

void RenderSettings::toggleFX()
{
    setFx(m_fx == TermFX::clean ? TermFX::glow : TermFX::clean);
}

void RenderSettings::setGpuFailure(const QString& description)
{
    if (m_gpuFailure == description)
        return;
    m_gpuFailure = description;
    emit changed();
}

void RenderSettings::setActive(bool gpu, bool glow)
{
    // Both flags are taken together, so a switch that alters both signals once, with neither half
    // updated.
    if (gpu == m_activeGpu && glow == m_activeGlow)
        return;
    m_activeGpu = gpu;
    m_activeGlow = glow;
    emit changed();
}

QString RenderSettings::statusLabel() const
{
    // A failure outranks the active state, but only while the GPU renderer is chosen; with classic
    // chosen it stays hidden.
    if (m_renderer == TermRenderer::gpu && m_gpuFailure)
        return QStringLiteral("No GPU");
    if (!m_activeGpu)
        return QStringLiteral("Classic");
    return m_activeGlow ? QStringLiteral("GPU Glow") : QStringLiteral("GPU Clean");
}

double RenderSettings::floodFrameInterval(const Defaults& defaults)
{
    const QVariant v = defaults.object(floodFrameCapKey);
    // Only a stored boolean false gives 0; a missing key, a number or text keeps the capped
    // interval.
    if (v.typeId() == QMetaType::Bool && !v.toBool())
        return 0.0;
    return cappedFloodInterval;
}

float RenderSettings::glowIntensity(const Defaults& defaults)
{
    return positiveNumber(defaults, glowIntensityKey, defaultGlowIntensity);
}

float RenderSettings::glowThreshold(const Defaults& defaults)
{
    // Too large a threshold is lowered to the maximum, whereas zero or a negative one falls back
    // to the default.
    return std::min(positiveNumber(defaults, glowThresholdKey, defaultGlowThreshold), maxGlowThreshold);
}
