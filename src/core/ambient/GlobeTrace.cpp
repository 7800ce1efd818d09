/*
 * Draws a spinning text globe with arcs running over it, and turns traceroute output into those
 * arcs. A trace goes through setTarget, begin and finish: begin hands out the current generation
 * as a tag, finish parses the output into hops, and arcs links their hashed positions. frame keeps
 * no state, so its picture follows from its arguments alone.
 */
#include "core/ambient/GlobeTrace.h"

#include "core/network/SafeHost.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const std::array<GlobeArc, 5>& GlobeTrace::demoArcs()
{
    static constexpr std::array<GlobeArc, 5> arcs{
        GlobeArc{{39.7, -105.0}, {35.7, 139.7}}, GlobeArc{{51.5, -0.1}, {39.7, -105.0}},
        GlobeArc{{35.7, 139.7}, {1.3, 103.8}},   GlobeArc{{40.7, -74.0}, {51.5, -0.1}},
        GlobeArc{{1.3, 103.8}, {-33.9, 151.2}},
    };
    return arcs;
}

QStringList GlobeTrace::arguments(const QString& target)
{
    return {QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("1"),  QStringLiteral("-w"),
            QStringLiteral("1"),  QStringLiteral("-m"), QStringLiteral("18"), target};
}

GeoPoint GlobeTrace::pseudoGeo(const QString& address)
{
    std::uint64_t h = 0x14650FB0739D0383ull;
    for (const char byte : address.toUtf8()) {
        // Without the cast a signed char holding a byte above 127 would be sign-extended and flip
        // the upper bits of the hash too.
        h ^= std::uint8_t(byte);
        h *= 0x100000001B3ull;
    }
    // The remainder gives the latitude and the quotient the longitude: a hash of 1000 gives 40 −
    // 50 = −10 and 8 − 180 = −172.
    return {double(h % 120) - 50, double((h / 120) % 360) - 180};
}

std::optional<TraceHop> GlobeTrace::parseHop(QStringView line)
{
    const QList<QStringView> pieces = line.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QStringView number = pieces[0];
    if (number.startsWith(u'+') || number.startsWith(u'-'))
        number = number.mid(1);
    // all_of is true for an empty range, so a lone sign needs the first test.
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    TraceHop hop;
    hop.ip = pieces[1].toString();
    if (pieces.size() > 2)
        hop.ms = pieces[2].toString() + QStringLiteral(" ms");
    return hop;
}

QList<TraceHop> GlobeTrace::parseHops(const QString& output)
{
    QList<TraceHop> hops;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts))
        if (const std::optional<TraceHop> hop = parseHop(line))
            hops << *hop;
    return hops;
}

QList<GlobeArc> GlobeTrace::arcs(const QList<TraceHop>& hops)
{
    QStringList answered;
    for (const TraceHop& hop : hops)
        if (hop.ip != u"*")
            answered << hop.ip;
    if (answered.size() < 2)
        return QList<GlobeArc>(demoArcs().begin(), demoArcs().end());
    // With three answering hops the path is home, second, third, so two arcs; eight points give at
    // most seven.
    QList<GeoPoint> points{home};
    for (qsizetype i = 1; i < answered.size() && points.size() < maxPoints; ++i)
        points << pseudoGeo(answered[i]);
    QList<GlobeArc> result;
    for (qsizetype k = 0; k + 1 < points.size(); ++k)
        result << GlobeArc{points[k], points[k + 1]};
    return result;
}

double GlobeTrace::cellSize(double h)
{
    return std::clamp(h * 0.0625, 7.0, 11.0);
}

