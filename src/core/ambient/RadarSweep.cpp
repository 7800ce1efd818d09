/*
 * Computes a radar picture as a pure function of panel size, time and settings. Contacts are fixed
 * at construction, so a frame depends on no earlier frame and may be skipped or repeated freely.
 * The sweep angle comes first, and each contact's opacity then follows from how far the sweep has
 * passed it.
 */
#include "core/ambient/RadarSweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr double tau = 2 * std::numbers::pi;

std::optional<double> number(const QString& text)
{
    QString copy = text;
    copy.replace(u',', u'.');
    bool ok = false;
    const double value = copy.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

RadarSweep::RadarSweep(QRandomGenerator* random)
{
    m_blips.reserve(blipCount);
    for (int i = 0; i < blipCount; ++i) {
        const double a = random->generateDouble() * tau;
        const double d = 0.2 + 0.75 * random->generateDouble();
        m_blips.append({a, d});
    }
}

QString RadarSweep::Frame::bearing() const
{
    return QString::asprintf("BRG %03.0f°", angle * 180.0 / std::numbers::pi);
}

RadarSweep::Frame RadarSweep::frame(double w, double h, double seconds, double speed, int contacts) const
{
    Frame f;
    f.centre = QPointF(w / 2, h / 2);
    f.radius = radius(w, h);
    f.angle = sweepAngle(speed, seconds);
    // The first contacts in the list are shown, so changing the number never moves those already
    // visible.
    const int shown = std::clamp(contacts, 0, int(m_blips.size()));
    f.contacts.reserve(shown);
    for (int i = 0; i < shown; ++i) {
        const Blip& blip = m_blips[i];
        const double a = alpha(f.angle, blip.a);
        const double r = f.radius * blip.d;
        f.contacts.append({f.centre + QPointF(r * std::cos(blip.a), r * std::sin(blip.a)), a});
        f.lit += a > litAbove;
    }
    return f;
}

double RadarSweep::speedSetting(const QString& text)
{
    const double value = number(text).value_or(1.0);
    if (std::isnan(value))
        return 0.25;
    return std::clamp(value, 0.25, 4.0);
}

int RadarSweep::contactsSetting(const QString& text)
{
    const double value = number(text).value_or(7.0);
    // The negated test also catches NaN; capping before the conversion keeps huge values within
    // int's range.
    if (!(value >= 1))
        return 1;
    return int(std::min(value, double(blipCount)));
}

double RadarSweep::radius(double w, double h)
{
    return std::max(std::min(w, h) / 2 - 6, 10.0);
}

double RadarSweep::sweepAngle(double speed, double seconds)
{
    // fmod keeps the sign of its input, so a negative angle is shifted up by one turn below.
    const double angle = std::fmod(speed * seconds * turnRate, tau);
    if (!std::isfinite(angle))
        return 0;
    return angle < 0 ? angle + tau : angle;
}

double RadarSweep::alpha(double angle, double a)
{
    // The lag wraps across zero: a sweep at 0.1 and a contact at 6.0 give -5.9, then about 0.38,
    // so the opacity is about 0.85.
    double lag = std::fmod(angle - a, tau);
    if (lag < 0)
        lag += tau;
    return std::max(1 - lag / fade, 0.0);
}
