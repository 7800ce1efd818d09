#pragma once
// The globe trace: a text-character globe that spins, with arcs travelling across it. Without a target
// the arcs are five fixed links between cities; with one, traceroute runs every two minutes and each
// answering hop's address is hashed to a made-up position (not geolocation) and linked in order from a
// home point. Runs are tagged with the target they started under, so a run that ends after the target
// changed stores nothing.
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

struct GeoPoint {
    double lat = 0; // degrees
    double lon = 0;

    bool operator==(const GeoPoint&) const = default;
};

struct GlobeArc {
    GeoPoint from;
    GeoPoint to;

    bool operator==(const GlobeArc&) const = default;
};

struct TraceHop {
    QString ip; // "*" for a hop that did not answer
    QString ms; // "0.307 ms", or empty

    bool operator==(const TraceHop&) const = default;
};

class GlobeTrace {
public:
    static constexpr double traceInterval = 120;
    static constexpr double traceTimeout = 40;
    static constexpr double frameInterval = 1.0 / 12;
    static constexpr int maxPoints = 8;
    static constexpr int arcSteps = 24;
    static inline const QString tool = QStringLiteral("/usr/sbin/traceroute");
    static inline const QString tracingStatus = QStringLiteral("tracing…");
    static inline const QString doneStatus = QStringLiteral("positions approx.");
    static inline const QString badTargetStatus = QStringLiteral("(bad target)");
    static constexpr GeoPoint home{39.7, -105.0};

    static const std::array<GlobeArc, 5>& demoArcs();
    // Numeric output, one probe per hop, a second's wait, at most 18 hops; the target last.
    static QStringList arguments(const QString& target);
    // A 64-bit FNV-1a-style hash of the UTF-8 bytes (from its own basis) as whole degrees, latitude
    // −50…69 and longitude −180…179.
    static GeoPoint pseudoGeo(const QString& address);
    // A line that starts with a hop number: its address and, when it answered, its time. Absent for the
    // header and anything else.
    static std::optional<TraceHop> parseHop(QStringView line);
    static QList<TraceHop> parseHops(const QString& output);
    // Home, then every answering hop after the first (the gateway, which home stands for), at most 8
    // points linked in order; the demo arcs when fewer than two hops answered.
    static QList<GlobeArc> arcs(const QList<TraceHop>& hops);

    // One picture of the globe in a w × h canvas at `seconds` since 2001-01-01 00:00 UTC.
    struct Glyph {
        QPointF centre;
        bool head = false; // "◆" for the head, "·" for the trail
    };
    struct Frame {
        double rotation = 0; // radians
        double cell = 0;     // font size
        double rowHeight = 0;
        double columnWidth = 0;
        double radius = 0;
        QPointF centre;
        QStringList rows; // one text per row, the middle of its left edge at (0, (r + 0.5) × rowHeight)
        QList<Glyph> glyphs;
    };
    static double cellSize(double h);
    static Frame frame(double w, double h, double seconds, double speed, bool tracing, const QList<GlobeArc>& arcs);

    // Live state.
    const QString& target() const { return m_target; }
    const QList<TraceHop>& hops() const { return m_hops; }
    const QString& traceStatus() const { return m_status; }
    QList<GlobeArc> arcs() const { return arcs(m_hops); }

    // A new target clears the hops and the status, and outdates any run under way.
    void setTarget(const QString& target);
    // Starts a run for the current target: its tag, or absent (status "(bad target)") when the target
    // may not reach the tool.
    std::optional<std::uint64_t> begin();
    // A run's output; stored only when the run's target is still the target. Returns whether it was.
    bool finish(std::uint64_t run, const QString& output);

private:
    QString m_target;
    QList<TraceHop> m_hops;
    QString m_status;
    std::uint64_t m_generation = 0;
};