GlobeTrace::Frame GlobeTrace::frame(double w, double h, double seconds, double speed, bool tracing,
                                    const QList<GlobeArc>& arcs)
{
    constexpr double pi = std::numbers::pi;
    Frame f;
    // One turn takes about 18 seconds at speed 1.
    f.rotation = std::fmod(seconds * speed * 0.35, 2 * pi);
    f.cell = cellSize(h);
    f.rowHeight = 1.05 * f.cell;
    f.columnWidth = 0.6 * f.cell;
    const int rows = std::max(int(std::floor(h / f.rowHeight)), 1);
    const int columns = std::max(int(std::floor(w / f.columnWidth)), 1);
    f.radius = std::min(w, h) * 0.5 * 0.96;
    const double R = f.radius;
    const double cy = h / 2;
    const double cx = tracing ? w - R - 4 : w / 2;
    f.centre = QPointF(cx, cy);

    f.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        // Cell centres are measured in radii from the globe's centre, so d2 above 1 lies outside
        // the disc and stays blank.
        const double ny = ((r + 0.5) * f.rowHeight - cy) / R;
        QString text(columns, u' ');
        for (int k = 0; k < columns; ++k) {
            const double nx = ((k + 0.5) * f.columnWidth - cx) / R;
            const double d2 = nx * nx + ny * ny;
            if (d2 > 1)
                continue;
            const double phi = std::asin(std::clamp(-ny, -1.0, 1.0));
            const double z = std::sqrt(std::max(0.0, 1 - d2));
            const double L = f.rotation + std::atan2(nx, z);
            const double land =
                std::sin(3 * phi) * std::cos(2 * L) + 0.6 * std::sin(2 * phi + 5 * L) + 0.3 * std::cos(7 * phi - L);
            // z runs from 1 at the centre to 0 at the rim, so land thins from '#' to '+' towards
            // the edge.
            if (land > 0.35)
                text[k] = z > 0.6 ? u'#' : z > 0.3 ? u'%' : u'+';
            else if (d2 > 0.9)
                text[k] = u':';
            else if (z > 0.5 && (r + k) % 3 == 0)
                text[k] = u'.';
        }
        f.rows << text;
    }

    const double rotDeg = f.rotation * 180 / pi;
    // Unit vector with x to the right, y up and z towards the viewer, turned by the same rotation
    // as the land.
    const auto unit = [&](const GeoPoint& p) {
        const double phi = p.lat * pi / 180;
        const double lambda = (p.lon - rotDeg) * pi / 180;
        return std::array<double, 3>{std::cos(phi) * std::sin(lambda), std::sin(phi), std::cos(phi) * std::cos(lambda)};
    };
    for (qsizetype i = 0; i < arcs.size(); ++i) {
        const auto p1 = unit(arcs[i].from);
        const auto p2 = unit(arcs[i].to);
        // A trip takes 4 seconds at speed 1, each arc running a fifth of a trip ahead of the one
        // before; phase 0.5 puts the head on step 12.
        const double phase = seconds * speed * 0.25 + 0.2 * double(i);
        const int head = std::clamp(int(std::floor((phase - std::floor(phase)) * arcSteps)), 0, arcSteps - 1);
        for (int s = 0; s <= head; ++s) {
            const double t = double(s) / arcSteps;
            // Points on the straight chord are pushed out to the sphere by dividing by their
            // length, which is zero halfway between opposite points.
            const double v[3] = {p1[0] + (p2[0] - p1[0]) * t, p1[1] + (p2[1] - p1[1]) * t, p1[2] + (p2[2] - p1[2]) * t};
            const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (n == 0)
                continue;
            const double lift = 1 + 0.18 * std::sin(pi * t);
            if (lift * v[2] / n <= 0)
                continue;
            f.glyphs << Glyph{QPointF(cx + lift * (v[0] / n) * R, cy - lift * (v[1] / n) * R), s == head};
        }
    }
    return f;
}

void GlobeTrace::setTarget(const QString& target)
{
    if (target == m_target)
        return;
    m_target = target;
    m_hops.clear();
    m_status.clear();
    ++m_generation;
}

std::optional<std::uint64_t> GlobeTrace::begin()
{
    if (!isSafeHost(m_target)) {
        m_status = badTargetStatus;
        return std::nullopt;
    }
    m_status = tracingStatus;
    return m_generation;
}

bool GlobeTrace::finish(std::uint64_t run, const QString& output)
{
    if (run != m_generation)
        return false;
    // Output without hop lines leaves the hops empty, and arcs() then returns the demo arcs.
    m_hops = parseHops(output);
    m_status = doneStatus;
    return true;
}
